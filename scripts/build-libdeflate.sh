#!/usr/bin/env bash
# Builds libdeflate from Debian's source package into a cached static prefix, for a
# target Debian has no package for:
#   build-libdeflate.sh [PREFIX] [i686|wasm]
# i686 (the default) is Windows through mingw-w64, into build/deps/libdeflate-i686 unless
# told; wasm is WebAssembly through emscripten. Only the static library is made, under the
# name the linker looks for, with its one header.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
prefix=${1:-$top/build/deps/libdeflate-i686}
target=${2:-i686}
[ -f "$prefix/lib/libdeflate.a" ] && [ -f "$prefix/include/libdeflate.h" ] && exit 0
. "$top/scripts/source-package.sh"

# The library's makefile names its static library after the platform it guesses from the
# compiler, and cannot derive the archiver from a compiler name ending in -posix.
case $target in
  i686) tools=(CC=i686-w64-mingw32-gcc-posix AR=i686-w64-mingw32-ar) library=libdeflatestatic.lib ;;
  wasm) tools=(CC=emcc AR=emar) library=libdeflate.a ;;
  *) echo "unknown target: $target" >&2; exit 2 ;;
esac
work=$(dirname "$prefix")/libdeflate-src-$target
unpack_source_package libdeflate "$work"
make -C "$work/src" -j"$(nproc)" "$library" "${tools[@]}" >/dev/null
mkdir -p "$prefix/lib" "$prefix/include"
cp "$work/src/$library" "$prefix/lib/libdeflate.a"
cp "$work/src/libdeflate.h" "$prefix/include/"
rm -rf "$work"
echo "libdeflate for $target in $prefix"
