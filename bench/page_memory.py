#!/usr/bin/env python3
"""Peak memory of a run with and without --html, for one problem of very many
solution lines.

The problem is a rook and a king walking to and fro; its solution file holds
LINES lines of four moves each ("1 98飛52玉99飛51玉"), every move of which
resolves, so that the page carries every one of them. It prints the largest
problem file, the page's size and the peak resident size (ru_maxrss of the
child) of the plain run and of the --html run, with the machine's load.

    python3 bench/page_memory.py [--lines 1000000] [--build build/release]
"""
import argparse
import os
import resource
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

SOURCE = """problem
title: 往復
moves: 999
board:
| ・ ・ ・ ・v玉 ・ ・ ・ ・|
| ・ ・ ・ ・ ・ ・ ・ ・ ・|
| ・ ・ ・ ・ ・ ・ ・ ・ ・|
| ・ ・ ・ ・ ・ ・ ・ ・ ・|
| ・ ・ ・ ・ ・ ・ ・ ・ ・|
| ・ ・ ・ ・ ・ ・ ・ ・ ・|
| ・ ・ ・ ・ ・ ・ ・ ・ ・|
| ・ ・ ・ ・ ・ ・ ・ ・ ・|
| 飛 ・ ・ ・ ・ ・ ・ ・ ・|
end
"""


def peak_run(cmd, cwd):
    """Runs cmd in a child of its own; returns its peak resident size in KiB."""
    wrapper = ("import resource, subprocess, sys\n"
               "subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=False)\n"
               "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n")
    out = subprocess.run([sys.executable, "-c", wrapper] + cmd, cwd=cwd, capture_output=True, text=True,
                         check=True)
    return int(out.stdout.strip())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lines", type=int, default=1_000_000)
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    args = parser.parse_args()
    ranzo32 = os.path.abspath(os.path.join(args.build, "ranzo32"))
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "source.txt"), "w", encoding="utf-8") as f:
            f.write(SOURCE)
        subprocess.run([sys.executable, os.path.join(ROOT, "tools", "make_dia.py"),
                        os.path.join(work, "source.txt"), os.path.join(work, "long")],
                       check=True, stdout=subprocess.DEVNULL)
        line = "1 98飛52玉99飛51玉\n".encode("cp932")
        with open(os.path.join(work, "long.tjn"), "wb") as f:
            for _ in range(args.lines // 1000):
                f.write(line * 1000)
            f.write(line * (args.lines % 1000))
            f.write("1 まで手詰\n".encode("cp932"))
        figures = {}
        for name, options in (("plain", []), ("--html", ["--html"])):
            folder = os.path.join(work, name.strip("-"))
            os.mkdir(folder)
            for ext in (".dia", ".tjn"):
                os.link(os.path.join(work, "long" + ext), os.path.join(folder, "long" + ext))
            figures[name] = peak_run([ranzo32] + options + ["long"], folder)
            problem = os.path.getsize(os.path.join(folder, "long0001.KI2"))
        page = os.path.getsize(os.path.join(work, "html", "long.html"))
    load = os.getloadavg()
    print(f"one problem of {args.lines:,} solution lines ({4 * args.lines:,} moves): "
          f"problem file {problem / 2**20:.1f} MiB, page {page / 2**20:.1f} MiB")
    for name, kib in figures.items():
        print(f"  {name:7} peak RSS {kib / 1024:7.1f} MiB = {kib * 1024 / problem:.2f} x the problem file")
    print(f"  --html adds {(figures['--html'] - figures['plain']) / 1024:.1f} MiB")
    print(f"load average {load[0]:.2f} {load[1]:.2f} {load[2]:.2f} ({os.cpu_count()} cores)")


if __name__ == "__main__":
    main()
