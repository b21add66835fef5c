#!/usr/bin/env bash
# Formatting (clang-format, .clang-format), the generated Shift_JIS table, and the bug-finding checks of
# clang-tidy (.clang-tidy) over every C++ file of the project; fails on any
# finding. Uses the debug build's compile_commands.json.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh clang-format clang-tidy
mapfile -t files < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run -Werror "${files[@]}"
echo "clang-format: ${#files[@]} files as formatted"
# The Shift_JIS texts are generated from their readable form: the committed table must be current.
python3 tools/sjis_literals.py | cmp -s - src/common/sjis.h || {
  echo "src/common/sjis.h is not what tools/sjis_literals.py writes: run it after changing a text"
  exit 1
}
echo "sjis.h: current"
cmake --preset debug >/dev/null
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"  # a shared machine sets its share
cmake --build --preset debug -j "$jobs" >/dev/null  # the generated layer folders and headers
# The fuzz targets need clang's fuzzer flags; the rest is in the debug build.
run-clang-tidy -j "$jobs" -p build/debug -quiet 'src/|tests/|bench/' > build/debug/clang-tidy.log 2>&1 || {
  grep -E 'error:|warning:' build/debug/clang-tidy.log | sed 's/\x1b\[[0-9;]*m//g' | sort -u
  echo "clang-tidy: findings, see build/debug/clang-tidy.log"
  exit 1
}
echo "clang-tidy: no finding"
