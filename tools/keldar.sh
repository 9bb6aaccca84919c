#!/usr/bin/env bash
# Builds KELDAR (installing what the build needs) and runs build/keldar with the
# arguments given.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/tools/deps.sh"
keldar_install "${KELDAR_BUILD_PACKAGES[@]}"
cmake -S "$top" -B "$top/build" -G Ninja -DKELDAR_TESTS=OFF >/dev/null
cmake --build "$top/build" --target keldar >&2
exec "$top/build/keldar" "$@"
