#!/usr/bin/env python3
"""Whole-run benchmark against the file-system floor.

For each N (default 10,000 and 100,000 problems with solutions) it generates a
database, converts it once for reference, then times paired runs, each in a
fresh folder: the converter (release build, console to a file), the floor
(the same files, read into memory first, written with one
create-write-close each; only the writing is timed) and the floor's
reopen mode (every solution line appended through its own open). It prints
medians, the ratios, problems per second and the converter's peak RSS.

    python3 bench/run.py [--runs 5] [--sizes 10000 100000] [--build build/release]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def timed(cmd, cwd, stdout=subprocess.DEVNULL, ok=(0,)):
    """Wall time and processor time (user and system) of one run; ok: the exit statuses that are no failure."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, cwd=cwd, stdout=stdout)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode not in ok:
        raise subprocess.CalledProcessError(proc.returncode, cmd)
    return wall, usage.ru_utime + usage.ru_stime


def floor_seconds(cmd, cwd):
    out = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, text=True, check=True).stdout.split()
    return float(out[2]), float(out[4])


def peak_rss_kb(cmd, cwd):
    out = subprocess.run(["/usr/bin/time", "-f", "%M"] + cmd, cwd=cwd, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True, check=True)
    return int(out.stderr.strip().splitlines()[-1])


def fresh(parent, name):
    path = os.path.join(parent, name)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def filled(parent, name, reference):
    """A folder holding a finished run's problem files, as a re-run finds it."""
    path = fresh(parent, name)
    for entry in os.scandir(reference):
        shutil.copyfile(entry.path, os.path.join(path, entry.name))
    return path


def bench(n, runs, build, work, check, rerun=False):
    exe = os.path.join(build, "ranzo32")
    floor = os.path.join(build, "bench", "ranzo_floor")
    data = fresh(work, "data%d" % n)
    subprocess.run([sys.executable, os.path.join(ROOT, "bench", "make_database.py"), str(n),
                    os.path.join(data, "db")], check=True)
    reference = fresh(work, "reference")
    for ext in ("dia", "tjn"):
        os.link(os.path.join(data, "db." + ext), os.path.join(reference, "db." + ext))
    subprocess.run([exe, "db"], cwd=reference, stdout=subprocess.DEVNULL, check=True)
    os.remove(os.path.join(reference, "db.dia"))
    os.remove(os.path.join(reference, "db.tjn"))

    def converter(out, options=()):
        for ext in ("dia", "tjn"):
            os.link(os.path.join(data, "db." + ext), os.path.join(out, "db." + ext))
        os.sync()
        with open(os.path.join(work, "console.txt"), "wb") as console:
            # --check exits 1 when a generated problem is not sound
            return timed([exe, *options, "db"], out, stdout=console, ok=(0, 1) if options else (0,))

    def converter_check(out):
        return converter(out, ("--check",))

    def floor_once(out):
        os.sync()
        return floor_seconds([floor, "once", reference, out], out)

    def floor_reopen(out):
        os.sync()
        return floor_seconds([floor, "reopen", reference, out], out)

    # Each round runs the three in a rotated order, each in a fresh folder and
    # after a sync, so that no run pays for the clean-up of the one before.
    kinds = [("converter", converter), ("floor", floor_once), ("reopen", floor_reopen)]
    if check:
        kinds.append(("check", converter_check))
    # Into the folder of a previous run: the converter replaces each file by a
    # temporary one renamed over it; the floor truncates and overwrites it.
    if rerun:
        kinds += [("rerun", converter), ("rerun floor", floor_once)]
    times = {name: [] for name, _ in kinds}
    cpu = {name: [] for name, _ in kinds}
    for round_ in range(runs):
        for name, run in kinds[round_ % len(kinds):] + kinds[:round_ % len(kinds)]:
            folder = filled(work, "out", reference) if name.startswith("rerun") else fresh(work, "out")
            wall, processor = run(folder)
            times[name].append(wall)
            cpu[name].append(processor)
    shutil.rmtree(os.path.join(work, "out"), ignore_errors=True)

    rss_dir = fresh(work, "out")
    for ext in ("dia", "tjn"):
        os.link(os.path.join(data, "db." + ext), os.path.join(rss_dir, "db." + ext))
    rss = peak_rss_kb([exe, "db"], rss_dir)
    shutil.rmtree(rss_dir, ignore_errors=True)
    shutil.rmtree(reference, ignore_errors=True)
    shutil.rmtree(data, ignore_errors=True)
    med = {k: statistics.median(v) for k, v in times.items()}
    med_cpu = {k: statistics.median(v) for k, v in cpu.items()}
    return med, med_cpu, rss


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--sizes", type=int, nargs="+", default=[10000, 100000])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--check", action="store_true", help="also time the converter with --check")
    parser.add_argument("--rerun", action="store_true",
                        help="also time a re-run into the folder of a previous run, beside its own floor")
    parser.add_argument("--work", default=None, help="folder for the runs (default: a temporary one)")
    args = parser.parse_args()
    work = args.work or tempfile.mkdtemp(prefix="ranzo_bench_")
    extra = " --check | check/converter |" if args.check else ""
    print("Wall time, medians of %d rounds:" % args.runs)
    print("| Problems | converter | floor | reopen | converter/floor | reopen/converter | problems/s | peak RSS |" + extra)
    print("|---|---|---|---|---|---|---|---|" + ("---|---|" if args.check else ""))
    cpu_lines = []
    rerun_lines = []
    for n in args.sizes:
        med, cpu, rss = bench(n, args.runs, args.build, work, args.check, args.rerun)
        line = "| %d | %.3f s | %.3f s | %.3f s | %.3f | %.2f | %.0f | %.1f MB |" % (
            n, med["converter"], med["floor"], med["reopen"], med["converter"] / med["floor"],
            med["reopen"] / med["converter"], n / med["converter"], rss / 1024.0)
        if args.check:
            line += " %.3f s | %.3f |" % (med["check"], med["check"] / med["converter"])
        print(line, flush=True)
        if args.rerun:
            rerun_lines.append("| %d | %.3f s | %.3f s | %.3f | %.3f s | %.3f s |" % (
                n, med["rerun"], med["rerun floor"], med["rerun"] / med["rerun floor"],
                cpu["rerun"], cpu["rerun floor"]))
        cpu_line = "| %d | %.3f s | %.3f s | %.3f s | %.3f | %.2f |" % (
            n, cpu["converter"], cpu["floor"], cpu["reopen"], cpu["converter"] / cpu["floor"],
            cpu["reopen"] / cpu["converter"])
        if args.check:
            cpu_line += " %.3f s | %.3f |" % (cpu["check"], cpu["check"] / cpu["converter"])
        cpu_lines.append(cpu_line)
    # Processor time (user + system) is less disturbed than wall time by a
    # shared machine's other work; the floor's is that of its writing alone.
    print("\nProcessor time (user + system), medians:")
    print("| Problems | converter | floor | reopen | converter/floor | reopen/converter |" + extra)
    print("|---|---|---|---|---|---|" + ("---|---|" if args.check else ""))
    for line in cpu_lines:
        print(line)
    if args.rerun:
        print("\nRe-run into the folder of a previous run (wall medians; processor time beside):")
        print("| Problems | converter | floor (truncating overwrite) | converter/floor | converter cpu | floor cpu |")
        print("|---|---|---|---|---|---|")
        for line in rerun_lines:
            print(line)
    if args.work is None:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
