#!/usr/bin/env python3
"""Writes a synthetic source program of exactly N lines for examples/z7.isa.

    bench/gen_program.py N [-o FILE] [--seed S]

The program is cut into segments that each open with ".ORG #0", so that every
address stays below 64K words. Within a segment there are labels every few
lines, ALU lines, loads and stores, LDL/LDH of labels (address and value form)
and of constants, forward and backward jumps, DB lines of several operands
(names among them, in first and in further places), comment lines, trailing
comments and blank lines. The same N and seed always give the same bytes.

The program is laid out first, with the word address of every line, and the
jump targets are chosen afterwards, so that a jump always lands on a code label
of its own segment with a displacement (target - here - 1) in -2048..2047.
Labels are unique in the whole program; references to non-jump labels may
cross segments, since only their value or one byte of it is used.
"""

import argparse
import bisect
import random
import sys

SEGMENT_LINES = 4000  # about 6,000 words per segment, far below 64K
NEAR_LABELS = 40      # most jumps go to one of the 40 code labels before or after
FAR_JUMPS = 0.1       # the others to any code label within reach

ALU_RR = ["ADD", "SUB", "AND", "OR", "XOR", "MOV", "CMP"]
ALU_RK = ["ADDI", "SUBI", "SHL", "SHR"]
JUMPS = ["JMPD", "JSRD", "JZD", "JND", "JCD", "JVD"]
COMMENTS = ["next block", "keep the count", "walk the table", "restore",
            "compare and branch", "loop back", "word pointer"]


def reg(rng):
    return "R%d" % rng.randrange(16)


def constant(rng, low, high):
    """A literal in decimal, hexadecimal or binary, within low..high."""
    v = rng.randint(low, high)
    form = rng.randrange(3)
    if form == 0 or v < 0:
        return "#%d" % v
    if form == 1:
        return "#%XH" % v
    return "#%sB" % format(v, "b")


class Line:
    """One line of the layout. A jump or a load of a label leaves its operand open
    (`jump` or `load` set, `body` None) until resolve() picks the label."""

    def __init__(self, segment, address, label=None, body=None, words=0, comment=None):
        self.segment = segment
        self.address = address
        self.label = label      # "L12", "D7" or None
        self.body = body        # the text after the label
        self.words = words
        self.comment = comment
        self.jump = None        # "JZD", ...: the target is still open
        self.load = None        # ("LDL", "R3"): the label operand is still open


def instruction(line, rng):
    """Gives a code line its instruction: one word for every mnemonic of z7.isa."""
    kind = rng.random()
    line.words = 1
    if kind < 0.22:
        line.body = "%s %s, %s" % (rng.choice(ALU_RR), reg(rng), reg(rng))
    elif kind < 0.34:
        line.body = "%s %s, %s" % (rng.choice(ALU_RK), reg(rng), constant(rng, 0, 15))
    elif kind < 0.44:
        line.body = "%s %s, %s" % (rng.choice(["LDL", "LDH"]), reg(rng), constant(rng, 0, 255))
    elif kind < 0.52:
        line.load = (rng.choice(["LDL", "LDH"]), reg(rng))
    elif kind < 0.60:
        line.body = "%s %s, %s" % (rng.choice(["LD", "ST"]), reg(rng), reg(rng))
    elif kind < 0.84:
        line.jump = rng.choice(JUMPS)
    elif kind < 0.90:
        line.body = "%s %s" % (rng.choice(["PUSH", "POP", "JMP"]), reg(rng))
    elif kind < 0.94:
        line.body = "%s %s, %s" % (rng.choice(["OUT", "IN"]), reg(rng), constant(rng, 0, 15))
    elif kind < 0.97:
        line.body = rng.choice(["NOP", "RET", "HLT"])
    else:
        line.body = "WORD " + constant(rng, 0, 65535)


