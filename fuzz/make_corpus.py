#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets from the golden cases and the examples.

fuzz/corpus/source: every source of a case or example; corpus/description: every
description; corpus/both: each case's description, the marker line and its source;
corpus/arguments: each case's argument strings joined by NUL bytes, plus a few long,
empty and non-ASCII ones; corpus/run: the bundled description (and small ones whose
effect lines use each statement of the notation), the marker line "%%WORDS%%" and the
words of each example's image; corpus/exercise: the exercise files of examples/exercicios/
and the worked example's of docs/corrigir.md. Run from anywhere; rewrites the six folders.
"""
import hashlib
import pathlib
import shutil

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "fuzz" / "corpus"
MARKER = b"\n%%SOURCE%%\n"
WORDS = b"\n%%WORDS%%\n"

# Small descriptions for the simulator's corpus: an instruction T (1XYW) whose effect uses
# the notation's statements, and HLT.
NOTATION = [
    "if (X == 1) R[0] = 5 else { R[0] = 6; R[1] = R[0] + 1 flags Z N C V }",
    "t = R[X]; R[X] = R[Y]; R[Y] = t; C = carry(R[X] + R[Y] + C)",
    "SP = SP - 1; M[SP] = PC + 1; PC = PC + 1 + sext(X:Y:W, 12)",
    "R[X] = IN[Y] + IN[Y]; OUT[W] = R[X] >> 1 flags Z N C",
    "R[0] = asr(R[1], X) flags Z N C; V = overflow(R[2] - R[3]); if V halt",
]


def put(surface, name, data):
    folder = OUT / surface
    folder.mkdir(parents=True, exist_ok=True)
    digest = hashlib.sha1(data).hexdigest()[:8]
    (folder / f"{name}-{digest}").write_bytes(data)


def main():
    for surface in ("source", "description", "both", "arguments", "run", "exercise"):
        shutil.rmtree(OUT / surface, ignore_errors=True)
    for case in sorted((ROOT / "tests" / "golden" / "cases").iterdir()):
        args_bytes = (case / "args").read_bytes()
        args = args_bytes.split(b"\n")[:-1] if args_bytes else []
        put("arguments", case.name, b"\0".join(args))
        files = {}
        if (case / "in").is_dir():
            for f in (case / "in").rglob("*"):
                if f.is_file():
                    files[f.relative_to(case / "in").as_posix()] = f.read_bytes()
        if (case / "copy").exists():
            for line in (case / "copy").read_text().splitlines():
                name, path = line.split(" ", 1)
                files[name] = (ROOT / path).read_bytes()
        source = files.get(args[0].decode("latin-1")) if args else None
        description = files.get(args[3].decode("latin-1")) if len(args) > 3 else None
        if source is not None:
            put("source", case.name, source)
        if description is not None and description != (ROOT / "examples" / "z7.isa").read_bytes():
            put("description", case.name, description)
        if source is not None or description is not None:
            put("both", case.name, (description or b"") + MARKER + (source or b""))
    isa = (ROOT / "examples" / "z7.isa").read_bytes()
    put("description", "z7", isa)
    for program in sorted((ROOT / "examples").glob("*.asm")):
        put("source", program.stem, program.read_bytes())
        put("both", program.stem, isa + MARKER + program.read_bytes())
    extra = {
        "long_source": b"A" * 5000 + b".ASM\0-l\0-D\0z7.isa",
        "long_switches": b"PROG.ASM\0" + b"-" * 5000 + b"\0" + b"D" * 5000 + b"\0z7.isa",
        "empty_all": b"\0\0\0",
        "non_ascii": "PRÓG.ASM\0-l\0-D\0conjunto\u00e7.isa".encode("utf-8"),
        "latin1": b"PROG\xe7.ASM\0-L\0\0z7.isa",
        "sub": b"sub/S.ASM\0-l\0-D\0z7.isa",
        "debug_three": b"PROG.ASM\0-D\0z7.isa",
    }
    for name, data in extra.items():
        put("arguments", name, data)
    for program in sorted(p for p in (ROOT / "examples" / "expected").iterdir() if p.is_dir()):
        put("run", program.name, isa + WORDS + image_words(program / (program.name + ".hex")))
    for i, effect in enumerate(NOTATION):
        description = (
            "$INST\nT - 3 0 0 1 1  1 -1 -1 -1  OP X Y W  OP X Y W\nefeito: " + effect +
            "\n$ENDFLAGS\nHLT - 0 0 0 1 1  0 F F F  OP A B D  OP A B D\nefeito: halt\n$ENDFLAGS\n$ENDINST\n"
        ).encode()
        put("run", f"notation{i}", description + WORDS + bytes([0x11, 0x23, 0x10, 0x45, 0x0F, 0xFF, 0x00, 0x07]))
    for exercise in sorted((ROOT / "examples" / "exercicios").glob("*/*.exercicio")):
        put("exercise", exercise.stem, exercise.read_bytes())
    guide = (ROOT / "docs" / "corrigir.md").read_text()
    block = guide.split("```exercicio\n", 1)[1].split("```", 1)[0]
    put("exercise", "guia", block.encode())


def image_words(hex_file):
    """The data bytes of an Intel HEX file, in order."""
    data = b""
    for line in hex_file.read_text().splitlines():
        if line.startswith(":") and line[7:9] == "00":
            data += bytes.fromhex(line[9:-2])
    return data


if __name__ == "__main__":
    main()
