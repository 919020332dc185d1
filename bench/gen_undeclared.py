#!/usr/bin/env python3
"""Writes a program for examples/z7.isa in which most lines use names that no line
declares, for timing t7tool lint where nearly every line is an erro.

    bench/gen_undeclared.py N BASE [--seed S]

writes BASE.ASM, N lines. One line in ten defines a label (L + its number, with a
DB line of a value every other time); the other lines load, jump to or store a name:
three in four of them a name nobody declares, made from a declared one by a slip of
one or two letters (a letter changed, dropped, doubled or two swapped, or the case of
one letter changed) or a new one, so that the search for near names has work on every
line; and now and then one of the slips lint has an ajuda for (a constant without #,
0x hexadecimal, a register past R15, a comment begun with //). The same N and seed
always give the same bytes.
"""

import argparse
import random

MNEMONICS = ["LDL R1, %s", "LDH R2, #%s", "JMPD %s", "JZD %s", "WORD #%s"]
SLIPS = ["LDL R3, 10", "LDL R3, 0x1F", "ADD R16, R1", "ADD R1, R2 // soma"]


def slipped(rng, name):
    """The name with one or two slips of a student's hand."""
    letters = list(name)
    for _ in range(rng.choice([1, 1, 2])):
        i = rng.randrange(len(letters))
        kind = rng.randrange(5)
        if kind == 0:
            letters[i] = rng.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ")
        elif kind == 1 and len(letters) > 2:
            del letters[i]
        elif kind == 2:
            letters.insert(i, letters[i])
        elif kind == 3 and i + 1 < len(letters):
            letters[i], letters[i + 1] = letters[i + 1], letters[i]
        else:
            letters[i] = letters[i].lower()
    return "".join(letters)


def program(n, seed):
    rng = random.Random(seed)
    lines = ["\t.CODE"]
    declared = []
    while len(lines) < n - 1:
        k = len(lines)
        if k % 10 == 1:
            name = "L%d" % k
            declared.append(name)
            lines.append("%s:\tADD R1, R2" % name)
            continue
        if rng.random() < 0.05:
            lines.append("\t" + rng.choice(SLIPS))
            continue
        if declared and rng.random() < 0.75:
            target = slipped(rng, rng.choice(declared))
        elif declared and rng.random() < 0.5:
            target = rng.choice(declared)
        else:
            target = "NOME%d" % rng.randrange(1000000)
        lines.append("\t" + rng.choice(MNEMONICS) % target)
    lines.append("\t.ENDCODE")
    return lines[:n]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("lines", type=int, help="number of lines of the program (at least 2)")
    parser.add_argument("base", help="output name without extension: BASE.ASM is written")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    if args.lines < 2:
        parser.error("at least 2 lines")
    with open(args.base + ".ASM", "w", newline="\r\n") as f:
        f.write("\n".join(program(args.lines, args.seed)) + "\n")


if __name__ == "__main__":
    main()