def layout(n, rng):
    """The N lines of the program, with labels, words and addresses; jumps and loads
    of labels are left open."""
    lines = []
    code_labels = []  # (segment, address, name) of every code label
    data_labels = []  # names of DB labels
    labels_made = 0
    segment = -1
    address = 0
    since_label = 0
    while len(lines) < n:
        index = len(lines)
        if index % SEGMENT_LINES == 0:
            segment += 1
            address = 0
            lines.append(Line(segment, address, body=".ORG #0", comment="segment %d" % segment))
            # the segment's first line after ".ORG" is labelled code, so that every
            # jump finds a target in its own segment
            since_label = None
            continue
        line = Line(segment, address)
        roll = 0.5 if since_label is None else rng.random()
        if index == n - 1:
            line.comment = "end of the program"
        elif roll < 0.06:
            line.comment = rng.choice(COMMENTS)
        elif roll < 0.08:
            pass  # a blank line
        elif roll < 0.20:
            labels_made += 1
            line.label = "D%d" % labels_made
            line.words = rng.randint(2, 6)
            operands = []
            for _ in range(line.words):
                if rng.random() < 0.15 and data_labels:
                    # a name: value form or address form of an earlier DB label
                    operands.append(rng.choice(["", "#"]) + rng.choice(data_labels))
                else:
                    operands.append(constant(rng, -32768, 65535))
            line.body = "DB " + ", ".join(operands)
            data_labels.append(line.label)
        else:
            if since_label is None or since_label >= rng.randint(3, 5):
                labels_made += 1
                line.label = "L%d" % labels_made
                code_labels.append((segment, address, line.label))
            # now and then a label stands alone on its line, naming the next word
            if line.label is None or since_label is None or rng.random() > 0.05:
                instruction(line, rng)
            if rng.random() < 0.3:
                line.comment = rng.choice(COMMENTS)
        since_label = 0 if line.label is not None else (since_label or 0) + 1
        address += line.words
        assert address < 0x10000
        lines.append(line)
    return lines, code_labels, data_labels


def resolve(lines, code_labels, data_labels, rng):
    """Fills in the jump targets and the label operands of LDL and LDH. A code label
    is used in address form ("#L12"), since its value is 0000; a DB label in either."""
    by_segment = {}
    for segment, address, name in code_labels:
        by_segment.setdefault(segment, ([], []))
        by_segment[segment][0].append(address)
        by_segment[segment][1].append(name)
    all_labels = [name for _, _, name in code_labels] + data_labels
    for line in lines:
        if line.jump is not None:
            addresses, names = by_segment[line.segment]
            # the labels at (here + 1) - 2048 .. (here + 1) + 2047, and those up to here
            low = bisect.bisect_left(addresses, line.address + 1 - 2048)
            high = bisect.bisect_right(addresses, line.address + 1 + 2047) - 1
            here = bisect.bisect_right(addresses, line.address)
            if rng.random() < FAR_JUMPS:
                pick = rng.randint(low, high)
            elif here > low and (rng.random() < 0.5 or high < here):
                pick = rng.randint(max(low, here - NEAR_LABELS), here - 1)
            else:
                pick = rng.randint(here, min(high, here + NEAR_LABELS - 1))
            d = addresses[pick] - line.address - 1
            assert -2048 <= d <= 2047
            line.body = "%s %s" % (line.jump, names[pick])
        elif line.load is not None:
            mnemonic, register = line.load
            name = rng.choice(all_labels)
            form = "#" if name.startswith("L") or rng.random() < 0.5 else ""
            line.body = "%s %s, %s%s" % (mnemonic, register, form, name)


def render(line, rng):
    parts = []
    if line.label is not None:
        parts.append(line.label + ":")
    if line.body:
        parts.append(line.body)
    text = ("\t" if rng.random() < 0.5 else "  ").join(parts)
    if line.label is None and line.body:
        text = "        " + text
    if line.comment is not None:
        text = (text + "    ; " if text else "; ") + line.comment
    if rng.random() < 0.04:
        text = text.lower()  # source lines are uppercased before they are read
    return text


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("lines", type=int, help="number of lines to write (at least 2)")
    parser.add_argument("-o", "--output", help="file to write (default: standard output)")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    if args.lines < 2:
        parser.error("at least 2 lines")
    rng = random.Random(args.seed)
    lines, code_labels, data_labels = layout(args.lines, rng)
    resolve(lines, code_labels, data_labels, rng)
    text = "".join(render(line, rng) + "\n" for line in lines)
    assert text.count("\n") == args.lines
    if args.output:
        with open(args.output, "w", newline="\n", encoding="ascii") as out:
            out.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
