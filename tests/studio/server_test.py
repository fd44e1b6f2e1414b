#!/usr/bin/env python3
# server_test.py: polyprim-studio over loopback, as its page uses it. The
# primitive and diagnostics are compared with polyprim-check's own, run on
# the same text (polyprim-check's standard output is polyprim's less its
# messages: the check_on_golden tests hold it to that), the picture with
# polyprim-check --png.
#   server_test.py POLYPRIM_STUDIO POLYPRIM_CHECK GOLDEN_DIRECTORY
import glob
import json
import os
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from studio_client import Studio, run_checker

STUDIO = CHECK = GOLDEN = None
TORUS = "(x^2 + y^2 + z^2 + 3)^2 - 16*(x^2 + y^2).\n"
HOSTILE = "(x+y+z+1)^2000 - (1+x+y+z)^2000.\n"
SPHERE_5 = "x^2 + y^2 + z^2 - 25.\n"


class Readings(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # What is read is compared here, not the limits (see Limits): the
        # longest golden cases take seconds in the sanitized build, more on
        # a loaded machine, and must not meet the 10 s default.
        cls.studio = Studio(STUDIO, "--time-limit", "120")
        cls.client = cls.studio.connection()
        cls.page = cls.client.new_page()

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.studio.stop()

    def assert_same_as_checker(self, text, digits=None):
        arguments = [] if digits is None else ["--digits", str(digits)]
        status, out, diagnostics = run_checker(CHECK, text, *arguments)
        reply = self.client.check(self.page, text, digits)
        self.assertEqual("done", reply["state"], reply)
        self.assertEqual(status, reply["status"])
        self.assertEqual(out, reply["primitive"])
        self.assertEqual(diagnostics, reply["diagnostics"])

    def test_golden_cases_as_polyprim_check_reads_them(self):
        cases = sorted(glob.glob(os.path.join(GOLDEN, "*.in")))
        self.assertGreater(len(cases), 40)
        for case in cases:
            with self.subTest(case=os.path.basename(case)), open(case, encoding="utf-8") as text:
                self.assert_same_as_checker(text.read())

    def test_digits_and_diagnostics(self):
        rows = [
            ("x^2 + 1e-7*y^2 - 1.\n", 0),
            ("x^2 + 1e-7*y^2 - 1.\n", 17),
            ("2x^2+y^2-1.\n", None),        # a missing '*', with its fix-it
            ("-x^2 - y^2 - z^2 + 1.\n", 6),  # a warning: -x^2 is (-x)^2
            ("x^2 + (y.\n", None),           # a syntax error: no primitive
            ("é = x^2.\n", None),            # offsets count bytes of UTF-8
        ]
        for text, digits in rows:
            with self.subTest(text=text, digits=digits):
                self.assert_same_as_checker(text, digits)

    def test_picture_equals_polyprim_check_png(self):
        # One row per form of the primitive, each read back from its text.
        rows = [
            ("x + 2*y - z/2 + 0.25.\n", "64x48", "3", "60,20"),
            ("x^2 + 2*y^2 + 0.5*x*y - z + 0.1*y*z - 1.\n", "48x64", "2.5", "-90,0"),
            (TORUS, "96x96", "3.2", "30,25"),
            ("x^6 + y^6 + z^6 - 1.\n", "40x40", "1.5", "0,90"),
        ]
        for text, size, radius, view in rows:
            with self.subTest(text=text), tempfile.TemporaryDirectory() as directory:
                png = os.path.join(directory, "expected.png")
                subprocess.run([CHECK, "--png", png, "--size", size, "--radius", radius, "--view", view, "-"],
                               input=text.encode(), capture_output=True, check=True, timeout=60)
                with open(png, "rb") as file:
                    expected = file.read()
                reply = self.client.check(self.page, text)
                width, height = (int(side) for side in size.split("x"))
                azimuth, elevation = (float(angle) for angle in view.split(","))
                status, picture = self.client.post("/api/picture", self.page, primitive=reply["primitive"],
                                                   width=width, height=height, radius=float(radius),
                                                   azimuth=azimuth, elevation=elevation)
                self.assertEqual(200, status)
                self.assertEqual(expected, picture)

    def test_picture_radius_and_warning_as_polyprim_check_tells_them(self):
        # (text, radius as sent, axes, radius drawn, warning or None); each
        # picture, its radius and its warning are also polyprim-check's.
        rows = [
            (SPHERE_5, "3", False, 3, "nothing of the surface within radius 3"),
            (SPHERE_5, "4.99", True, 4.99, "nothing of the surface within radius 4.99"),
            (SPHERE_5, "auto", True, 5.25, None),          # 5% beyond the sphere
            (TORUS, "auto", True, 3.15, None),
            ("x - 10.\n", "auto", True, 3, "nothing of the surface within radius 3"),  # unbounded: the default
            ("x - x.\n", "2.5", True, 2.5, "the polynomial is zero: every point is on its surface"),
            ("x - x + 1.\n", "auto", False, 3, "the polynomial is constant: it has no surface"),
        ]
        for text, radius, axes, drawn, warning in rows:
            with self.subTest(text=text, radius=radius), tempfile.TemporaryDirectory() as directory:
                png = os.path.join(directory, "expected.png")
                arguments = [CHECK, "--png", png, "--size", "96x80", "--radius", radius, "--view", "30,25"]
                done = subprocess.run(arguments + (["--axes"] if axes else []) + ["-"], input=text.encode(),
                                      capture_output=True, check=True, timeout=60)
                with open(png, "rb") as file:
                    expected = file.read()
                self.assertEqual("" if warning is None else "<stdin>: warning: %s\n" % warning, done.stderr.decode())
                reply = self.client.check(self.page, text)
                sent = json.dumps({"page": self.page, "primitive": reply["primitive"], "width": 96, "height": 80,
                                   "radius": radius if radius == "auto" else json.loads(radius),
                                   "azimuth": 30, "elevation": 25, "axes": axes})
                status, headers, picture = self.client.request("POST", "/api/picture", sent)
                self.assertEqual((200, "image/png"), (status, headers.get("Content-Type")))
                self.assertEqual(expected, picture)
                self.assertEqual(warning, headers.get("X-Picture-Warning"))
                if radius == "auto":
                    self.assertAlmostEqual(drawn, float(headers["X-Picture-Radius"]), delta=0.01)
                else:
                    self.assertEqual(radius, headers["X-Picture-Radius"])


class Refusals(unittest.TestCase):
    """Each refused request gets a 4xx and leaves the studio serving."""

    @classmethod
    def setUpClass(cls):
        cls.directory = tempfile.TemporaryDirectory()
        cls.file = os.path.join(cls.directory.name, "surface.txt")
        with open(cls.file, "w") as file:
            file.write("x^2 + y^2 + z^2 - 1.\n")
        cls.studio = Studio(STUDIO, cls.file)
        cls.client = cls.studio.connection()
        cls.page = cls.client.new_page()

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.studio.stop()
        cls.directory.cleanup()

    def still_serving(self):
        client = self.studio.connection()
        try:
            reply = client.check(client.new_page(), "x - 1.\n")
            self.assertEqual("PLANE <1.000000 0.000000 0.000000> -1.000000 END_PLANE\n", reply["primitive"])
        finally:
            client.close()

    def test_refused_requests(self):
        port = self.studio.port
        body = '{"page": "%s", "text": "x - 1."}' % self.page
        rows = [
            ("malformed JSON", "POST", "/api/check", '{"page": "%s", "text": ' % self.page, {}, 400),
            ("JSON that is not an object", "POST", "/api/check", "[1, 2]", {}, 400),
            ("no text", "POST", "/api/check", '{"page": "%s"}' % self.page, {}, 400),
            ("digits out of range", "POST", "/api/check", '{"page": "%s", "text": "x.", "digits": 18}' % self.page,
             {}, 400),
            ("body over 1 MiB", "POST", "/api/check", "x" * (1 << 20 | 1), {}, 413),
            ("text over 256 KiB", "POST", "/api/check",
             '{"page": "%s", "text": "%s."}' % (self.page, "x+" * (1 << 17)), {}, 413),
            ("foreign Host on the page", "GET", "/", None, {"Host": "attacker.example:%d" % port}, 403),
            ("foreign Host, rebound name", "POST", "/api/check", body, {"Host": "127.0.0.1.attacker.example"}, 403),
            ("foreign Origin", "POST", "/api/check", body, {"Origin": "http://attacker.example"}, 403),
            ("Origin of another port", "POST", "/api/check", body, {"Origin": "http://127.0.0.1:%d" % (port + 1)},
             403),
            ("no Origin", "POST", "/api/save", body, {"Origin": ""}, 403),
            ("page never served", "POST", "/api/check", '{"page": "%s", "text": "x."}' % ("0" * 32), {}, 403),
            ("wrong Save token", "POST", "/api/save", '{"page": "%s", "text": "y."}' % ("f" * 32), {}, 403),
            ("picture too large", "POST", "/api/picture",
             '{"page": "%s", "primitive": "PLANE <1 0 0> 0 END_PLANE\\n", "width": 4096, "height": 64,'
             ' "radius": 3, "azimuth": 0, "elevation": 0}' % self.page, {}, 400),
            ("radius neither a number nor auto", "POST", "/api/picture",
             '{"page": "%s", "primitive": "PLANE <1 0 0> 0 END_PLANE\\n", "width": 64, "height": 64,'
             ' "radius": "large", "azimuth": 0, "elevation": 0}' % self.page, {}, 400),
            ("axes not a boolean", "POST", "/api/picture",
             '{"page": "%s", "primitive": "PLANE <1 0 0> 0 END_PLANE\\n", "width": 64, "height": 64,'
             ' "radius": 3, "azimuth": 0, "elevation": 0, "axes": "yes"}' % self.page, {}, 400),
            ("picture of no primitive", "POST", "/api/picture",
             '{"page": "%s", "primitive": "{ Failed }", "width": 64, "height": 64,'
             ' "radius": 3, "azimuth": 0, "elevation": 0}' % self.page, {}, 400),
        ]
        for name, method, path, sent, headers, expected in rows:
            with self.subTest(name):
                client = self.studio.connection()
                try:
                    if headers.get("Origin") == "":
                        client.http.putrequest(method, path, skip_host=True)
                        client.http.putheader("Host", "127.0.0.1:%d" % port)
                        client.http.putheader("Content-Length", str(len(sent)))
                        client.http.endheaders(sent.encode())
                        response = client.http.getresponse()
                        status = response.status
                        response.read()
                    else:
                        status, _, _ = client.request(method, path, sent, headers)
                finally:
                    client.close()
                self.assertEqual(expected, status)
                self.still_serving()
        with open(self.file) as file:
            self.assertEqual("x^2 + y^2 + z^2 - 1.\n", file.read(), "a refused Save wrote the file")

    def test_save_writes_the_file_named_at_start(self):
        status, _, body = self.client.request("GET", "/api/start")
        self.assertEqual(200, status)
        self.assertIn(b'"text":"x^2 + y^2 + z^2 - 1.\\n"', body)
        status, reply = self.client.post("/api/save", self.page, text="x^4 + y^4 + z^4 - 1.\n")
        self.assertEqual((200, {"saved": self.file}), (status, reply))
        with open(self.file) as file:
            self.assertEqual("x^4 + y^4 + z^4 - 1.\n", file.read())
        self.assertEqual(["surface.txt"], os.listdir(self.directory.name))


class Limits(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.studio = Studio(STUDIO, "--time-limit", "5", "--memory-limit", "512")

    @classmethod
    def tearDownClass(cls):
        cls.studio.stop()

    def test_hostile_expansion_stops_and_another_page_is_answered(self):
        hostile = self.studio.connection(timeout=60)
        hostile_page = hostile.new_page()
        replies = []
        thread = threading.Thread(target=lambda: replies.append(hostile.check(hostile_page, HOSTILE)))
        thread.start()
        time.sleep(0.5)  # the expansion is under way
        other = self.studio.connection()
        page = other.new_page()
        began = time.monotonic()
        reply = other.check(page, TORUS)
        elapsed = time.monotonic() - began
        self.assertEqual("done", reply["state"])
        self.assertTrue(reply["primitive"].startswith("QUARTIC"), reply)
        self.assertLess(elapsed, 0.2, "the torus took %.3f s beside the hostile expansion" % elapsed)
        thread.join(30)
        self.assertEqual(1, len(replies))
        stopped = replies[0]
        if stopped["state"] == "stopped":
            self.assertIn("took more than the limit of 5 s", stopped["message"])
        else:
            # The memory limit came first: polyprim-check's own message.
            self.assertEqual(("done", 1), (stopped["state"], stopped["status"]), stopped)
            self.assertTrue(any("allocate" in d["message"] for d in stopped["diagnostics"]), stopped)
        hostile.close()
        other.close()

    def test_newer_text_of_the_same_page_supersedes(self):
        first, second = self.studio.connection(), self.studio.connection()
        page = first.new_page()
        replies = []
        thread = threading.Thread(target=lambda: replies.append(first.check(page, HOSTILE)))
        began = time.monotonic()
        thread.start()
        time.sleep(0.3)
        reply = second.check(page, TORUS)
        thread.join(10)
        self.assertEqual("done", reply["state"])
        self.assertEqual([{"state": "superseded"}], replies)
        self.assertLess(time.monotonic() - began, 3, "the older reading was not stopped")
        first.close()
        second.close()


if __name__ == "__main__":
    STUDIO, CHECK, GOLDEN = sys.argv[1:4]
    del sys.argv[1:4]
    unittest.main(verbosity=2)
