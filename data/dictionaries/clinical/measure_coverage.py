#!/usr/bin/env python3
"""Measures how much of the medical vocabulary the dictionaries cover.

    measure_coverage.py [--wordnet DIR] [--general BUILD/data/dictionaries/system.dict]
                        [--eval medical-dev.tsv] [--list clinical|any] [--tree NAME]

Two measures:
1. WordNet's medical lemmas: the members of its medical topic domains (the synsets that point to
   "medicine", "surgery", "pathology", "pharmacology" ... as their topic) and the hyponym trees of
   the synsets that head the clinical fields (body part, disease, symptom, drug, medical
   procedure, medical instrument, microorganism ...), counted by tree, and how many of them the
   clinical dictionary (the files beside this script, with their British spellings) and any
   dictionary (the clinical one, the authored sample sources and the generated general
   vocabulary, when built) hold as headwords.
2. The words of the medical development set (rows 1-200 of ../shared/eval/medical-dev.tsv, never
   the rows beyond): the word types and tokens that are open-class English words, and how many
   of them a dictionary holds (by the word itself or its lemma).

With --list, prints the lemmas and words that the clinical dictionary (clinical) or every
dictionary (any) lacks, most used first (WordNet's sense-tag counts); --tree limits the WordNet
lists to one tree.
"""
import argparse
import glob
import os
import re
import sys
from collections import Counter, defaultdict

HERE = os.path.dirname(os.path.abspath(__file__))
DICTIONARIES = os.path.dirname(HERE)
ROOT = os.path.dirname(os.path.dirname(DICTIONARIES))
sys.path.insert(0, DICTIONARIES)
import gen_clinical_dictionary as gen  # noqa: E402
import gen_general_dictionary as general  # noqa: E402

# WordNet 3.0 synsets by (lemma, pos, sense number).
DOMAINS = [("medicine", "n", 1), ("medical science", "n", 1), ("surgery", "n", 1), ("pathology", "n", 1),
           ("pharmacology", "n", 1), ("psychiatry", "n", 1), ("anatomy", "n", 1), ("physiology", "n", 1),
           ("obstetrics", "n", 1), ("gynecology", "n", 1), ("pediatrics", "n", 1), ("dentistry", "n", 1),
           ("ophthalmology", "n", 1), ("neurology", "n", 1), ("cardiology", "n", 1), ("oncology", "n", 1),
           ("immunology", "n", 1), ("radiology", "n", 1), ("dermatology", "n", 1), ("urology", "n", 1),
           ("gastroenterology", "n", 1), ("endocrinology", "n", 1), ("epidemiology", "n", 1),
           ("biochemistry", "n", 1), ("microbiology", "n", 1), ("virology", "n", 1), ("bacteriology", "n", 1),
           ("nursing", "n", 1), ("orthopedics", "n", 1), ("otorhinolaryngology", "n", 1), ("hematology", "n", 1)]
TREES = [("body part", "n", 1), ("organ", "n", 1), ("tissue", "n", 1), ("body substance", "n", 1),
         ("disease", "n", 1), ("illness", "n", 1), ("disorder", "n", 1), ("injury", "n", 1),
         ("symptom", "n", 1), ("pain", "n", 1), ("drug", "n", 1), ("medicine", "n", 2), ("vaccine", "n", 1),
         ("medical procedure", "n", 1), ("medical care", "n", 1), ("surgery", "n", 4),
         ("diagnostic procedure", "n", 1), ("medical instrument", "n", 1), ("microorganism", "n", 1),
         ("health professional", "n", 1), ("medical specialty", "n", 1)]


