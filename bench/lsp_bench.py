#!/usr/bin/env python3
"""The language server as a student types: how long the diagnostics of a one-character
change take, and whether the server's memory stays put over many changes.

    bench/lsp_bench.py [--build DIR | --t7tool FILE] [--lines N] [--edits N] [--memory-edits N] [--callgrind]

Without --t7tool, t7tool is built in DIR (default build-bench, set up as a Release build
without tests when it has no cache yet). The benchmark writes a program of N lines
(default 5,000) with bench/gen_program.py into a temporary folder beside the bundled
description, starts `t7tool lsp` there, opens the program, and replays --edits changes
(default 1,000) through the protocol, each a one-character incremental change at a place
drawn from a fixed seed: a blank put in after a word, or taken out again, in turn. For each
change it measures the time from writing the change to reading the publishDiagnostics of
its version, and prints the median and the worst. Then it goes on to --memory-edits changes
in all (default 10,000) and prints the server's resident memory (VmRSS of /proc) after the
first 100 and after the last, and how much the second is above the first.

--callgrind also counts, under valgrind's callgrind (no dependence on the load of the
machine), the instructions the server executes for one change: the difference between a
run of 120 changes and one of 20, over 100.
"""

import argparse
import json
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def build_t7tool(build):
    if not os.path.isfile(os.path.join(build, "CMakeCache.txt")):
        subprocess.run(["cmake", "-S", REPO, "-B", build, "-DCMAKE_BUILD_TYPE=Release", "-DZ7_TESTS=OFF"],
                       check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8", errors="replace") as cache:
        if "CMAKE_BUILD_TYPE:STRING=Release" not in cache.read():
            sys.exit("lsp_bench.py: %s is not a Release build" % build)
    subprocess.run(["cmake", "--build", build, "--target", "t7tool", "-j4"], check=True, stdout=subprocess.DEVNULL)
    return os.path.abspath(os.path.join(build, "t7tool"))


class Server:
    def __init__(self, t7tool, folder, wrapper=()):
        self.process = subprocess.Popen(list(wrapper) + [t7tool, "lsp"], cwd=folder, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL if wrapper else None,
                                        bufsize=0)
        self.out = self.process.stdout
        self.next_id = 0

    def send(self, message):
        body = json.dumps(message, ensure_ascii=False).encode("utf-8")
        self.process.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)

    def receive(self):
        header = b""
        while not header.endswith(b"\r\n\r\n"):
            byte = self.out.read(1)
            if not byte:
                sys.exit("lsp_bench.py: the server ended")
            header += byte
        length = int(header.split(b":", 1)[1].split(b"\r\n", 1)[0])
        body = b""
        while len(body) < length:
            body += self.out.read(length - len(body))
        return json.loads(body)

    def request(self, method, params):
        self.next_id += 1
        self.send({"jsonrpc": "2.0", "id": self.next_id, "method": method, "params": params})
        while True:
            m = self.receive()
            if m.get("id") == self.next_id and "method" not in m:
                return m

    def diagnostics_of(self, version):
        while True:
            m = self.receive()
            if m.get("method") == "textDocument/publishDiagnostics" and m["params"].get("version") == version:
                return m["params"]["diagnostics"]

    def resident_kb(self):
        with open("/proc/%d/status" % self.process.pid) as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0


