#!/usr/bin/env python3
# load_test.py: 32 clients, each on its own kept-alive loopback connection,
# read texts and ask for pictures for 10 s, then stop. No request may fail;
# the latency percentiles are reported; the server's resident memory after
# the load must be within a few MB of what it was after a warm-up.
# With --sanitized the figure is only reported: AddressSanitizer's quarantine
# holds freed memory, and LeakSanitizer checks the server at its exit.
#   load_test.py POLYPRIM_STUDIO [--sanitized]
import random
import sys
import threading
import time

from studio_client import Studio

CLIENTS = 32
SECONDS = 10.0
WARM_UP_SECONDS = 2.0
# The server's pool, its buffers and the allocator's arenas settle during the
# warm-up; a leak of even a few hundred bytes a request passes this.
ALLOWED_GROWTH_KB = 8 * 1024


def text_for(generator):
    a, b = generator.randint(1, 9), generator.randint(1, 9)
    return generator.choice([
        "x^2 + %d*y^2 + z^2 - %d." % (a, b),
        "(x^2 + y^2 + z^2 + %d)^2 - %d*(x^2 + y^2)." % (a, 4 * a + 4),
        "x^4 + y^4 + z^4 - %d*(x^2 + y^2 + z^2) + %d." % (a, b),
        "%dx + y." % a,  # an error with a fix-it: a reply with diagnostics
    ])


def client(studio, seed, stop_at, latencies, failures):
    generator = random.Random(seed)
    connection = studio.connection(timeout=30)
    try:
        page = connection.new_page()
        while time.monotonic() < stop_at:
            began = time.monotonic()
            reply = connection.check(page, text_for(generator))
            if reply["state"] != "done":
                failures.append(reply)
            elif reply["status"] == 0 and generator.random() < 0.25:
                status, picture = connection.post("/api/picture", page, primitive=reply["primitive"], width=96,
                                                  height=96, radius=3.5, azimuth=generator.uniform(0, 360),
                                                  elevation=20, supersample=False)
                if status != 200 or not picture.startswith(b"\x89PNG"):
                    failures.append((status, picture[:80]))
            latencies.append(time.monotonic() - began)
    except Exception as error:  # a refused connection or a timeout fails the test
        failures.append(repr(error))
    finally:
        connection.close()


def run(studio, seconds, seed):
    latencies, failures = [], []
    stop_at = time.monotonic() + seconds
    threads = [threading.Thread(target=client, args=(studio, seed + k, stop_at, latencies, failures))
               for k in range(CLIENTS)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(seconds + 60)
    return latencies, failures


def percentile(sorted_values, fraction):
    return sorted_values[min(len(sorted_values) - 1, int(fraction * len(sorted_values)))]


def main():
    with Studio(sys.argv[1]) as studio:
        _, failures = run(studio, WARM_UP_SECONDS, 1000)
        before = studio.resident_kilobytes()
        latencies, more_failures = run(studio, SECONDS, 2000)
        after = studio.resident_kilobytes()
        failures += more_failures
        alive = studio.alive()
    latencies.sort()
    print("%d requests from %d clients in %.0f s, %d failed" % (len(latencies), CLIENTS, SECONDS, len(failures)))
    if latencies:
        print("latency ms: p50 %.1f  p90 %.1f  p99 %.1f  max %.1f" % tuple(
            1000 * value for value in (percentile(latencies, 0.5), percentile(latencies, 0.9),
                                       percentile(latencies, 0.99), latencies[-1])))
    print("server resident memory: %d kB after the warm-up, %d kB after the load" % (before, after))
    memory_flat = after - before <= ALLOWED_GROWTH_KB or "--sanitized" in sys.argv[2:]
    ok = alive and not failures and len(latencies) > CLIENTS and memory_flat
    for failure in failures[:5]:
        print("failed:", failure)
    if not alive:
        print("the server ended during the load")
    if not memory_flat:
        print("the server's memory grew by %d kB" % (after - before))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