class WordNet:
    def __init__(self, directory):
        self.synsets = {}   # (pos, offset) -> (lemmas, pointers [(symbol, pos, offset)])
        self.index = {}     # (lemma, pos) -> [offset]
        for name, pos in general.WN_POS.items():
            _, lines = general.wordnet_file(directory, "index." + name)
            for line in lines:
                if line.startswith(" ") or not line.strip():
                    continue
                f = line.split()
                synsets, pointers = int(f[2]), int(f[3])
                self.index[(f[0].replace("_", " "), pos)] = f[6 + pointers:6 + pointers + synsets]
            _, lines = general.wordnet_file(directory, "data." + name)
            for line in lines:
                if line.startswith(" ") or not line.strip():
                    continue
                head = line.split(" | ", 1)[0].split()
                count = int(head[3], 16)
                lemmas = [re.sub(r"\(.*\)$", "", head[4 + 2 * i]).replace("_", " ") for i in range(count)]
                at = 4 + 2 * count
                pointers = [(head[at + 1 + 4 * i], general.SS_TYPE_POS[head[at + 3 + 4 * i]], head[at + 2 + 4 * i])
                            for i in range(int(head[at]))]
                self.synsets[(pos, head[0])] = (lemmas, pointers)
        self.counts = gen.read_counts(directory)
        # Irregular forms -> their lemmas (diagnoses diagnosis, bled bleed).
        self.bases = defaultdict(set)
        for table in gen.read_exceptions(directory).values():
            for base, forms in table.items():
                for form in forms:
                    self.bases[form].add(base)

    def synset(self, lemma, pos, sense):
        offsets = self.index.get((lemma, pos), [])
        return (pos, offsets[sense - 1]) if len(offsets) >= sense else None

    def hyponyms(self, root):
        seen, todo = set(), [root]
        while todo:
            key = todo.pop()
            if key in seen or key not in self.synsets:
                continue
            seen.add(key)
            todo.extend((p, o) for s, p, o in self.synsets[key][1] if s in ("~", "~i"))
        return seen

    def domain_members(self, root):
        return {(p, o) for s, p, o in self.synsets.get(root, ((), ()))[1] if s == "-c"}


def headwords_of_sources(general_source):
    """Lower-case headwords: (clinical, any)."""
    clinical = set()
    for term in gen.read_terms(sorted(glob.glob(os.path.join(HERE, "*.txt")))):
        clinical |= {term.english.lower(), gen.british(term.english).lower()}
    every = set(clinical)
    sources = [os.path.join(DICTIONARIES, n) for n in ("system.dict", "system2.dict", "medical.dict")]
    if general_source and os.path.exists(general_source):
        sources.append(general_source)
    for path in sources:
        with open(path, encoding="utf-8") as f:
            every |= {line[1:].strip().lower() for line in f if line.startswith("@")}
    return clinical, every


CLOSED = general.CLOSED_CLASS | set("""
i'm it's don't can't won't isn't aren't doesn't didn't you're they're we're there's that's let's
also etc e.g i.e mr mrs ms dr vs per cent
""".split())


def lemmas_of(word, wordnet):
    """The word and the lemmas it may be a form of (WordNet's exceptions and suffix rules)."""
    out = [word] + sorted(wordnet.bases.get(word, ()))
    rules = [("s", ""), ("ses", "s"), ("xes", "x"), ("zes", "z"), ("ches", "ch"), ("shes", "sh"), ("men", "man"),
             ("ies", "y"), ("es", "e"), ("es", ""), ("ed", "e"), ("ed", ""), ("ing", "e"), ("ing", ""),
             ("er", ""), ("est", ""), ("er", "e"), ("est", "e"), ("ied", "y")]
    for suffix, repl in rules:
        if word.endswith(suffix) and len(word) > len(suffix) + 2:
            out.append(word[: -len(suffix)] + repl)
    if re.search(r"([^aeiou])\1(ed|ing)$", word):
        out.append(re.sub(r"([^aeiou])\1(ed|ing)$", r"\1", word))
    return out


