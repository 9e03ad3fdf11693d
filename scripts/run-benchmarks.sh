#!/usr/bin/env bash
# Runs every benchmark: the native ones of a Release build folder ($1), the web attendee's
# decoder (its WebAssembly build beside them, under node) against its native build, then
# the Windows ones of the cross build ($2) in one Wine session. Each prints its own figures.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
native_bin=$1/bin
cross_bin=$2/bin
for b in "$native_bin"/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b"
done
site=$(cd "$1/.." && pwd)/wasm/site
if [ -x "$1/bin/web_decode_native" ] && [ -f "$site/panecast_web.wasm" ]; then
  echo "== web decode (WebAssembly under node against native)"
  node "$top/bench/web_decode_bench.js" "$1/bin/web_decode_native" "$site"
fi
windows=$(ls "$cross_bin"/bench_*.exe 2>/dev/null || true)
if [ -n "$windows" ]; then
  export WINEPREFIX=$(cd "$2/.." && pwd)/wineprefix
  # A screen of the size presenters share most, as the native benchmarks use.
  export PANECAST_SCREEN=${PANECAST_SCREEN:-1920x1080x24}
  "$top/scripts/wine-session.sh" bash -c '
    for b in "$@"; do echo "== $(basename "$b") (under Wine)"; (cd "$(dirname "$b")" && wine "$(basename "$b")"); done
  ' _ $windows
fi
