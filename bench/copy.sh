#!/bin/sh
# The copy benchmark in a release build: TORV's copies beside cp and cp -a
# on the same file system. The figures go to the screen and into
# bench/copy-results.txt. Benchmarks measure; they never fail.
#
# Usage: bench/copy.sh [directory for the benchmark's files] (default: the
# system's temporary directory)
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 6 ] && jobs=6
cmake -S "$here" -B "$here/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DTORV_TESTS=OFF -DTORV_BENCHMARKS=ON >/dev/null
cmake --build "$here/build/bench" -j "$jobs" --target bench_copy_bench >/dev/null
{
    echo "# $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(uname -sr)"
    "$here/build/bench/bench/bench_copy_bench" "$@"
} 2>&1 | tee "$here/bench/copy-results.txt"
