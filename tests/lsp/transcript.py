#!/usr/bin/env python3
"""Drives `t7tool lsp` through the protocol with a transcript and checks each answer.

    transcript.py T7TOOL TRANSCRIPT SOURCE_DIR

The server runs in a fresh folder that holds the bundled description, z7.isa, so that the
sources the transcript opens there are read with it. A transcript is lines:

    # a comment
    > {"jsonrpc": "2.0", ...}      a message sent to the server, framed
    < {"jsonrpc": "2.0", ...}      a message the server must send next of its kind

"${ROOT}" stands for the folder's file: URI. An expected message is a pattern: each member
it gives must be in the message with a value that matches (objects by their members,
arrays element by element and of the same length, other values equal; a string that
begins with "~" is a regular expression the text must hold, and an array that begins with
"~some" matches an array that holds, somewhere, an element matching each of the others),
so that a line says only what it checks. A response is the next message with its id; a notification the
next with its method (and, when the pattern names params.uri, that URI). Other messages
are passed over. At the end the client closes its end: the server must then exit with the
status of the last "exit" (0 after shutdown), or with 1 when none was sent.
"""

import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import threading
import queue
import re


def framed(message):
    body = json.dumps(message, ensure_ascii=False).encode("utf-8")
    return b"Content-Length: %d\r\n\r\n" % len(body) + body


def reader(stream, into):
    """Puts each message of the server's output into `into`, then None at its end."""
    while True:
        header = b""
        while not header.endswith(b"\r\n\r\n"):
            byte = stream.read(1)
            if not byte:
                into.put(None)
                return
            header += byte
        length = None
        for line in header.decode("ascii").split("\r\n"):
            if line.lower().startswith("content-length:"):
                length = int(line.split(":", 1)[1])
        body = stream.read(length)
        into.put(json.loads(body.decode("utf-8")))


def matches(pattern, value, where="$"):
    """'' when `value` matches `pattern`, else where and why not."""
    if isinstance(pattern, dict):
        if not isinstance(value, dict):
            return "%s: %r is not an object" % (where, value)
        for key, want in pattern.items():
            if key not in value:
                return "%s: no member %r" % (where, key)
            problem = matches(want, value[key], "%s.%s" % (where, key))
            if problem:
                return problem
        return ""
    if isinstance(pattern, list) and pattern[:1] == ["~some"]:
        if not isinstance(value, list):
            return "%s: %r is not a list" % (where, value)
        for want in pattern[1:]:
            if all(matches(want, got) for got in value):
                return "%s: no element matches %r" % (where, want)
        return ""
    if isinstance(pattern, str) and pattern.startswith("~"):
        if not isinstance(value, str) or not re.search(pattern[1:], value):
            return "%s: %r does not hold /%s/" % (where, value, pattern[1:])
        return ""
    if isinstance(pattern, list):
        if not isinstance(value, list) or len(value) != len(pattern):
            return "%s: %r is not a list of %d" % (where, value, len(pattern))
        for i, (want, got) in enumerate(zip(pattern, value)):
            problem = matches(want, got, "%s[%d]" % (where, i))
            if problem:
                return problem
        return ""
    if pattern != value or type(pattern) is not type(value):
        return "%s: %r, not %r" % (where, value, pattern)
    return ""


def same_kind(pattern, message):
    if "id" in pattern and "method" not in pattern:
        return "method" not in message and message.get("id") == pattern["id"]
    if message.get("method") != pattern.get("method"):
        return False
    uri = pattern.get("params", {}).get("uri")
    return uri is None or message.get("params", {}).get("uri") == uri


def main():
    t7tool, transcript, source_dir = (os.path.abspath(a) for a in sys.argv[1:4])
    work = pathlib.Path(tempfile.mkdtemp(prefix="lsp-transcript-"))
    try:
        shutil.copy(os.path.join(source_dir, "examples", "z7.isa"), work / "z7.isa")
        root = work.resolve().as_uri()
        server = subprocess.Popen([t7tool, "lsp"], cwd=work, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        messages = queue.Queue()
        threading.Thread(target=reader, args=(server.stdout, messages), daemon=True).start()
        expected_status = None
        failures = []
        for number, line in enumerate(pathlib.Path(transcript).read_text(encoding="utf-8").splitlines(), 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            kind, text = line[0], line[1:].replace("${ROOT}", root)
            message = json.loads(text)
            if kind == ">":
                if message.get("method") == "exit":
                    expected_status = 0 if expected_status == "shutdown" else 1
                elif message.get("method") == "shutdown":
                    expected_status = "shutdown"
                server.stdin.write(framed(message))
                server.stdin.flush()
                continue
            while True:
                try:
                    got = messages.get(timeout=30)
                except queue.Empty:
                    got = None
                if got is None:
                    failures.append("line %d: no message matches %s" % (number, text))
                    break
                if not same_kind(message, got):
                    continue
                problem = matches(message, got)
                if problem:
                    failures.append("line %d: %s\n    got %s" % (number, problem, json.dumps(got, ensure_ascii=False)))
                break
            if failures:
                break
        server.stdin.close()
        status = server.wait(timeout=30)
        if expected_status is None or expected_status == "shutdown":
            expected_status = 1
        if not failures and status != expected_status:
            failures.append("the server exited with %d, not %d" % (status, expected_status))
        if failures:
            sys.exit("%s:\n  %s" % (transcript, "\n  ".join(failures)))
        print("%s: every answer as expected" % os.path.basename(transcript))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
