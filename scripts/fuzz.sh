#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for SECONDS (default 60), all at
# once, starting from the seed corpus and the regression inputs of fuzz/.
# Fails on any finding; the input that caused it is left in build/fuzz/findings/.
#   bash scripts/fuzz.sh        # as CI runs it
#   bash scripts/fuzz.sh 600    # a longer local run
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
bash scripts/deps.sh clang libclang-rt-14-dev
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" >/dev/null
mkdir -p build/fuzz/findings
pids=()
for target in record translate solutions names replay html formats solve; do
  work=$(mktemp -d)
  seeds=$target
  # The page and the formats take the replay's input: a record and its solution lines.
  [ "$target" = html ] || [ "$target" = formats ] && seeds=replay
  # The solver takes a record, and a given line picked by the bytes behind it.
  [ "$target" = solve ] && seeds=record
  cp -r fuzz/corpus/$seeds/. "$work"/ 2>/dev/null || true
  cp -r fuzz/regressions/$seeds/. "$work"/ 2>/dev/null || true
  cp -r fuzz/regressions/$target/. "$work"/ 2>/dev/null || true
  build/fuzz/fuzz/${target}_fuzz -max_total_time="$seconds" -max_len=1100 -timeout=10 -print_final_stats=1 \
    -artifact_prefix=build/fuzz/findings/$target- "$work" > build/fuzz/$target.log 2>&1 &
  pids+=($!)
done
status=0
i=0
for target in record translate solutions names replay html formats solve; do
  if wait "${pids[$i]}"; then
    echo "$target: $(grep -E '^stat::number_of_executed_units' build/fuzz/$target.log | awk '{print $2}') runs," \
         "$(grep -oE 'cov: [0-9]+ ft: [0-9]+' build/fuzz/$target.log | tail -1), no finding"
  else
    echo "$target: FINDING, see build/fuzz/$target.log"; tail -n 30 build/fuzz/$target.log; status=1
  fi
  i=$((i + 1))
done
exit $status
