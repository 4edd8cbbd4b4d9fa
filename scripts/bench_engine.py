#!/usr/bin/env python3
"""Measures textengine on the sample installation of a build tree, or compares two build trees.

    python3 scripts/bench_engine.py [BUILD_DIR] [--base BASE_BUILD_DIR] [--memory]

Reports start-up time (an empty source and a one-word sentence, with the sample dictionaries and
again with a large generated technical dictionary added: the dictionaries are memory-mapped, so
start-up should not grow with their size; and, for scale, a program that does nothing),
sentences per second and peak memory on the sample corpus, and how the time per sentence grows
with its length (10, 20, 40 and 80 words), and time and peak memory for unusual texts at 1x, 2x
and 4x their size (runs of blank lines, nested brackets, long plain text): each should grow no
faster than its size. With --memory it reports only the peak memory of each job on the corpus
repeated up to 256 times, which should stay flat.

Times are CPU seconds of the engine process, not wall-clock time. With --base, every case
runs on both trees with the same options, the runs of the two taking turns, and each line ends
with the ratio of the base's figure to this tree's (above 1: faster or smaller here). The
machines are shared: only figures taken side by side in one run compare.
"""
import argparse
import os
import plistlib
import random
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SUPPORT = "Library/Application Support/Orvantide/Hesperon"


class Tree:
    """One build tree: its textengine and dictionary compiler, and the installation it runs on."""

    def __init__(self, build):
        self.build = os.path.abspath(build)
        self.engine = os.path.join(self.build, "engine", "driver", "textengine")
        self.compiler = os.path.join(self.build, "engine", "dictfiles", "compile_dictionary")
        self.root = os.path.join(self.build, "root")
        if not os.access(self.engine, os.X_OK):
            sys.exit(f"no textengine at {self.engine}: build first")

    def run(self, args, root=None):
        """Runs textengine; returns the CPU seconds (user and system) it took. Wall-clock time
        on a shared machine measures the neighbours as much as the engine."""
        env = dict(os.environ, ORVANTIDE_ROOT=root or self.root)
        process = subprocess.Popen([self.engine] + args, env=env, stdout=subprocess.DEVNULL)
        _, status, usage = os.wait4(process.pid, 0)
        if os.waitstatus_to_exitcode(status) != 0:
            raise subprocess.CalledProcessError(os.waitstatus_to_exitcode(status), [self.engine] + args)
        return usage.ru_utime + usage.ru_stime

    def peak(self, args, root=None):
        """Peak memory of one run in kilobytes, as /usr/bin/time reads it."""
        env = dict(os.environ, ORVANTIDE_ROOT=root or self.root)
        out = subprocess.run(["/usr/bin/time", "-f", "%M", self.engine] + args, env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=True)
        return int(out.stderr.strip().splitlines()[-1])


def medians(trees, args, repeat, roots=None):
    """Median seconds of each tree over `repeat` runs, the trees taking turns."""
    times = [[] for _ in trees]
    for _ in range(repeat):
        for i, tree in enumerate(trees):
            times[i].append(tree.run(args, roots[i] if roots else None))
    return [statistics.median(t) for t in times]


def show(label, values, unit, scale=1.0, smaller_is_better=True):
    """One line: this tree's figure, then the base's and their ratio when there is a base."""
    text = f"  {label:<44}{values[0] * scale:9.2f} {unit}"
    if len(values) > 1:
        ratio = values[1] / values[0] if smaller_is_better else values[0] / values[1]
        text += f"   base {values[1] * scale:9.2f} {unit}   x{ratio:.2f}"
    print(text)


def style_with_technical(tree, work, name):
    """The sample translation style; with a name, its technical dictionaries are that one."""
    with open(os.path.join(tree.root, SUPPORT, "TranslationStyle.plist"), "rb") as f:
        styles = plistlib.load(f)
    if name:
        for style in styles["Style"]:
            style["EJ"]["TD"] = [name]
    path = os.path.join(work, f"style-{name or 'sample'}.plist")
    with open(path, "wb") as f:
        plistlib.dump(styles, f)
    return path


