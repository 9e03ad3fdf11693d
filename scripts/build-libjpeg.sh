#!/usr/bin/env bash
# Builds libjpeg (6b interface, version 62) from Debian's source package into a cached
# static prefix, for a target Debian has no package for:
#   build-libjpeg.sh [PREFIX] [i686|wasm]
# i686 (the default) is Windows through mingw-w64, into build/deps/libjpeg-i686 unless
# told; wasm is WebAssembly through emscripten.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
prefix=${1:-$top/build/deps/libjpeg-i686}
target=${2:-i686}
[ -f "$prefix/lib/libjpeg.a" ] && [ -f "$prefix/include/jpeglib.h" ] && exit 0
. "$top/scripts/source-package.sh"

work=$(dirname "$prefix")/libjpeg-src-$target
unpack_source_package libjpeg-turbo "$work"
options=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF
  -DWITH_JPEG7=OFF -DWITH_JPEG8=OFF)
case $target in
  # nasm gives the Windows build its vector code.
  i686) configure=(cmake -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake" -DWITH_SIMD=ON) ;;
  # No vector code for WebAssembly; the processor name only quiets the build's check.
  # The type sizes are given: measuring them by running a test program under the
  # emscripten toolchain yields nonsense (9).
  wasm) configure=(emcmake cmake -DWITH_SIMD=OFF -DCMAKE_SYSTEM_PROCESSOR=wasm32
          -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4) ;;
  *) echo "unknown target: $target" >&2; exit 2 ;;
esac
"${configure[@]}" -S "$work/src" -B "$work/build" -G "Unix Makefiles" "${options[@]}" >/dev/null
cmake --build "$work/build" -j"$(nproc)" >/dev/null
cmake --install "$work/build" >/dev/null
rm -rf "$work"
echo "libjpeg for $target in $prefix"