def replay(t7tool, folder, program, text, edits, memory_edits, wrapper=()):
    """Opens the program and makes the changes; the latencies of the first `edits`, the
    resident memory after 100 and after the last, the findings at the start, and how many
    changes were made."""
    lines = text.split("\n")
    uri = "file://" + os.path.abspath(program)
    server = Server(t7tool, folder, wrapper)
    server.request("initialize", {"processId": os.getpid(), "rootUri": "file://" + folder, "capabilities": {}})
    server.send({"jsonrpc": "2.0", "method": "initialized", "params": {}})
    server.send({"jsonrpc": "2.0", "method": "textDocument/didOpen", "params": {
        "textDocument": {"uri": uri, "languageId": "z7asm", "version": 1, "text": text}}})
    findings = len(server.diagnostics_of(1))
    # Places after a word of a line with words: a blank goes in there, then out again.
    rng = random.Random(7)
    places = [(n, line.find(" ", line.find(" ") + 1 if line.startswith(" ") else 0))
              for n, line in enumerate(lines)]
    places = [(n, c) for n, c in places if c > 0]
    latencies = []
    memory = {}
    version = 1
    pending = None
    total = max(edits, memory_edits)
    for k in range(total):
        if pending is None:
            line, column = rng.choice(places)
            change = {"range": {"start": {"line": line, "character": column},
                                "end": {"line": line, "character": column}}, "text": " "}
            pending = (line, column)
        else:
            line, column = pending
            change = {"range": {"start": {"line": line, "character": column},
                                "end": {"line": line, "character": column + 1}}, "text": ""}
            pending = None
        version += 1
        start = time.perf_counter()
        server.send({"jsonrpc": "2.0", "method": "textDocument/didChange", "params": {
            "textDocument": {"uri": uri, "version": version}, "contentChanges": [change]}})
        server.diagnostics_of(version)
        elapsed = time.perf_counter() - start
        if k < edits:
            latencies.append(elapsed)
        if (k + 1 == 100 or k + 1 == total) and not wrapper:
            memory[k + 1] = server.resident_kb()
    server.request("shutdown", None)
    server.send({"jsonrpc": "2.0", "method": "exit"})
    server.process.wait(timeout=600)
    return latencies, memory, findings, total


def instructions(t7tool, folder, program, text, changes):
    out = os.path.join(folder, "callgrind.out")
    replay(t7tool, folder, program, text, 0, changes,
           ("valgrind", "--tool=callgrind", "--callgrind-out-file=" + out))
    with open(out, encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith("summary:") or line.startswith("totals:"):
                return int(line.split()[1])
    sys.exit("lsp_bench.py: no count in " + out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(REPO, "build-bench"))
    parser.add_argument("--t7tool")
    parser.add_argument("--lines", type=int, default=5000)
    parser.add_argument("--edits", type=int, default=1000)
    parser.add_argument("--memory-edits", type=int, default=10000)
    parser.add_argument("--callgrind", action="store_true")
    args = parser.parse_args()
    t7tool = os.path.abspath(args.t7tool) if args.t7tool else build_t7tool(args.build)

    folder = tempfile.mkdtemp(prefix="lsp-bench-")
    try:
        shutil.copy(os.path.join(REPO, "examples", "z7.isa"), folder)
        program = os.path.join(folder, "programa.asm")
        subprocess.run([sys.executable, os.path.join(REPO, "bench", "gen_program.py"), str(args.lines), "-o", program],
                       check=True)
        with open(program, encoding="latin-1") as f:
            text = f.read()
        latencies, memory, findings, total = replay(t7tool, folder, program, text, args.edits, args.memory_edits)
        ms = sorted(x * 1000 for x in latencies)
        print("program: %d lines (bench/gen_program.py), %d findings; %d one-character changes" %
              (args.lines, findings, len(ms)))
        print("diagnostics after a change: median %.2f ms, worst %.2f ms (90th percentile %.2f ms; %d over 10 ms)" %
              (statistics.median(ms), ms[-1], ms[int(len(ms) * 0.9)], sum(1 for x in ms if x > 10)))
        if 100 in memory and total in memory and total > 100:
            grown = 100.0 * (memory[total] - memory[100]) / memory[100]
            print("resident memory: %d kB after 100 changes, %d kB after %d (%+.1f%%)" %
                  (memory[100], memory[total], total, grown))
        if args.callgrind:
            few = instructions(t7tool, folder, program, text, 20)
            many = instructions(t7tool, folder, program, text, 120)
            print("instructions per change (callgrind): %d" % ((many - few) // 100))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
