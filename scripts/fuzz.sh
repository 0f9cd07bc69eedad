#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (plus AddressSanitizer and UBSan) and runs the
# navigation-mesh loader's for a bounded time from a seed mesh:
#   scripts/fuzz.sh [SECONDS]     (default 60; ./check --sanitize runs it for 30)
# A crash leaves its input as build/fuzz/crash-* and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
greasepaint_install clang libclang-rt-14-dev librecast-dev libglm-dev cmake make
seconds=${1:-60}
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGREASEPAINT_FUZZ=ON >/dev/null
cmake --build build/fuzz -j"$(nproc)" --target navmesh_fuzz
corpus=build/fuzz/navmesh-corpus
mkdir -p "$corpus"
build/fuzz/fuzz/navmesh_fuzz --write-seed "$corpus/seed.bin"
cd build/fuzz
exec fuzz/navmesh_fuzz -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 \
  -timeout=10 navmesh-corpus
