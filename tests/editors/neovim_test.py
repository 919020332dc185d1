#!/usr/bin/env python3
"""Debian's Neovim, a client nobody here wrote, against t7tool lsp.

    neovim_test.py T7TOOL SOURCE_DIR

On a fresh account (HOME a temporary folder), the Vim package and the recipe are installed
by the first ```sh block of editors/neovim/README.md, run from the project's folder as it
says; t7tool is on the PATH, and a student's program with a
slip (a comment begun with //) lies beside the course's z7.isa. Neovim opens it headless
and runs tests/editors/neovim.test.lua: the diagnostics come, the quick fix applies, they
go, and a hover answers. Skips (status 77) without an nvim of version 0.7 or newer.
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

PROGRAM = "        .CODE\n        LDL  R1, #5   // carrega R1\n        HLT\n        .ENDCODE\n"


def main():
    t7tool, source_dir = (os.path.abspath(a) for a in sys.argv[1:3])
    nvim = shutil.which("nvim")
    if nvim is None:
        print("SKIPPED: no nvim (Debian: neovim)")
        sys.exit(77)
    version = subprocess.run([nvim, "--version"], capture_output=True, text=True).stdout
    found = re.search(r"NVIM v(\d+)\.(\d+)", version)
    if not found or (int(found.group(1)), int(found.group(2))) < (0, 7):
        print("SKIPPED: nvim older than 0.7: " + version.splitlines()[0])
        sys.exit(77)
    root = pathlib.Path(source_dir)
    with tempfile.TemporaryDirectory(prefix="z7-neovim-") as tmp:
        home = pathlib.Path(tmp) / "home"
        home.mkdir()
        readme = (root / "editors" / "neovim" / "README.md").read_text(encoding="utf-8")
        steps = re.search(r"```sh\n(.*?)```", readme, re.S)
        if not steps:
            sys.exit("neovim: no ```sh block in editors/neovim/README.md")
        subprocess.run(["sh", "-e", "-c", steps.group(1)], cwd=root, env={"PATH": os.environ["PATH"], "HOME": str(home)},
                       check=True)
        work = pathlib.Path(tmp) / "lab"
        work.mkdir()
        shutil.copy(root / "examples" / "z7.isa", work / "z7.isa")
        (work / "programa.asm").write_text(PROGRAM)
        env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_") and not k.startswith("NVIM")}
        env["HOME"] = str(home)
        env["PATH"] = os.path.dirname(t7tool) + os.pathsep + env.get("PATH", "")
        test = root / "tests" / "editors" / "neovim.test.lua"
        run = subprocess.run([nvim, "--headless", "-i", "NONE", "programa.asm", "-c", "luafile " + str(test)],
                             cwd=work, env=env, capture_output=True, text=True, timeout=120,
                             stdin=subprocess.DEVNULL)
        if run.returncode != 0:
            sys.exit("neovim: status %d\n%s%s" % (run.returncode, run.stdout, run.stderr))
        print("neovim %s: diagnostics, quick fix and hover from t7tool lsp" % found.group(0))


if __name__ == "__main__":
    main()
