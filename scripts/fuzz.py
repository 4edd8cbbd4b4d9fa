#!/usr/bin/env python3
"""Runs a libFuzzer target of a fuzz build tree, and keeps what it finds as hex fixtures.

    CXX=clang++ CC=clang cmake -S . -B build-fuzz -G Ninja -DORVANTIDE_FUZZ=ON -DSANITIZE=address,undefined
    cmake --build build-fuzz --target plist_fuzz
    python3 scripts/fuzz.py run plist_fuzz [SECONDS] [--build build-fuzz]
    python3 scripts/fuzz.py keep plist_fuzz crash-FILE

`run` starts the target on a working corpus seeded from the target's fixtures (the fixtures
folder's files, findings included; hex text in most folders, raw bytes in a few) and stops it
after SECONDS (300 by default). `keep` writes an input the fuzzer left (crash-..., leak-...,
timeout-...) into the fixtures folder in that folder's form; the directory's tests replay every
fixture there. `list` names the targets.
"""
import argparse
import hashlib
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Each target: its directory in the build tree, its fixtures folder, and the form of the fixtures
# there ("hex": hex text in ".hex" files; "raw": every file but a README, as it stands), which is
# the form the folder's tests read.
TARGETS = {
    "plist_fuzz": ("platform", "platform/tests/data/fuzz/plist", "hex"),
    "message_frame_fuzz": ("platform/messaging", "platform/messaging/tests/data/fuzz/frames", "hex"),
    "fuzz_compiled_dictionary": ("engine/dictfiles", "engine/dictfiles/tests/data/fuzz", "hex"),
    "fuzz_user_dictionary": ("engine/dictfiles", "engine/dictfiles/tests/data/userdict-fuzz", "raw"),
    "learning_file_fuzz": ("engine/dictfiles", "engine/dictfiles/tests/data/learning-fuzz", "hex"),
    "tma_fuzz": ("engine/lookup", "engine/lookup/tests/data/fuzz", "hex"),
    "style_xml_fuzz": ("translate", "translate/tests/data/fuzz/style", "hex"),
    "rss_fuzz": ("framework/services", "framework/services/tests/data/fuzz/rss", "hex"),
    "ejdict_fuzz": ("framework/ejdict", "framework/ejdict/tests/data/fuzz", "raw"),
    "bookdict_fuzz": ("framework/bookdict", "framework/bookdict/tests/data/fuzz", "hex"),
    "bookdict_fuzz_pages": ("framework/bookdict", "framework/bookdict/tests/data/fuzz/pages", "hex"),
    "gaiji_fuzz": ("framework/bookdict", "framework/bookdict/tests/data/fuzz/gaiji", "hex"),
    "epwing_html_fuzz": ("framework/bookdict/epwing", "framework/bookdict/epwing/tests/data/fuzz", "hex"),
    "html_page_fuzz": ("outside/htmlengine", "outside/htmlengine/tests/data/fuzz/pages", "hex"),
    "rtf_fuzz": ("framework/doctext", "framework/doctext/tests/data/fuzz/rtf", "hex"),
}


# Inputs longer than this are cut short (64 KiB where not named): a packed sample book is some
# 80 KiB, and a book cut short reads no further than its catalog.
MAX_LEN = {"bookdict_fuzz": 1 << 18}


def from_hex(text):
    text = re.sub(r"#[^\n]*", "", text)
    return bytes.fromhex("".join(text.split()))


def to_hex(data, comment):
    lines = [f"# {comment}"] if comment else []
    for i in range(0, len(data), 32):
        lines.append(" ".join(f"{b:02x}" for b in data[i:i + 32]))
    return "\n".join(lines) + "\n"


def fixtures(target):
    """The fixtures folder and the names of the fixtures in it."""
    _, folder, form = TARGETS[target]
    folder = os.path.join(ROOT, folder)
    if not os.path.isdir(folder):
        return folder, []
    names = sorted(f for f in os.listdir(folder) if os.path.isfile(os.path.join(folder, f)))
    if form == "hex":
        return folder, [f for f in names if f.endswith(".hex")]
    return folder, [f for f in names if not f.startswith("README")]


def fixture_bytes(target, folder, name):
    path = os.path.join(folder, name)
    if TARGETS[target][2] == "hex":
        with open(path) as f:
            return from_hex(f.read())
    with open(path, "rb") as f:
        return f.read()


def run(target, seconds, build):
    directory = TARGETS[target][0]
    program = os.path.join(build, directory, target)
    if not os.access(program, os.X_OK):
        sys.exit(f"no {program}: cmake --build {build} --target {target}")
    folder, names = fixtures(target)
    with tempfile.TemporaryDirectory(prefix=f"{target}-") as corpus, \
            tempfile.TemporaryDirectory(prefix=f"{target}-work-") as work:
        for name in names:
            with open(os.path.join(corpus, name.removesuffix(".hex")), "wb") as out:
                out.write(fixture_bytes(target, folder, name))
        # The books and libraries a target writes to read them back go into a folder that goes
        # with the run: the target is ended by its time limit, and could not remove them itself.
        env = dict(os.environ, TMPDIR=work, BOOKDICT_FUZZ_DIR=work)
        # Findings are written to the current directory, where `keep` takes them from.
        return subprocess.call([program, corpus, f"-max_total_time={seconds}", "-rss_limit_mb=2048",
                                f"-max_len={MAX_LEN.get(target, 65536)}", "-timeout=20", "-print_final_stats=1"], env=env)


def keep(target, path):
    folder, _ = fixtures(target)
    os.makedirs(folder, exist_ok=True)
    with open(path, "rb") as f:
        data = f.read()
    name = f"finding-{hashlib.sha1(data).hexdigest()[:10]}"
    if TARGETS[target][2] == "hex":
        name += ".hex"
        with open(os.path.join(folder, name), "w") as out:
            out.write(to_hex(data, f"found by {target}"))
    else:
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)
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
    sub.add_parser("list")
    options = parser.parse_args()
    if options.command == "run":
        sys.exit(run(options.target, options.seconds, options.build))
    if options.command == "list":
        for target in TARGETS:
            print(target)
        return
    keep(options.target, options.input)


if __name__ == "__main__":
    main()
