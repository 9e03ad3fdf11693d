#!/usr/bin/env bash
# Runs every test: the native suite, the Windows suite under one Wine session, and each
# fuzz target for a bounded time. Exits non-zero when anything fails.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
fuzz_seconds=${2:-60}
# Each build folder has its own Wine prefix, so several build folders can be tested at once.
export WINEPREFIX="$build/wineprefix"
status=0
passed=0
failed=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# Adds a run's "N tests failed out of M" (ctest) or "N failed out of M" (fuzz targets) to
# the totals.
count() {
  local line f t
  line=$(grep -E '[0-9]+ [a-z ]*failed out of [0-9]+' "$log" | tail -n1)
  f=$(echo "$line" | sed -E 's/.*[^0-9]([0-9]+) [a-z ]*failed out of ([0-9]+).*/\1/')
  t=$(echo "$line" | sed -E 's/.*[^0-9]([0-9]+) [a-z ]*failed out of ([0-9]+).*/\2/')
  if [ -z "$line" ]; then failed=$((failed + 1)); return; fi
  passed=$((passed + t - f))
  failed=$((failed + f))
}

echo "== native tests"
ctest --test-dir "$build/native" -L native --output-on-failure -j"$(nproc)" 2>&1 | tee "$log"
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1
count

echo "== Windows tests under Wine"
PANECAST_SESSION_KEEPER="$build/win32/bin/session_keeper.exe" "$top/scripts/wine-session.sh" ctest --test-dir "$build/win32" --output-on-failure \
  --timeout 120 2>&1 | tee "$log"
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1
count

echo "== fuzz targets, about ${fuzz_seconds}s in all"
"$top/scripts/run-fuzzers.sh" --in-all "$build" "$fuzz_seconds" 2>&1 | tee "$log"
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1
count
[ $failed -eq 0 ] || status=1
echo "== all tests (ctest cases and fuzz targets)"
echo "$passed passed, $failed failed"
exit $status
