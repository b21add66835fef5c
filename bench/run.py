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
                         [--writers 1 2 3 4] [--options] [--rss 10000 1000000] [--cores 0,1]

--writers times each writer setting right beside a run of the floor (the
order of the two alternating from round to round), and prints the median of
the ratios of these adjacent pairs. --options does the same with the three
options on the sample replicated to 100,000 problems (every move resolves),
against the floor writing that set's files. --rss measures the peak resident
size of the default run and of one writer at each size, in a fresh folder
that is removed afterwards. --cores runs every program on those processors
only (taskset), to see the figures of a smaller machine.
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


# Set by --cores: the programs run under taskset on those processors only.
PINNED = []


def timed(cmd, cwd, stdout=subprocess.DEVNULL, ok=(0,)):
    """Wall time and processor time (user and system) of one run; ok: the exit statuses that are no failure."""
    cmd = PINNED + list(cmd)
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, cwd=cwd, stdout=stdout)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode not in ok:
        raise subprocess.CalledProcessError(proc.returncode, cmd)
    return wall, usage.ru_utime + usage.ru_stime


def floor_seconds(cmd, cwd):
    out = subprocess.run(PINNED + list(cmd), cwd=cwd, stdout=subprocess.PIPE, text=True, check=True).stdout.split()
    return float(out[2]), float(out[4])


