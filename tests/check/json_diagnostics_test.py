#!/usr/bin/env python3
# json_diagnostics_test.py: --diagnostics-format=json against the text form,
# on every golden case of both programs: the same diagnostics (notes
# included) in the same order, each line one JSON object with the keys of the
# manual's schema, offsets that point where line and column do, and fix-its
# inside the input.
#   json_diagnostics_test.py POLYPRIM_CHECK CHECK_GOLDEN_DIR GOLDEN_DIR
import glob
import json
import os
import re
import shlex
import subprocess
import sys
import unittest

CHECK = CHECK_GOLDEN = GOLDEN = None

HEADER = re.compile(r"^(.+?):(?:(\d+):(\d+):)? (error|warning|note): (.*)$")
KEYS = ["file", "line", "column", "offset", "length", "severity", "message", "notes", "fixits"]


def text_diagnostics(stderr):
    """(severity, message, line, column) of each message line; a positioned
    one is followed by its source line and caret line."""
    lines = stderr.split("\n")
    found = []
    i = 0
    while i < len(lines):
        if lines[i] == "pow: OVERFLOW error":  # polyprim's own line, a warning in JSON
            found.append(("warning", lines[i], None, None))
            i += 1
            continue
        match = HEADER.match(lines[i])
        if match is None:
            i += 1
            continue
        line = int(match.group(2)) if match.group(2) else None
        column = int(match.group(3)) if match.group(3) else None
        found.append((match.group(4), match.group(5), line, column))
        i += 3 if line is not None else 1
    return found


def flattened(objects):
    found = []
    for d in objects:
        found.append((d["severity"], d["message"], d["line"], d["column"]))
        for note in d["notes"]:
            found.append(("note", note["message"], note.get("line"), note.get("column")))
    return found


def line_and_column(data, offset):
    before = data[:offset]
    return before.count(b"\n") + 1, offset - (before.rfind(b"\n") + 1) + 1


def cases():
    for path in sorted(glob.glob(os.path.join(CHECK_GOLDEN, "*.in"))):
        name = path[:-3]
        arguments = []
        if os.path.exists(name + ".args"):
            arguments = shlex.split(open(name + ".args").read())
        yield name, arguments
    for path in sorted(glob.glob(os.path.join(GOLDEN, "*.in"))):
        yield path[:-3], []


def run(arguments, data, directory):
    return subprocess.run([CHECK] + arguments, input=data, capture_output=True, cwd=directory)


class JsonMatchesText(unittest.TestCase):
    def check_case(self, name, arguments):
        data = open(name + ".in", "rb").read()
        directory = os.path.dirname(name)
        text = run(arguments, data, directory)
        if text.returncode in (2, 3) or "--help" in arguments or "--version" in arguments:
            # Usage errors stay text, and so do the two lines of a
            # floating-point fault (status 3); help and version write none.
            return
        as_json = run(["--diagnostics-format=json"] + arguments, data, directory)
        self.assertEqual(text.returncode, as_json.returncode)
        self.assertEqual(text.stdout, as_json.stdout)
        objects = [json.loads(line) for line in as_json.stderr.decode().splitlines()]
        for d in objects:
            self.assertEqual(KEYS, list(d.keys()))
            self.assertIn(d["severity"], ("error", "warning", "note"))
        self.assertEqual(text_diagnostics(text.stderr.decode("utf-8", "replace")), flattened(objects))
        input_file = arguments[-1] if arguments and not arguments[-1].startswith("-") else None
        input_path = os.path.join(directory, input_file) if input_file else None
        source = open(input_path, "rb").read() if input_path and os.path.exists(input_path) else data
        for d in objects:
            if d["offset"] is not None and b"\r" not in source:
                self.assertEqual((d["line"], d["column"]), line_and_column(source, d["offset"]))
                self.assertLessEqual(d["offset"] + d["length"], len(source))
            for fixit in d["fixits"]:
                self.assertLessEqual(fixit["offset"] + fixit["length"], len(source))

    def test_every_golden_case(self):
        count = 0
        for name, arguments in cases():
            with self.subTest(case=os.path.basename(name)):
                self.check_case(name, arguments)
            count += 1
        self.assertGreater(count, 80)

    def test_offsets_count_carriage_returns(self):
        result = run(["--diagnostics-format=json"], b"x\r\n + 2y.\r\n", ".")
        (d,) = [json.loads(line) for line in result.stderr.decode().splitlines()]
        self.assertEqual((2, 5, 7, 1), (d["line"], d["column"], d["offset"], d["length"]))
        self.assertEqual([{"offset": 7, "length": 0, "replacement": "*"}], d["fixits"])

    def test_no_position_is_null(self):
        result = run(["--diagnostics-format=json"], b"x^36 + 1.\n", ".")
        first = json.loads(result.stderr.decode().splitlines()[0])
        self.assertEqual((None, None, None, 0), (first["line"], first["column"], first["offset"], first["length"]))
        self.assertEqual([{"message": "a primitive holds order 34 at most; the highest power is here",
                           "line": 1, "column": 2, "offset": 1, "length": 3}], first["notes"])

    def test_missing_file_is_a_diagnostic(self):
        result = run(["--diagnostics-format=json", "no_such_input.txt"], b"", CHECK_GOLDEN)
        (d,) = [json.loads(line) for line in result.stderr.decode().splitlines()]
        self.assertEqual(("no_such_input.txt", "error", None), (d["file"], d["severity"], d["line"]))
        self.assertEqual(1, result.returncode)


if __name__ == "__main__":
    CHECK, CHECK_GOLDEN, GOLDEN = sys.argv[1:4]
    del sys.argv[1:4]
    unittest.main()
