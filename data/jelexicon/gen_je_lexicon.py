#!/usr/bin/env python3
"""Builds the readable source of the Japanese-to-English lexicon.

    gen_je_lexicon.py OUTPUT --edict EDICT --wordnet DIR --authored WORDS.txt
                      [--engine SOURCE.dict]... [--clinical FILE.txt]...

Three sources, in the order they win:

- WORDS.txt, the authored table (see README.md): pronouns, function words, the readings a
  Japanese reader gives common words, the verbs whose ている is a state;
- the suite's own English-to-Japanese dictionaries read in reverse (the system, medical and
  proper-noun sources, the general vocabulary made from EDICT and WordNet, the clinical files):
  the Japanese the engine writes for an English word leads back to that word; where several
  English words lead to one Japanese, EDICT's glosses of that Japanese and WordNet's tag counts
  choose;
- EDICT itself, for every other word: the first gloss of each part of speech.

OUTPUT has one sense a line, best first within a headword:

    headword  reading  class  english  alternatives  flags  frame

class is one of n person pron v adj adv det conj intj ctr pre suf; english carries the forms the
runtime inflects with (noun "singular|plural", verb "base|3s|past|participle|ing", adjective
"adjective|adverb"); alternatives are other English words for the headword, ";"-separated;
flags are letters (m medical, c common, s stative verb, t a verb whose ている is the state after
it, i intransitive, u uncountable noun, a authored); frame is the particle that marks a verb's
object when it is not を. Lines that do not read stop the build with the file and line.
"""
import argparse
import math
import os
import re
import sys
from collections import defaultdict

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "dictionaries"))
import gen_general_dictionary as general  # noqa: E402
import gen_clinical_dictionary as clinical  # noqa: E402


class LexiconError(Exception):
    pass


CLASSES = {"n", "person", "pron", "v", "adj", "adv", "det", "conj", "intj", "ctr", "pre", "suf"}
FLAGS = set("mcstiua")
FRAMES = {"に", "が", "と", "から", "で"}

# ---- English forms -----------------------------------------------------------------------------


def verb_english(verb, exceptions, past=None, pp=None):
    """"base|3s|past|participle|ing" of an English verb (its first word inflects: "look after")."""
    head, _, rest = verb.partition(" ")
    tail = " " + rest if rest else ""
    if head == "be":
        return "|".join(f + tail for f in ("be", "is", "was", "been", "being"))
    if head == "have":
        return "|".join(f + tail for f in ("have", "has", "had", "had", "having"))
    forms = {"3s": general.third_person(head), "ing": general.present_participle(head)}
    if past:
        forms["past"], forms["pp"] = past, pp or past
    else:
        pasts, participles = [], []
        for form, features in general.verb_forms(head, exceptions["v"]):
            features = features or general.derived_verb_features(form, head)
            if "G0M" in features:
                forms["ing"] = form
            elif "R3S" in features:
                forms["3s"] = form
            else:
                if "P0M" in features:
                    pasts.append(form)
                if "E0M" in features:
                    participles.append(form)
        forms["past"] = pasts[0] if pasts else general.past(head)
        forms["pp"] = participles[0] if participles else forms["past"]
    return "|".join(f + tail for f in (head, forms["3s"], forms["past"], forms["pp"], forms["ing"]))


# Plurals WordNet's exception lists leave to its own rules ("men" for "man").
NOT_MEN = {"human", "german", "roman", "shaman", "talisman", "caiman", "ottoman", "walkman", "shaman"}


def noun_english(noun, exceptions, uncountable=False):
    if uncountable:
        return noun + "|"
    last = noun.split(" ")[-1]
    head = noun[: len(noun) - len(last)]
    if last.lower().endswith("man") and last.lower() not in NOT_MEN:
        return noun + "|" + head + last[:-3] + "men"
    if last == "person":
        return noun + "|" + head + "people"
    if last.endswith("sis") and len(last) > 4:
        return noun + "|" + head + last[:-2] + "es"
    plurals = general.noun_forms(noun, exceptions["n"])
    return noun + "|" + (plurals[0] if plurals else "")


