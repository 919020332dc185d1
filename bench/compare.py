#!/usr/bin/env python3
"""Assembles the same synthetic program with z7ari and with GNU as, side by side.

    bench/compare.py [--build DIR | --z7ari FILE] [--pairs N] [--callgrind]
                     [--keep DIR] [SIZE ...]

For each size (default 10000 100000 1000000 lines) bench/gen_mix.py writes the
program in both syntaxes. z7ari runs as "z7ari PROG.ASM -l - z7.isa" (listing on,
with examples/z7.isa), GNU as as "as -a=PROG.lst -o PROG.o PROG.s" (listing on).
After one untimed warm-up of each, N pairs (default 7) are run per size, the order
within a pair alternating, in rounds that take every size in turn. Every run is
started and measured by bench/run_measured.cpp (compiled on first use). Printed
per side: the median CPU time (user + system, from the child's resource usage),
lines per second, the median peak resident memory and that memory per source
line; and the median of the per-pair CPU ratios ours/peer. With more than one
size, the growth of our CPU time per line.

--callgrind also counts the instructions each side executes under
"valgrind --tool=callgrind" (one run each; slow: about a minute per 100k lines),
a figure that does not depend on the machine's load.

Without --z7ari the console program is built in DIR (default build-bench, set up
as a Release build without tests when it has no cache yet). Every run must end
with exit status 0 (and "SUCESSO." on our standard output), or the command fails.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def build_z7ari(build):
    if not os.path.isfile(os.path.join(build, "CMakeCache.txt")):
        subprocess.run(["cmake", "-S", REPO, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                        "-DZ7_TESTS=OFF", "-DZ7_JNI=OFF"], check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8", errors="replace") as cache:
        if "CMAKE_BUILD_TYPE:STRING=Release\n" not in cache.read():
            sys.exit("compare.py: %s is not a Release build" % build)
    subprocess.run(["cmake", "--build", build, "--target", "z7ari"], check=True, stdout=subprocess.DEVNULL)
    return os.path.join(build, "z7ari")


class Side:
    def __init__(self, name, argv, check):
        self.name = name
        self.argv = argv
        self.check = check  # called with the run's standard output; exits on failure
        self.cpu = []
        self.wall = []
        self.rss = []


def launcher(folder):
    """The small program that starts and measures every timed run, built beside the
    outputs when it is missing or older than its source."""
    source = os.path.join(REPO, "bench", "run_measured.cpp")
    binary = os.path.join(folder, "run_measured")
    if not os.path.exists(binary) or os.path.getmtime(binary) < os.path.getmtime(source):
        compiler = os.environ.get("CXX") or shutil.which("c++") or shutil.which("g++") or "c++"
        subprocess.run([compiler, "-O2", "-o", binary, source], check=True)
    return binary


def run_once(side, cwd, record, run_measured):
    """Runs the side's command in cwd through run_measured; returns the CPU seconds and,
    when asked, records them."""
    out_path = os.path.join(cwd, side.name + ".stdout")
    report = os.path.join(cwd, side.name + ".usage")
    with open(out_path, "wb") as out:
        subprocess.run([run_measured, report] + side.argv, cwd=cwd, stdout=out, stderr=subprocess.STDOUT,
                       check=True)
    with open(out_path, "rb") as f:
        output = f.read()
    with open(report, encoding="ascii") as f:
        fields = f.read().split()
    status, user, system, wall, maxrss_kb = int(fields[0]), float(fields[1]), float(fields[2]), \
        float(fields[3]), int(fields[4])
    if status != 0:
        sys.exit("compare.py: %s exited with %d in %s:\n%s" % (
            " ".join(side.argv), status, cwd, output[-2000:].decode("latin-1")))
    side.check(output)
    cpu = user + system
    if record:
        side.cpu.append(cpu)
        side.wall.append(wall)
        side.rss.append(maxrss_kb * 1024)
    return cpu


def check_ours(output):
    if b"\tSUCESSO.\r\n" not in output:
        sys.exit("compare.py: z7ari did not end with SUCESSO.:\n" + output[-2000:].decode("latin-1"))


def check_nothing(output):
    del output


def callgrind_instructions(argv, cwd, tag):
    out_file = os.path.join(cwd, "callgrind." + tag)
    subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out_file] + argv,
                   cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out_file, encoding="latin-1") as f:
        for line in f:
            m = re.match(r"(?:summary|totals):\s+(\d+)", line)
            if m:
                return int(m.group(1))
    sys.exit("compare.py: no instruction total in " + out_file)


class Size:
    """One program size: its folder, both sides and the per-pair CPU ratios."""

    def __init__(self, lines, z7ari, work):
        self.lines = lines
        self.folder = os.path.join(work, str(lines))
        os.makedirs(self.folder, exist_ok=True)
        subprocess.run([sys.executable, os.path.join(REPO, "bench", "gen_mix.py"), str(lines),
                        os.path.join(self.folder, "PROG")], check=True)
        shutil.copy(os.path.join(REPO, "examples", "z7.isa"), self.folder)
        self.ours = Side("z7ari", [z7ari, "PROG.ASM", "-l", "-", "z7.isa"], check_ours)
        self.peer = Side("as", ["as", "-a=PROG.lst", "-o", "PROG.o", "PROG.s"], check_nothing)
        self.ratios = []

    def pair(self, i, run_measured):
        """Pair i: ours first when i is even, the peer first when it is odd."""
        first, second = (self.ours, self.peer) if i % 2 == 0 else (self.peer, self.ours)
        a = run_once(first, self.folder, True, run_measured)
        b = run_once(second, self.folder, True, run_measured)
        ours_cpu, peer_cpu = (a, b) if first is self.ours else (b, a)
        self.ratios.append(ours_cpu / peer_cpu if peer_cpu > 0 else float("inf"))

    def result(self, callgrind):
        result = {"lines": self.lines, "ratio": statistics.median(self.ratios)}
        for side in (self.ours, self.peer):
            result[side.name] = {
                "cpu": statistics.median(side.cpu),
                "wall": statistics.median(side.wall),
                "rss": statistics.median(side.rss),
            }
        if callgrind:
            result["ir_ours"] = callgrind_instructions(self.ours.argv, self.folder, "z7ari")
            result["ir_peer"] = callgrind_instructions(self.peer.argv, self.folder, "as")
        return result


def measure(sizes, z7ari, pairs, work, callgrind, run_measured):
    """Warms up each side once per size, then runs the pairs in rounds that take every size
    in turn, so that a change in the machine's load falls on all sizes alike."""
    programs = [Size(n, z7ari, work) for n in sizes]
    for p in programs:
        run_once(p.ours, p.folder, False, run_measured)
        run_once(p.peer, p.folder, False, run_measured)
    for i in range(pairs):
        for p in programs:
            p.pair(i, run_measured)
    return [p.result(callgrind) for p in programs]


