#!/usr/bin/env bash
# Runs every libFuzzer target of a build folder and prints a line for each: executions,
# executions per second, coverage (cov: code edges, ft: features, as libFuzzer counts
# them) and crashes. Exits non-zero when a target crashed or could not run.
#
#   scripts/run-fuzzers.sh BUILD SECONDS           each target for SECONDS
#   scripts/run-fuzzers.sh --in-all BUILD SECONDS  all targets within about SECONDS
#
# FUZZ_JOBS targets run at a time (default: the number of cores). A target keeps its
# corpus in BUILD/fuzz-corpus/fuzz_NAME, so every run, short or long, starts where the
# last one stopped; it also reads fuzz/seeds/NAME and mutates with the words of
# fuzz/dictionaries/NAME.dict where they exist. A crash leaves its reproducer in
# BUILD/fuzz-crashes/fuzz_NAME/ (run the target on that file to see it again).
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

in_all=false
if [ "${1:-}" = "--in-all" ]; then
  in_all=true
  shift
fi
if [ $# -ne 2 ]; then
  echo "usage: $0 [--in-all] BUILD SECONDS" >&2
  exit 2
fi
build=$(cd "$1" && pwd) || exit 2
seconds=$2
side_by_side=${FUZZ_JOBS:-$(nproc)}
[ "$side_by_side" -ge 1 ] || side_by_side=1

targets=$(find "$build/native/bin" -maxdepth 1 -name 'fuzz_*' -type f -perm -u+x 2>/dev/null | sort)
if [ -z "$targets" ]; then
  echo "no fuzz targets in $build/native/bin: build the native tree with clang first" >&2
  exit 1
fi
count=$(echo "$targets" | wc -l)
each=$seconds
if $in_all; then
  # Targets that run side by side share the time between them.
  each=$(( seconds * side_by_side / count ))
  [ "$each" -ge 5 ] || each=5
fi
logs="$build/fuzz-logs"
mkdir -p "$logs"
rm -f "$logs"/*.failed

# Runs one target and prints its line; leaves NAME.failed beside its log when it failed.
run_target() {
  local exe=$1
  local name short log crashes corpus
  name=$(basename "$exe")
  short=${name#fuzz_}
  log="$logs/$name.log"
  crashes="$build/fuzz-crashes/$name"
  corpus="$build/fuzz-corpus/$name"
  mkdir -p "$corpus" "$crashes"
  local options=(-max_total_time="$each" -print_final_stats=1 -timeout=30
                 -artifact_prefix="$crashes/")
  [ -f "$top/fuzz/dictionaries/$short.dict" ] &&
    options+=(-dict="$top/fuzz/dictionaries/$short.dict")
  local folders=("$corpus")
  [ -d "$top/fuzz/seeds/$short" ] && folders+=("$top/fuzz/seeds/$short")

  "$exe" "${options[@]}" "${folders[@]}" >"$log" 2>&1
  local rc=$?
  local runs rate cov ft found
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -n1 | cut -d' ' -f2)
  # Slow inputs are written too, but are no fault.
  found=$(sed -n 's/.*Test unit written to //p' "$log" | grep -v '/slow-unit-')
  local outcome="0 crashes"
  if [ -n "$found" ]; then
    local n
    n=$(echo "$found" | wc -l)
    [ "$n" -eq 1 ] && outcome="1 crash" || outcome="$n crashes"
    outcome="$outcome: $(echo "$found" | tr '\n' ' ')(log $log)"
  elif [ "$rc" -ne 0 ]; then
    outcome="failed with exit code $rc (log $log)"
  fi
  [ "$rc" -eq 0 ] && [ -z "$found" ] || touch "$logs/$name.failed"
  printf '%-22s %10s executions %8s/s  cov %5s  ft %6s  %s\n' "$name" "${runs:-?}" \
    "${rate:-?}" "${cov:-?}" "${ft:-?}" "$outcome"
}

echo "$count fuzz targets, ${each}s each, $side_by_side at a time"
for exe in $targets; do
  while [ "$(jobs -rp | wc -l)" -ge "$side_by_side" ]; do wait -n; done
  run_target "$exe" &
done
wait

failed=0
for mark in "$logs"/*.failed; do
  [ -e "$mark" ] || continue
  failed=$((failed + 1))
  echo "-- ${mark%.failed}.log ends:"
  tail -n 30 "${mark%.failed}.log"
done
echo "fuzz targets: $failed failed out of $count"
[ "$failed" -eq 0 ]
