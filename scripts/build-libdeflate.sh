#!/usr/bin/env bash
# Cross-builds libdeflate for i686 Windows from Debian's source package into a cached
# static prefix: $1 (default build/deps/libdeflate-i686). Only the static library is
# made, under the name the linker looks for, with its one header.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
prefix=${1:-$top/build/deps/libdeflate-i686}
[ -f "$prefix/lib/libdeflate.a" ] && [ -f "$prefix/include/libdeflate.h" ] && exit 0

work=$(dirname "$prefix")/libdeflate-src
. "$top/scripts/source-package.sh"
unpack_source_package libdeflate "$work"

# The compiler the toolchain file names; its archiver is named explicitly because the
# library's makefile cannot derive it from a compiler name ending in -posix.
make -C "$work/src" -j"$(nproc)" libdeflatestatic.lib \
  CC=i686-w64-mingw32-gcc-posix AR=i686-w64-mingw32-ar >/dev/null
mkdir -p "$prefix/lib" "$prefix/include"
cp "$work/src/libdeflatestatic.lib" "$prefix/lib/libdeflate.a"
cp "$work/src/libdeflate.h" "$prefix/include/"
rm -rf "$work"
echo "libdeflate for i686 Windows in $prefix"
