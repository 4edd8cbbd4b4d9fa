#!/usr/bin/env python3
"""Runs a libFuzzer target of a fuzz build tree, and keeps what it finds as hex fixtures.

    CXX=clang++ CC=clang cmake -S . -B build-fuzz -G Ninja -DORVANTIDE_FUZZ=ON -DSANITIZE=address,undefined
    cmake --build build-fuzz --target plist_fuzz
    python3 scripts/fuzz.py run plist_fuzz [SECONDS] [--build build-fuzz]
    python3 scripts/fuzz.py keep plist_fuzz crash-FILE

`run` starts the target on a working corpus seeded from the target's fixtures (every ".hex"
file of its folder is a seed, findings included) and stops it after SECONDS (300 by default).
`keep` writes an input the fuzzer left (crash-..., leak-..., timeout-...) into the fixtures
folder as hex; the directory's tests replay every fixture there.
"""
import argparse
import hashlib
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Each target: its directory and its fixtures folder.
TARGETS = {
    "plist_fuzz": ("platform", "platform/tests/data/fuzz/plist"),
    "message_frame_fuzz": ("platform/messaging", "platform/messaging/tests/data/fuzz/frames"),
    "rtf_fuzz": ("framework/doctext", "framework/doctext/tests/data/fuzz/rtf"),
    "learning_file_fuzz": ("engine/dictfiles", "engine/dictfiles/tests/data/learning-fuzz"),
    "rss_fuzz": ("framework/services", "framework/services/tests/data/fuzz/rss"),
    "style_xml_fuzz": ("translate", "translate/tests/data/fuzz/style"),
    "html_page_fuzz": ("outside/htmlengine", "outside/htmlengine/tests/data/fuzz/pages"),
    "gaiji_fuzz": ("framework/bookdict", "framework/bookdict/tests/data/fuzz/gaiji"),
    "ejdict_fuzz": ("framework/ejdict", "framework/ejdict/tests/data/fuzz"),
    "epwing_html_fuzz": ("framework/bookdict/epwing", "framework/bookdict/epwing/tests/data/fuzz"),
}


def from_hex(text):
    text = re.sub(r"#[^\n]*", "", text)
    return bytes.fromhex("".join(text.split()))


def to_hex(data, comment):
    lines = [f"# {comment}"] if comment else []
    for i in range(0, len(data), 32):
        lines.append(" ".join(f"{b:02x}" for b in data[i:i + 32]))
    return "\n".join(lines) + "\n"


def fixtures(target):
    folder = os.path.join(ROOT, TARGETS[target][1])
    return folder, sorted(f for f in os.listdir(folder) if f.endswith(".hex")) if os.path.isdir(folder) else []


def run(target, seconds, build):
    directory, _ = TARGETS[target]
    program = os.path.join(build, directory, target)
    if not os.access(program, os.X_OK):
        sys.exit(f"no {program}: cmake --build {build} --target {target}")
    folder, names = fixtures(target)
    with tempfile.TemporaryDirectory(prefix=f"{target}-") as corpus:
        for name in names:
            with open(os.path.join(folder, name)) as f, open(os.path.join(corpus, name[:-4]), "wb") as out:
                out.write(from_hex(f.read()))
        # Findings are written to the current directory, where `keep` takes them from.
        return subprocess.call([program, corpus, f"-max_total_time={seconds}", "-rss_limit_mb=2048",
                                "-max_len=65536", "-timeout=20", "-print_final_stats=1"])


def keep(target, path):
    folder, _ = fixtures(target)
    os.makedirs(folder, exist_ok=True)
    with open(path, "rb") as f:
        data = f.read()
    name = f"finding-{hashlib.sha1(data).hexdigest()[:10]}.hex"
    with open(os.path.join(folder, name), "w") as out:
        out.write(to_hex(data, f"found by {target}"))
    print(os.path.join(TARGETS[target][1], name))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    r = sub.add_parser("run")
    r.add_argument("target", choices=TARGETS)
    r.add_argument("seconds", nargs="?", type=int, default=300)
    r.add_argument("--build", default=os.path.join(ROOT, "build-fuzz"))
    k = sub.add_parser("keep")
    k.add_argument("target", choices=TARGETS)
    k.add_argument("input")
    options = parser.parse_args()
    if options.command == "run":
        sys.exit(run(options.target, options.seconds, options.build))
    keep(options.target, options.input)


if __name__ == "__main__":
    main()
