#!/usr/bin/env bash
# Runs every benchmark of bench/ from a build tree (built by the tests'
# configuration, TALLOWBY_TESTS=ON) and prints their readable tables and
# their "ratio ..." / "value ..." lines. Scales can be given:
#   bash scripts/bench.sh [build dir] [rows ...]   (default rows: 1000 10000 100000)
# Without a build dir, the first of $TALLOWBY_BUILD, build-release/ (what
# scripts/test.sh builds) and build/ that holds the benchmarks; with none,
# it fails and says where it looked.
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
holds_benchmarks() {
    local program
    for program in "$1"/bench_*; do
        [ -f "$program" ] && [ -x "$program" ] && return 0
    done
    return 1
}
if [ $# -gt 0 ] && ! [[ $1 =~ ^[0-9]+$ ]]; then
    places=("$1")
    shift
else
    places=()
    [ -z "${TALLOWBY_BUILD:-}" ] || places+=("$TALLOWBY_BUILD")
    places+=("$source_dir/build-release" "$source_dir/build")
fi
build=
for place in "${places[@]}"; do
    if holds_benchmarks "$place"; then
        build=$place
        break
    fi
done
if [ -z "$build" ]; then
    echo "bench.sh: no benchmarks (bench_*) in ${places[*]}." >&2
    echo "Build them first: bash scripts/test.sh (into build-release/), or" >&2
    echo "cmake -G Ninja -S . -B build && ninja -C build; then name the folder: bash scripts/bench.sh build" >&2
    exit 1
fi
echo "### benchmarks of $build"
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
