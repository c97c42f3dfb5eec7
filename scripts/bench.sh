#!/usr/bin/env bash
# Runs every benchmark of bench/ from a build tree (built by the tests'
# configuration, TALLOWBY_TESTS=ON) and prints their readable tables and
# their "ratio ..." / "value ..." lines. Scales can be given:
#   bash scripts/bench.sh [build dir] [rows ...]   (default: build 1000 10000 100000)
set -euo pipefail
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$source_dir/build}
shift || true
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export LC_ALL=${LC_ALL:-C.UTF-8}
status=0
for program in "$build"/bench_*; do
    [ -f "$program" ] && [ -x "$program" ] || continue # not the *_autogen folders
    echo "### $(basename "$program")"
    "$program" "$@" || status=1
done
exit $status
