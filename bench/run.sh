#!/usr/bin/env bash
# Builds the benchmarks optimised and runs each; the figures go to standard output.
# Arguments go to the sync benchmark: bench/run.sh --files 30000 --runs 3, or
# bench/run.sh --quick for a first look (see bench/sync/bench_sync.py --help).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-bench"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null

echo "== find: directory search and lookups, 100,000 entries"
ninja -C "$build" bench_find >/dev/null
"$build/bench/bench_find"

echo "== track: the record of the last run alone, 10,000 and 100,000 names, beside cat and cp of its file"
ninja -C "$build" bench_track >/dev/null
python3 "$top/bench/track/bench_track.py" "$build"

echo "== events: processor time of next_event waiting with no input, beside the bare console poll"
ninja -C "$build" bench_events >/dev/null
python3 "$top/bench/events/bench_events.py" "$build"

echo "== listing: the listing's columns and lines written by hand, beside snprintf"
ninja -C "$build" bench_listing >/dev/null
"$build/bench/bench_listing" 2>&1

echo "== sync: keldar against rsync -n -a and a find walk (compare), rsync -a and cp -a (copies), with the targets"
missing=()
command -v rsync >/dev/null 2>&1 || missing+=(rsync)
[ -x /usr/bin/time ] || missing+=(time)
command -v strace >/dev/null 2>&1 || missing+=(strace)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then apt-get install -y "${missing[@]}" >/dev/null
  else sudo apt-get install -y "${missing[@]}" >/dev/null; fi
fi
ninja -C "$build" keldar >/dev/null
python3 "$top/bench/sync/bench_sync.py" "$build" "$@"

echo "== users: keldar against rsync, cp and find on a user-shaped tree (long names, blanks, uneven folders), on every processor and on two"
python3 "$top/bench/sync/bench_users.py" "$build" --runs 5
python3 "$top/bench/sync/bench_users.py" "$build" --runs 5 --cores 2
echo "== real folders: keldar against rsync and cp on a copy of /usr/include, /usr/share/doc, /usr/share/locale and the Python library"
python3 "$top/bench/sync/bench_real_tree.py" "$build"
python3 "$top/bench/sync/bench_real_tree.py" "$build" --cores 2

echo "== term: bytes per screen update (diffing writer against full repaints), processor time while waiting for a key"
ninja -C "$build" bench_term termcheck >/dev/null
"$build/bench/bench_term"
python3 "$top/bench/term/bench_term_idle.py" "$build" 10

echo "== windows: driver calls, cells changed and terminal bytes of window output, redraws and moves"
ninja -C "$build" bench_windows >/dev/null
"$build/bench/bench_windows"

echo "== menu: the windowed mode idle at its form, bytes per typed character, a 10,000-file listing into the results window beside the command mode to a file"
ninja -C "$build" keldar >/dev/null
python3 "$top/bench/menu/bench_menu.py" "$build" 10
