#!/usr/bin/env python3
"""Loads the translation server with many clients at once, through the suite's sender.

    python3 scripts/bench_server_load.py [BUILD_DIR] [--clients 50] [--requests 50]
                                         [--mode retry|once|immediate] [--busy-wait MS]

Starts the staged Rezovarev of the build tree on a fresh home and runtime folder, asks it once
for each of a few sentences of its own (the expected answers), then runs CLIENTS clients side by
side, each sending REQUESTS English-to-Japanese requests ('misc'/'svBE') one after another with
orvantide-send. Each request's time is the sender's whole run, tries again included.

Modes:
  retry      orvantide-send as it is: a busy refusal is tried again after a growing, jittered
             wait, for at most --busy-wait ms (default: the sender's own);
  once       --busy-wait 0: a refusal is final (how many requests a client that does not try
             again loses);
  immediate  a client that tries again at once after every refusal, as fast as it can.

Reports the requests answered, refused (lost), wrong (an answer unlike the lone one), the
total time, and the request times: mean, median, 99th percentile and longest. Run by hand; the
machine is shared, so only figures of one run compare.
"""
import argparse
import glob
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

SENTENCES = [
    "The nurse checks the dressing twice a day.",
    "Take one tablet after breakfast.",
    "Her blood pressure was normal this morning.",
    "The doctor will call you tomorrow.",
    "Drink plenty of water.",
]


def find_one(build, pattern):
    found = sorted(p for p in glob.glob(os.path.join(build, "**", pattern), recursive=True)
                   if os.path.isfile(p) and os.access(p, os.X_OK))
    if not found:
        sys.exit(f"nothing like {pattern} under {build}: build Rezovarev and orvantide-send first")
    # The sample installation the tests run, when there are several.
    found.sort(key=lambda p: ("test" not in p, len(p)))
    return found[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", nargs="?", default=os.path.join(ROOT, "build"))
    parser.add_argument("--clients", type=int, default=50)
    parser.add_argument("--requests", type=int, default=50)
    parser.add_argument("--mode", choices=["retry", "once", "immediate"], default="retry")
    parser.add_argument("--busy-wait", type=int, default=None)
    args = parser.parse_args()

    server_program = find_one(args.build, "Rezovarev.app/Contents/MacOS/Rezovarev")
    send = find_one(args.build, "orvantide-send")
    home = tempfile.mkdtemp(prefix="bench-home-")
    runtime = tempfile.mkdtemp(prefix="bench-run-")
    os.chmod(runtime, 0o700)
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="offscreen")
    server = subprocess.Popen([server_program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        pid = None
        for _ in range(200):
            probe = subprocess.run([send, "zUV8", "misc", "svBS"], env=env, capture_output=True, text=True)
            if probe.returncode == 0:
                pid = str(server.pid)
                break
            time.sleep(0.05)
        if pid is None:
            sys.exit("the server did not come up")

        def request(sentence, busy_wait):
            command = [send]
            if busy_wait is not None:
                command += ["--busy-wait", str(busy_wait)]
            command += [pid, "misc", "svBE", sentence]
            return subprocess.run(command, env=env, capture_output=True, text=True)

        expected = {}
        for s in SENTENCES:
            r = request(s, None)
            if r.returncode != 0:
                sys.exit(f"a lone request failed: {r.stderr.strip()}")
            expected[s] = r.stdout
        lone = []
        for s in SENTENCES:
            t0 = time.monotonic()
            request(s, None)
            lone.append(time.monotonic() - t0)

        times, lost, wrong, tries = [], [0], [0], [0]
        lock = threading.Lock()

        def client(c):
            for j in range(args.requests):
                s = SENTENCES[(c + j) % len(SENTENCES)]
                t0 = time.monotonic()
                n = 0
                while True:
                    n += 1
                    if args.mode == "retry":
                        r = request(s, args.busy_wait)
                    else:
                        r = request(s, 0)
                    if args.mode != "immediate" or r.returncode != 3:
                        break
                elapsed = time.monotonic() - t0
                with lock:
                    times.append(elapsed)
                    tries[0] += n
                    if r.returncode != 0:
                        lost[0] += 1
                    elif r.stdout != expected[s]:
                        wrong[0] += 1

        threads = [threading.Thread(target=client, args=(c,)) for c in range(args.clients)]
        start = time.monotonic()
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        total = time.monotonic() - start

        times.sort()
        n = len(times)
        print(f"mode {args.mode}, {args.clients} clients x {args.requests} requests, "
              f"lone request {statistics.median(lone) * 1000:.0f} ms")
        print(f"answered {n - lost[0]} of {n}, refused (lost) {lost[0]}, wrong {wrong[0]}, "
              f"sender runs {tries[0]}")
        print(f"total {total:.1f} s ({n / total:.1f} requests/s)")
        print(f"request time: mean {statistics.mean(times) * 1000:.0f} ms, median {times[n // 2] * 1000:.0f} ms, "
              f"99% {times[min(n - 1, int(n * 0.99))] * 1000:.0f} ms, longest {times[-1] * 1000:.0f} ms")
    finally:
        server.terminate()
        try:
            server.wait(10)
        except subprocess.TimeoutExpired:
            server.kill()
        shutil.rmtree(home, ignore_errors=True)
        shutil.rmtree(runtime, ignore_errors=True)


if __name__ == "__main__":
    main()
