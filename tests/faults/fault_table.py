#!/usr/bin/env python3
"""Faults of the file system and of the standard streams, each run on the bundled example
through the console program and through the JNI library (in a child JVM), in console and
debug mode: outputs on /dev/full, on a full tmpfs, over a file-size limit; a transient
ENOSPC, a read EIO and a failed close injected with strace; outputs that are inputs by
name, hard link or symbolic link, or a missing source named after debug.inf; standard
output closed, full or a pipe without a reader (for t7tool too, each command); -o with an
empty name or a folder, or whose new file fails at its write or its close; the group, ACL
and attributes of a replaced output; links planted by another user in a sticky folder
that everyone may write; left-over new files beside an output; a closed standard error.
Each run must leave the exact report, the exit status, the outputs of the stages before
the fault as a clean run leaves them, no output of the stages after it, and its inputs
byte-identical.

  fault_table.py --cli Z7ARI --root PROJECT [--java JAVA --classes DIR --libdir DIR]
  fault_table.py --cli Z7ARI --root PROJECT --sweep | --kill

--sweep runs the bundled example in both modes with its N-th read (of the source and the
description) and its N-th write (of its output files) failed, for N = 1, 2, ... until a
run where nothing failed: every run before must end with the report of the file that
strace shows failed, and the last with the outputs of a clean run. --kill writes a large
listing, then runs a new program killed by SIGKILL at the N-th write of the listing for
every N: the listing and the HEX image always hold either the old bytes or the new ones.

Rows that need strace, root (mount) or the JVM say so and are skipped when those are
missing; the run fails if any row fails."""
import argparse
import os
import re
import resource
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import time

A = argparse.ArgumentParser()
A.add_argument("--cli", required=True)
A.add_argument("--root", required=True)
A.add_argument("--tool", help="t7tool, for the rows of its standard output and its -o")
A.add_argument("--java")
A.add_argument("--classes")
A.add_argument("--libdir")
A.add_argument("--jvm-preload", default="", help="LD_PRELOAD for the JVM (a sanitizer runtime)")
A.add_argument("--only", help="run the rows whose name contains this text")
A.add_argument("--sweep", action="store_true",
               help="instead of the table: fail the N-th read and the N-th write of the run's files, every N")
A.add_argument("--kill", action="store_true",
               help="instead of the table: kill a run at the N-th write of a large listing, every N")
ARGS = A.parse_args()
ARGS.cli = os.path.abspath(ARGS.cli)
ARGS.tool = ARGS.tool and os.path.abspath(ARGS.tool)
ARGS.root = os.path.abspath(ARGS.root)

SOURCE = "tabela.asm"
DESCRIPTION = "z7.isa"
OUT = {"txt": "tabela.txt", "sym": "tabela.sym", "hex": "tabela.hex", "inf": "debug.inf"}
# The order in which a run writes, and the console progress line each writer starts with.
STAGES = ["isa", "same", "inf", "src", "txt", "sym", "hex"]
PROGRESS = {"src": b"\tPRE PROCESSANDO...\r\n", "txt": b"\tMONTANDO ARQUIVO .TXT ...\r\n",
            "hex": b"\tMONTANDO ARQUIVO .HEX ...\r\n"}
OPEN, WRITE, READ, SAME = (b"ERRO NA ABERTURA DO ARQUIVO ", b"ERRO NA GRAVACAO DO ARQUIVO ",
                           b"ERRO NA LEITURA DO ARQUIVO ", b"ERRO: ARQUIVO DE SAIDA IGUAL AO DE ENTRADA ")
STDOUT_LOST = b"z7ari: a saida padrao nao pode ser gravada\r\n"
TOOL_STDOUT_LOST = b"t7tool: a saida padrao nao pode ser gravada\n"
# A second user and group for the rows that need one: any number will do for a process
# that root starts, no account needed.
OTHER_UID, OTHER_GID, COURSE_GID = 64711, 64711, 64712

HAVE_STRACE = shutil.which("strace") is not None
IS_ROOT = os.geteuid() == 0


def others_may_run(path):
    """Whether a user other than its owner may start the program at `path`: the file is
    executable by others and every folder above it searchable by them (a checkout in a
    private folder, mode 0700, is not)."""
    path = os.path.realpath(path)
    while True:
        if not os.stat(path).st_mode & stat.S_IXOTH:
            return False
        parent = os.path.dirname(path)
        if parent == path:
            return True
        path = parent


OTHERS_MAY_RUN = others_may_run(ARGS.cli)
HAVE_JVM = bool(ARGS.java and ARGS.classes and ARGS.libdir)
failures = []
skipped = set()


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except (FileNotFoundError, IsADirectoryError, NotADirectoryError):
        return None


def command(kind, debug, source=SOURCE, description=DESCRIPTION):
    switches = ["-l", "-D" if debug else "-"]
    if kind == "cli":
        return [ARGS.cli, source] + switches + [description]
    # A sanitized library needs its runtime loaded first in the JVM, whose own memory
    # handling the sanitizer must leave alone.
    preload = ["env", "LD_PRELOAD=" + ARGS.jvm_preload,
               "ASAN_OPTIONS=detect_leaks=0:handle_segv=0:allow_user_segv_handler=1"] if ARGS.jvm_preload else []
    return preload + [ARGS.java, "-Xcheck:jni", "-XX:-UsePerfData", "-Djava.library.path=" + ARGS.libdir, "-cp", ARGS.classes,
            "JniCall", "1", "=" + description, "=" + source] + ["=" + s for s in switches]


def strace_log(work):
    """Where a traced run in the folder `work` leaves strace's log: beside the folder."""
    return os.path.join(work, "..", "strace.log")


