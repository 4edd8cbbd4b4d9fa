#!/usr/bin/env python3
"""Translates a set of sentences with textengine in the three registers, for grading by hand.

    python3 scripts/translate_set.py FILE [BUILD_DIR] [--register informal|polite|formal]...
                                     [--times]

FILE holds one English sentence a line (lines starting with # are comments), or is the corpus
(its English field is taken). The set runs as one text in the sample medical style, as the
corpus job does, and each line of the output is the sentence, the register and its Japanese,
tab-separated. A line that the engine splits into several sentences ("No. I am sorry.") gets
their Japanese joined. With --times every sentence also runs alone and the slowest are listed.
"""
import os
import plistlib
import subprocess
import sys
import tempfile
import time
import unicodedata

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
STYLE = "Library/Application Support/Orvantide/Hesperon/TranslationStyle.plist"
REGISTERS = {"informal": 0, "polite": 1, "formal": 2}


def sentences(path):
    with open(path, encoding="utf-8") as f:
        lines = [line.rstrip("\n") for line in f]
    return [line.split("\t")[0] for line in lines if line.strip() and not line.startswith("#")]


# What the applications do before they hand text to the engine, in short: a character with no
# Shift-JIS form becomes its nearest one (dashes, signs, spaces, ligatures, accents) or goes,
# never a "?" the engine would read as a question mark.
NEAREST = {"\u2010": "-", "\u2011": "-", "\u2013": "-", "\u2014": "\u2015", "\u2012": "-", "\u2212": "-", "\u2265": "\u2267",
           "\u2264": "\u2266", "\u00b5": "\u03bc", "\u2032": "'", "\u2033": "\"", "\u2022": "",
           "\u00a0": " ", "\u202f": " ", "\u2009": " ", "\u00ad": "", "\u200b": "", "\ufeff": ""}


def engine_bytes(text):
    out = []
    for ch in text:
        for c in NEAREST.get(ch, ch):
            try:
                out.append(c.encode("cp932"))
                continue
            except UnicodeEncodeError:
                pass
            plain = "".join(d for d in unicodedata.normalize("NFKD", c) if not unicodedata.combining(d))
            try:
                out.append(plain.encode("cp932"))
            except UnicodeEncodeError:
                pass  # a symbol with no equivalent: left out
    return b"".join(out)


def style_of_register(root, work, value):
    with open(os.path.join(root, STYLE), "rb") as f:
        styles = plistlib.load(f)
    styles["Style"][0]["EJ"]["Opt1"] = value
    path = os.path.join(work, f"style-{value}.plist")
    with open(path, "wb") as f:
        plistlib.dump(styles, f)
    return path


def run(engine, root, style, text, work):
    source = os.path.join(work, "source.txt")
    with open(source, "wb") as f:
        f.write(engine_bytes(text))
    env = dict(os.environ, ORVANTIDE_ROOT=root)
    out = subprocess.run([engine, "-m", "-i", style, "-s", "0", "-e", source, "-y"], env=env,
                         stdout=subprocess.PIPE, check=True)
    return out.stdout.decode("cp932", errors="replace").splitlines()


def sentences_per_line(engine, root, style, text, work, lines):
    """How many sentences the engine makes of each line, from its sentence spans (judge mode)."""
    source = os.path.join(work, "source.txt")
    result = os.path.join(work, "spans.plist")
    with open(source, "wb") as f:
        f.write(engine_bytes(text))
    env = dict(os.environ, ORVANTIDE_ROOT=root)
    subprocess.run([engine, "-m", "-i", style, "-s", "0", "-e", source, "-j", "-r", result], env=env,
                   stdout=subprocess.DEVNULL, check=True)
    with open(result, "rb") as f:
        spans = ["".join(s.split()) for s in plistlib.load(f)["Sentence"]]
    counts, at = [], 0
    for line in lines:
        # The engine's spans hold the text as it was handed over: compare with the same.
        want, got, n = "".join(engine_bytes(line).decode("cp932").split()), "", 0
        while at < len(spans) and len(got) < len(want):
            got += spans[at]
            at += 1
            n += 1
        if got != want:
            sys.exit(f"cannot match the engine's sentences to the line: {line}")
        counts.append(n)
    return counts


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    wanted = [sys.argv[i + 1] for i, a in enumerate(sys.argv) if a == "--register"]
    args = [a for a in args if a not in wanted]
    if not args:
        sys.exit(__doc__)
    build = os.path.abspath(args[1] if len(args) > 1 else os.path.join(ROOT, "build"))
    engine = os.path.join(build, "engine", "driver", "textengine")
    root = os.path.join(build, "root")
    lines = sentences(args[0])
    with tempfile.TemporaryDirectory() as work:
        for name in wanted or REGISTERS:
            style = style_of_register(root, work, REGISTERS[name])
            text = "".join(s + "\n\n" for s in lines)
            printed = run(engine, root, style, text, work)
            counts = [1] * len(lines)
            if printed[:1] != [str(len(lines))]:
                counts = sentences_per_line(engine, root, style, text, work, lines)
            if len(printed) < sum(counts) + 1 or printed[0] != str(sum(counts)):
                sys.exit(f"{name}: textengine printed {printed[:1]} for {sum(counts)} sentences")
            at = 1
            for english, n in zip(lines, counts):
                print(f"{english}\t{name}\t{''.join(printed[at:at + n])}")
                at += n
        if "--times" in sys.argv:
            style = style_of_register(root, work, 1)
            times = []
            for english in lines:
                start = time.perf_counter()
                run(engine, root, style, english + "\n", work)
                times.append((time.perf_counter() - start, english))
            for seconds, english in sorted(times, reverse=True)[:5]:
                print(f"# {seconds:.2f} s  {english}")


if __name__ == "__main__":
    main()
