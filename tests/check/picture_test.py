#!/usr/bin/env python3
# picture_test.py: polyprim-check --png end to end. The PNG files are decoded
# here (zlib and the five row filters), independently of the program, so the
# checks read pixels: where the options put the surface, and whether the
# printed coefficients, not the exact ones, reach the picture.
#   picture_test.py POLYPRIM_CHECK POLYPRIM
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

CHECK = POLYPRIM = None

SPHERE = "x^2 + y^2 + z^2 - 1.\n"
BACKGROUND = (255, 255, 255)  # outside the clipping ball
EMPTY_BALL = (228, 231, 238)  # inside it, where no ray meets the surface


def run(arguments, text):
    return subprocess.run([CHECK] + arguments, input=text.encode(), capture_output=True)


def chunks(data):
    """(type, body) of every chunk; fails on a bad signature or CRC."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise AssertionError("no PNG signature")
    position = 8
    while position < len(data):
        (length,) = struct.unpack(">I", data[position:position + 4])
        kind = data[position + 4:position + 8]
        body = data[position + 8:position + 8 + length]
        (crc,) = struct.unpack(">I", data[position + 8 + length:position + 12 + length])
        if zlib.crc32(kind + body) != crc:
            raise AssertionError("bad CRC in chunk %r" % kind)
        yield kind, body
        position += 12 + length


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else (b if pb <= pc else c)


def decode(path):
    """Width, height and rows of (r, g, b) of an 8-bit RGB PNG."""
    with open(path, "rb") as f:
        data = f.read()
    found = list(chunks(data))
    if found[0][0] != b"IHDR" or found[-1][0] != b"IEND":
        raise AssertionError("IHDR must come first and IEND last")
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", found[0][1])
    if (depth, colour, interlace) != (8, 2, 0):
        raise AssertionError("not 8-bit RGB without interlace")
    raw = zlib.decompress(b"".join(body for kind, body in found if kind == b"IDAT"))
    stride = 3 * width
    rows, previous = [], bytearray(stride)
    for row in range(height):
        start = row * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - 3] if i >= 3 else 0
            up, up_left = previous[i], previous[i - 3] if i >= 3 else 0
            predictor = [0, left, up, (left + up) // 2, paeth(left, up, up_left)][kind]
            line[i] = (line[i] + predictor) & 255
        rows.append([tuple(line[3 * c:3 * c + 3]) for c in range(width)])
        previous = line
    return width, height, rows


def is_surface(rgb):
    return rgb not in (BACKGROUND, EMPTY_BALL)


class Picture(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.directory.cleanup()

    def path(self, name):
        return os.path.join(self.directory.name, name)

    def render(self, text, *arguments):
        """Renders text into a fresh file; returns (run, path)."""
        path = self.path("picture%d.png" % len(os.listdir(self.directory.name)))
        result = run(["--png", path] + list(arguments), text)
        return result, path

    def pixel_at(self, rows, u, v, radius):
        """The pixel whose square holds screen point (u, v)."""
        height, width = len(rows), len(rows[0])
        per_unit = min(width, height) / (2 * radius)
        return rows[int(height / 2 - v * per_unit)][int(width / 2 + u * per_unit)]

    def test_same_bytes_on_every_run_and_thread_count(self):
        pictures = []
        for threads in ("1", "1", "4"):
            result, path = self.render(SPHERE, "--size", "64x48", "--threads", threads)
            self.assertEqual(0, result.returncode, result.stderr)
            with open(path, "rb") as f:
                pictures.append(f.read())
        self.assertEqual(pictures[0], pictures[1], "two runs on one thread")
        self.assertEqual(pictures[0], pictures[2], "one thread against four")

    def test_primitive_still_written_and_picture_of_the_asked_size(self):
        result, path = self.render(SPHERE, "--size", "64x48")
        polyprim = subprocess.run([POLYPRIM], input=SPHERE.encode(), capture_output=True)
        self.assertEqual((0, polyprim.stdout, b""), (result.returncode, result.stdout, result.stderr))
        width, height, _ = decode(path)
        self.assertEqual((64, 48), (width, height))  # not swapped

    def test_radius_and_view_place_the_surface(self):
        # (input, view, radius, (u, v) on the surface, (u, v) off it)
        cases = [
            (SPHERE, "60,20", "1.5", [(0, 0), (0.78, 0), (0, -0.78)], [(1.28, 0), (0, 1.28)]),
            # the cut is left open: inside a ball smaller than the sphere no ray
            # meets the surface
            (SPHERE, "60,20", "0.9", [], [(0, 0), (0.85, 0)]),
            # a small sphere about (1, 0, 0): from +y, +x is on the left; from
            # 60 degrees up it sits below the centre
            ("(x - 1)^2 + y^2 + z^2 - 0.16.", "90,0", "1.5", [(-1, 0)], [(0, 0), (1, 0), (0, -1)]),
            ("(x - 1)^2 + y^2 + z^2 - 0.16.", "0,60", "1.5", [(0, -0.87)], [(0, 0), (-1, 0)]),
            # a cubic is written as a quartic: x^3 = 0.125 is the plane x = 0.5,
            # which the ball cuts to the disc u^2 + v^2 < 2
            ("x^3 - 0.125.", "0,0", "1.5", [(0, 0), (0.9, 0.9)], [(1.0, 1.05)]),
        ]
        for text, view, radius, on, off in cases:
            with self.subTest(text=text, view=view, radius=radius):
                result, path = self.render(text, "--size", "64x48", "--view", view, "--radius", radius)
                self.assertEqual(0, result.returncode, result.stderr)
                _, _, rows = decode(path)
                for u, v in on:
                    self.assertTrue(is_surface(self.pixel_at(rows, u, v, float(radius))), (u, v))
                for u, v in off:
                    self.assertFalse(is_surface(self.pixel_at(rows, u, v, float(radius))), (u, v))
                corner = rows[0][0]
                self.assertEqual(BACKGROUND, corner)

    def test_printed_coefficients_reach_the_picture(self):
        # A sphere of radius 0.5 whose coefficients all print as 0.000000:
        # the written polynomial is zero everywhere, so the ball is filled.
        tiny = "0.0000004*x^2 + 0.0000004*y^2 + 0.0000004*z^2 - 0.0000001.\n"
        for digits, fills_ball in (("6", True), ("7", False)):
            with self.subTest(digits=digits):
                result, path = self.render(tiny, "--size", "48x48", "--radius", "1", "--digits", digits)
                self.assertEqual(0, result.returncode, result.stderr)
                _, _, rows = decode(path)
                self.assertTrue(is_surface(self.pixel_at(rows, 0, 0, 1)))
                self.assertEqual(fills_ball, is_surface(self.pixel_at(rows, 0.8, 0, 1)))

    def test_warns_of_a_picture_without_surface(self):
        # (input, extra arguments, warning or None); the radius is quoted as given
        cases = [
            ("x^2 + y^2 + z^2 - 25.", [], "nothing of the surface within radius 3"),
            ("x^2 + y^2 + z^2 - 25.", ["--radius", "3.0"], "nothing of the surface within radius 3.0"),
            ("x^2 + y^2 + z^2 - 25.", ["--radius", "5.5"], None),
            ("x^2 + y^2 + z^2 + 1.", [], "nothing of the surface within radius 3"),
            ("x^2 + y^2 + z^2 + 1.", ["--radius", "auto"], "nothing of the surface within radius 3"),
            ("x - x.", [], "the polynomial is zero: every point is on its surface"),
            ("2*x - 2*x + 4.", [], "the polynomial is constant: it has no surface"),
            # the printed coefficients decide: x's prints as 0.000000
            ("0.0000001*x + 1.", [], "the coefficient of x, 1e-07, prints as 0.000000; --digits 7 shows"
             " 0.0000001\n<stdin>: warning: the polynomial is constant: it has no surface"),
            (SPHERE, [], None),
        ]
        for text, extra, warning in cases:
            for strict in ([], ["--strict"]):
                with self.subTest(text=text, extra=extra, strict=strict):
                    result, path = self.render(text, "--size", "16x16", *(extra + strict))
                    want = "" if warning is None else "<stdin>: warning: %s\n" % warning
                    self.assertEqual(want, result.stderr.decode())
                    self.assertEqual(1 if strict and warning else 0, result.returncode)
                    self.assertTrue(os.path.exists(path))

    def test_auto_radius_holds_a_bounded_surface(self):
        # A sphere of radius 0.5 in a ball at most 10% wider covers at least
        # (1 / 1.1)^2 of the ball's disc, and the disc holds all of it.
        result, path = self.render("x^2 + y^2 + z^2 - 0.25.", "--size", "64x64", "--radius", "auto")
        self.assertEqual((0, b""), (result.returncode, result.stderr))
        _, _, rows = decode(path)
        pixels = [rgb for row in rows for rgb in row]
        surface = sum(is_surface(rgb) for rgb in pixels)
        ball = surface + pixels.count(EMPTY_BALL)
        self.assertGreaterEqual(surface / ball, 1 / 1.1 ** 2)
        self.assertLess(surface, ball)
        pictures = []
        for radius in ("auto", "3"):
            result, path = self.render("x^2 + y^2 - z^2 - 1.", "--size", "32x32", "--radius", radius)
            with open(path, "rb") as f:
                pictures.append(f.read())
        self.assertEqual(pictures[0], pictures[1])

    def test_axes_and_one_ray_a_pixel(self):
        # --axes draws in the lower left corner only; --rays 1 leaves the
        # surface where 2x2 puts it but blends no edge.
        plain, axes, one_ray = [
            decode(self.render(SPHERE, "--size", "64x64", *extra)[1])[2]
            for extra in ([], ["--axes"], ["--rays", "1"])]
        changed = [(r, c) for r in range(64) for c in range(64) if plain[r][c] != axes[r][c]]
        self.assertTrue(changed)
        self.assertTrue(all(r >= 48 and c < 16 for r, c in changed), changed)
        self.assertEqual(BACKGROUND, plain[63][0])
        colours = lambda rows: {rgb for row in rows for rgb in row}
        self.assertLess(len(colours(one_ray)), len(colours(plain)))
        self.assertEqual(is_surface(plain[32][32]), is_surface(one_ray[32][32]))

    def test_picture_only_after_a_written_primitive(self):
        # (input, extra arguments, status, picture written)
        cases = [
            ("x^2 + y^2 +.", [], 1, False),  # syntax error
            ("x^35 - 1.", [], 1, False),  # order refused
            ("-x^2 - y^2 - z^2 + 1.", ["--strict"], 1, True),  # a warning: the primitive is written
        ]
        for text, extra, status, written in cases:
            with self.subTest(text=text):
                result, path = self.render(text, "--size", "16x16", *extra)
                self.assertEqual(status, result.returncode, result.stderr)
                self.assertEqual(written, os.path.exists(path))


if __name__ == "__main__":
    CHECK, POLYPRIM = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