ADVERBS = {"good": "well", "fast": "fast", "hard": "hard", "early": "early", "late": "late",
           "high": "high", "low": "low", "long": "long", "near": "near", "far": "far",
           "daily": "daily", "straight": "straight", "right": "right", "wrong": "wrong"}


def adverb_of(adjective):
    if " " in adjective:
        return adjective
    if adjective in ADVERBS:
        return ADVERBS[adjective]
    if adjective.endswith("ly"):
        return adjective
    if adjective.endswith("ic"):
        return adjective + "ally"
    if adjective.endswith("le") and len(adjective) > 3 and adjective[-3] not in "aeiou":
        return adjective[:-1] + "y"
    if re.search(r"[^aeiou]y$", adjective):
        return adjective[:-1] + "ily"
    return adjective + "ly"


def adjective_english(adjective, adverb=None):
    return adjective + "|" + (adverb or adverb_of(adjective))


def english_forms(klass, english, exceptions, options=None):
    options = options or {}
    if klass in ("n", "person"):
        return noun_english(english, exceptions, "u" in options.get("flags", ""))
    if klass == "v":
        return verb_english(english, exceptions, options.get("past"), options.get("pp"))
    if klass == "adj":
        return adjective_english(english, options.get("adv"))
    return english


# ---- EDICT -------------------------------------------------------------------------------------

EDICT_CLASS = [
    (lambda p: p & set(general.VERB_CLASSES) or p & {"vk", "vz", "vs-s", "vs-i", "v5r-i", "v5u-s", "v5aru",
                                                      "v5k-s", "vs-c"}, "v"),
    (lambda p: "pn" in p, "pron"),
    (lambda p: p & {"adj-i", "adj-na", "adj-t", "adj-f", "adj-ix"} or ("adj-no" in p and "n" not in p), "adj"),
    (lambda p: "adj-pn" in p, "det"),
    (lambda p: p & {"adv", "adv-to"}, "adv"),
    (lambda p: "ctr" in p, "ctr"),
    (lambda p: "conj" in p, "conj"),
    (lambda p: "int" in p, "intj"),
    (lambda p: "pref" in p, "pre"),
    (lambda p: "suf" in p or "n-suf" in p, "suf"),
    (lambda p: p & {"n", "n-adv", "n-t", "n-pr", "num", "exp"}, "n"),
]
# Senses no reader of everyday or medical text wants first.
RARE_TAGS = {"arch", "obs", "obsc", "rare", "vulg", "sl", "m-sl", "male-sl", "net-sl", "derog", "joc",
             "poet", "Buddh", "Shinto", "mahj", "shogi", "go", "sumo", "baseb", "hanaf", "kabuki", "noh",
             "cards", "prowres", "X", "id", "proverb", "yoji", "aphorism", "quote", "hist", "dated", "dei",
             "MA", "music", "fish", "zool", "bot", "chn"}
BRACKETS = re.compile(r"\s*\([^()]*\)")
DROP_GLOSS = re.compile(r"^(e\.g\.|i\.e\.|see|usu\.|esp\.|lit\.|abbr\.|etc\.?$)|\.\.\.|\bsomething\b|\bsomeone\b|"
                        r"\bone's\b|\bsb\b|\bsth\b|\bo\.s\.|[^ -~]")


def clean_gloss(gloss, klass):
    """A gloss as a word of running English, or None."""
    text = BRACKETS.sub("", gloss).strip()
    text = re.sub(r"\s+", " ", text)
    if klass == "v":
        if not text.startswith("to "):
            return None
        text = text[3:]
        if text.startswith("be ") and len(text.split()) > 3:
            return None
    if not text or DROP_GLOSS.search(text) or len(text.split()) > (5 if klass == "v" else 4):
        return None
    if klass == "adj":
        for lead in ("being ", "having ", "of "):
            if text.startswith(lead) and len(text.split()) > 2:
                return None
    return text


def edict_class(pos):
    for test, klass in EDICT_CLASS:
        if test(pos):
            return klass
    return None


verb_lemmas = set()


