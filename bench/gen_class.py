#!/usr/bin/env python3
"""Writes a class for timing `t7tool corrige`: an exercise of 10 tests (the sum of a table,
5 of them hidden, tables of up to 60 words) and N submissions (default 1,000), one folder a
student, each a variation of one of four programs: labels and registers renamed, case,
comments and blank lines changed; about one in eight does not assemble, one in ten gives a
wrong answer on some tables, one in twenty loops for ever on an empty table (cut by the
step limit), and a few are copies of another student's.

    python3 bench/gen_class.py DIR [N] [--seed S]

DIR gets z7.isa (the bundled set), soma.exercicio and entregas/. The same seed writes the
same class.
"""
import argparse
import pathlib
import random
import shutil

ROOT = pathlib.Path(__file__).resolve().parent.parent

# The four programs, with {A}.. for the labels of their own and {R1}.. for registers.
PROGRAMS = [
    """        .CODE
{A}:    LDL  {R0}, #0
        LDH  {R0}, #0
        LDL  {R4}, #N
        LDH  {R4}, #N
        LD   {R3}, {R4}
        LDL  {R1}, #TABELA
        LDH  {R1}, #TABELA
        MOV  {R2}, {R0}
{B}:    CMP  {R3}, {R0}
        JZD  {C}
        LD   {R4}, {R1}
        ADD  {R2}, {R4}
        ADDI {R1}, #1
        SUBI {R3}, #1
        JMPD {B}
{C}:    OUT  {R2}, #1
        HLT
        .ENDCODE
""",
    """        .CODE
        LDL  {R4}, #N
        LDH  {R4}, #N
        LD   {R3}, {R4}
        LDL  {R1}, #TABELA
        LDH  {R1}, #TABELA
        ADD  {R1}, {R3}
        SUB  {R2}, {R2}
        SUB  {R0}, {R0}
{B}:    CMP  {R3}, {R0}
        JZD  {C}
        SUBI {R1}, #1
        LD   {R4}, {R1}
        ADD  {R2}, {R4}
        SUBI {R3}, #1
        JMPD {B}
{C}:    OUT  {R2}, #1
        HLT
        .ENDCODE
""",
    """        .CODE
        LDL  {R4}, #N
        LDH  {R4}, #N
        LD   {R3}, {R4}
        LDL  {R1}, #TABELA
        LDH  {R1}, #TABELA
        LDL  {R2}, #0
        LDH  {R2}, #0
        ADDI {R3}, #0
        JZD  {C}
{B}:    LD   {R4}, {R1}
        ADD  {R2}, {R4}
        ADDI {R1}, #1
        SUBI {R3}, #1
        JZD  {C}
        JMPD {B}
{C}:    OUT  {R2}, #1
        HLT
        .ENDCODE
""",
    """        .CODE
{A}:    JMPD {D}
; {E}: soma as {R3} palavras a partir de {R1} em {R2}
{E}:    LDL  {R2}, #0
        LDH  {R2}, #0
        LDL  {R0}, #0
        LDH  {R0}, #0
{B}:    CMP  {R3}, {R0}
        JZD  {C}
        LD   {R4}, {R1}
        ADD  {R2}, {R4}
        ADDI {R1}, #1
        SUBI {R3}, #1
        JMPD {B}
{C}:    RET
{D}:    LDL  {R4}, #N
        LDH  {R4}, #N
        LD   {R3}, {R4}
        LDL  {R1}, #TABELA
        LDH  {R1}, #TABELA
        JSRD {E}
        OUT  {R2}, #1
        HLT
        .ENDCODE
""",
]

DATA = """        .DATA
N:      DB   #3
TABELA: DB   #1, #2, #3
        .ENDDATA
"""

WORDS = ["LACO", "VOLTA", "FIM", "PRONTO", "SOMA", "INICIO", "AQUI", "ALI", "PASSO", "TOPO", "SAI", "ROT"]


def tables(rng):
    sizes = [0, 1, 3, 7, 12, 20, 33, 45, 52, 60]
    out = []
    for size in sizes:
        words = [rng.randint(-2000, 2000) for _ in range(size)]
        out.append(words)
    return out


def exercise(rng):
    lines = ["; Gerado por bench/gen_class.py: a soma de TABELA, de N palavras, na porta 1.",
             "exercicio: soma", "descricao: z7.isa", "passos: 10000", "fonte: soma.asm", "regra: cabe-na-imagem", ""]
    for i, words in enumerate(tables(rng)):
        lines.append("teste: tabela %d" % (i + 1))
        if i >= 5:
            lines.append("oculto")
        lines.append("pontos: %d" % (1 + i % 3))
        lines.append("memoria: N = %d" % len(words))
        if words:
            lines.append("memoria: TABELA = " + ", ".join(str(w) for w in words))
        lines.append("espera-saida: 1 = %d" % (sum(words) & 0xFFFF))
        lines.append("")
    return "\n".join(lines)


def student(rng):
    program = rng.choice(PROGRAMS)
    regs = rng.sample(range(16), 5)
    labels = rng.sample(WORDS, 5)
    names = {"R%d" % k: "R%d" % regs[k] for k in range(5)}
    names.update({key: labels[k] + str(rng.randint(0, 9)) for k, key in enumerate("ABCDE")})
    text = program.format(**names) + DATA
    kind = rng.random()
    if kind < 0.125:  # does not assemble
        text = text.replace("ADD ", "ADDD ", 1) if rng.random() < 0.5 else text.replace("#TABELA", "#TABLE", 1)
    elif kind < 0.225:  # a wrong answer: skips the first word
        text = text.replace("#TABELA\n", "#TABELA\n        ADDI " + names["R1"] + ", #1\n", 1)
    elif kind < 0.275 and "ADDI {R3}".format(**names) not in text:  # no test of N = 0: loops for ever
        text = text.replace("JZD  " + names["C"] + "\n", "NOP\n", 1)
    lines = []
    for line in text.splitlines():
        if rng.random() < 0.15:
            lines.append("; " + rng.choice(["proxima", "aqui soma", "cuidado", "ok"]))
        if rng.random() < 0.05:
            lines.append("")
        lines.append(line)
    text = "\n".join(lines) + "\n"
    if rng.random() < 0.3:
        text = text.lower()
    return text


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dir")
    parser.add_argument("n", nargs="?", type=int, default=1000)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    out = pathlib.Path(args.dir)
    folder = out / "entregas"
    if folder.exists():
        shutil.rmtree(folder)
    folder.mkdir(parents=True)
    shutil.copy(ROOT / "examples" / "z7.isa", out / "z7.isa")
    (out / "soma.exercicio").write_text(exercise(rng))
    texts = []
    for i in range(args.n):
        text = texts[rng.randrange(len(texts))] if texts and rng.random() < 0.02 else student(rng)
        texts.append(text)
        (folder / ("aluno%04d" % i)).mkdir()
        (folder / ("aluno%04d" % i) / "soma.asm").write_text(text)


if __name__ == "__main__":
    main()