def traced(cmd, work, strace, seccomp=True):
    """`cmd` to run under strace with the options `strace`, and its environment."""
    log = strace_log(work)
    # --seccomp-bpf stops the tracee only at the traced calls (a JVM starts far faster),
    # but a signal injected with it is not delivered.
    cmd = ["strace", "-f", "-qq"] + (["--seccomp-bpf"] if seccomp else []) + ["-o", log] + strace + cmd
    # LeakSanitizer cannot run under ptrace.
    env = dict(os.environ, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
    return cmd, env


def strace_injected(work):
    """Whether the last traced run in `work` had a call failed or was killed by strace."""
    with open(strace_log(work), "rb") as f:
        text = f.read()
    return b"(INJECTED)" in text or b"+++ killed by SIGKILL +++" in text


def run(kind, debug, work, strace=None, preexec=None, stdout=None, seccomp=True, **names):
    cmd = command(kind, debug, **names)
    env = None
    if strace is not None:
        cmd, env = traced(cmd, work, strace, seccomp)
    p = subprocess.run(cmd, cwd=work, env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE if stdout is None else stdout, stderr=subprocess.PIPE,
                       preexec_fn=preexec, timeout=300)
    injected = None if strace is None else strace_injected(work)
    return p.returncode, p.stdout or b"", p.stderr, injected


def fresh(base):
    work = tempfile.mkdtemp(dir=base)
    shutil.copy(os.path.join(ARGS.root, "examples", SOURCE), work)
    shutil.copy(os.path.join(ARGS.root, "examples", DESCRIPTION), work)
    return work


CLEAN = {}


def clean(base, kind, debug):
    if (kind, debug) not in CLEAN:
        work = fresh(base)
        status, out, err, _ = run(kind, debug, work)
        assert status == 0 and err == b"" or kind == "jni", (status, err)
        CLEAN[kind, debug] = (out, {k: read(os.path.join(work, v)) for k, v in OUT.items()})
    return CLEAN[kind, debug]


def written_by(stage, debug):
    """The outputs a run writes in full before `stage` fails (or all, for None)."""
    order = ["inf", "txt", "sym", "hex"] if debug else ["txt", "hex"]
    if stage is None:
        return order
    before = STAGES[:STAGES.index(stage)]
    return [o for o in order if o in before]


def check(row, kind, debug, work, result, stage, report, lost=False, touched=(), inputs=None, stderr=b"", found=()):
    """One line for the row: ok, or FAIL with every problem, those the row found itself
    (`found`) first."""
    status, out, err, injected = result
    where = f"{row} [{kind}, {'debug' if debug else 'console'}]"
    problems = list(found)
    clean_out, clean_files = clean(os.path.dirname(work), kind, debug)
    if injected is False:
        problems.append("strace injected nothing")
    want_status = (1 if stage is not None or stderr else 0) if kind == "cli" else 0
    if status != want_status:
        problems.append(f"exit status {status}, expected {want_status}")
    # A report that goes to debug.inf alone outside debug mode (the description's) is on
    # the console program's standard error too, before anything else it says there.
    want_err = stderr
    if kind == "cli" and not debug and stage == "isa" and report is not None:
        want_err = report + b"\r\n" + stderr
    # A report that cannot go into debug.inf (`lost` there) goes to its standard error.
    if kind == "cli" and lost and report is not None:
        want_err = report + b"\r\n" + stderr
    if kind == "cli" and err != want_err:
        problems.append(f"standard error {err!r}, expected {want_err!r}")
    # Standard output: the clean run's up to the failing stage's progress line, then the report.
    if debug:
        want_out = b""
    elif stage is None:
        want_out = clean_out
    else:
        # The description and the check of the outputs come before pass 1's progress line.
        cut = clean_out.index(PROGRESS["src"])
        if stage in PROGRESS:
            cut = clean_out.index(PROGRESS[stage]) + len(PROGRESS[stage])
        want_out = clean_out[:cut]
        if stage != "isa" and report is not None:
            want_out += report + b"\r\n\r\n"
    if out != want_out and not (kind == "cli" and stderr == STDOUT_LOST):
        problems.append(f"standard output ends {out[-90:]!r}, expected {want_out[-90:]!r}")
    status_form = debug or stage == "isa"
    for key in OUT:
        if key in touched:
            continue
        got = read(os.path.join(work, OUT[key]))
        if key == "inf" and status_form and report is not None and not lost:
            want = report + b"\r\n"
        elif key in written_by(stage, debug):
            want = clean_files[key]
        else:
            want = None
        if got != want:
            problems.append(f"{OUT[key]} holds {got!r:.90}, expected {want!r:.90}")
    for name, data in (inputs or {}).items():
        if read(os.path.join(work, name)) != data:
            problems.append(f"input {name} changed")
    for name in os.listdir(work):
        if name.endswith(".z7new") or ".z7new." in name:
            problems.append(f"left {name} behind")
    if problems:
        failures.append(where + ": " + "; ".join(problems))
        print("FAIL", where, *problems, sep="\n  ")
    else:
        print("ok  ", where)


def inputs_of(work):
    return {SOURCE: read(os.path.join(work, SOURCE)), DESCRIPTION: read(os.path.join(work, DESCRIPTION))}


def kinds():
    return ["cli", "jni"] if HAVE_JVM else ["cli"]


def need(what, ok):
    if not ok:
        skipped.add(what)
    return ok


def need_other_user(what):
    """Rows that run the program as another user: root starts it, and that user must be
    able to reach it."""
    return need(f"{what} (not root)", IS_ROOT) and need(f"{what} (other users cannot reach {ARGS.cli})",
                                                         OTHERS_MAY_RUN)


def verdict(where, problems):
    """The outcome of a row checked by its own rules rather than by check()."""
    if ARGS.only and ARGS.only not in where:
        return
    if problems:
        failures.append(where + ": " + "; ".join(problems))
        print("FAIL", where, *problems, sep="\n  ")
    else:
        print("ok  ", where)


# --- the rows ---------------------------------------------------------------------------

def rows(base):
    yield from full_device_rows(base)
    yield from size_limit_rows(base)
    yield from injected_rows(base)
    yield from tmpfs_rows(base)
    yield from same_file_rows(base)
    yield from read_only_rows(base)
    yield from stdout_rows(base)
    yield from missing_status_source_rows(base)
    yield from close_rows(base)
    yield from sticky_rows(base)
    yield from replaced_output_rows(base)
    yield from in_place_rows(base)
    yield from stale_rows(base)
    yield from read_only_status_rows(base)
    yield from closed_stderr_rows(base)
    yield from tool_stdout_rows(base)
    yield from tool_output_name_rows(base)
    yield from tool_output_fault_rows(base)


def full_device_rows(base):
    for key, stage in (("txt", "txt"), ("sym", "sym"), ("hex", "hex")):
        for kind in kinds():
            for debug in (False, True):
                if key == "sym" and not debug:
                    continue
                work = fresh(base)
                os.symlink("/dev/full", os.path.join(work, OUT[key]))
                ins = inputs_of(work)
                yield (f"{OUT[key]} on /dev/full", kind, debug, work, run(kind, debug, work), stage,
                       WRITE + OUT[key].encode(), False, (key,), ins)
    # debug.inf replaces its name: its link to the full device is replaced, the run succeeds.
    for kind in kinds():
        work = fresh(base)
        os.symlink("/dev/full", os.path.join(work, "debug.inf"))
        ins = inputs_of(work)
        result = run(kind, True, work)
        found = ["debug.inf is still a link"] if os.path.islink(os.path.join(work, "debug.inf")) else []
        yield ("debug.inf a link to /dev/full", kind, True, work, result, None, None, False, (), ins, b"", found)


def size_limit_rows(base):
    # 200 bytes: the listing of the example (366 bytes) goes over, debug.inf does not.
    def limit():
        resource.setrlimit(resource.RLIMIT_FSIZE, (200, 200))
    for kind in kinds():
        for debug in (False, True):
            work = fresh(base)
            ins = inputs_of(work)
            yield ("file-size limit of 200 bytes", kind, debug, work, run(kind, debug, work, preexec=limit), "txt",
                   WRITE + OUT["txt"].encode(), False, (), ins)


def injected_rows(base):
    if not need("strace rows (no strace)", HAVE_STRACE):
        return
    for kind in kinds():
        for debug in (False, True):
            # One transient ENOSPC on the listing's first write (it is written as a new file beside it).
            work = fresh(base)
            ins = inputs_of(work)
            temp = os.path.join(work, "." + OUT["txt"] + ".z7new")
            yield ("transient ENOSPC on the listing", kind, debug, work,
                   run(kind, debug, work, strace=["-P", temp, "-e", "trace=write", "-e",
                                                  "inject=write:error=ENOSPC:when=1"]),
                   "txt", WRITE + OUT["txt"].encode(), False, (), ins)
            # The rename of the HEX image fails.
            work = fresh(base)
            ins = inputs_of(work)
            renames = "rename,renameat,renameat2"
            yield ("rename of the HEX image fails", kind, debug, work,
                   # strace matches rename() by its first name, as the run spells it.
                   run(kind, debug, work, strace=["-P", "." + OUT["hex"] + ".z7new",
                                                  "-e", "trace=" + renames,
                                                  "-e", f"inject={renames}:error=EXDEV:when=1"]),
                   "hex", WRITE + OUT["hex"].encode(), False, (), ins)
            # Read errors on the source and on the description.
            for name, stage in ((SOURCE, "src"), (DESCRIPTION, "isa")):
                work = fresh(base)
                ins = inputs_of(work)
                yield (f"read EIO on {name}", kind, debug, work,
                       run(kind, debug, work, strace=["-P", os.path.join(work, name), "-e", "trace=read", "-e",
                                                      "inject=read:error=EIO:when=1"]),
                       stage, READ + name.encode(), False, (), ins)


def mount_full_tmpfs(base):
    mnt = tempfile.mkdtemp(dir=base)
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", mnt], capture_output=True).returncode != 0:
        return None
    with open(os.path.join(mnt, "filler"), "wb") as f:
        try:
            f.write(b"\0" * (1 << 20))
        except OSError:
            pass
    return mnt


def tmpfs_rows(base):
    if not need("tmpfs rows (not root or no mount)", IS_ROOT):
        return
    mounts = []
    try:
        for kind in kinds():
            for debug in (False, True):
                # Each output a link into a full tmpfs: the listing, the first written, fails.
                mnt = mount_full_tmpfs(base)
                if mnt is None:
                    need("tmpfs rows (mount refused)", False)
                    return
                mounts.append(mnt)
                work = fresh(base)
                for key in ("txt", "sym", "hex"):
                    os.symlink(os.path.join(mnt, OUT[key]), os.path.join(work, OUT[key]))
                # A dangling link is written through: make the targets exist (empty) first.
                for key in ("txt", "sym", "hex"):
                    open(os.path.join(mnt, OUT[key]), "wb").close()
                ins = inputs_of(work)
                result = run(kind, debug, work)
                found = ["the listing's target changed"] if read(os.path.join(mnt, OUT["txt"])) != b"" else []
                yield ("outputs on a full tmpfs", kind, debug, work, result, "txt", WRITE + OUT["txt"].encode(), False,
                       ("txt", "sym", "hex"), ins, b"", found)
            # debug.inf a link into the full tmpfs: its rename replaces the link, the run succeeds.
            mnt = mounts[-1]
            work = fresh(base)
            with open(os.path.join(mnt, "old.inf"), "wb"):
                pass
            os.symlink(os.path.join(mnt, "old.inf"), os.path.join(work, "debug.inf"))
            ins = inputs_of(work)
            yield ("debug.inf a link into a full tmpfs", kind, True, work, run(kind, True, work), None, None, False,
                   (), ins)
            # The working folder itself on the full tmpfs, the inputs elsewhere: debug.inf
            # cannot be written, the report is lost, the run stops.
            src = fresh(base)
            cwd = tempfile.mkdtemp(dir=mnt)
            status, out, err, _ = run(kind, True, cwd, source=os.path.join(src, SOURCE),
                                      description=os.path.join(src, DESCRIPTION))
            problems = []
            if status != (1 if kind == "cli" else 0) or out != b"" or read(os.path.join(cwd, "debug.inf")) not in (
                    None, b"") or os.path.exists(os.path.join(src, OUT["hex"])):
                problems.append(f"status {status}, out {out!r}")
            verdict(f"debug.inf on a full tmpfs [{kind}, debug]", problems)
    finally:
        for mnt in mounts:
            subprocess.run(["umount", "-l", mnt])


def same_file_rows(base):
    # An output that is an input by another name: a hard link or a symbolic link.
    for kind in kinds():
        for debug in (False, True):
            for key in ("txt", "hex") + (("sym", "inf") if debug else ()):
                for how in ("hard", "soft"):
                    for target in (SOURCE, DESCRIPTION):
                        work = fresh(base)
                        link = os.path.join(work, OUT[key])
                        if how == "hard":
                            os.link(os.path.join(work, target), link)
                        else:
                            os.symlink(target, link)
                        ins = inputs_of(work)
                        # When debug.inf is the input, the report is not written there.
                        lost = key == "inf"
                        yield (f"{OUT[key]} a {how} link to {target}", kind, debug, work, run(kind, debug, work),
                               "same", SAME + OUT[key].encode(), lost, (key,), ins)


def read_only_rows(base):
    # A write-protected output is not replaced by a new file: it fails to open, as it did
    # when outputs were emptied at open. Run as another user (root may write anything).
    if not need_other_user("read-only output rows"):
        return
    def as_nobody():
        os.setgroups([])
        os.setgid(65534)
        os.setuid(65534)
    for debug in (False, True):
        work = fresh(base)
        os.chmod(work, 0o755)
        hex_path = os.path.join(work, OUT["hex"])
        with open(hex_path, "wb") as f:
            f.write(b"old")
        os.chmod(hex_path, 0o444)
        for name in os.listdir(work) + [""]:
            os.chown(os.path.join(work, name), 65534, 65534)
        ins = inputs_of(work)
        result = run("cli", debug, work, preexec=as_nobody)
        found = ["the HEX image was replaced"] if read(hex_path) != b"old" else []
        yield ("write-protected HEX image", "cli", debug, work, result, "hex", OPEN + OUT["hex"].encode(), False,
               ("hex",), ins, b"", found)


def stdout_rows(base):
    # Standard output closed or full: the files are still written, then the exit status is 1
    # and standard error says so (the console program only; a JVM keeps its own streams).
    for debug in (False, True):
        for how in ("closed", "full", "a pipe without a reader"):
            if how != "closed" and debug:
                continue  # nothing goes to standard output in debug mode
            work = fresh(base)
            ins = inputs_of(work)
            if how == "closed":
                result = run("cli", debug, work, preexec=lambda: os.close(1), stdout=subprocess.DEVNULL)
            elif how == "full":
                with open("/dev/full", "wb") as full:
                    result = run("cli", debug, work, stdout=full)
            else:
                # SIGPIPE is ignored: the failed write is reported as any other.
                result = stdout_pipe(lambda fd: run("cli", debug, work, stdout=fd))
            yield (f"standard output {how}", "cli", debug, work, result, None, None, False, (), ins, STDOUT_LOST)


def stdout_pipe(result_of):
    """Runs result_of(stdout) with standard output a pipe whose reader has gone."""
    r, w = os.pipe()
    os.close(r)
    try:
        return result_of(w)
    finally:
        os.close(w)


def missing_status_source_rows(base):
    # A source named ./debug.inf that does not exist, in debug mode: reported as a source
    # that does not open, on standard error, as debug.inf would be the source; nothing written.
    for kind in kinds():
        work = fresh(base)
        ins = inputs_of(work)
        status, out, err, _ = run(kind, True, work, source="./debug.inf")
        problems = []
        want = b"ERRO NA ABERTURA DO ARQUIVO ./debug.inf\r\n"
        if kind == "cli" and (status, err) != (1, want):
            problems.append(f"status {status}, standard error {err!r}")
        if out != b"" or sorted(os.listdir(work)) != sorted(ins) or inputs_of(work) != ins:
            problems.append(f"standard output {out!r}, folder {sorted(os.listdir(work))}")
        verdict(f"./debug.inf a missing source [{kind}, debug]", problems)
    return
    yield


def close_rows(base):
    # close(2) of the listing's new file fails: the old listing stays whole (it is not renamed).
    if not need("strace rows (no strace)", HAVE_STRACE):
        return
    for kind in kinds():
        for debug in (False, True):
            work = fresh(base)
            with open(os.path.join(work, OUT["txt"]), "wb") as f:
                f.write(b"old listing")
            ins = inputs_of(work)
            temp = os.path.join(work, "." + OUT["txt"] + ".z7new")
            result = run(kind, debug, work, strace=["-P", temp, "-e", "trace=close", "-e",
                                                     "inject=close:error=EIO:when=1"])
            found = ["the old listing was not kept"] if read(os.path.join(work, OUT["txt"])) != b"old listing" else []
            yield ("close(2) of the listing fails", kind, debug, work, result, "txt", WRITE + OUT["txt"].encode(),
                   False, ("txt",), ins, b"", found)


def as_other_user():
    os.setgroups([])
    os.setgid(OTHER_GID)
    os.setuid(OTHER_UID)


def sticky_folder(base, owner=0, mode=0o1777):
    """A folder that everyone may write, sticky, as /tmp is (or of another `mode`), with the
    example in it."""
    work = fresh(base)
    os.chmod(base, 0o755)
    os.chown(work, owner, owner)
    os.chmod(work, mode)
    for name in (SOURCE, DESCRIPTION):
        os.chmod(os.path.join(work, name), 0o644)
    return work


def planted_link(work, name, target, uid):
    link = os.path.join(work, name)
    os.symlink(target, link)
    os.lchown(link, uid, uid)
    return link


def sticky_rows(base):
    # In a sticky folder that everyone may write, a link that another user planted at an
    # output's name is not followed: the output does not open, its target keeps its bytes.
    if not need("sticky folder rows (not root)", IS_ROOT):
        return
    victim = os.path.join(base, "precious")
    for kind in kinds():
        for debug in (False, True):
            for key in ("txt", "hex") + (("inf",) if debug else ()):
                with open(victim, "wb") as f:
                    f.write(b"precious")
                work = sticky_folder(base)
                planted_link(work, OUT[key], victim, OTHER_UID)
                ins = inputs_of(work)
                result = run(kind, debug, work)
                found = []
                if read(victim) != b"precious" or not os.path.islink(os.path.join(work, OUT[key])):
                    found.append("the link was written through or replaced")
                yield (f"{OUT[key]} a link planted by another user in a sticky folder", kind, debug, work, result,
                       key, OPEN + OUT[key].encode(), key == "inf", (key,), ins, b"", found)
    # The runner's own link there, and one of the folder's owner, are followed as anywhere;
    # so is another user's in a sticky folder that only its owner and group may write,
    # which is no shared folder.
    for owner, link_uid, mode, who in ((0, 0, 0o1777, "a link of the runner in a sticky folder"),
                                       (OTHER_UID, OTHER_UID, 0o1777, "a link of the folder's owner in a sticky folder"),
                                       (0, OTHER_UID, 0o1770,
                                        "a link of another user in a sticky folder that only its group may write")):
        for kind in kinds():
            with open(victim, "wb") as f:
                f.write(b"precious")
            work = sticky_folder(base, owner, mode)
            planted_link(work, OUT["hex"], victim, link_uid)
            ins = inputs_of(work)
            result = run(kind, False, work)
            problems = []
            if read(victim) != clean(base, kind, False)[1]["hex"]:
                problems.append("the link's target does not hold the HEX image")
            if result[0] != 0 or inputs_of(work) != ins:
                problems.append(f"exit status {result[0]}")
            verdict(f"{OUT['hex']} {who} [{kind}, console]", problems)
    # debug.inf that cannot be replaced (a folder the runner cannot write) is not written
    # through a link either: it does not open, and standard error says so.
    if not need_other_user("debug.inf a link in a folder the runner cannot write"):
        return
    with open(victim, "wb") as f:
        f.write(b"precious")
    os.chown(victim, OTHER_UID, OTHER_GID)
    work = fresh(base)
    os.chmod(base, 0o755)
    os.chmod(work, 0o755)
    for name in (SOURCE, DESCRIPTION):
        os.chmod(os.path.join(work, name), 0o644)
    os.symlink(victim, os.path.join(work, "debug.inf"))
    status, out, err, _ = run("cli", True, work, preexec=as_other_user)
    problems = []
    if (status, out, err) != (1, b"", OPEN + b"debug.inf\r\n"):
        problems.append(f"status {status}, standard output {out!r}, standard error {err!r}")
    if read(victim) != b"precious":
        problems.append(f"the link's target holds {read(victim)!r}")
    verdict("debug.inf a link in a folder the runner cannot write [cli, debug]", problems)


def acl_with_named_user(uid):
    """The bytes of an access ACL (system.posix_acl_access) that gives user `uid` read and
    write beside the owner, group and others: version 2, then (tag, permissions, id)."""
    entries = [(0x01, 6, 0xFFFFFFFF), (0x02, 6, uid), (0x04, 4, 0xFFFFFFFF), (0x10, 6, 0xFFFFFFFF),
               (0x20, 0, 0xFFFFFFFF)]
    return struct.pack("<I", 2) + b"".join(struct.pack("<HHI", *e) for e in entries)


def replaced_output_rows(base):
    # A replaced output keeps the old file's group (and its mode); where it cannot, or the
    # old file has an ACL or user attributes, it is written in place: only its bytes change.
    if not need("group and attribute rows (not root)", IS_ROOT):
        return
    hex_of = lambda work: os.path.join(work, OUT["hex"])
    for kind in kinds():
        work = fresh(base)
        with open(hex_of(work), "wb") as f:
            f.write(b"old")
        os.chown(hex_of(work), 0, COURSE_GID)
        os.chmod(hex_of(work), 0o660)
        before = os.stat(hex_of(work))
        ins = inputs_of(work)
        result = run(kind, False, work)
        st = os.stat(hex_of(work))
        found = []
        if st.st_ino == before.st_ino or (st.st_gid, stat.S_IMODE(st.st_mode)) != (COURSE_GID, 0o660):
            found.append(f"inode {before.st_ino} -> {st.st_ino}, group {st.st_gid}, mode {stat.S_IMODE(st.st_mode):o}")
        yield ("HEX image of group course, mode 0660: replaced, group and mode kept", kind, False, work, result,
               None, None, False, (), ins, b"", found)
        # The output itself, or a link to it in another folder: the link's target is what
        # is judged and written (a link has no ACL or user attributes of its own).
        for attr, value, in_place in (("system.posix_acl_access", acl_with_named_user(OTHER_UID), True),
                                      ("user.z7course", b"1", True), ("security.z7test", b"1", False)):
            for through_link in (False, True):
                work = fresh(base)
                target = hex_of(work)
                if through_link:
                    os.mkdir(os.path.join(work, "kept"))
                    target = os.path.join(work, "kept", OUT["hex"])
                    os.symlink(os.path.join("kept", OUT["hex"]), hex_of(work))
                with open(target, "wb") as f:
                    f.write(b"old")
                try:
                    os.setxattr(target, attr, value)
                except OSError as e:
                    need(f"{attr} rows ({e.strerror} here)", False)
                    continue
                before = os.stat(target)
                ins = inputs_of(work)
                result = run(kind, False, work)
                st = os.stat(target)
                kept = attr in os.listxattr(target)
                problems = []
                if (st.st_ino == before.st_ino) != in_place or kept != in_place:
                    problems.append(f"inode {before.st_ino} -> {st.st_ino}, attribute kept: {kept}")
                if through_link and (not os.path.islink(hex_of(work)) or read(target) != clean(base, kind, False)[1]["hex"]):
                    problems.append("the link was replaced, or its target does not hold the HEX image")
                how = "written in place" if in_place else "replaced (it does not count)"
                what = f"a link to a HEX image with {attr}" if through_link else f"HEX image with {attr}"
                yield (f"{what}: {how}", kind, False, work, result, None, None, False, (), ins, b"", problems)
    # A runner who cannot give the new file the old one's group writes the file in place.
    if not need_other_user("HEX image of a group the runner is not in"):
        return
    work = fresh(base)
    os.chmod(base, 0o755)
    for name in os.listdir(work) + [""]:
        os.chown(os.path.join(work, name), OTHER_UID, OTHER_GID)
    with open(hex_of(work), "wb") as f:
        f.write(b"old")
    os.chown(hex_of(work), OTHER_UID, COURSE_GID)
    os.chmod(hex_of(work), 0o660)
    before = os.stat(hex_of(work))
    ins = inputs_of(work)
    result = run("cli", False, work, preexec=as_other_user)
    st = os.stat(hex_of(work))
    found = []
    if (st.st_ino, st.st_gid) != (before.st_ino, COURSE_GID):
        found.append(f"inode {before.st_ino} -> {st.st_ino}, group {st.st_gid}")
    yield ("HEX image of a group the runner is not in: written in place", "cli", False, work, result, None, None,
           False, (), ins, b"", found)


def in_place_rows(base):
    # An output owned by another user is written in place: its owner and inode stay.
    if need("output of another owner (not root)", IS_ROOT):
        for kind in kinds():
            work = fresh(base)
            hex_path = os.path.join(work, OUT["hex"])
            with open(hex_path, "wb") as f:
                f.write(b"old")
            os.chown(hex_path, OTHER_UID, OTHER_GID)
            os.chmod(hex_path, 0o666)
            before = os.stat(hex_path)
            ins = inputs_of(work)
            result = run(kind, False, work)
            st = os.stat(hex_path)
            found = []
            if (st.st_ino, st.st_uid) != (before.st_ino, OTHER_UID):
                found.append(f"inode {before.st_ino} -> {st.st_ino}, owner {st.st_uid}")
            yield ("HEX image of another owner: written in place", kind, False, work, result, None, None, False, (),
                   ins, b"", found)
    # A write that fails once on a listing of over 64 KiB written in place (it has a
    # second name): nothing is sent after it, so the file holds the start of the listing
    # and never later blocks where the first is missing.
    if not need("strace rows (no strace)", HAVE_STRACE):
        return
    gen = os.path.join(ARGS.root, "bench", "gen_mix.py")
    work = fresh(base)
    subprocess.run([sys.executable, gen, "12000", os.path.join(work, "P"), "--seed", "3"], check=True)
    os.replace(os.path.join(work, "P.ASM"), os.path.join(work, SOURCE))
    status, out, _, _ = run("cli", False, work)
    full = read(os.path.join(work, OUT["txt"]))
    assert status == 0 and len(full) > 3 * 65536, (status, len(full or b""))
    os.remove(os.path.join(work, OUT["txt"]))
    with open(os.path.join(work, OUT["txt"]), "wb") as f:
        f.write(b"old")
    os.link(os.path.join(work, OUT["txt"]), os.path.join(work, "second-name.txt"))
    status, out, err, injected = run("cli", False, work, strace=["-P", os.path.join(work, OUT["txt"]), "-e",
                                                                  "trace=write", "-e",
                                                                  "inject=write:error=ENOSPC:when=1"])
    got = read(os.path.join(work, OUT["txt"]))
    problems = []
    if not injected:
        problems.append("strace injected nothing")
    if status != 1 or not out.endswith(WRITE + OUT["txt"].encode() + b"\r\n\r\n"):
        problems.append(f"status {status}, standard output ends {out[-60:]!r}")
    if not full.startswith(got) or len(got) >= len(full):
        problems.append(f"the listing holds {len(got)} bytes that are not the start of the {len(full)}-byte listing")
    verdict("a failed write on a listing of over 64 KiB written in place [cli, console]", problems)


def stale_rows(base):
    # What a killed run left beside an output: a fresh one stays and the output is still
    # replaced (a new file of another name takes its place), and so does one of ten minutes
    # (another run may still be writing it); the runner's own older than an hour are
    # removed; another user's stay.
    hour_ago = time.time() - 2 * 3600
    txt = "." + OUT["txt"] + ".z7new"
    cases = [("fresh", txt, 0, None, True), ("ten minutes old", txt, 0, time.time() - 600, True),
             ("an hour old", txt, 0, hour_ago, False),
             ("an hour old, with a process id", txt + ".123.4", 0, hour_ago, False)]
    if IS_ROOT:
        cases.append(("an hour old, of another user", txt, OTHER_UID, hour_ago, True))
    for what, name, uid, mtime, stays in cases:
        for kind in kinds():
            work = fresh(base)
            with open(os.path.join(work, OUT["txt"]), "wb") as f:
                f.write(b"old")
            before = os.stat(os.path.join(work, OUT["txt"]))
            stale = os.path.join(work, name)
            for path in {stale, os.path.join(work, txt)}:
                with open(path, "wb") as f:
                    f.write(b"stale")
                if uid:
                    os.chown(path, uid, uid)
                if mtime:
                    os.utime(path, (mtime, mtime))
            ins = inputs_of(work)
            status, out, err, _ = run(kind, False, work)
            problems = []
            after = os.stat(os.path.join(work, OUT["txt"]))
            if after.st_ino == before.st_ino or read(os.path.join(work, OUT["txt"])) != clean(base, kind, False)[1]["txt"]:
                problems.append("the listing was not replaced by the new one")
            if (read(stale) == b"stale") != stays:
                problems.append(f"the left-over {name} {'was removed' if stays else 'stayed'}")
            left = sorted(n for n in os.listdir(work) if "z7new" in n)
            if left != (sorted({name, txt}) if stays else []):
                problems.append(f"left {left}")
            if (kind == "cli" and status != 0) or inputs_of(work) != ins:
                problems.append(f"status {status}")
            verdict(f"a left-over .tabela.txt.z7new*, {what} [{kind}, console]", problems)
    return
    yield


def read_only_status_rows(base):
    # A write-protected debug.inf in a folder the runner may write is refused, not
    # replaced: it keeps its bytes, the run stops and standard error says so.
    if not need_other_user("read-only debug.inf row"):
        return
    work = fresh(base)
    os.chmod(base, 0o755)
    with open(os.path.join(work, "debug.inf"), "wb") as f:
        f.write(b"old")
    for name in os.listdir(work) + [""]:
        os.chown(os.path.join(work, name), OTHER_UID, OTHER_GID)
    os.chmod(os.path.join(work, "debug.inf"), 0o444)
    ins = inputs_of(work)
    result = run("cli", True, work, preexec=as_other_user)
    found = ["debug.inf was replaced"] if read(os.path.join(work, "debug.inf")) != b"old" else []
    yield ("write-protected debug.inf", "cli", True, work, result, "inf", OPEN + b"debug.inf", True, ("inf",), ins,
           b"", found)


def closed_stderr_rows(base):
    # With standard error closed, the null device takes descriptor 2 before any file is
    # opened: no input or output of the run is ever descriptor 2 (strace shows each open).
    if not need("strace rows (no strace)", HAVE_STRACE):
        return
    programs = [("z7ari", [ARGS.cli, SOURCE, "-l", "-D", DESCRIPTION])]
    if ARGS.tool:
        programs.append(("t7tool", [ARGS.tool, "vectors", DESCRIPTION, "-o", "vet"]))
    for name, cmd in programs:
        work = fresh(base)
        log = os.path.join(base, "strace-fd2.log")
        env = dict(os.environ, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
        p = subprocess.run(["strace", "-f", "-qq", "-e", "trace=open,openat", "-o", log] + cmd, cwd=work, env=env,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, preexec_fn=lambda: os.close(2),
                           timeout=300)
        with open(log, "rb") as f:
            opens = [re.search(rb'"([^"]*)"', line).group(1) for line in f.read().splitlines()
                     if re.search(rb"\) = 2$", line)]
        # The loader and the sanitizers open their own files (by absolute names) before
        # main and close them; the run's files are named relative to its folder.
        own = [name.decode(errors="replace") for name in opens if not name.startswith(b"/")]
        problems = []
        if p.returncode != 0:
            problems.append(f"exit status {p.returncode}")
        if own or b"/dev/null" not in opens:
            problems.append(f"descriptor 2 opened as {own}, the null device {'not ' * (b'/dev/null' not in opens)}")
        verdict(f"standard error closed: no file of the run is descriptor 2 [{name}]", problems)
    return
    yield


# t7tool: each command as the rows run it, in a folder holding the example, its image and a
# broken description; what it writes besides standard output, which must still be written.
TOOL_RUNS = [
    (["check", "broken.isa"], []),
    (["disasm", DESCRIPTION, "tabela.hex"], []),
    (["image", "--format", "mif", "tabela.hex"], []),
    (["image", "--format", "bin", "tabela.hex", "-o", "tabela.bin"], ["tabela.bin"]),
    (["explain", DESCRIPTION, SOURCE], []),
    (["grammar", DESCRIPTION, "--format", "vim"], []),
    (["grammar", DESCRIPTION, "--format", "textmate", "-o", "z7.json"], ["z7.json"]),
    (["vectors", DESCRIPTION, "-o", "vet"], ["vet/vetores.txt", "vet/vetores-1.asm", "vet/vetores-erros.txt"]),
    (["lint", DESCRIPTION, SOURCE], []),
    (["lint", DESCRIPTION, SOURCE, "--json"], []),
]


def tool_folder(base):
    work = fresh(base)
    shutil.copy(os.path.join(ARGS.root, "examples", "expected", "tabela", "tabela.hex"), work)
    with open(os.path.join(work, "broken.isa"), "wb") as f:
        f.write(b"$INST\nnop - 0 0 0 1 1 0 0 0 0 OP A B C OP A B C\n$ENDFLAGS\n$ENDINST\n")
    return work


def tool_run(args, work, stdout=subprocess.PIPE, preexec=None, strace=None):
    cmd, env = ([ARGS.tool] + args, None) if strace is None else traced([ARGS.tool] + args, work, strace)
    p = subprocess.run(cmd, cwd=work, env=env, stdin=subprocess.DEVNULL, stdout=stdout,
                       stderr=subprocess.PIPE, preexec_fn=preexec, timeout=300)
    return p.returncode, p.stdout or b"", p.stderr


def tool_commands():
    """Every command that t7tool --help lists, so that a new one is in the rows at once."""
    _, out, _ = tool_run(["--help"], ARGS.root)
    return re.findall(rb"^  ([a-z]+) ", out, re.M)


def tool_stdout_rows(base):
    # Standard output that cannot be written (closed, the full device, a pipe without a
    # reader, a file on a full file system, a file whose close(2) fails although every
    # write went through): exit status 1 and the report on standard error, after what the
    # command says there anyway; the files it writes are written all the same. A command
    # with nothing for standard output does not fail.
    yield from ()
    if not need("t7tool rows (no --tool)", bool(ARGS.tool)):
        return
    mnt = mount_full_tmpfs(base) if IS_ROOT else None
    if mnt is None:
        need("t7tool on a full file system (not root or no mount)", False)
    runs = list(TOOL_RUNS) + [([name.decode(), "--help"], []) for name in tool_commands()]
    try:
        for args, files in runs:
            work = tool_folder(base)
            status, out, err = tool_run(args, work)
            wrote = {name: read(os.path.join(work, name)) for name in files}
            if status not in (0, 1) or any(v is None for v in wrote.values()):
                verdict(f"t7tool {' '.join(args)}: a clean run", [f"status {status}, files {list(wrote)}"])
                continue
            hows = {"closed": lambda w: tool_run(args, w, stdout=subprocess.DEVNULL, preexec=lambda: os.close(1)),
                    "the full device": lambda w: tool_run(args, w, stdout=open("/dev/full", "wb")),
                    "a pipe without a reader": lambda w: stdout_pipe(lambda fd: tool_run(args, w, stdout=fd))}
            if mnt is not None:
                hows["a file on a full file system"] = lambda w: tool_run(
                    args, w, stdout=open(tempfile.mktemp(dir=mnt), "wb"))
            if HAVE_STRACE and out != b"":
                hows["a file whose close(2) fails"] = lambda w: stdout_close_fails(args, w)
            for how, result_of in hows.items():
                w = tool_folder(base)
                got_status, got_out, got_err = result_of(w)
                problems = []
                want = (status, err) if out == b"" else (1, err + TOOL_STDOUT_LOST)
                if (got_status, got_err) != want:
                    problems.append(f"status {got_status}, standard error {got_err[-120:]!r}, expected {want!r:.160}")
                if how == "a file whose close(2) fails" and got_out != out:
                    problems.append(f"the file holds {got_out[:60]!r}, not what a clean run prints")
                for name, data in wrote.items():
                    if read(os.path.join(w, name)) != data:
                        problems.append(f"{name} not written as by a clean run")
                verdict(f"t7tool {' '.join(args)}: standard output {how}", problems)
    finally:
        if mnt is not None:
            subprocess.run(["umount", "-l", mnt])


def stdout_close_fails(args, work):
    """t7tool run with standard output a file of its own, whose first close(2) strace fails
    with EIO."""
    path = os.path.normpath(work) + ".out"
    with open(path, "wb") as out:
        result = tool_run(args, work, stdout=out, strace=["-P", path, "-e", "trace=close", "-e",
                                                          "inject=close:error=EIO:when=1"])
    if not strace_injected(work):
        return result[0], result[1], result[2] + b"(strace injected nothing)"
    return result[0], read(path), result[2]


def tool_output_name_rows(base):
    # -o never names the working directory or the root by accident: an empty name is a
    # usage error and writes nothing anywhere; an existing folder where a file is expected
    # is a file error.
    if not need("t7tool rows (no --tool)", bool(ARGS.tool)):
        return
    root_before = set(os.listdir("/"))
    for args in (["image", "--format", "bin", "tabela.hex"], ["grammar", DESCRIPTION, "--format", "vim"],
                 ["vectors", DESCRIPTION]):
        command_name = args[0]
        _, usage, _ = tool_run([command_name, "--help"], ARGS.root)
        usage = usage.splitlines(keepends=True)[0]
        work = tool_folder(base)
        before = sorted(os.listdir(work))
        status, out, err = tool_run(args + ["-o", ""], work)
        problems = []
        want = b"t7tool " + command_name.encode() + b": -o com nome vazio\n" + usage
        if (status, out, err) != (2, b"", want):
            problems.append(f"status {status}, standard output {out[:60]!r}, standard error {err!r}")
        if sorted(os.listdir(work)) != before or set(os.listdir("/")) != root_before:
            problems.append("a file was written")
        verdict(f"t7tool {command_name} -o with an empty name", problems)
        if command_name == "vectors":
            continue  # its -o names a folder
        work = tool_folder(base)
        os.mkdir(os.path.join(work, "pasta"))
        status, out, err = tool_run(args + ["-o", "pasta"], work)
        problems = []
        if (status, out, err) != (1, b"", b"pasta: erro: nao foi possivel gravar o arquivo\n"):
            problems.append(f"status {status}, standard output {out[:60]!r}, standard error {err!r}")
        if os.listdir(os.path.join(work, "pasta")):
            problems.append("something was written into the folder")
        verdict(f"t7tool {command_name} -o an existing folder", problems)
    return
    yield


def tool_output_fault_rows(base):
    # The new file of -o fails at its write (an image small enough to go out only when
    # close_file flushes it) or at its close(2): the old file keeps its bytes, nothing is
    # left beside it, and the command says so and exits 1.
    if not need("t7tool rows (no --tool)", bool(ARGS.tool)) or not need("strace rows (no strace)", HAVE_STRACE):
        return
    for call, error in (("write", "ENOSPC"), ("close", "EIO")):
        work = tool_folder(base)
        image = os.path.join(work, "tabela.bin")
        with open(image, "wb") as f:
            f.write(b"old image")
        temp = os.path.join(work, ".tabela.bin.z7new")
        status, out, err = tool_run(["image", "--format", "bin", "tabela.hex", "-o", "tabela.bin"], work,
                                    strace=["-P", temp, "-e", "trace=" + call, "-e",
                                            f"inject={call}:error={error}:when=1"])
        problems = []
        if not strace_injected(work):
            problems.append("strace injected nothing")
        if (status, out, err) != (1, b"", b"tabela.bin: erro: nao foi possivel gravar o arquivo\n"):
            problems.append(f"status {status}, standard output {out[:60]!r}, standard error {err!r}")
        if read(image) != b"old image":
            problems.append(f"tabela.bin holds {read(image)!r:.60}, not the old image")
        left = [name for name in os.listdir(work) if "z7new" in name]
        if left:
            problems.append(f"left {left}")
        verdict(f"t7tool image -o: {call}(2) of the new file fails", problems)
    return
    yield


STAGE_OF = {SOURCE: "src", DESCRIPTION: "isa", OUT["txt"]: "txt", OUT["sym"]: "sym", OUT["hex"]: "hex",
            OUT["inf"]: "inf"}


def sweep(base):
    if not HAVE_STRACE:
        print("the sweep needs strace", file=sys.stderr)
        sys.exit(1)
    fired = {}
    for debug in (False, True):
        for call, error, report_text in (("read", "EIO", READ), ("write", "ENOSPC", WRITE)):
            n = 1
            while True:
                work = fresh(base)
                ins = inputs_of(work)
                if call == "read":
                    paths = [os.path.join(work, SOURCE), os.path.join(work, DESCRIPTION)]
                else:
                    paths = [os.path.join(work, "." + name + ".z7new") for name in OUT.values()]
                strace = [a for p in paths for a in ("-P", p)]
                strace += ["-y", "-e", "trace=" + call, "-e", f"inject={call}:error={error}:when={n}"]
                result = run("cli", debug, work, strace=strace)
                with open(os.path.join(base, "strace.log"), "rb") as f:
                    hit = [line for line in f.read().splitlines() if b"(INJECTED)" in line]
                mode = "debug" if debug else "console"
                if not hit:
                    # Past the last call: the run succeeds with exact outputs.
                    check(f"{call} {n} (none left)", "cli", debug, work, result[:3] + (None,), None, None, False,
                          (), ins)
                    break
                path = re.search(rb"<([^>]*)>", hit[0]).group(1).decode()
                name = os.path.basename(path)
                if name.endswith(".z7new"):
                    name = name[1:-len(".z7new")]
                check(f"{call} {n} fails on {name}", "cli", debug, work, result, STAGE_OF[name],
                      report_text + name.encode(), False, (), ins)
                fired[call, mode] = n
                n += 1
    for call in ("read", "write"):
        for mode in ("console", "debug"):
            if (call, mode) not in fired:
                failures.append(f"no {call} failed in {mode} mode")
    print("calls failed:", ", ".join(f"{c} x{n} ({m})" for (c, m), n in sorted(fired.items())))


def kill(base):
    if not HAVE_STRACE:
        print("the kill test needs strace", file=sys.stderr)
        sys.exit(1)
    gen = os.path.join(ARGS.root, "bench", "gen_mix.py")
    versions = []
    for seed in (1, 2):
        work = fresh(base)
        subprocess.run([sys.executable, gen, "40000", os.path.join(work, "P"), "--seed", str(seed)], check=True)
        shutil.copy(os.path.join(work, "P.ASM"), os.path.join(work, SOURCE))
        status, _, _, _ = run("cli", False, work)
        assert status == 0
        versions.append({k: read(os.path.join(work, OUT[k])) for k in ("txt", "hex")} |
                        {"src": read(os.path.join(work, SOURCE))})
    old, new = versions
    assert old["txt"] != new["txt"] and old["hex"] != new["hex"]
    n = 1
    while True:
        work = fresh(base)
        for key in ("txt", "hex"):
            with open(os.path.join(work, OUT[key]), "wb") as f:
                f.write(old[key])
        with open(os.path.join(work, SOURCE), "wb") as f:
            f.write(new["src"])
        result = run("cli", False, work, seccomp=False,
                     strace=["-P", os.path.join(work, "." + OUT["txt"] + ".z7new"), "-P", os.path.join(work, OUT["txt"]),
                             "-e", "trace=write", "-e",
                             f"inject=write:signal=SIGKILL:when={n}"])
        problems = []
        for key in ("txt", "hex"):
            got = read(os.path.join(work, OUT[key]))
            if got not in (old[key], new[key]):
                problems.append(f"{OUT[key]} is neither the old file nor the new one ({len(got or b'')} bytes)")
        if result[3] and result[0] not in (-9, 137):
            problems.append(f"exit status {result[0]} after SIGKILL")
        if not result[3]:
            for key in ("txt", "hex"):
                if read(os.path.join(work, OUT[key])) != new[key]:
                    problems.append(f"the finished run left {OUT[key]} other than its own")
        if problems:
            failures.append(f"kill at write {n}: " + "; ".join(problems))
            print("FAIL", failures[-1])
        if not result[3]:
            break
        n += 1
    if n < 3:
        failures.append(f"the listing took {n - 1} writes: too few to test")
    print(f"killed at each of the listing's {n - 1} writes")


def race_rows(base):
    """Runs that end together in one folder, half of them failing: debug.inf always holds
    one whole report (a new file renamed over the old one), never a mix."""
    work = fresh(base)
    with open(os.path.join(work, "bad.asm"), "wb") as f:
        f.write(b"X: LDL R1, #5\nJMPD NOWHERE\n")
    reports = {b"0", b"<ERRO>  NOWHERE   LINHA 2\r\nLabel nao declarado."}
    problems = []
    for _ in range(40):
        runs = [subprocess.Popen(command("cli", True, source=SOURCE if k % 2 else "bad.asm"), cwd=work,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) for k in range(6)]
        for p in runs:
            p.wait()
        got = read(os.path.join(work, "debug.inf"))
        if got not in reports:
            problems.append(repr(got))
    left = [n for n in os.listdir(work) if "z7new" in n]
    if problems or left:
        failures.append("runs ending together: debug.inf held " + ", ".join(problems[:3]) + f"; left {left}")
        print("FAIL", failures[-1])
    else:
        print("ok   40 rounds of 6 runs ending together: debug.inf always one whole report")


def main():
    base = tempfile.mkdtemp(prefix="z7faults-")
    try:
        if ARGS.sweep:
            sweep(base)
        elif ARGS.kill:
            kill(base)
        else:
            for row in rows(base):
                if ARGS.only and ARGS.only not in row[0]:
                    continue
                check(*row)
            if not ARGS.only:
                race_rows(base)
    finally:
        shutil.rmtree(base, ignore_errors=True)
    for s in sorted(skipped):
        print("skipped:", s)
    if failures:
        print(f"{len(failures)} failing rows", file=sys.stderr)
        return 1
    return 0


sys.exit(main())