def edict_senses(word):
    """[(class, [glosses], tags, number)] of an EDICT word, a sense per class and order."""
    out = []
    for sense in word.senses:
        klass = edict_class(sense.pos)
        if klass is None:
            continue
        glosses = [g for g in (clean_gloss(g, klass) for g in sense.glosses) if g]
        if klass == "n" and not glosses and "vs" in sense.pos:
            continue
        if glosses:
            out.append((klass, glosses, sense.tags, sense.pos))
            # A verbal noun is a verb too: its "to ..." glosses, when it has them.
        if "vs" in sense.pos and klass == "n":
            verbs = [g for g in (clean_gloss(g, "v") for g in sense.glosses) if g]
            # Without a "to ..." gloss, the nouns that are English verbs too ("decrease"), or
            # the verbs they are made from ("crossing", "consultation", "treatment").
            verbs = verbs or [g for g in glosses if (g.lower(), "v") in verb_lemmas]
            verbs = verbs or [v for v in (verb_of_noun(g) for g in glosses) if v]
            if verbs:
                out.append(("v", verbs, sense.tags, sense.pos | {"vs"}))
    return out


NOUN_ENDINGS = [("ing", ["", "e"]), ("ation", ["ate", "e", ""]), ("ition", ["ite", "e"]), ("tion", ["te", "", "e"]),
                ("sion", ["de", "se", "t"]), ("ment", [""]), ("ance", ["", "e"]), ("ence", ["", "e"]), ("al", ["", "e"]),
                ("ure", ["e", ""]), ("ysis", ["yze"]), ("y", ["", "e"])]


def verb_of_noun(noun):
    """The English verb a deverbal noun is made from, when WordNet knows it: crossing cross,
    consultation consult, examination examine, treatment treat."""
    noun = noun.lower()
    if " " in noun:
        return None
    for ending, replacements in NOUN_ENDINGS:
        if noun.endswith(ending) and len(noun) > len(ending) + 2:
            stem = noun[: -len(ending)]
            candidates = [stem + r for r in replacements]
            if ending == "ing" and len(stem) > 2 and stem[-1] == stem[-2]:
                candidates.insert(0, stem[:-1])
            for candidate in candidates:
                if (candidate, "v") in verb_lemmas:
                    return candidate
    return None


def hiragana(text):
    return "".join(chr(ord(c) - 0x60) if "ァ" <= c <= "ヶ" else c for c in text)


KANA = re.compile(r"^[ぁ-ゖァ-ヺー]+$")


# ---- The suite's dictionaries in reverse ------------------------------------------------------

GODAN_ENDING = {"k": "く", "g": "ぐ", "s": "す", "t": "つ", "n": "ぬ", "b": "ぶ", "m": "む", "w": "う", "r": "る"}
TR_LINE = re.compile(r"^tr \{([^{}]+)\}(\S*) jpos=(\S+)(.*)$")
ENGINE_CLASS = {"N": "n", "ADJ": "adj", "ADV": "adv", "INTERJ": "intj"}


def japanese_of_tr(stem, ending, jpos):
    """The dictionary form of an engine translation, or None for one that is no content word."""
    if jpos in ("N", "NAna", "NAno", "ADV", "INTERJ", "WHQADV"):
        return stem if not ending else None
    if jpos == "VV" and ending == "-":
        return stem + "る"
    if jpos == "ADJ" and ending == "-":
        return stem + "い"
    if jpos == "Vsus" and ending == "s-":
        # A verbal noun's verb senses live under the noun, as EDICT's do: the reader finds the
        # noun and asks for a verb when する follows.
        return stem
    if jpos.startswith("VC") and len(ending) == 2 and ending[1] == "-" and ending[0] in GODAN_ENDING:
        return stem + GODAN_ENDING[ending[0]]
    return None


def read_lines(path):
    """The lines of a UTF-8 source file; a file that cannot be read is a LexiconError naming it."""
    try:
        with open(path, encoding="utf-8") as f:
            return f.read().split("\n")
    except OSError as e:
        raise LexiconError(f"{path}: cannot be read ({e.strerror})")


