#!/usr/bin/env bash
# Runs the end-to-end suite with every run of the program under valgrind's
# memcheck: a memory error or a definite leak exits 99, which fails the test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh valgrind
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$(nproc)" >/dev/null
RANZO_WRAPPER="valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite" \
  ctest --preset debug -R '^(EndToEnd|Faults)\.' -j "$(nproc)"
