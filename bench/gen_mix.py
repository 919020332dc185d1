#!/usr/bin/env python3
"""Writes the same synthetic program twice, line for line: for z7ari with
examples/z7.isa, and for GNU as on x86-64.

    bench/gen_mix.py N BASE [--seed S]

writes BASE.ASM (ours) and BASE.s (GNU as), N lines each. The program is made of
blocks of 8 lines that open with a label. About 55% of the lines are
register-register ALU operations, 25% loads of 8-bit immediates (half decimal,
half hexadecimal), 12.5% jumps to a block label at most 2 blocks away, backward
or forward (three quarters of them conditional); every other block holds a
labelled DB line of four values, every fourth block a comment line, and about
one line in five carries a trailing comment.

To stay within 64K words the program is cut into segments of 8,192 lines, each
opening with ".ORG #0" (a comment line of the same length for GNU as); no jump
leaves its segment. The same N and seed always give the same bytes.
"""

import argparse
import random

SEGMENT_LINES = 8192
BLOCK_LINES = 8

ALU = [("ADD", "add"), ("SUB", "sub"), ("AND", "and"), ("OR", "or"),
       ("XOR", "xor"), ("MOV", "mov"), ("CMP", "cmp")]
CONDITIONAL = [("JZD", "jz"), ("JND", "js"), ("JCD", "jc"), ("JVD", "jo")]
UNCONDITIONAL = [("JMPD", "jmp"), ("JSRD", "call")]
REG64 = ["rax", "rcx", "rdx", "rbx", "rsp", "rbp", "rsi", "rdi",
         "r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15"]
REG16 = ["ax", "cx", "dx", "bx", "sp", "bp", "si", "di",
         "r8w", "r9w", "r10w", "r11w", "r12w", "r13w", "r14w", "r15w"]
REG8 = ["al", "cl", "dl", "bl", "spl", "bpl", "sil", "dil",
        "r8b", "r9b", "r10b", "r11b", "r12b", "r13b", "r14b", "r15b"]
COMMENTS = ["next block", "keep the count", "walk the table", "restore",
            "compare and branch", "loop back", "word pointer", "sum"]


def alu(rng):
    ours, peer = rng.choice(ALU)
    rd, rs = rng.randrange(16), rng.randrange(16)
    # AT&T order: source first
    return "%s R%d, R%d" % (ours, rd, rs), "%s %%%s, %%%s" % (peer, REG64[rs], REG64[rd])


def load(rng, decimal):
    r = rng.randrange(16)
    v = rng.randrange(256)
    ours_value, peer_value = ("#%d" % v, "$%d" % v) if decimal else ("#%XH" % v, "$0x%X" % v)
    if rng.random() < 0.5:
        return "LDL R%d, %s" % (r, ours_value), "movb %s, %%%s" % (peer_value, REG8[r])
    return "LDH R%d, %s" % (r, ours_value), "movw %s, %%%s" % (peer_value, REG16[r])


def jump(rng, label):
    ours, peer = rng.choice(CONDITIONAL if rng.random() < 0.75 else UNCONDITIONAL)
    return "%s %s" % (ours, label), "%s %s" % (peer, label)


def data(rng, label):
    ours, peer = [], []
    for _ in range(4):
        v = rng.randrange(65536)
        if rng.random() < 0.5:
            ours.append("#%d" % v)
            peer.append("%d" % v)
        else:
            ours.append("#%XH" % v)
            peer.append("0x%X" % v)
    return "%s: DB %s" % (label, ", ".join(ours)), "%s: .word %s" % (label, ", ".join(peer))


def segment_lines(rng, first_block, lines, counters):
    """The lines of one segment after its ".ORG" line, as (ours, peer) pairs; block
    labels are B + the global block number, so labels are unique in the program."""
    blocks = (lines + BLOCK_LINES - 1) // BLOCK_LINES
    out = []
    for b in range(blocks):
        block = first_block + b
        # the kinds of lines 1..7 of the block, in a random order
        kinds = ["jump", "load", "load"]
        if block % 2 == 0:
            kinds.append("data")
        if block % 4 == 0:
            kinds.append("comment")
        kinds += ["alu"] * (BLOCK_LINES - 1 - len(kinds))
        rng.shuffle(kinds)
        loads = 0
        for i, kind in enumerate(["label"] + kinds):
            if len(out) == lines:
                break
            if kind == "label":
                ours, peer = alu(rng)
                ours, peer = "B%d: %s" % (block, ours), "B%d: %s" % (block, peer)
            elif kind == "alu":
                ours, peer = alu(rng)
            elif kind == "load":
                ours, peer = load(rng, decimal=(loads + block) % 2 == 0)
                loads += 1
            elif kind == "jump":
                delta = rng.choice([-2, -1, 0, 1, 2])
                if not 0 <= b + delta < blocks:
                    delta = -delta
                ours, peer = jump(rng, "B%d" % (block + delta))
            elif kind == "data":
                counters["data"] += 1
                ours, peer = data(rng, "D%d" % counters["data"])
            else:
                text = rng.choice(COMMENTS)
                out.append(("; " + text, "# " + text))
                continue
            if kind != "label":
                ours, peer = "\t" + ours, "\t" + peer
            if rng.random() < 0.2:
                text = rng.choice(COMMENTS)
                ours, peer = ours + "\t; " + text, peer + "\t# " + text
            out.append((ours, peer))
    return out


def program(n, seed):
    rng = random.Random(seed)
    counters = {"data": 0}
    pairs = []
    first_block = 0
    while len(pairs) < n:
        lines = min(SEGMENT_LINES, n - len(pairs))
        pairs.append((".ORG #0", "# ORG 0"))
        body = segment_lines(rng, first_block, lines - 1, counters)
        first_block += (len(body) + BLOCK_LINES - 1) // BLOCK_LINES
        pairs += body
    return pairs


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("lines", type=int, help="number of lines of each program (at least 1)")
    parser.add_argument("base", help="output name without extension: BASE.ASM and BASE.s are written")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    if args.lines < 1:
        parser.error("at least 1 line")
    pairs = program(args.lines, args.seed)
    assert len(pairs) == args.lines
    for index, suffix in ((0, ".ASM"), (1, ".s")):
        with open(args.base + suffix, "w", newline="\n", encoding="ascii") as out:
            out.write("".join(pair[index] + "\n" for pair in pairs))


if __name__ == "__main__":
    main()