def read_engine_source(path):
    """[(japanese, english, class, rank, medical)] of a dictionary source: every headword that is
    no inflected form, each translation of its parts of speech, rank 0 for the first."""
    out = []
    lines = read_lines(path)
    medical_file = bool(re.search(r"^dictionary .*domains=medical", "\n".join(lines[:5]), re.M))
    headword, pos, rank, inflected = None, None, 0, False
    for line in lines:
        if line.startswith("@ "):
            headword, pos, inflected = line[2:].strip(), None, False
        elif line.startswith("pos "):
            f = line.split()
            pos, rank = f[1], 0
            inflected = any(x.startswith("base=") for x in f[2:])
        elif line.startswith("tr ") and headword and pos and not inflected:
            m = TR_LINE.match(line)
            if not m:
                continue
            stem, ending, jpos, rest = m.groups()
            if "altonly" in rest or re.search(r"\bp=-", rest):
                rank += 1
                continue
            japanese = japanese_of_tr(stem, ending, jpos)
            if pos.startswith("VT") or pos.startswith("VI"):
                klass = "v" if japanese and not japanese.endswith(("い",)) or jpos != "ADJ" else None
                if jpos in ("N", "NAna", "NAno"):
                    klass = None
            elif pos == "N":
                klass = "n" if jpos in ("N",) else None
            elif pos == "ADJ":
                klass = "adj" if jpos in ("ADJ", "NAna", "NAno", "VV", "VCr") else None
                if jpos in ("VV", "VCr"):  # a state said with ている: left to the authored table
                    klass = None
            elif pos == "ADV":
                klass = "adv" if jpos in ("ADV", "N") else None
            else:
                klass = None
            if japanese and klass and not re.search(r"[A-Za-z]", japanese):
                medical = medical_file or "domains=medical" in rest
                out.append((japanese, headword, klass, rank, medical, pos.startswith("VI")))
            rank += 1
    return out


PERSONAL_REFLEXIVE = re.compile(r"\b(myself|yourself|himself|herself|itself|ourselves|yourselves|themselves)\b")

CLINICAL_CLASS = {"N": "n", "NU": "n", "ADJ": "adj", "V": "v", "VI": "v", "ADV": "adv"}


def clinical_japanese(japanese, pos):
    """The headword a Japanese text shows for a clinical term: an adjective without its の/な, a
    verbal noun without its する."""
    if pos in ("V", "VI") and japanese.endswith("する") and len(japanese) > 2:
        return japanese[:-2]
    if pos == "ADJ":
        if japanese.endswith("の") or japanese.endswith("な"):
            return japanese[:-1]
        if japanese.endswith(("ている", "でいる")):
            return None
    return japanese


def read_clinical(paths):
    out = []
    try:
        terms = clinical.read_terms(paths)
    except clinical.ClinicalError as e:
        raise LexiconError(str(e))
    for term in terms:
        klass = CLINICAL_CLASS[term.pos]
        if term.klass == "person":
            klass = "person"
        for rank, japanese in enumerate(term.japanese):
            jp = clinical_japanese(japanese, term.pos)
            if jp:
                options = {k: term.options[k] for k in ("past", "pp") if k in term.options}
                if term.pos == "NU":
                    options["flags"] = "u"
                out.append((jp, term.english, klass, rank, True, term.pos == "VI", options))
    return out


# ---- The authored table ------------------------------------------------------------------------