def eval_words(path, rows=200):
    """The words of the first ROWS rows of the medical development set (never more)."""
    words = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if not fields[0].isdigit():
                continue
            if int(fields[0]) > min(rows, 200):
                break
            text = fields[1].replace("\u2019", "'").replace("\u2018", "'")
            for w in re.findall(r"[A-Za-z][A-Za-z'\-]*", text):
                w = w.strip("'-")
                if w.endswith("'s"):
                    w = w[:-2]
                words.append(w)
    return words


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--wordnet", default="/usr/share/wordnet")
    ap.add_argument("--general", default=os.path.join(ROOT, "build", "data", "dictionaries", "system.dict"))
    evals = [os.path.join(os.path.dirname(ROOT), "shared", "eval", "medical-dev.tsv"), "/work/shared/eval/medical-dev.tsv"]
    ap.add_argument("--eval", default=next((p for p in evals if os.path.exists(p)), evals[0]))
    ap.add_argument("--list", choices=("clinical", "any"))
    ap.add_argument("--tree")
    args = ap.parse_args()

    wordnet = WordNet(args.wordnet)
    clinical, every = headwords_of_sources(args.general)
    if not os.path.exists(args.general):
        print(f"(no generated general vocabulary at {args.general}: build first for the 'any' column)")

    # 1. WordNet's medical lemmas, by tree.
    trees = {}
    for lemma, pos, sense in DOMAINS:
        root = wordnet.synset(lemma, pos, sense)
        if root:
            trees.setdefault("domain: medicine and its fields", set()).update(wordnet.domain_members(root))
    for lemma, pos, sense in TREES:
        root = wordnet.synset(lemma, pos, sense)
        if root:
            trees[f"{lemma} ({pos}{sense})"] = wordnet.hyponyms(root)
    all_lemmas = set()
    print(f"{'WordNet tree':42s} {'lemmas':>7s} {'clinical':>9s} {'any':>9s}")
    lists = {}
    for name, synsets in trees.items():
        lemmas = {l for key in synsets for l in wordnet.synsets[key][0] if not l[:1].isupper() or l.isupper()}
        lemmas = {l for l in lemmas if gen.HEADWORD.fullmatch(l)}
        all_lemmas |= lemmas
        c = sum(1 for l in lemmas if l.lower() in clinical)
        a = sum(1 for l in lemmas if l.lower() in every)
        print(f"{name:42s} {len(lemmas):7d} {c:9d} {a:9d}")
        lists[name] = lemmas
    c = sum(1 for l in all_lemmas if l.lower() in clinical)
    a = sum(1 for l in all_lemmas if l.lower() in every)
    print(f"{'all trees (each lemma once)':42s} {len(all_lemmas):7d} {c:9d} {a:9d}")
    used = {l for l in all_lemmas if wordnet.counts.get(l.lower(), 0) > 0}
    c = sum(1 for l in used if l.lower() in clinical)
    a = sum(1 for l in used if l.lower() in every)
    print(f"{'  of them used in WordNet tagged text':42s} {len(used):7d} {c:9d} {a:9d}")

    # 2. The words of the medical development set (rows 1-200).
    words = [w for w in eval_words(args.eval) if w.lower() not in CLOSED]
    tokens = Counter(w.lower() for w in words if not (w.isupper() and len(w) > 1))

    def covered(word, table):
        return any(c in table for c in lemmas_of(word, wordnet))
    types_c = sum(1 for w in tokens if covered(w, clinical))
    types_a = sum(1 for w in tokens if covered(w, every))
    toks_a = sum(n for w, n in tokens.items() if covered(w, every))
    print(f"\nmedical-dev rows 1-200: {len(tokens)} open-class word types ({sum(tokens.values())} tokens); "
          f"clinical dictionary {types_c} types; any dictionary {types_a} types, {toks_a} tokens")
    missing = sorted((w for w in tokens if not covered(w, every)), key=lambda w: (-tokens[w], w))
    print(f"  not in any dictionary: {len(missing)} types" + (": " + ", ".join(missing[:80]) if missing else ""))

    if args.list:
        table = clinical if args.list == "clinical" else every
        print(f"\nWordNet medical lemmas not in the {args.list} dictionary, most used first:")
        for name, lemmas in lists.items():
            if args.tree and args.tree not in name:
                continue
            gone = sorted((l for l in lemmas if l.lower() not in table),
                          key=lambda l: (-wordnet.counts.get(l.lower(), 0), l))
            print(f"# {name}: {len(gone)}")
            for l in gone:
                print(f"{l}\t{wordnet.counts.get(l.lower(), 0)}")


if __name__ == "__main__":
    main()
