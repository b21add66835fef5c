#!/usr/bin/env bash
# Runs the interoperability checks (interop.test.mjs, formats.test.mjs) for CTest:
#     bash tests/interop/run.sh RANZO32 [PYTHON]
# Installs the pinned Node packages (npm ci) when node_modules is missing or
# older than package-lock.json. Exits 77 (skipped) when node is not installed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
ranzo32="$1"
python="${2:-python3}"
[ -n "$python" ] || python=python3
if ! command -v node >/dev/null 2>&1; then
  echo "node is not installed: interoperability check skipped"
  exit 77
fi
installed="$here/node_modules/.package-lock.json"
if [ ! -f "$installed" ] || [ "$here/package-lock.json" -nt "$installed" ]; then
  (
    command -v flock >/dev/null && { exec 9>"$here/.npm-ci.lock"; flock 9; }
    if [ ! -f "$installed" ] || [ "$here/package-lock.json" -nt "$installed" ]; then
      cd "$here" && npm ci --no-audit --no-fund --loglevel=error
    fi
  )
fi
RANZO32="$ranzo32" PYTHON="$python" exec node --test "$here/interop.test.mjs" "$here/formats.test.mjs"
