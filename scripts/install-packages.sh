#!/usr/bin/env bash
# Installs the Debian packages both builds and the Wine test run need.
# Idempotent: does nothing when every package is already present.
set -euo pipefail

native=(g++ cmake make googletest clang libclang-rt-14-dev zlib1g-dev libjpeg62-turbo-dev libdeflate-dev libboost-dev python3)
cross=(g++-mingw-w64-i686-posix libz-mingw-w64-dev nasm dpkg-dev)
wine=(wine wine64 wine32:i386 xvfb xauth libx11-6 imagemagick fonts-wqy-microhei liblnk-utils locales)
# The web attendee's decoder is built to WebAssembly and tested under node, its page in
# headless Chromium.
web=(emscripten nodejs node-ws chromium)

missing=()
for p in "${native[@]}" "${cross[@]}" "${wine[@]}" "${web[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# The setup program runs in code page 936 (LC_ALL=zh_CN.UTF-8); Wine stores Chinese file
# names (shortcuts, folders) only when the host knows that locale.
if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then
  echo "generating locale zh_CN.UTF-8"
  grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null ||
    echo 'zh_CN.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
fi
