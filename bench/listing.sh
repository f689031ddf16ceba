#!/bin/sh
# The listing benchmark beside nnn: builds a release build of TORV and its
# benchmarks, installs nnn from Debian when it is missing (benchmarks only;
# no test ever needs it), runs the benchmark and keeps its figures in
# build/bench/listing-results.txt.
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
if ! command -v nnn >/dev/null 2>&1; then
    if [ "$(id -u)" = 0 ]; then sudo=""; else sudo="sudo"; fi
    $sudo apt-get update -qq || true
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq nnn || echo "nnn not installed: TORV's figures alone"
fi
cmake -S "$here" -B "$here/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORV_TESTS=OFF >/dev/null
cmake --build "$here/build/bench" -j 6 --target bench_listing_bench torv_exe >/dev/null
"$here/build/bench/bench/bench_listing_bench" "$@" | tee "$here/build/bench/listing-results.txt"
