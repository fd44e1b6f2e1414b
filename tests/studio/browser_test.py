#!/usr/bin/python3
# browser_test.py: the studio's page in Debian's headless Chromium, driven
# through chromium-driver by Selenium: typing, the primitive beside
# polyprim's own bytes, the picture, an underlined diagnostic and its fix-it,
# turning by dragging, the views and the wheel, the digits, a hostile text
# stopped, an example, Save, Copy and Download; the ball that follows the
# text until the wheel sets it, its auto button, and the warning of a ball
# too small for the surface.
# Screenshots go to SCREENSHOT_DIRECTORY. Exits with 77 (skipped) where
# Chromium, its driver or Selenium is missing.
#   browser_test.py POLYPRIM_STUDIO POLYPRIM POLYPRIM_CHECK SCREENSHOT_DIRECTORY
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import Select, WebDriverWait
except ImportError:
    print("skipped: python3-selenium is not installed")
    sys.exit(77)

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from studio_client import Studio  # noqa: E402

STUDIO = POLYPRIM = CHECK = SHOTS = None
TORUS = "(x^2 + y^2 + z^2 + 3)^2 - 16*(x^2 + y^2)."
START_TEXT = "x^2 + y^2 + z^2 - 1.\n"
SPHERE_5 = "x^2+y^2+z^2-25."


def find_browser():
    for name in ("chromium", "chromium-browser"):
        if shutil.which(name):
            return shutil.which(name)
    return None


def polyprim(text):
    return subprocess.run([POLYPRIM], input=text.encode(), capture_output=True, check=True).stdout.decode()


def polyprim_check_digits(text, digits):
    return subprocess.run([CHECK, "--digits", str(digits), "-"], input=text.encode(), capture_output=True,
                          check=True).stdout.decode()


def start_browser(profile, downloads=None):
    options = webdriver.ChromeOptions()
    if downloads:
        options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                                  "download.prompt_for_download": False})
    options.binary_location = find_browser()
    for argument in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--user-data-dir=" + profile, "--window-size=1600,900"):
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    return webdriver.Chrome(service=Service(executable_path=shutil.which("chromedriver")), options=options)