def print_result(r):
    n = r["lines"]
    print("%d lines:" % n)
    for name in ("z7ari", "as"):
        s = r[name]
        rate = n / s["cpu"] if s["cpu"] > 0 else float("inf")
        print("  %-6s cpu %8.3f s  wall %8.3f s  %10.0f lines/s  peak %8.1f MB  %6.0f bytes/line" % (
            name, s["cpu"], s["wall"], rate, s["rss"] / 1e6, s["rss"] / n))
    print("  cpu ratio z7ari/as, median of the pairs: %.3f" % r["ratio"])
    if "ir_ours" in r:
        print("  callgrind instructions: z7ari %d (%.0f per line), as %d (%.0f per line), ratio %.3f" % (
            r["ir_ours"], r["ir_ours"] / n, r["ir_peer"], r["ir_peer"] / n, r["ir_ours"] / r["ir_peer"]))
    sys.stdout.flush()


def print_growth(results):
    per_line = [(r["lines"], r["z7ari"]["cpu"] / r["lines"]) for r in results]
    print("growth of z7ari's cpu time:")
    low = min(p for _, p in per_line)
    for n, p in per_line:
        print("  %8d lines: %.3f us per line (x%.2f the lowest)" % (n, p * 1e6, p / low))
    by_size = {r["lines"]: r["z7ari"]["cpu"] for r in results}
    for small, big in ((10000, 100000), (100000, 1000000)):
        if small in by_size and big in by_size and by_size[small] > 0:
            print("  time at %d lines / time at %d lines: %.2f" % (big, small, by_size[big] / by_size[small]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("sizes", nargs="*", type=int, help="program sizes in lines")
    parser.add_argument("--build", default=os.path.join(REPO, "build-bench"),
                        help="build folder of the console program (default build-bench)")
    parser.add_argument("--z7ari", help="use this console program instead of building one")
    parser.add_argument("--pairs", type=int, default=7, help="timed pairs per size (default 7)")
    parser.add_argument("--callgrind", action="store_true", help="also count instructions with callgrind")
    parser.add_argument("--keep", help="leave the programs and outputs in this folder")
    args = parser.parse_args()
    sizes = args.sizes or [10000, 100000, 1000000]
    if args.pairs < 1 or any(n < 1 for n in sizes):
        parser.error("pairs and sizes must be at least 1")
    for tool in ["as"] + (["valgrind"] if args.callgrind else []):
        if shutil.which(tool) is None:
            sys.exit("compare.py: %s is not on the PATH" % tool)
    z7ari = os.path.abspath(args.z7ari) if args.z7ari else build_z7ari(os.path.abspath(args.build))

    work = os.path.abspath(args.keep) if args.keep else tempfile.mkdtemp(prefix="z7bench.")
    os.makedirs(work, exist_ok=True)
    print("z7ari: %s" % z7ari)
    print("peer:  %s" % subprocess.run(["as", "--version"], capture_output=True, text=True).stdout.splitlines()[0])
    print("per size: one warm-up each, then %d pairs in alternating order, the sizes in turn" % args.pairs)
    results = []
    try:
        run_measured = launcher(work)
        results = measure(sizes, z7ari, args.pairs, work, args.callgrind, run_measured)
        for r in results:
            print_result(r)
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    if len(results) > 1:
        print_growth(results)


if __name__ == "__main__":
    main()
