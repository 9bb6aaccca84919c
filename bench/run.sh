#!/usr/bin/env bash
# Builds the benchmarks optimised and runs each; the figures go to standard output.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-bench"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null

echo "== find: directory search and lookups, 100,000 entries"
ninja -C "$build" bench_find >/dev/null
"$build/bench/bench_find"
