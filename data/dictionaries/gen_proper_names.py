#!/usr/bin/env python3
"""Builds the source of the proper-noun dictionary: the authored names and people's names imported
from ENAMDICT.

    gen_proper_names.py ENAMDICT WORDNET_DIR OUTPUT AUTHORED.dict...

ENAMDICT is the dictionary of Japanese proper names in EDICT format (EUC-JP), WORDNET_DIR the
WordNet 3.0 database directory (cntlist.rev, data.noun and the index.* files). The first AUTHORED source is
the proper-noun dictionary: OUTPUT is that source followed by the imported names. Every headword
an authored source has is left to it.

A name is imported where ENAMDICT writes it in katakana only (a name read as it sounds: トム,
ジェーン, ケン) as a person's name, given name or surname, and glosses it with one plain
capitalised word, and where it is a given name or a well-known person bears it (the rare
surnames would only weigh on the dictionary). Names spelt like an English word are left out unless that word is a noun
WordNet counts as rare: "Ken" is a name ("ken" is tagged twice), "Bill", "Grace", "Will" and
"Bob" stay the words they are, and so do the forms of any word ("Cats", "Hoped"), and the
proper nouns WordNet knows as no person ("Nara", "Fuji") unless a well-known person bears them. A name
spelt as the plural of a noun that is a frequent word ("Burns", "Wells") weighs less, so that
the plural wins where the capital only opens a sentence. A name
written in kanji is left out: the romanised reading does not say which spelling is meant
(Narita is 成田 or 成太).
"""
import os
import re
import sys
from collections import defaultdict

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_general_dictionary import (  # noqa: E402
    ImportDataError, read_authored, shift_jis_safe, wordnet_file, write_dictionary_source)

# Name kinds of ENAMDICT that are people's names, best first: a given name (male, female or
# either), a surname, a name of either kind.
PERSON_TAGS = {"g": 0, "m": 0, "f": 0, "s": 1, "u": 2}
# A word WordNet tags more often than this is a word first, even capitalised.
RARE_WORD_COUNT = 4
# WordNet's lexicographer file of nouns that are persons (noun.person).
PERSON_LEXICOGRAPHER_FILE = "18"
KATAKANA = re.compile(r"^[ァ-ヶー・]+$")
NAME = re.compile(r"^[A-Z][a-z]+$")
LINE = re.compile(r"^(\S+) /\(([^)]*)\) (.*)/$")


def read_names(path):
    """Returns {English name: [(rank..., katakana)]} for the person names ENAMDICT gives in
    katakana, the best first. Names of well-known people vote for a spelling: マイクウォレス "Mike
    Wallace" is a vote for マイク, not ミケ; among spellings no one votes for, the one ENAMDICT
    gives as a person's name first, then the longer (トニー before トニ)."""
    try:
        with open(path, "rb") as f:
            raw = f.read()
    except OSError as e:
        raise ImportDataError(f"{path}: cannot be read ({e.strerror}); install the Debian package enamdict")
    entries = []
    for line in raw.decode("euc_jp", errors="replace").splitlines():
        m = LINE.match(line.strip())
        if m and KATAKANA.match(m.group(1)) and shift_jis_safe(m.group(1)):
            entries.append(m.groups())
    if not entries:
        raise ImportDataError(f"{path}: holds no ENAMDICT entries")
    names = defaultdict(dict)
    for kana, tags, glosses in entries:
        tags = tags.split(",")
        if all(t in PERSON_TAGS for t in tags):
            kind = min(PERSON_TAGS[t] for t in tags)
            for position, gloss in enumerate(glosses.split("/")):
                if NAME.match(gloss):
                    best = names[gloss].get(kana, (kind, position))
                    names[gloss][kana] = min(best, (kind, position))
    votes = defaultdict(int)
    for kana, tags, glosses in entries:
        words = glosses.split("/")[0].split()
        if len(words) < 2 or not NAME.match(words[0]) or not NAME.match(words[-1]):
            continue
        parts = kana.split("・")
        if len(parts) == len(words):
            # A name written with its parts apart is a spelling of each part of its own.
            for word, part in zip(words, parts):
                if NAME.match(word) and word in names:
                    names[word].setdefault(part, (max(PERSON_TAGS.values()), len(words)))
        whole = kana.replace("・", "")
        for k in names.get(words[0], {}):
            votes[(words[0], k)] += whole.startswith(k) and len(whole) > len(k)
        for k in names.get(words[-1], {}):
            votes[(words[-1], k)] += whole.endswith(k) and len(whole) > len(k)
    return {name: sorted((-votes[(name, k)], kind, position, -len(k), k) for k, (kind, position) in spellings.items())
            for name, spellings in names.items()}


# Endings of inflected forms, with what the stem may have lost: "Cats" is cat's plural, "Hoped"
# hope's past, "Stories" story's plural.
INFLECTIONS = [("ies", "y"), ("es", ""), ("s", ""), ("ied", "y"), ("ed", ""), ("ed", "e"), ("d", ""),
               ("ing", ""), ("ing", "e"), ("er", ""), ("est", "")]


