#!/usr/bin/env python3
"""Peak memory of problems with very many solution lines.

Generates, in a temporary folder, databases whose problems have very many
solution lines (default: one problem of 1,000,000 lines; twenty problems of
250,000 lines each), converts each once without and once with --html, and
prints the peak resident size of every run (/usr/bin/time), the
size of the largest problem file it wrote, and the peak less twice that
size: the goal is a few MB at most. The machine's load (uptime) is printed
beside the figures, as the runs share it.

    python3 bench/peak_memory.py [--build build/release] [--lines 1000000] [--keep DIR]
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_database  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def write_database(folder, problems, lines):
    rng = random.Random(1)
    with open(os.path.join(folder, "db.dia"), "wb") as dia:
        for _ in range(problems):
            dia.write(make_database.record(rng))
    middle = "24飛同玉23金/".encode("cp932")
    closing = "12玉13飛成まで5手詰".encode("cp932")
    with open(os.path.join(folder, "db.tjn"), "wb") as tjn:
        for n in range(1, problems + 1):
            head = b"%d " % n
            line = head + middle + b"\r\n"
            tjn.write(line * (lines - 1))
            tjn.write(head + closing + b"\r\n")


def peak_kb(cmd, cwd):
    """The run's peak resident size by /usr/bin/time: the python process's own
    pages, which a fork would carry into the child until its exec, do not count."""
    with open(os.path.join(cwd, "console.txt"), "wb") as console:
        out = subprocess.run(["/usr/bin/time", "-f", "%M"] + list(cmd), cwd=cwd, stdout=console,
                             stderr=subprocess.PIPE, text=True)
    if out.returncode != 0:
        raise SystemExit("%s: exit status %d" % (" ".join(cmd), out.returncode))
    return int(out.stderr.strip().splitlines()[-1])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--lines", type=int, default=1_000_000, help="solution lines of the one problem")
    parser.add_argument("--keep", help="work in this folder and keep it")
    args = parser.parse_args()
    exe = os.path.join(args.build, "ranzo32")
    work = args.keep or tempfile.mkdtemp(prefix="ranzo-peak-")
    os.makedirs(work, exist_ok=True)
    print("load before: " + subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip())
    print("| problems x solution lines | option | largest file | peak RSS | peak - 2 x file |")
    print("|---|---|---|---|---|")
    try:
        for problems, lines in ((1, args.lines), (20, args.lines // 4)):
            data = os.path.join(work, "data-%d" % problems)
            os.makedirs(data, exist_ok=True)
            write_database(data, problems, lines)
            for options in ([], ["--html"]):
                out = os.path.join(work, "out")
                shutil.rmtree(out, ignore_errors=True)
                os.makedirs(out)
                for ext in ("dia", "tjn"):
                    os.link(os.path.join(data, "db." + ext), os.path.join(out, "db." + ext))
                peak = peak_kb([exe, *options, "db"], out) / 1024.0
                largest = max(os.path.getsize(os.path.join(out, f)) for f in os.listdir(out)
                              if f.endswith(".KI2")) / (1 << 20)
                print("| %d x %d | %s | %.1f MB | %.1f MB | %+.1f MB |"
                      % (problems, lines, " ".join(options) or "(none)", largest, peak, peak - 2 * largest))
                sys.stdout.flush()
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    print("load after: " + subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip())


if __name__ == "__main__":
    main()
