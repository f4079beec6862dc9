#!/usr/bin/env bash
# Runs every fuzz target of a fuzzing build for a while each: fuzz.sh BUILD_DIR SECONDS.
# Each target grows its corpus in BUILD_DIR/corpus/NAME from the seeds of tests/fuzz/seeds/NAME;
# an input that breaks a target is kept as BUILD_DIR/findings/NAME-... and fails the run.
set -uo pipefail

build_dir=$1
seconds=$2
source_dir=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$build_dir/findings"
failed=()
for target in "$build_dir"/fuzz/*_fuzz; do
  name=$(basename "$target")
  corpus=$build_dir/corpus/$name
  mkdir -p "$corpus"
  seeds=()
  [ -d "$source_dir/tests/fuzz/seeds/$name" ] && seeds=("$source_dir/tests/fuzz/seeds/$name")
  echo "== $name for ${seconds}s"
  if "$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$build_dir/findings/$name-" "$corpus" "${seeds[@]}" \
       >"$build_dir/$name.log" 2>&1; then
    grep -E "^(stat::number_of_executed_units|stat::new_units_added)" "$build_dir/$name.log"
  else
    echo "$name FOUND A FAULT: see $build_dir/$name.log and $build_dir/findings/"
    grep -E "property broken|ERROR: |runtime error" "$build_dir/$name.log" | head -5
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Faults found by: ${failed[*]}"
  exit 1
fi
echo "No fault found."