def words_first(directory):
    """Returns (lemmas, words, others, nouns): every WordNet lemma; the lemmas that stay words when
    capitalised: every verb, adjective and adverb and the nouns tagged more than a few times; the
    proper nouns WordNet knows as no person (a place, a mountain); and every noun lemma."""
    counts = defaultdict(int)
    path, lines = wordnet_file(directory, "cntlist.rev")
    for line in lines:
        f = line.split()
        if len(f) != 3 or "%" not in f[0]:
            raise ImportDataError(f"{path}: line \"{line[:60]}\" is no sense-count line")
        counts[f[0].split("%", 1)[0].lower()] += int(f[2])
    words = {w for w, n in counts.items() if n > RARE_WORD_COUNT}
    lemmas = set(counts)
    path, lines = wordnet_file(directory, "data.noun")
    places = defaultdict(set)
    for line in lines:
        f = line.split(" ")
        if len(f) < 5 or line.startswith(" "):
            continue
        for i in range(int(f[3], 16)):
            word = f[4 + 2 * i] if 4 + 2 * i < len(f) else ""
            if word[:1].isupper():
                places[word.lower()].add(f[1])
    others = {w for w, kinds in places.items() if PERSON_LEXICOGRAPHER_FILE not in kinds}
    nouns = set()
    for name in ("index.noun", "index.verb", "index.adj", "index.adv"):
        path, lines = wordnet_file(directory, name)
        these = {line.split(" ", 1)[0].lower() for line in lines if line and not line.startswith(" ")}
        lemmas |= these
        if name != "index.noun":
            words |= these
        else:
            nouns = these
    return lemmas, words, others, nouns


# The weight (in 1/2048) of a name spelt as the plural of a common noun: the noun wins where the
# capital only opens the sentence ("Burns heal slowly"), the name where a capital inside the
# sentence marks it ("Mr. Burns") or a verb that only a person does reads it ("Burns wrote many poems": the
# weight leaves the verb's restriction on its subject the last word).
PLURAL_SPELT_NAME_WEIGHT = -1536


def spelt_as_a_plural(name, words, nouns):
    """Whether a name WordNet knows is spelt as the plural of a noun that is also a frequent word
    (Burns, Wells, Fields), whose plural is the reading a sentence's first word usually has."""
    lower = name.lower()
    if not lower.endswith("s") or lower.endswith("ss"):
        return False
    stems = [lower[:-1]]
    if lower.endswith(("ches", "shes", "xes", "ses", "zes")):
        stems.append(lower[:-2])
    if lower.endswith("ies"):
        stems.append(lower[:-3] + "y")
    return any(stem in nouns and stem in words for stem in stems)


def spelt_as_a_word(name, lemmas, words):
    """Whether a name is spelt like an English word that must stay one: a word WordNet does not
    count as a rare noun, or an inflected form of any word ("Cats")."""
    lower = name.lower()
    if lower in words:
        return True
    if lower in lemmas:
        return False  # a rare noun or a name WordNet knows itself ("James" is no plural of jam)
    for ending, restored in INFLECTIONS:
        stem = lower[:-len(ending)]
        if lower.endswith(ending) and len(stem) >= 2:
            stem += restored
            if stem in lemmas or stem[:-1] in lemmas and stem[-1:] == stem[-2:-1]:
                return True
    return False


def generate(names, lemmas, words, others, authored_sources, nouns=frozenset()):
    """The imported entries' lines: each name once, with the katakana its best entry gives."""
    taken = {e.headword.lower() for source in authored_sources for e in source}
    lines = []
    for name in sorted(names):
        if name.lower() in taken or spelt_as_a_word(name, lemmas, words):
            continue
        votes, kind = names[name][0][:2]
        if votes == 0 and kind != PERSON_TAGS["g"]:
            continue  # a surname or a name of no known kind that no well-known person bears
        if votes == 0 and name.lower() in others:
            continue  # a place or a thing WordNet knows ("Nara", "Fuji") that no well-known person bears
        kana = names[name][0][-1]
        pos = f"pos N p={PLURAL_SPELT_NAME_WEIGHT}" if spelt_as_a_plural(name, words, nouns) else "pos N"
        lines += [f"@ {name}", pos, f"tr {{{kana}}} jpos=N sem=\"N human\""]
    return lines


def main(argv):
    if len(argv) < 5:
        sys.exit(__doc__)
    enamdict, wordnet, output = argv[1:4]
    try:
        names = read_names(enamdict)
        lemmas, words, others, nouns = words_first(wordnet)
        authored = [read_authored(p) for p in argv[4:]]
        with open(argv[4], encoding="utf-8") as f:
            own = f.read()
    except ImportDataError as e:
        sys.exit(f"gen_proper_names: {e}")
    lines = generate(names, lemmas, words, others, authored, nouns)
    write_dictionary_source(output, own, lines)


if __name__ == "__main__":
    main(sys.argv)
