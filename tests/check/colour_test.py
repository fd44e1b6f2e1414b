#!/usr/bin/env python3
# colour_test.py: --color and NO_COLOR. auto colours only a terminal on
# standard error (a pseudo-terminal here) with NO_COLOR unset or empty;
# always colours anything; JSON is never coloured.
#   colour_test.py POLYPRIM_CHECK
import os
import pty
import subprocess
import sys
import unittest

CHECK = None
SLIP = b"2x + 1.\n"
ERROR = b"\033[1;31merror:\033[m"
CARET = b"\033[1;32m^\033[m"
PLACE = b"\033[1m<stdin>:1:2:\033[m"


def run(arguments, environment=None, terminal=False):
    env = dict(os.environ)
    env.pop("NO_COLOR", None)
    env.update(environment or {})
    if not terminal:
        result = subprocess.run([CHECK] + arguments, input=SLIP, capture_output=True, env=env)
        return result.stderr
    controller, stderr_end = pty.openpty()
    process = subprocess.Popen([CHECK] + arguments, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=stderr_end, env=env)
    os.close(stderr_end)
    process.communicate(SLIP)
    shown = b""
    while True:
        try:
            chunk = os.read(controller, 4096)
        except OSError:
            break
        if not chunk:
            break
        shown += chunk
    os.close(controller)
    return shown


class Colour(unittest.TestCase):
    def assertColoured(self, shown):
        for piece in (PLACE, ERROR, CARET):
            self.assertIn(piece, shown)

    def test_always_colours_a_pipe(self):
        self.assertColoured(run(["--color=always"]))
        self.assertColoured(run(["--color", "always"], {"NO_COLOR": "1"}))

    def test_never_and_auto_on_a_pipe_do_not(self):
        for arguments in (["--color=never"], ["--color=auto"], []):
            with self.subTest(arguments=arguments):
                self.assertNotIn(b"\033", run(arguments))

    def test_auto_colours_a_terminal_unless_no_color(self):
        self.assertColoured(run([], terminal=True))
        self.assertColoured(run([], {"NO_COLOR": ""}, terminal=True))
        self.assertNotIn(b"\033", run([], {"NO_COLOR": "1"}, terminal=True))
        self.assertNotIn(b"\033", run(["--color=never"], terminal=True))

    def test_json_is_never_coloured(self):
        self.assertNotIn(b"\033", run(["--diagnostics-format=json", "--color=always"]))


if __name__ == "__main__":
    CHECK = sys.argv.pop(1)
    unittest.main()
