#!/usr/bin/env bash
# Runs every native benchmark in a build folder; each prints its own figures.
set -euo pipefail
bin=$1/bin
found=0
for b in "$bin"/bench_*; do
  [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  "$b"
done
[ $found -eq 1 ] || echo "no benchmarks built"
