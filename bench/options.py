#!/usr/bin/env python3
"""What the options cost: the sample database replicated to N problems (every
move of it resolves), converted with each option set, in a fresh folder each
time and in rotated order; medians of wall and processor time, and each set's
wall time over the default's.

    python3 bench/options.py [--problems N] [--runs R] [--build DIR] [--formats]

--formats times the formats and encodings (--format, --sfen-list,
--encoding=utf-8) instead of the check and the rewriting.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run import ROOT, fresh, replicate, timed  # noqa: E402

SETS = [(), ("--check",), ("--exact",), ("--standard",), ("--check", "--exact", "--standard")]
FORMAT_SETS = [(), ("--format=kif",), ("--format=csa",), ("--format=jkf",), ("--sfen-list",),
               ("--encoding=utf-8",), ("--format=kif", "--encoding=utf-8")]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--problems", type=int, default=100000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--formats", action="store_true")
    args = parser.parse_args()
    sets = FORMAT_SETS if args.formats else SETS
    exe = os.path.join(args.build, "ranzo32")
    work = tempfile.mkdtemp(prefix="ranzo_options_")
    data = fresh(work, "data")
    subprocess.run([sys.executable, os.path.join(ROOT, "tools", "make_dia.py"),
                    os.path.join(ROOT, "examples", "sample.txt"), os.path.join(data, "sample")],
                   check=True, stdout=subprocess.DEVNULL)
    n = replicate(os.path.join(data, "sample"), os.path.join(data, "db"), args.problems)
    wall = {s: [] for s in sets}
    cpu = {s: [] for s in sets}
    for round_ in range(args.runs):
        for options in sets[round_ % len(sets):] + sets[:round_ % len(sets)]:
            out = fresh(work, "out")
            for ext in ("dia", "tjn"):
                os.link(os.path.join(data, "db." + ext), os.path.join(out, "db." + ext))
            os.sync()
            with open(os.path.join(work, "console.txt"), "wb") as console:
                w, c = timed([exe, *options, "db"], out, stdout=console, ok=(0, 1))
            wall[options].append(w)
            cpu[options].append(c)
    shutil.rmtree(work, ignore_errors=True)
    base = statistics.median(wall[()])
    print("The sample replicated to %d problems, medians of %d rounds:" % (n, args.runs))
    print("| Options | wall | processor | wall / default |")
    print("|---|---|---|---|")
    for options in sets:
        w, c = statistics.median(wall[options]), statistics.median(cpu[options])
        print("| %s | %.3f s | %.3f s | %.3f |" % (" ".join(options) or "(none)", w, c, w / base))


if __name__ == "__main__":
    main()
