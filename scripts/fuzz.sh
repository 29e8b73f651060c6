#!/usr/bin/env bash
# Runs every fuzz target of fuzz/ for a set time, one after the other, from its committed seed
# corpus. What a run adds to the corpus and whatever it finds stay in the build directory.
# Prints libFuzzer's final statistics per target and exits non-zero when any target found
# something; the report and the input that caused it are named then.
#   scripts/fuzz.sh BUILD_DIR SECONDS [TARGET...]
set -uo pipefail
cd "$(dirname "$0")/.."
build=$1
seconds=$2
shift 2

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in fuzz/*_fuzz.cpp; do
    name=$(basename "$source" .cpp)
    targets+=("${name%_fuzz}")
  done
fi

failed=()
summary=()
for target in "${targets[@]}"; do
  executable="$build/fuzz/${target}_fuzz"
  work="$build/fuzz-runs/$target"
  mkdir -p "$work/corpus" "$work/artifacts"
  log="$work/log.txt"
  echo "== fuzz $target: $seconds s"
  # -timeout makes an input that hangs a finding within the run instead of after it.
  "$executable" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" "fuzz/corpus/$target" >"$log" 2>&1
  status=$?
  grep '^stat::' "$log" | sed "s/^/   $target /"
  executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  if [ $status -ne 0 ]; then
    failed+=("$target")
    summary+=("$(printf '%-14s %12s executions  FINDING (exit %d)' "$target" "${executed:-?}" "$status")")
    echo "-- $target found something; the end of its report ($log):"
    tail -n 40 "$log"
    ls "$work/artifacts"
  else
    summary+=("$(printf '%-14s %12s executions  no findings' "$target" "${executed:-?}")")
  fi
done

echo "== fuzz summary ($seconds s a target)"
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: findings in ${failed[*]}" >&2
  exit 1
fi