def big_dictionary(tree, work, entries, label):
    """A root like the tree's sample one with a generated technical dictionary of `entries`
    words; returns the root and the dictionary's size."""
    root = os.path.join(work, f"root-{label}")
    shutil.copytree(tree.root, root, symlinks=True)
    source = os.path.join(work, "big.dict")
    if not os.path.exists(source):
        with open(source, "w", encoding="utf-8") as f:
            f.write("dictionary id=101\n")
            for i in range(entries):
                f.write(f"@ zq{i:07d}word\npos N\ntr {{語}} jpos=N\n")
    target = os.path.join(root, SUPPORT, "TechnicalDictionary", "Big.dic")
    subprocess.run([tree.compiler, source, target], check=True, stdout=subprocess.DEVNULL)
    return root, os.path.getsize(target)


def empty_program_ms(work):
    """Median CPU milliseconds of a program that does nothing, built as textengine is linked: what
    starting any process costs on this machine. None without a C++ compiler."""
    program = os.path.join(work, "empty")
    try:
        subprocess.run(["c++", "-O2", "-static-libstdc++", "-static-libgcc", "-x", "c++", "-", "-o", program],
                       input=b"int main() { return 0; }\n", check=True, capture_output=True)
    except (OSError, subprocess.CalledProcessError):
        return None
    times = []
    for _ in range(20):
        process = subprocess.Popen([program])
        _, _, usage = os.wait4(process.pid, 0)
        times.append((usage.ru_utime + usage.ru_stime) * 1000)
    return statistics.median(times)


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


def memory_by_length(trees):
    """Peak memory of the translate, judge and result-text jobs on the corpus repeated 1, 16, 64
    and 256 times: it should stay flat, whatever the length of the source."""
    sentences = corpus_sentences()
    factors = (1, 16, 64, 256)
    jobs = [("-j", ["-j"]), ("-j -r", ["-j", "-r", "{r}"]), ("-m -r", ["-m", "-r", "{r}"]), ("-m", ["-m"]),
            ("-m -Y", ["-m", "-Y", "{y}"]), ("-Y", ["-Y", "{y}"]), ("-m -y", ["-m", "-y"])]
    with tempfile.TemporaryDirectory() as work:
        for times in factors:
            with open(os.path.join(work, f"corpus{times}.txt"), "wb") as f:
                f.write("\n\n".join(sentences * times).encode("cp932"))
        result, text = os.path.join(work, "out.plist"), os.path.join(work, "out.txt")
        print("Peak memory (MB) by source length, corpus x" + " / x".join(map(str, factors)))
        for name, args in jobs:
            cells = []
            for tree in trees:
                peaks = [tree.peak([a.format(r=result, y=text) for a in args] + ["-e", os.path.join(work, f"corpus{t}.txt")])
                         for t in factors]
                cells.append(" ".join(f"{p / 1024:6.1f}" for p in peaks))
            print(f"  {name:8s}" + "   base ".join(cells), flush=True)


