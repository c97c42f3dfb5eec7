#!/usr/bin/env bash
# Runs every benchmark of bench/ from a build tree (built by the tests'
# configuration, TALLOWBY_TESTS=ON) and prints their readable tables and
# their "ratio ..." / "value ..." lines. Scales can be given:
#   bash scripts/bench.sh [build dir] [rows ...]   (default: build 1000 10000 100000)
# A million kills is a separate run of the grid and statistics benchmarks:
# making its logbook (100,000 generated, then copied by SQL) and opening the
# grid some twenty times takes most of an hour on a small shared machine
# (with a kept logbook, about six minutes for the grids and one for the
# statistics on a machine of 15 cores):
#   TALLOWBY_BENCH_MILLION=1 bash scripts/bench.sh [build dir]
# With TALLOWBY_BENCH_KEEP=<folder>, the grid, statistics and backup
# benchmarks keep each scale's filled logbook there and copy it on the next
# run instead of filling it again (filling a million kills takes about half an
# hour, copying it seconds; a kept million is about 720 MB).
# Text columns are sorted in the C locale and in English and Swedish order
# by the grid benchmark itself, whatever the locale here.
set -euo pipefail
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$source_dir/build}
shift || true
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export LC_ALL=${LC_ALL:-C.UTF-8}
status=0
if [ -n "${TALLOWBY_BENCH_MILLION:-}" ]; then
    for name in bench_reports bench_statistics; do
        echo "### $name 1000000"
        "$build/$name" 1000000 || status=1
    done
    exit $status
fi
for program in "$build"/bench_*; do
    [ -f "$program" ] && [ -x "$program" ] || continue # not the *_autogen folders
    echo "### $(basename "$program")"
    "$program" "$@" || status=1
done
exit $status
