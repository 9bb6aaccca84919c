#!/usr/bin/env python3
"""The ratios of two or more runs of bench_sync.py --json, side by side.

Usage: bench_table.py before.json after.json [...]   (columns named by file)
"""

import json
import os
import sys


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__.strip())
    runs = []
    for path in sys.argv[1:]:
        with open(path) as f:
            runs.append((os.path.splitext(os.path.basename(path))[0], json.load(f)))
    rows = [t["what"] for t in runs[0][1]["targets"]]
    width = max(len(r) for r in rows)
    print("%-*s  %6s" % (width, "ratio", "limit") +
          "".join("  %12s" % name[:12] for name, _ in runs))
    for i, what in enumerate(rows):
        limit = runs[0][1]["targets"][i]["limit"]
        cells = []
        for _, data in runs:
            t = data["targets"][i] if i < len(data["targets"]) else None
            cells.append("%7.2fx %-4s" % (t["ratio"], "PASS" if t["met"] else "MISS")
                         if t else "%12s" % "-")
        print("%-*s  %5.1fx" % (width, what, limit) + "".join("  " + c for c in cells))


if __name__ == "__main__":
    main()
