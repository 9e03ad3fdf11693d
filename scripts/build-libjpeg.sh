#!/usr/bin/env bash
# Cross-builds libjpeg (6b interface, version 62) for i686 Windows from Debian's
# source package into a cached static prefix: $1 (default build/deps/libjpeg-i686).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
prefix=${1:-$top/build/deps/libjpeg-i686}
[ -f "$prefix/lib/libjpeg.a" ] && [ -f "$prefix/include/jpeglib.h" ] && exit 0

work=$(dirname "$prefix")/libjpeg-src
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# Source entries derived from the machine's own binary entries.
src_list=/etc/apt/sources.list.d/panecast-deb-src.sources
if [ ! -f "$src_list" ]; then
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $sudo tee "$src_list" >/dev/null
  $sudo apt-get update -qq
fi

rm -rf "$work"
mkdir -p "$work"
(cd "$work" && apt-get source -qq --download-only libjpeg-turbo >/dev/null 2>&1 || apt-get source -qq --download-only libjpeg-turbo)
(cd "$work" && dpkg-source -x --skip-patches ./*.dsc src >/dev/null)

cmake -S "$work/src" -B "$work/build" -G "Unix Makefiles" \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
  -DWITH_JPEG7=OFF -DWITH_JPEG8=OFF -DWITH_SIMD=ON >/dev/null
cmake --build "$work/build" -j"$(nproc)" >/dev/null
cmake --install "$work/build" >/dev/null
rm -rf "$work"
echo "libjpeg for i686 Windows in $prefix"
