#!/usr/bin/env bash
# Fuzzes the private-profile reader and writer for a bounded time, starting from a copy of
# the committed seeds (the committed corpus is never changed), and prints the executions,
# libFuzzer's coverage count and the line coverage of platform/profile_string.cpp. Exits
# non-zero when the fuzzer finds an input that breaks a rule; the input is kept in
# <build dir>/tests/fuzz/findings/.
#
#   tests/fuzz/run.sh [build dir] [seconds]     (defaults: build/fuzz, 60)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/fuzz}" && pwd)
seconds=${2:-60}
work=$build/tests/fuzz/run
findings=$build/tests/fuzz/findings

rm -rf "$work"
mkdir -p "$work/corpus" "$work/tmp" "$findings"
cp "$root"/tests/fuzz/corpus/* "$work/corpus/"
status=0
TMPDIR=$work/tmp "$build/tests/fuzz/profile_string_fuzz" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$work/corpus" >"$work/log" 2>&1 ||
    status=$?

if [ "$status" -ne 0 ]; then
    tail -n 60 "$work/log"
    echo "profile_string_fuzz failed; the input is in $findings (log: $work/log)" >&2
    exit 1
fi
grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)' "$work/log"
grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added)' "$work/log"
echo "profile_string_fuzz: $seconds s without a finding, corpus of $(ls "$work/corpus" | wc -l) inputs"

# Line and branch coverage of the reader and writer by the grown corpus.
TMPDIR=$work/tmp LLVM_PROFILE_FILE=$work/coverage.profraw \
    "$build/tests/fuzz/profile_string_fuzz_coverage" -runs=0 "$work/corpus" >"$work/coverage.log" 2>&1
llvm-profdata merge -sparse "$work/coverage.profraw" -o "$work/coverage.profdata"
llvm-cov report "$build/tests/fuzz/profile_string_fuzz_coverage" \
    -instr-profile="$work/coverage.profdata" "$root/platform/profile_string.cpp" |
    awk '$1 ~ /profile_string.cpp$/ {
        printf "coverage of platform/profile_string.cpp: lines %d/%d (%s), branches %d/%d (%s), regions %d/%d (%s)\n",
            $8 - $9, $8, $10, $11 - $12, $11, $13, $2 - $3, $2, $4 }'