def peak_rss_kb(cmd, cwd):
    out = subprocess.run(["/usr/bin/time", "-f", "%M"] + PINNED + list(cmd), cwd=cwd, stdout=subprocess.DEVNULL,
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


def replicate(source, target, problems):
    """The sample's records and solution lines again and again, renumbered."""
    dia = open(source + ".dia", "rb").read()
    lines = [l for l in open(source + ".tjn", "rb").read().split(b"\n") if l.strip()]
    count = len(dia) // 330
    with open(target + ".dia", "wb") as out_dia, open(target + ".tjn", "wb") as out_tjn:
        for r in range(problems // count):
            out_dia.write(dia)
            for line in lines:
                number, rest = line.split(b" ", 1)
                out_tjn.write(b"%d %s\n" % (int(number) + r * count, rest))
    return problems // count * count


def paired(runs, work, floor, settings):
    """Each setting run right beside the floor, which of the two goes first
    alternating from round to round, each in a fresh folder. For each setting:
    its wall times, the floor's beside them, and the ratios of the pairs."""
    got = {name: ([], [], []) for name, _ in settings}
    for round_ in range(runs):
        for name, run in settings[round_ % len(settings):] + settings[:round_ % len(settings)]:
            pair = [("floor", floor), (name, run)] if round_ % 2 == 0 else [(name, run), ("floor", floor)]
            wall = {}
            for kind, go in pair:
                wall[kind] = go(fresh(work, "out"))[0]
            walls, floors, ratios = got[name]
            walls.append(wall[name])
            floors.append(wall["floor"])
            ratios.append(wall[name] / wall["floor"])
    shutil.rmtree(os.path.join(work, "out"), ignore_errors=True)
    return got


def pair_line(label, walls, floors, ratios):
    return "| %s | %.3f s | %.3f s | %.3f | %.3f–%.3f |" % (
        label, statistics.median(walls), statistics.median(floors), statistics.median(ratios),
        min(ratios), max(ratios))


def converter_in(exe, data, work, options=(), ok=(0,)):
    """A run of the converter on data's db in a fresh folder given to it."""
    def run(out):
        for ext in ("dia", "tjn"):
            os.link(os.path.join(data, "db." + ext), os.path.join(out, "db." + ext))
        os.sync()
        with open(os.path.join(work, "console.txt"), "wb") as console:
            return timed([exe, *options, "db"], out, stdout=console, ok=ok)
    return run


def floor_in(floor, reference):
    def run(out):
        os.sync()
        return floor_seconds([floor, "once", reference, out], out)
    return run


def writer_settings(exe, data, work, writers, options=(), ok=(0,)):
    """The default run, then one run for each writer setting."""
    settings = [("default", converter_in(exe, data, work, options, ok))]
    for w in writers:
        settings.append(("%d writer%s" % (w, "" if w == 1 else "s"),
                         converter_in(exe, data, work, ("--writers", str(w), *options), ok)))
    return settings


def bench_options(problems, runs, build, work, writers):
    """The three options on the replicated sample beside the floor writing that set's files."""
    exe = os.path.join(build, "ranzo32")
    floor = os.path.join(build, "bench", "ranzo_floor")
    data = fresh(work, "sample")
    subprocess.run([sys.executable, os.path.join(ROOT, "tools", "make_dia.py"),
                    os.path.join(ROOT, "examples", "sample.txt"), os.path.join(data, "sample")],
                   check=True, stdout=subprocess.DEVNULL)
    n = replicate(os.path.join(data, "sample"), os.path.join(data, "db"), problems)
    reference = fresh(work, "reference")
    converter_in(exe, data, work)(reference)
    os.remove(os.path.join(reference, "db.dia"))
    os.remove(os.path.join(reference, "db.tjn"))
    three = ("--check", "--exact", "--standard")
    settings = [("no options", converter_in(exe, data, work))]
    settings += [("options, " + name, run) for name, run in writer_settings(exe, data, work, writers, three, (0, 1))]
    got = paired(runs, work, floor_in(floor, reference), settings)
    shutil.rmtree(reference, ignore_errors=True)
    shutil.rmtree(data, ignore_errors=True)
    return n, [pair_line(name, *got[name]) for name, _ in settings]


def peak_rss(n, build, work, writers):
    """Peak resident size of the default run and of each writer setting on n generated problems."""
    exe = os.path.join(build, "ranzo32")
    data = fresh(work, "rss_data")
    subprocess.run([sys.executable, os.path.join(ROOT, "bench", "make_database.py"), str(n),
                    os.path.join(data, "db")], check=True)
    lines = []
    for label, options in [("default", ())] + [("%d" % w, ("--writers", str(w))) for w in writers]:
        out = fresh(work, "rss_out")
        for ext in ("dia", "tjn"):
            os.link(os.path.join(data, "db." + ext), os.path.join(out, "db." + ext))
        rss = peak_rss_kb([exe, *options, "db"], out)
        shutil.rmtree(out, ignore_errors=True)
        lines.append("| %d | %s | %.1f MB |" % (n, label, rss / 1024.0))
    shutil.rmtree(data, ignore_errors=True)
    return lines


def bench(n, runs, build, work, check, rerun=False, writers=()):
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

    pairs = []
    if writers:
        got = paired(runs, work, floor_once, writer_settings(exe, data, work, writers))
        pairs = [pair_line(name, *got[name]) for name in got]

    rss_dir = fresh(work, "out")
    for ext in ("dia", "tjn"):
        os.link(os.path.join(data, "db." + ext), os.path.join(rss_dir, "db." + ext))
    rss = peak_rss_kb([exe, "db"], rss_dir)
    shutil.rmtree(rss_dir, ignore_errors=True)
    shutil.rmtree(reference, ignore_errors=True)
    shutil.rmtree(data, ignore_errors=True)
    med = {k: statistics.median(v) for k, v in times.items()}
    med_cpu = {k: statistics.median(v) for k, v in cpu.items()}
    return med, med_cpu, rss, pairs


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--sizes", type=int, nargs="*", default=[10000, 100000])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--check", action="store_true", help="also time the converter with --check")
    parser.add_argument("--rerun", action="store_true",
                        help="also time a re-run into the folder of a previous run, beside its own floor")
    parser.add_argument("--work", default=None, help="folder for the runs (default: a temporary one)")
    parser.add_argument("--writers", type=int, nargs="*", default=[],
                        help="writer settings to time beside the floor, in adjacent pairs")
    parser.add_argument("--options", action="store_true",
                        help="also the three options on the replicated sample beside its floor, in adjacent pairs")
    parser.add_argument("--options-problems", type=int, default=100000)
    parser.add_argument("--rss", type=int, nargs="*", default=[], help="sizes to measure the peak RSS at")
    parser.add_argument("--cores", default=None, help="run the programs on these processors only (taskset -c)")
    args = parser.parse_args()
    if args.cores:
        PINNED[:] = ["taskset", "-c", args.cores]
        print("On processors %s only." % args.cores)
    work = args.work or tempfile.mkdtemp(prefix="ranzo_bench_")
    extra = " --check | check/converter |" if args.check else ""
    if args.sizes:
        print("Wall time, medians of %d rounds:" % args.runs)
        print("| Problems | converter | floor | reopen | converter/floor | reopen/converter | problems/s | peak RSS |"
              + extra)
        print("|---|---|---|---|---|---|---|---|" + ("---|---|" if args.check else ""))
    cpu_lines = []
    rerun_lines = []
    pair_lines = []
    for n in args.sizes:
        med, cpu, rss, pairs = bench(n, args.runs, args.build, work, args.check, args.rerun, args.writers)
        pair_lines += ["| %d %s" % (n, line) for line in pairs]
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
    if cpu_lines:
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
    if pair_lines:
        print("\nWriter settings beside the single-threaded floor, adjacent pairs, medians of %d:" % args.runs)
        print("| Problems | setting | converter | floor | converter/floor | range |")
        print("|---|---|---|---|---|---|")
        for line in pair_lines:
            print(line)
    if args.options:
        n, lines = bench_options(args.options_problems, args.runs, args.build, work, args.writers)
        print("\nThe sample replicated to %d problems, `--check --exact --standard`, beside the floor writing"
              " its files, adjacent pairs, medians of %d:" % (n, args.runs))
        print("| setting | converter | floor | converter/floor | range |")
        print("|---|---|---|---|---|")
        for line in lines:
            print(line, flush=True)
    if args.rss:
        print("\nPeak resident size, fresh folder:")
        print("| Problems | writers | peak RSS |")
        print("|---|---|---|")
        for n in args.rss:
            for line in peak_rss(n, args.build, work, args.writers):
                print(line, flush=True)
    if args.work is None:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
