#!/usr/bin/env bash
# Builds everything and runs every test (release build, warnings as errors).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --workflow --preset release
