#!/usr/bin/env python3
"""Measures textengine on the sample installation of a build tree.

    python3 scripts/bench_engine.py [BUILD_DIR]

Reports start-up time (an empty source, with the sample dictionaries and again with a large
generated technical dictionary added: the dictionaries are memory-mapped, so start-up should not
grow with their size), sentences per second and peak memory on the sample corpus, and how the
time per sentence grows with its length (10, 20, 40 and 80 words), and time and peak memory
for unusual texts at 1x, 2x and 4x their size (runs of blank lines, nested brackets, long
plain text): each should grow no faster than its size.
"""
import os
import plistlib
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
ENGINE = os.path.join(BUILD, "engine", "driver", "textengine")
COMPILER = os.path.join(BUILD, "engine", "dictfiles", "compile_dictionary")
SUPPORT = "Library/Application Support/Orvantide/Hesperon"


def run(args, root):
    """Runs textengine; returns the seconds it took."""
    env = dict(os.environ, ORVANTIDE_ROOT=root)
    start = time.perf_counter()
    subprocess.run([ENGINE] + args, env=env, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def peak_of(args, root):
    """Peak memory of one run in kilobytes, as /usr/bin/time reads it."""
    env = dict(os.environ, ORVANTIDE_ROOT=root)
    out = subprocess.run(["/usr/bin/time", "-f", "%M", ENGINE] + args, env=env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=True)
    return int(out.stderr.strip().splitlines()[-1])


def median_time(args, root, repeat):
    return statistics.median(run(args, root) for _ in range(repeat))


def style_with_technical(work, name):
    with open(os.path.join(BUILD, "root", SUPPORT, "TranslationStyle.plist"), "rb") as f:
        styles = plistlib.load(f)
    for style in styles["Style"]:
        style["EJ"]["TD"] = [name]
    path = os.path.join(work, "style.plist")
    with open(path, "wb") as f:
        plistlib.dump(styles, f)
    return path


def big_dictionary(work, entries):
    """A root like the sample one with a generated technical dictionary of `entries` words."""
    root = os.path.join(work, "root")
    shutil.copytree(os.path.join(BUILD, "root"), root, symlinks=True)
    source = os.path.join(work, "big.dict")
    with open(source, "w", encoding="utf-8") as f:
        f.write("dictionary id=101\n")
        for i in range(entries):
            f.write(f"@ zq{i:07d}word\npos N\ntr {{語}} jpos=N\n")
    target = os.path.join(root, SUPPORT, "TechnicalDictionary", "Big.dic")
    subprocess.run([COMPILER, source, target], check=True, stdout=subprocess.DEVNULL)
    return root, os.path.getsize(target)


def corpus_sentences():
    lines = []
    with open(os.path.join(ROOT, "data", "corpus", "corpus.tsv"), encoding="utf-8") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                lines.append(line.split("\t")[0])
    return lines


def sentence_of(words, rng):
    """An English sentence of about `words` words, clauses the sample grammar covers joined by
    "and"."""
    clauses = ["the doctor examined the child", "the nurse gives the patient a tablet",
               "the patient takes the medicine", "the child reads a book",
               "the patient has a fever", "she drinks water"]
    text = []
    while len(text) < words:
        if text:
            text.append("and")
        text += rng.choice(clauses).split()
    text = text[:words]
    if text[-1] == "and":
        text[-1] = "water"
    return " ".join(text).capitalize() + "."


def main():
    if not os.access(ENGINE, os.X_OK):
        sys.exit(f"no textengine at {ENGINE}: build first")
    sample_root = os.path.join(BUILD, "root")
    with tempfile.TemporaryDirectory() as work:
        empty = os.path.join(work, "empty.txt")
        open(empty, "w").close()

        print("Start-up (empty source, median of 20 runs)")
        base = median_time(["-m", "-e", empty], sample_root, 20)
        print(f"  sample dictionaries:                    {base * 1000:7.1f} ms")
        root, size = big_dictionary(work, 300_000)
        style = style_with_technical(work, "Big.dic")
        big = median_time(["-m", "-i", style, "-e", empty], root, 20)
        print(f"  plus a technical dictionary of {size / 1e6:5.1f} MB: {big * 1000:7.1f} ms")

        sentences = corpus_sentences()
        corpus = os.path.join(work, "corpus.txt")
        with open(corpus, "wb") as f:
            f.write("\n\n".join(sentences).encode("cp932"))
        result = os.path.join(work, "out.plist")
        seconds = median_time(["-m", "-e", corpus, "-r", result], sample_root, 5)
        peak = peak_of(["-m", "-e", corpus, "-r", result], sample_root)
        print(f"\nSample corpus: {len(sentences)} sentences")
        print(f"  {seconds:.3f} s in all, {len(sentences) / (seconds - base):.0f} sentences/s after start-up,"
              f" peak memory {peak / 1024:.1f} MB")

        print("\nTime per sentence by length (20 sentences each, median of 3 runs)")
        rng = random.Random(5)
        previous = None
        for words in (10, 20, 40, 80):
            text = os.path.join(work, f"len{words}.txt")
            with open(text, "w") as f:
                f.write("\n\n".join(sentence_of(words, rng) for _ in range(20)))
            seconds = median_time(["-m", "-e", text, "-r", result], sample_root, 3)
            per = (seconds - base) / 20 * 1000
            growth = f"  x{per / previous:.1f}" if previous else ""
            print(f"  {words:3d} words: {per:8.2f} ms{growth}")
            previous = per

        print("\nUnusual texts at 1x, 2x and 4x (one run each: seconds, peak MB)")
        shapes = [
            ("blank lines, judged", ["-j"], lambda n: "Rest." + "\n" * n + "Drink.", 20_000),
            ("nested brackets, translated", ["-m"], lambda n: "Take " + "(" * n + "aspirin" + ")" * n + " daily.", 250),
            ("plain text, judged", ["-j"],
             lambda n: "The patient was given aspirin daily and rested in bed. " * n, 20_000),
        ]
        for name, options, make, base_size in shapes:
            cells = []
            for factor in (1, 2, 4):
                text = os.path.join(work, "shape.txt")
                with open(text, "w") as f:
                    f.write(make(base_size * factor))
                seconds = run(options + ["-e", text], sample_root)
                peak = peak_of(options + ["-e", text], sample_root)
                cells.append(f"{factor}x {seconds:6.2f} s {peak / 1024:6.1f} MB")
            print(f"  {name:28s} " + "   ".join(cells))


if __name__ == "__main__":
    main()