class PageSteps(unittest.TestCase):
    """What the steps on a studio's page share: a studio, started on a file
    in a fresh directory, and a browser on its page."""

    @classmethod
    def open_page(cls, file_text, *arguments):
        cls.directory = tempfile.TemporaryDirectory()
        cls.file = os.path.join(cls.directory.name, "surface.txt")
        if file_text is not None:
            with open(cls.file, "w") as file:
                file.write(file_text)
        cls.studio = Studio(STUDIO, *arguments, cls.file)
        cls.downloads = os.path.join(cls.directory.name, "downloads")
        cls.browser = start_browser(os.path.join(cls.directory.name, "profile"), cls.downloads)
        cls.browser.execute_cdp_cmd("Browser.grantPermissions", {
            "origin": cls.studio.origin, "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
        cls.browser.get(cls.studio.url)
        cls.wait = WebDriverWait(cls.browser, 20)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.studio.stop()
        cls.directory.cleanup()

    @classmethod
    def picture_count(cls):
        return int(cls.browser.find_element(By.ID, "picture").get_attribute("data-count") or 0)

    def element(self, name):
        return self.browser.find_element(By.ID, name)

    def shoot(self, name):
        os.makedirs(SHOTS, exist_ok=True)
        self.browser.save_screenshot(os.path.join(SHOTS, name + ".png"))

    def type_text(self, text):
        editor = self.element("text")
        editor.send_keys(Keys.CONTROL, "a")
        editor.send_keys(Keys.DELETE)
        editor.send_keys(text)

    def wait_for_primitive(self, expected):
        self.wait.until(lambda browser: self.element("primitive").text + "\n" == expected)

    def wait_for_new_picture(self, count, side="512"):
        picture = self.element("picture")
        self.wait.until(lambda browser: self.picture_count() > count and picture.get_attribute("data-side") == side)
        self.assertEqual(int(side), self.browser.execute_script("return arguments[0].naturalWidth", picture))

    def radius_shown(self):
        """The readout as (auto or not, the radius, None while it is looked for)."""
        words = self.element("radius").text.split()
        auto = words[:1] == ["auto"]
        number = words[1:] if auto else words
        return auto, float(number[0]) if number else None

    def radius_drawn(self):
        """The radius of the picture shown, as the server's reply named it."""
        return float(self.element("picture").get_attribute("data-radius"))

    def assert_ball_holds_torus(self):
        # Auto: the torus reaches out to 3, and its ball is within 10% of that.
        drawn = self.radius_drawn()
        self.assertTrue(3 < drawn <= 3.3, drawn)
        self.assertEqual((True, float("%.3g" % drawn)), self.radius_shown())

    def wheel(self, delta):
        ActionChains(self.browser).scroll_from_origin(ScrollOrigin.from_element(self.element("picture")), 0, delta) \
            .perform()


class Page(PageSteps):
    @classmethod
    def setUpClass(cls):
        # Limits that let the hostile text be stopped in a few seconds.
        cls.open_page(START_TEXT, "--time-limit", "3", "--memory-limit", "256")
        cls.wait.until(lambda browser: cls.picture_count() >= 1)

    def test_1_file_text_at_start(self):
        self.assertEqual(START_TEXT, self.element("text").get_attribute("value"))
        self.assertEqual(self.file, self.element("file-name").text)
        self.wait_for_primitive(polyprim(START_TEXT))
        # The first picture's ball holds the unit sphere: 5% beyond it.
        self.assertEqual("auto 1.05", self.element("radius").text)

    def test_2_torus_typed(self):
        count = self.picture_count()
        self.type_text(TORUS)
        self.wait_for_primitive(polyprim(TORUS))
        self.wait_for_new_picture(count)
        # The ball follows the text: the sphere's would cut the torus away.
        self.assert_ball_holds_torus()
        self.shoot("torus")

    def test_3_underline_and_fix(self):
        self.type_text("2x^2+y^2-1.")
        # The marks of a reading of the text typed so far (a missing full
        # stop at its end) can still stand: wait for the list of the whole
        # text's reading, which the same reply draws with its marks.
        self.wait.until(lambda browser: browser.find_element(By.TAG_NAME, "body").get_attribute("data-reading")
                        == "done" and self.element("diagnostics").text.startswith("1:2 "))
        mark = self.wait.until(lambda browser: browser.find_elements(By.CSS_SELECTOR, "#backdrop mark"))[0]
        # Column 2: the mark covers the "x" after the "2".
        before = self.browser.execute_script("return arguments[0].previousSibling.textContent", mark)
        self.assertEqual(("2", "x"), (before, mark.get_attribute("textContent")))
        self.assertEqual("error", mark.get_attribute("class"))
        # And it is drawn there: one character's width from the text's start.
        offset, width = self.browser.execute_script(
            "const m = arguments[0].getBoundingClientRect(), b = arguments[1].getBoundingClientRect();"
            "return [m.left - b.left - 8, m.width];", mark, self.element("backdrop"))
        self.assertAlmostEqual(offset, width, delta=1)
        item = self.element("diagnostics").find_element(By.TAG_NAME, "li")
        self.assertTrue(item.text.startswith("1:2 error:"), item.text)
        self.shoot("diagnostic")
        item.find_element(By.CSS_SELECTOR, "button.fix").click()
        self.wait.until(lambda browser: self.element("text").get_attribute("value") == "2*x^2+y^2-1.")
        self.wait_for_primitive(polyprim("2*x^2+y^2-1."))
        self.wait.until(lambda browser: not browser.find_elements(By.CSS_SELECTOR, "#backdrop mark"))

    def test_4_drag_turns(self):
        self.type_text(TORUS)
        self.wait_for_primitive(polyprim(TORUS))
        picture = self.element("picture")
        self.wait.until(lambda browser: picture.get_attribute("data-side") == "512")
        before = picture.get_attribute("src")
        radius = self.element("radius").text
        count = self.picture_count()
        drag = ActionChains(self.browser).move_to_element(picture).click_and_hold()
        for _ in range(6):
            drag.move_by_offset(15, 6)
        drag.perform()
        # While the button is held, the smaller picture.
        self.wait_for_new_picture(count, "256")
        self.shoot("dragging")
        count = self.picture_count()
        ActionChains(self.browser).release().perform()
        self.wait_for_new_picture(count)
        self.assertNotEqual(before, picture.get_attribute("src"))
        self.assertNotEqual("60°, 20°", self.element("angles").text)
        # Turning keeps the ball and its mode.
        self.assertTrue(radius.startswith("auto "), radius)
        self.assertEqual(radius, self.element("radius").text)
        self.shoot("turned")

    def test_5_views_and_wheel(self):
        count = self.picture_count()
        self.browser.find_element(By.CSS_SELECTOR, '#views button[data-elevation="90"]').click()
        self.wait_for_new_picture(count)
        self.assertEqual("-90°, 90°", self.element("angles").text)
        count = self.picture_count()
        radius = self.radius_shown()[1]
        self.wheel(300)
        self.wait_for_new_picture(count)
        auto, wheel_radius = self.radius_shown()
        self.assertFalse(auto)
        self.assertGreater(wheel_radius, radius)
        self.shoot("top")

    def test_6_digits(self):
        digits = self.element("digits")
        digits.send_keys(Keys.CONTROL, "a")
        digits.send_keys("10")
        self.wait_for_primitive(polyprim_check_digits(TORUS, 10))
        digits.send_keys(Keys.CONTROL, "a")
        digits.send_keys("6")
        self.wait_for_primitive(polyprim(TORUS))

    def test_7_hostile_text_stopped(self):
        self.type_text("(x+y+z+1)^2000 - (1+x+y+z)^2000.")
        reading = self.element("reading")
        self.wait.until(lambda browser: browser.find_element(By.TAG_NAME, "body").get_attribute("data-reading")
                        == "done" and reading.text != "reading…")
        messages = reading.text + "\n" + self.element("diagnostics").text
        # The time limit or, first, the memory limit with polyprim-check's own message.
        self.assertRegex(messages, r"took more than the limit of 3 s|out of memory within the limit of 256 MB")
        self.assertEqual("", self.element("primitive").text)
        self.assertIn("stale", self.element("picture").get_attribute("class"))
        self.shoot("stopped")

    def test_8_example_then_save(self):
        self.assertFalse(self.radius_shown()[0], "the wheel of step 5 set the radius")
        Select(self.element("examples")).select_by_visible_text("sphere")
        self.wait.until(lambda browser: self.element("text").get_attribute("value") == START_TEXT)
        # An example is a new start: the ball follows the text again.
        self.wait.until(lambda browser: self.element("radius").text == "auto 1.05")
        self.type_text("x^4 + y^4 + z^4 - 1.")
        self.element("save").click()
        self.wait.until(lambda browser: self.element("save-state").text == "saved")
        with open(self.file) as file:
            self.assertEqual("x^4 + y^4 + z^4 - 1.", file.read())

    def test_9_copy_and_download(self):
        expected = polyprim(TORUS)
        self.type_text(TORUS)
        self.wait_for_primitive(expected)
        self.element("copy").click()
        self.wait.until(lambda browser: self.element("copy-state").text == "copied")
        copied = self.browser.execute_async_script(
            "navigator.clipboard.readText().then(arguments[0], (error) => arguments[0]('error: ' + error))")
        self.assertEqual(expected, copied)
        self.element("download").click()
        path = os.path.join(self.downloads, "surface.inc")
        self.wait.until(lambda browser: os.path.exists(path) and os.path.getsize(path) == len(expected))
        with open(path) as file:
            self.assertEqual(expected, file.read())


class Ball(PageSteps):
    """A page that starts with no surface (its file does not exist yet): the
    first picture, of the text typed, finds its ball; a smaller one warns;
    the wheel's radius stays as the text changes, until auto is pressed."""

    @classmethod
    def setUpClass(cls):
        cls.open_page(None)
        cls.wait.until(lambda browser: browser.find_element(By.TAG_NAME, "body").get_attribute("data-reading")
                       == "done")

    def test_1_found_then_shrunk_until_the_warning(self):
        self.assertEqual("auto", self.element("radius").text)
        self.assertFalse(self.element("radius-auto").is_displayed())
        self.type_text(SPHERE_5)
        self.wait_for_primitive(polyprim(SPHERE_5))
        self.wait_for_new_picture(0)
        self.assertEqual((True, 5.25), self.radius_shown())
        self.assertEqual("", self.element("picture-note").text)
        self.shoot("sphere_5_auto")
        count = self.picture_count()
        self.wheel(-100)
        self.wait_for_new_picture(count)
        radius = self.element("radius").text
        self.assertLess(float(radius), 5)
        note = self.element("picture-note")
        self.assertEqual("warning: nothing of the surface within radius " + radius, note.text)
        self.assertEqual("warning", note.get_attribute("class"))
        self.shoot("sphere_5_warning")
        count = self.picture_count()
        self.wheel(200)
        self.wait_for_new_picture(count)
        self.assertGreater(float(self.element("radius").text), 5)
        self.assertEqual(("", ""), (note.text, note.get_attribute("class")))

    def test_2_wheel_radius_kept_until_auto(self):
        auto, radius = self.radius_shown()
        self.assertFalse(auto, "step 1 turned the wheel")
        count = self.picture_count()
        self.type_text(TORUS)
        self.wait_for_primitive(polyprim(TORUS))
        self.wait_for_new_picture(count)
        self.assertEqual((False, radius), self.radius_shown())
        self.assertEqual(radius, self.radius_drawn())
        self.shoot("torus_wheel_radius")
        count = self.picture_count()
        self.element("radius-auto").click()
        self.wait_for_new_picture(count)
        self.assert_ball_holds_torus()
        self.assertFalse(self.element("radius-auto").is_displayed())
        self.shoot("torus_auto")
        # And it follows the text again.
        count = self.picture_count()
        self.type_text(SPHERE_5)
        self.wait_for_primitive(polyprim(SPHERE_5))
        self.wait_for_new_picture(count)
        self.assertEqual((True, 5.25), self.radius_shown())


if __name__ == "__main__":
    STUDIO, POLYPRIM, CHECK, SHOTS = sys.argv[1:5]
    del sys.argv[1:5]
    if find_browser() is None or shutil.which("chromedriver") is None:
        print("skipped: chromium or chromedriver is not on PATH")
        sys.exit(77)
    unittest.main(verbosity=2)
