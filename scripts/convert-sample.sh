#!/usr/bin/env bash
# Builds the converter and converts the sample database of examples/ into
# build/sample/: tsume.dia and tsume.tjn are made from examples/sample.txt,
# then every problem becomes a file of its own (tsume0001.KI2, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target ranzo32 -j "$(nproc)" >/dev/null
mkdir -p build/sample
rm -f build/sample/*.KI2 build/sample/*.BOD
python3 tools/make_dia.py examples/sample.txt build/sample/tsume
cd build/sample
../release/ranzo32 tsume > console.txt || status=$?
cat console.txt
echo "--- $(ls ./*.KI2 ./*.BOD 2>/dev/null | wc -l) problem files in build/sample/ (the console above is Shift_JIS; console.txt keeps it)"
exit "${status:-0}"
