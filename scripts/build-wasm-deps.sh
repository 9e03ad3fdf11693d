#!/usr/bin/env bash
# Builds zlib, libjpeg and libdeflate for WebAssembly from Debian's source packages into one cached
# static prefix: $1 (default build/deps/wasm). Needs emscripten.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
prefix=${1:-$top/build/deps/wasm}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

if [ ! -f "$prefix/lib/libz.a" ] || [ ! -f "$prefix/include/zlib.h" ]; then
  . "$top/scripts/source-package.sh"
  work=$prefix-zlib-src
  unpack_source_package zlib "$work"
  # zlib's own configure script runs the compiler it is given as it finds it.
  (cd "$work/src" && CHOST=wasm32 emconfigure ./configure --static --prefix="$prefix" >/dev/null &&
    emmake make -j"$(nproc)" libz.a >/dev/null && emmake make install >/dev/null)
  rm -rf "$work"
  echo "zlib for wasm in $prefix"
fi
"$top/scripts/build-libjpeg.sh" "$prefix" wasm
"$top/scripts/build-libdeflate.sh" "$prefix" wasm