def read_authored(path):
    """[(japanese, reading, class, english, options, where)] of the authored table."""
    out = []
    lines = read_lines(path)
    name = os.path.basename(path)
    for number, line in enumerate(lines, 1):
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        where = f"{name}:{number}"
        fields = line.split("\t")
        if len(fields) not in (3, 4):
            raise LexiconError(f"{where}: {len(fields)} tab-separated fields; a word is japanese, class, "
                               "english and optionally options")
        japanese, klass, english = (f.strip() for f in fields[:3])
        reading = ""
        if "/" in japanese:
            japanese, reading = japanese.split("/", 1)
        if klass not in CLASSES:
            raise LexiconError(f"{where}: unknown class \"{klass}\" ({', '.join(sorted(CLASSES))})")
        if not japanese or not english:
            raise LexiconError(f"{where}: an empty Japanese or English field")
        options = {}
        for option in (fields[3].split() if len(fields) == 4 else []):
            key, sep, value = option.partition("=")
            if not sep or key not in ("past", "pp", "adv", "pl", "flags", "frame", "alt", "forms"):
                raise LexiconError(f"{where}: unknown option \"{option}\" (past= pp= adv= pl= flags= frame= "
                                   "alt= forms=)")
            options[key] = value.replace("_", " ")
        if set(options.get("flags", "")) - FLAGS:
            raise LexiconError(f"{where}: unknown flag in \"{options['flags']}\" ({''.join(sorted(FLAGS))})")
        if options.get("frame") and options["frame"] not in FRAMES:
            raise LexiconError(f"{where}: frame= is one of {' '.join(sorted(FRAMES))}")
        out.append((japanese, hiragana(reading), klass, english, options, where))
    return out


# ---- Choosing ------------------------------------------------------------------------------------

class Sense:
    __slots__ = ("key", "reading", "klass", "english", "forms", "alternatives", "flags", "frame", "score")

    def __init__(self, key, reading, klass, english, score, flags="", frame=""):
        self.key, self.reading, self.klass, self.english = key, reading, klass, english
        self.forms, self.alternatives, self.flags, self.frame, self.score = None, [], set(flags), frame, score


def words_of(gloss):
    return gloss.lower()


