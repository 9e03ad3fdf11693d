#!/usr/bin/env bash
# Installs the Debian packages both builds and the Wine test run need.
# Idempotent: does nothing when every package is already present.
set -euo pipefail

native=(g++ cmake make googletest clang libclang-rt-14-dev zlib1g-dev libjpeg62-turbo-dev python3)
cross=(g++-mingw-w64-i686-posix libz-mingw-w64-dev nasm dpkg-dev)
wine=(wine wine64 wine32:i386 xvfb xauth imagemagick fonts-wqy-microhei liblnk-utils)

missing=()
for p in "${native[@]}" "${cross[@]}" "${wine[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}" >/dev/null
