#!/usr/bin/env bash
# Builds KELDAR and every test twice, plainly and with the address and
# undefined-behaviour sanitizers, and runs all the tests of both builds.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/tools/deps.sh"
keldar_install "${KELDAR_BUILD_PACKAGES[@]}" "${KELDAR_TEST_PACKAGES[@]}"
jobs=$(nproc)
status=0
for variant in build build-asan; do
  # Tests on explicitly: keldar.sh configures build/ without them.
  flags=(-DKELDAR_TESTS=ON)
  [ "$variant" = build-asan ] && flags+=(-DKELDAR_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
  echo "== $variant" >&2
  cmake -S "$top" -B "$top/$variant" -G Ninja "${flags[@]}" >/dev/null
  cmake --build "$top/$variant" -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1 ctest --test-dir "$top/$variant" --output-on-failure -j "$jobs" \
    --no-tests=error --timeout 600 || status=1
done
exit $status