def build(edict_words, lemmas, exceptions, authored, reverse, clinical_terms):
    senses = defaultdict(list)   # key -> [Sense]
    glosses = defaultdict(list)  # key -> EDICT glosses in order, for agreement
    readings = defaultdict(set)

    # EDICT: every written form and, for words written in kana, the kana.
    for word in edict_words:
        kana = hiragana(word.kana)
        in_kana = word.kanji == word.kana or any("uk" in s.tags for s in word.senses)
        keys = [(word.kanji, 0)]
        # A word is looked up by its kana when texts write it so: kana words, words usually
        # written in kana, and common words.
        if word.kana != word.kanji and (in_kana or word.common):
            keys.append((hiragana(word.kana), 1 if in_kana else 3))
            if KANA.match(word.kana) and hiragana(word.kana) != word.kana:
                keys.append((word.kana, 1 if in_kana else 3))
        for order, (klass, gl, tags, pos) in enumerate(edict_senses(word)):
            rare = bool(tags & RARE_TAGS)
            for key, distance in keys:
                glosses[key].extend(g.lower() for g in gl)
                score = (30 if word.common else 0) - 6 * order - (25 if rare else 0) - 12 * distance
                if "uk" in tags and distance == 1:
                    score += 12
                if word.kanji == key and "uK" in tags:
                    score -= 5
                flags = ("c" if word.common else "") + ("m" if tags & general.MEDICAL_TAGS else "")
                if klass == "v" and "vi" in pos and "vt" not in pos:
                    flags += "i"
                sense = Sense(key, kana if key == word.kanji else "", klass, gl[0], score, flags)
                sense.alternatives = gl[1:3]
                senses[key].append(sense)
            readings[word.kanji].add(kana)

    # The suite's dictionaries in reverse: agreement with EDICT and frequency choose.
    for entry in reverse:
        japanese, english, klass, rank, medical, intransitive = entry[:6]
        # "avail herself of" and its kin are one person's forms of an "oneself" phrase: said back
        # for any subject they would name the wrong person.
        if PERSONAL_REFLEXIVE.search(english):
            continue
        options = entry[6] if len(entry) > 6 else {}
        count = 0
        lemma_pos = {"n": "n", "person": "n", "v": "v", "adj": "a", "adv": "r"}.get(klass)
        lemma = lemmas.get((english.lower(), lemma_pos)) if lemma_pos else None
        if lemma:
            count = lemma.count
        agreement = 0
        known = glosses.get(japanese, [])
        if english.lower() in known:
            agreement = 40 - min(known.index(english.lower()), 20)
        score = 40 + agreement + min(12, 3 * math.log1p(count)) - 15 * rank + (6 if medical else 0)
        if klass == "n" and lemma and lemma.lexfile == "person":
            klass = "person"
        flags = ("m" if medical else "") + ("i" if intransitive else "") + options.get("flags", "")
        sense = Sense(japanese, "", klass, english, score, flags)
        sense.forms = english_forms(klass, english, exceptions, {**options, "flags": options.get("flags", "")})
        senses[japanese].append(sense)

    for order, (japanese, reading, klass, english, options, where) in enumerate(authored):
        sense = Sense(japanese, reading, klass, english, 0, options.get("flags", "") + "a", options.get("frame", ""))
        if "forms" in options:
            sense.forms = options["forms"]
        elif klass in ("n", "person") and "pl" in options:
            sense.forms = english + "|" + (options["pl"] if options["pl"] != "-" else "")
        elif klass in ("n", "person") and "u" in sense.flags:
            sense.forms = english + "|"
        else:
            sense.forms = english_forms(klass, english, exceptions, options)
        if "alt" in options:
            sense.alternatives = options["alt"].split(";")
        # The authored table wins; its order is its preference.
        sense.score = 10000 - sum(1 for s in senses[japanese] if "a" in s.flags)
        senses[japanese].append(sense)

    # Person nouns: WordNet's first sense is a person.
    out = []
    for key in sorted(senses):
        chosen, seen = [], {}
        for sense in sorted(senses[key], key=lambda s: -s.score):
            if sense.klass in ("n",) and sense.forms is None:
                lemma = lemmas.get((sense.english.lower(), "n"))
                if lemma and lemma.lexfile == "person":
                    sense.klass = "person"
            # The same English again (from another source or reading) adds its alternatives to
            # the sense already kept rather than taking a place of its own.
            ident = (sense.klass, sense.english)
            if ident in seen:
                kept = seen[ident]
                for a in sense.alternatives:
                    if a not in kept.alternatives and a != kept.english and len(kept.alternatives) < 4:
                        kept.alternatives.append(a)
                kept.flags |= sense.flags & set("cm")
                continue
            seen[ident] = sense
            if sense.forms is None:
                sense.forms = english_forms(sense.klass, sense.english, exceptions)
            chosen.append(sense)
        # At most a few senses a class: the best and the alternatives a user may want.
        per_class = defaultdict(int)
        for sense in chosen:
            per_class[sense.klass] += 1
            if per_class[sense.klass] <= 4:
                out.append(sense)
    return out


def write(output, senses):
    with open(output + ".tmp", "w", encoding="utf-8") as f:
        f.write("# The Japanese-to-English lexicon's source, made by gen_je_lexicon.py: do not edit.\n")
        for s in senses:
            fields = [s.key, s.reading, s.klass, s.forms, ";".join(a for a in s.alternatives if "|" not in a and "\t" not in a),
                      "".join(sorted(s.flags)), s.frame]
            if any("\t" in x or "\n" in x for x in fields):
                continue
            f.write("\t".join(fields) + "\n")
    os.replace(output + ".tmp", output)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("output")
    parser.add_argument("--edict", required=True)
    parser.add_argument("--wordnet", required=True)
    parser.add_argument("--authored", required=True)
    parser.add_argument("--engine", action="append", default=[])
    parser.add_argument("--clinical", action="append", default=[])
    args = parser.parse_args(argv)
    try:
        authored = read_authored(args.authored)
        lemmas, exceptions = general.read_wordnet(args.wordnet)
        verb_lemmas.update(key for key in lemmas if key[1] == "v")
        edict_words = general.read_edict(args.edict)
        reverse = []
        for path in args.engine:
            reverse.extend(read_engine_source(path))
        reverse.extend(read_clinical(args.clinical))
        write(args.output, build(edict_words, lemmas, exceptions, authored, reverse, args.clinical))
    except (LexiconError, general.ImportDataError) as e:
        print(f"gen_je_lexicon: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
