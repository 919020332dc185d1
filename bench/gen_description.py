#!/usr/bin/env python3
"""Writes a synthetic instruction-set description of exactly N instructions.

    bench/gen_description.py N [-o FILE] [--seed S]

Each instruction has its own mnemonic (I0, I1, ...) and a template drawn the way a
real set is laid out: a literal opcode digit or two, then register slots ("-1") and
constant fields ("-4", "-8", "-12", "-16") where they can stand, with Reg and Const
that fill every placeholder and slot names written out in any order. Most templates
share code words with earlier ones, so the checker has many findings to report; a
few flag lines follow some instructions. The same N and seed always give the same
bytes. What it is for: timing `t7tool check` on large descriptions.

    bench/gen_description.py N --definitions D [--chain]

puts D definitions of the effect notation above "$INST" (efeito: E0 = 1, E1 = 2, ...;
with --chain each is the one before it, efeito: E1 = E0, E2 = E1, ...), for
timing the compiler of effect lines, whose every name is looked up among them.
"""

import argparse
import random
import sys

# (placeholder or None for a literal digit, digits it spans, last slot it may start in)
PIECES = [(None, 1, 3), (None, 1, 3), ("-1", 1, 3), ("-4", 1, 3), ("-8", 2, 2), ("-12", 3, 1), ("-16", 4, 0)]
HEX = "0123456789ABCDEF"
NAMES = ["OP", "RA", "RB", "RC"]


def instruction(rng, i):
    cod = []
    registers = 0
    per_kind = {"-4": 0, "-8": 0, "-12": 0, "-16": 0}
    while len(cod) < 4:
        marker, digits, last_start = rng.choice(PIECES)
        start = len(cod)
        if start > last_start or start + digits > 4:
            continue
        if marker is None:
            cod.append(rng.choice(HEX))
            continue
        cod.append(marker)
        cod.extend(rng.choice(HEX) for _ in range(digits - 1))
        if marker == "-1":
            registers += 1
        else:
            per_kind[marker] += 1
    # One constant fills one field of each kind, so the kind with most fields decides.
    constants = max(per_kind.values())
    order = NAMES[:]
    if rng.random() < 0.3:
        rng.shuffle(order)
    return "I%d - %d %d 0 1 2  %s  %s  %s" % (i, registers, constants, " ".join(cod), " ".join(NAMES), " ".join(order))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("count", type=int)
    parser.add_argument("-o", "--output")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--definitions", type=int, default=0, metavar="D")
    parser.add_argument("--chain", action="store_true")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    lines = ["Synthetic instruction set of %d instructions." % args.count]
    for k in range(args.definitions):
        value = "E%d" % (k - 1) if args.chain and k > 0 else str(k % 1000 + 1)
        lines.append("efeito: E%d = %s" % (k, value))
    lines.append("$INST")
    for i in range(args.count):
        lines.append(instruction(rng, i))
        if rng.random() < 0.1:
            lines.append("flag line of I%d" % i)
        lines.append("$ENDFLAGS")
    lines.append("$ENDINST")
    text = "\n".join(lines) + "\n"
    if args.output:
        with open(args.output, "w", newline="\n") as f:
            f.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
