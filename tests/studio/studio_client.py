# studio_client.py: starts polyprim-studio on a free loopback port and talks
# to it as its page does (its Host, its Origin, the page's token), for the
# studio's tests. Standard library only, so it runs in any python3.
import http.client
import json
import os
import re
import subprocess
import time

HOST = "127.0.0.1"


class Studio:
    """A polyprim-studio process; stop() ends it (also at the end of a with
    block) as an interrupt does, and fails unless it ends with status 0 (in
    the sanitized build, LeakSanitizer's report at exit makes it fail)."""

    def __init__(self, program, *arguments):
        self.process = subprocess.Popen([program, "--port", "0", *arguments], stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        found = re.fullmatch(r"polyprim-studio: serving http://127\.0\.0\.1:(\d+)/\n", line)
        if not found:
            self.process.kill()
            raise AssertionError("polyprim-studio printed %r, then: %s" % (line, self.process.stderr.read()))
        self.port = int(found.group(1))
        self.url = "http://%s:%d/" % (HOST, self.port)
        self.origin = "http://%s:%d" % (HOST, self.port)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.stop()

    def alive(self):
        return self.process.poll() is None

    def stop(self):
        if not self.alive():
            return
        self.process.terminate()
        status = self.process.wait(20)
        if status != 0:
            raise AssertionError("polyprim-studio ended with status %d: %s" % (status, self.process.stderr.read()))

    def resident_kilobytes(self):
        with open("/proc/%d/status" % self.process.pid) as status:
            return int(re.search(r"VmRSS:\s+(\d+) kB", status.read()).group(1))

    def connection(self, timeout=30):
        return Connection(self, timeout)


class Connection:
    """One kept-alive connection, as a browser's."""

    def __init__(self, studio, timeout):
        self.studio = studio
        self.http = http.client.HTTPConnection(HOST, studio.port, timeout=timeout)

    def close(self):
        self.http.close()

    def request(self, method, path, body=None, headers=None):
        """(status, headers, body bytes); headers replace the page's own."""
        sent = {"Host": "%s:%d" % (HOST, self.studio.port)}
        if method == "POST":
            sent["Origin"] = self.studio.origin
            sent["Content-Type"] = "application/json"
        sent.update(headers or {})
        if isinstance(body, str):
            body = body.encode()
        try:
            self.http.request(method, path, body=body, headers=sent)
            response = self.http.getresponse()
        except (BrokenPipeError, ConnectionResetError, http.client.RemoteDisconnected):
            # The server ends a kept-alive connection left idle for seconds
            # (while a test runs polyprim-check, say); a browser then opens
            # a new one and sends the request again, once.
            self.http.close()
            self.http.request(method, path, body=body, headers=sent)
            response = self.http.getresponse()
        return response.status, dict(response.getheaders()), response.read()

    def new_page(self):
        """The token of a freshly served page."""
        status, _, body = self.request("GET", "/")
        assert status == 200, status
        return re.search(rb'name="studio-page" content="([0-9a-f]{32})"', body).group(1).decode()

    def post(self, path, page, **fields):
        """(status, decoded JSON or the raw bytes of a picture)."""
        status, headers, body = self.request("POST", path, json.dumps(dict(page=page, **fields)))
        if headers.get("Content-Type", "").startswith("application/json"):
            return status, json.loads(body)
        return status, body

    def check(self, page, text, digits=None):
        fields = {"text": text}
        if digits is not None:
            fields["digits"] = digits
        status, reply = self.post("/api/check", page, **fields)
        assert status == 200, (status, reply)
        return reply


def as_diagnostic(line):
    """A line of standard error as the studio passes it on: a JSON object as
    it is; any other line (the floating-point trap's message is written in
    plain text whatever the format) as an error without a place."""
    try:
        value = json.loads(line)
        if isinstance(value, dict):
            return value
    except ValueError:
        pass
    return {"file": None, "line": None, "column": None, "offset": None, "length": 0, "severity": "error",
            "message": line, "notes": [], "fixits": []}


def run_checker(checker, text, *arguments):
    """polyprim-check on text: (status, standard output, its diagnostics)."""
    done = subprocess.run([checker, "--diagnostics-format=json", *arguments, "-"], input=text.encode(),
                          capture_output=True, timeout=60)
    lines = [as_diagnostic(line) for line in done.stderr.decode().splitlines() if line]
    return done.returncode, done.stdout.decode(), lines


def wait_until(condition, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.05)
    return condition()


def build_directory():
    return os.environ.get("STUDIO_TEST_OUTPUT", os.getcwd())
