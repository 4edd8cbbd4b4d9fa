#!/usr/bin/env python3
"""Translates the development set with textengine and reports how many translations keep
English words.

    python3 scripts/untranslated_share.py [BUILD_DIR] [--show]

The development set (data/corpus/development.txt) is everyday and medical English the engine
was not built on; it is translated in the sample medical style. A translation keeps English when a word of two or more Latin letters is left in
it; --show lists those translations with the words left.
"""
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
args = [a for a in sys.argv[1:] if not a.startswith("--")]
BUILD = os.path.abspath(args[0] if args else os.path.join(ROOT, "build"))
ENGINE = os.path.join(BUILD, "engine", "driver", "textengine")
# The sample medical style, as the applications pass it: its technical dictionary is used.
STYLE = "Library/Application Support/Orvantide/Hesperon/TranslationStyle.plist"
ENGLISH = re.compile(r"[A-Za-zＡ-Ｚａ-ｚ]{2,}")


def sentences():
    with open(os.path.join(ROOT, "data", "corpus", "development.txt"), encoding="utf-8") as f:
        return [line.strip() for line in f if line.strip() and not line.startswith("#")]


def translate(text, work):
    source = os.path.join(work, "source.txt")
    result = os.path.join(work, "result.txt")
    with open(source, "wb") as f:
        f.write(text.encode("cp932"))
    root = os.path.join(BUILD, "root")
    env = dict(os.environ, ORVANTIDE_ROOT=root)
    subprocess.run([ENGINE, "-m", "-i", os.path.join(root, STYLE), "-e", source, "-Y", result], env=env,
                   stdout=subprocess.DEVNULL, check=True)
    with open(result, "rb") as f:
        return f.read().decode("cp932", errors="replace").strip()


def main():
    if not os.access(ENGINE, os.X_OK):
        sys.exit(f"no textengine at {ENGINE}: build first")
    lines = sentences()
    kept = []
    with tempfile.TemporaryDirectory() as work:
        for line in lines:
            japanese = translate(line, work)
            left = ENGLISH.findall(japanese)
            if left:
                kept.append((line, japanese, left))
    if "--show" in sys.argv:
        for line, japanese, left in kept:
            print(f"{line}\n    {japanese}\n    left: {' '.join(left)}")
    words = sorted({w.lower() for _, _, left in kept for w in left})
    print(f"{len(kept)} of {len(lines)} translations keep English words ({100 * len(kept) / len(lines):.1f}%)")
    print(f"{len(words)} different words left")


if __name__ == "__main__":
    main()
