#!/usr/bin/env python3
"""t7tool corrige's reports read back as a spreadsheet and a platform would read them: the
CSV by Python's csv module (a student whose folder name looks like a formula stays text,
the points stay numbers), the JSON report and every results.json by the json module, with
the keys of that format."""
import argparse
import csv
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile

EXERCISE = """descricao: z7.isa
teste: ecoa
pontos: 2
memoria: N = 7
espera-saida: 1 = 7
teste: oculto
oculto
pontos: 3
memoria: N = 9
espera-saida: 1 = 9
"""

ECHO = """        .CODE
        LDL R4, #N
        LDH R4, #N
        LD R1, R4
        OUT R1, #1
        HLT
        .ENDCODE
        .DATA
N:      DB #0
        .ENDDATA
"""

STUDENTS = {
    "=HYPERLINK(\"x\";\"y\")": ECHO,
    "+SOMA(1;2)": ECHO,
    "-1": "        OUT R1, #1\n        HLT\n",
    "@aluno": "        LDL R1 #\n",
    "\tguia": ECHO,
    "ana": ECHO,
}

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def corrige(tool, *args):
    run = subprocess.run([tool, "corrige", *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    check(run.returncode == 0, "corrige %s: status %d, %s" % (args, run.returncode, run.stderr.decode()))
    return run.stdout.decode("utf-8")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--root", required=True)
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="z7grade-")
    try:
        shutil.copy(os.path.join(args.root, "examples", "z7.isa"), work)
        exercise = os.path.join(work, "ex.exercicio")
        with open(exercise, "w") as f:
            f.write(EXERCISE)
        folder = os.path.join(work, "turma")
        for name, source in STUDENTS.items():
            os.makedirs(os.path.join(folder, name))
            with open(os.path.join(folder, name, "p.asm"), "w") as f:
                f.write(source)

        text = corrige(args.tool, exercise, folder, "--formato", "csv")
        rows = list(csv.reader(io.StringIO(text)))
        check(rows[0][:4] == ["aluno", "arquivo", "pontos", "maximo"], "header %r" % rows[0][:4])
        names = sorted(row[0] for row in rows[1:])
        expected = sorted("'" + n if n[0] in "=+-@\t" else n for n in STUDENTS)
        check(names == expected, "names %r, expected %r" % (names, expected))
        for row in rows[1:]:
            check(len(row) == len(rows[0]), "row of %d fields: %r" % (len(row), row))
        # Unquoted fields are the numbers: QUOTE_NONNUMERIC makes them floats, and only them.
        typed = list(csv.reader(io.StringIO(text), quoting=csv.QUOTE_NONNUMERIC))
        for row in typed[1:]:
            check(isinstance(row[2], float) and isinstance(row[3], float), "points not numbers: %r" % row[:4])
            check(isinstance(row[0], str) and isinstance(row[4], float) and isinstance(row[5], str),
                  "fields of the wrong kind: %r" % row[:6])
        ana = [row for row in typed if row[0] == "ana"][0]
        check(ana[2] == 5.0 and ana[3] == 5.0, "ana's points %r" % ana[2:4])

        report = json.loads(corrige(args.tool, exercise, folder, "--formato", "json", "--semelhantes"))
        check(report["maximo"] == 5 and len(report["alunos"]) == len(STUDENTS), "json report %r" % report.keys())
        check(isinstance(report["semelhantes"], list), "semelhantes")
        check({t["nome"] for t in report["testes"]} == {"ecoa", "oculto"}, "tests %r" % report["testes"])

        out = os.path.join(work, "notas")
        corrige(args.tool, exercise, folder, "--formato", "gradescope", "-o", out)
        files = sorted(os.listdir(out))
        check(len(files) == len(STUDENTS) and all(f.endswith(".json") for f in files), "files %r" % files)
        for name in files:
            with open(os.path.join(out, name), encoding="utf-8") as f:
                result = json.load(f)
            check(set(result) >= {"score", "max_score", "tests"}, "%s keys %r" % (name, set(result)))
            check(result["max_score"] == 5, "%s max_score" % name)
            for t in result["tests"]:
                check(set(t) == {"name", "score", "max_score", "output", "visibility"}, "%s test keys %r" % (name, t))
            check(result["score"] == sum(t["score"] for t in result["tests"]), "%s score" % name)
        single = os.path.join(work, "results.json")
        corrige(args.tool, exercise, os.path.join(folder, "ana", "p.asm"), "--formato", "gradescope", "-o", single)
        with open(single, encoding="utf-8") as f:
            result = json.load(f)
        check(result["score"] == 5 and [t["name"] for t in result["tests"]] == ["ecoa", "teste oculto 1"],
              "results.json of one submission %r" % result)
    finally:
        shutil.rmtree(work)
    print("reports read back: %s" % ("ok" if not failures else "%d failures" % len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