def main():
    parser = argparse.ArgumentParser(description="Measures textengine; with --base, against another build.")
    parser.add_argument("build", nargs="?", default=os.path.join(ROOT, "build"))
    parser.add_argument("--base", help="a build tree to compare with, e.g. a Release build of main")
    parser.add_argument("--memory", action="store_true",
                        help="only the peak memory of each job on the corpus at 1x to 256x (long)")
    options = parser.parse_args()
    trees = [Tree(options.build)] + ([Tree(options.base)] if options.base else [])

    if options.memory:
        memory_by_length(trees)
        return

    with tempfile.TemporaryDirectory() as work:
        empty = os.path.join(work, "empty.txt")
        open(empty, "w").close()

        print("Start-up (empty source, CPU time, median of 20 runs)")
        # The same options on both: a style file of the sample's own, then one naming the
        # technical dictionary.
        styles = [style_with_technical(trees[0], work, None)]
        base = medians(trees, ["-m", "-i", styles[0], "-e", empty], 20)
        show("sample dictionaries:", base, "ms", 1000)
        one = medians(trees, ["-m", "-i", styles[0], "-y", "-E", "Fever."], 20)
        show("a one-word sentence:", one, "ms", 1000)
        empty_program = empty_program_ms(work)
        if empty_program is not None:
            print(f"  {'an empty C++ program, for scale:':<44}{empty_program:9.2f} ms")
        bigs = [big_dictionary(tree, work, 300_000, str(i)) for i, tree in enumerate(trees)]
        style = style_with_technical(trees[0], work, "Big.dic")
        big = medians(trees, ["-m", "-i", style, "-e", empty], 20, [root for root, _ in bigs])
        show(f"plus a technical dictionary of {bigs[0][1] / 1e6:5.1f} MB:", big, "ms", 1000)
        big_one = medians(trees, ["-m", "-i", style, "-y", "-E", "Fever."], 20, [root for root, _ in bigs])
        show("  and a one-word sentence:", big_one, "ms", 1000)

        sentences = corpus_sentences()
        corpus = os.path.join(work, "corpus.txt")
        with open(corpus, "wb") as f:
            f.write("\n\n".join(sentences).encode("cp932"))
        result = os.path.join(work, "out.plist")
        args = ["-m", "-e", corpus, "-r", result]
        seconds = medians(trees, args, 5)
        rates = [len(sentences) / (s - b) for s, b in zip(seconds, base)]
        words = sum(len(s.split()) for s in sentences)
        print(f"\nSample corpus: {len(sentences)} sentences, {words} words")
        show("whole run:", seconds, "s")
        show("sentences/s after start-up:", rates, "/s", smaller_is_better=False)
        show("words/s after start-up:", [r * words / len(sentences) for r in rates], "/s", smaller_is_better=False)
        show("peak memory:", [tree.peak(args) for tree in trees], "MB", 1 / 1024)
        for times in (8, 32):
            longer = os.path.join(work, f"corpus{times}.txt")
            with open(longer, "wb") as f:
                f.write("\n\n".join(sentences * times).encode("cp932"))
            show(f"peak memory, corpus x{times}:", [tree.peak(["-m", "-e", longer, "-r", result]) for tree in trees],
                 "MB", 1 / 1024)

        print("\nTime per sentence by length (20 sentences each, median of 3 runs)")
        rng = random.Random(5)
        previous = None
        for words in (10, 20, 40, 80):
            text = os.path.join(work, f"len{words}.txt")
            with open(text, "w") as f:
                f.write("\n\n".join(sentence_of(words, rng) for _ in range(20)))
            seconds = medians(trees, ["-m", "-e", text, "-r", result], 3)
            per = [(s - b) / 20 for s, b in zip(seconds, base)]
            growth = f" (x{per[0] / previous:.1f} per doubling here)" if previous else ""
            show(f"{words:3d} words{growth}:", per, "ms", 1000)
            previous = per[0]

        print("\nUnusual texts at 1x, 2x and 4x, this tree (one run each: seconds, peak MB)")
        shapes = [
            ("blank lines, judged", ["-j"], lambda n: "Rest." + "\n" * n + "Drink.", 20_000),
            ("nested brackets, translated", ["-m"], lambda n: "Take " + "(" * n + "aspirin" + ")" * n + " daily.", 250),
            ("plain text, judged", ["-j"],
             lambda n: "The patient was given aspirin daily and rested in bed. " * n, 20_000),
        ]
        for name, shape_options, make, base_size in shapes:
            cells = []
            for factor in (1, 2, 4):
                text = os.path.join(work, "shape.txt")
                with open(text, "w") as f:
                    f.write(make(base_size * factor))
                seconds = trees[0].run(shape_options + ["-e", text])
                peak = trees[0].peak(shape_options + ["-e", text])
                cells.append(f"{factor}x {seconds:6.2f} s {peak / 1024:6.1f} MB")
            print(f"  {name:28s} " + "   ".join(cells))


if __name__ == "__main__":
    main()
