#!/usr/bin/env python3
"""Builds the source of the clinical technical dictionary from the readable clinical files.

    gen_clinical_dictionary.py WORDNET_DIR OUTPUT CLINICAL.txt... [--mecab PROGRAM]
                               [--everyday AUTHORED.dict]... [--stats]

Each CLINICAL file holds one term a line, tab-separated (see clinical/README.md):

    english  pos  class  japanese[|alternative...]  [options]

OUTPUT is the dictionary source (the readable form compile_dictionary reads): every term with its
inflected forms (regular rules, WordNet's exception lists in WORDNET_DIR, the pl=, past= and pp=
options), its British spellings, its semantic class, its Japanese part of speech read from the
Japanese, and the medical domain. A line that does not read stops the build with its file and line.
MeCab (PROGRAM, "mecab" by default, with the ipadic dictionary) tells ichidan from godan verbs in る.
The AUTHORED sources of the system dictionaries name the everyday words and units, which make no
sentence medical by themselves.
"""
import os
import re
import subprocess
import unicodedata
import sys
from collections import defaultdict

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen_general_dictionary as general  # noqa: E402

DICTIONARY_ID = 100
# The dictionary's subject: a system entry weighted for exactly these domains (the sample medical
# dictionary's words) makes the clinical entry of the same words give way to it.
DICTIONARY_DOMAINS = "medical"

POS = {"N", "NU", "ADJ", "V", "VI", "ADV"}
# The classes the files name, and the semantic atom each stands for in the hierarchy
# (data/linguistics/semantic_hierarchy.txt): signs and symptoms are medical conditions, as
# diseases are, so that a verb that takes either ("treat", "relieve") sees both.
CLASS_ATOMS = {
    "body_part": "body_part", "disease": "disease", "symptom": "medical_condition", "drug": "drug",
    "substance": "substance", "organism": "organism", "med_treatment": "med_treatment", "exam": "exam",
    "measure": "measure", "medical_device": "medical_device", "person": "human",
    "institution": "institution", "abstract": "abstract",
}
OPTIONS = {"pl", "past", "pp", "note", "domains"}
KNOWN_DOMAINS = {"medical", "biology", "chemistry", "statistics", "pharmacology"}

# A multiword term weighs this much more (in 1/2048) for each word beyond the first. A clinical
# term is the name of one thing, and the grammar makes a noun of several words pay more than an
# adjective and a noun ("chronic" "pancreatitis"): the general vocabulary's units weigh 384 a word
# and lose to that reading, a clinical unit outweighs it (measured on sentences holding clinical
# units of every field: 143 of 150 came out as units at 384 or 1024 a word, 148 from 1536).
# The weight grows up to five words: capped at three, a term of four ("neonatal intensive care
# unit") lost to an adjective before the term of three inside it (新生児の集中治療室).
MULTIWORD_P, MULTIWORD_P_MAX = 1536, 6144
# An alternative translation is chosen only where the user asks for it: it weighs less than the
# main one when the medical domain lets both into the chart.
ALTERNATIVE_P = -512
# Domain weights: a term that is plainly clinical activates the medical domain by itself (a count
# of 3); a term of everyday English ("pain", "chest", "every other day") counts 1, so that three
# such words make a sentence medical, and one alone leaves everyday text to the general
# vocabulary. A word is everyday English when WordNet's tagged senses use it this often, or when
# the system dictionaries' authors wrote it.
CLINICAL_WEIGHT, EVERYDAY_WEIGHT = 3, 1
EVERYDAY_COUNT = 5


class ClinicalError(Exception):
    """A clinical line or file that does not read: the message names the file and the line."""


class Term:
    __slots__ = ("english", "pos", "klass", "japanese", "options", "where", "domains")

    def __init__(self, english, pos, klass, japanese, options, where, domains):
        self.english, self.pos, self.klass, self.japanese = english, pos, klass, japanese
        self.options, self.where, self.domains = options, where, domains


HEADWORD = re.compile(r"[A-Za-z0-9][A-Za-z0-9 '\-./&+,]*")
KANA_OR_KANJI = re.compile(r"[\u3040-\u30ff\u3400-\u9fff\uff10-\uff5a]")


def shift_jis_safe(text):
    """Whether the engine can store the text: the characters of Code Page 932 that stand in JIS X
    0208 (the range sign ～ among them, which strict Shift-JIS spells 〜 and the compiler refuses)
    and the row of special characters (Ⅰ, ①, ㎎) that its table holds beside them."""
    for ch in text:
        try:
            code = ch.encode("cp932")
        except UnicodeEncodeError:
            return False
        if code.decode("cp932") != ch:  # a character the table only reads as another
            return False
        if len(code) == 1 or code[0] == 0x87:
            continue
        try:
            code.decode("shift_jis")
        except UnicodeDecodeError:
            return False
    return True


def parse_line(text, where):
    """A Term of one line of a clinical file, or None for a comment or a blank line."""
    if not text.strip() or text.lstrip().startswith("#"):
        return None
    fields = text.split("\t")
    if len(fields) not in (4, 5):
        raise ClinicalError(f"{where}: {len(fields)} tab-separated fields; a term is "
                            "english, pos, class, japanese and optionally options")
    english, pos, klass, japanese = (f.strip() for f in fields[:4])
    # Eponyms keep their accents in the files (Sjögren, Behçet); running text in Shift-JIS has
    # none, so the headword is written without them.
    english = unicodedata.normalize("NFKD", english).encode("ascii", "ignore").decode() \
        if not english.isascii() and unicodedata.normalize("NFKD", english).encode("ascii", "ignore") else english
    if not HEADWORD.fullmatch(english) or "  " in english or english.endswith(" "):
        raise ClinicalError(f"{where}: \"{english}\" is no English headword (letters, digits, "
                            "single blanks, - ' . / & + ,)")
    if pos not in POS:
        raise ClinicalError(f"{where}: unknown part of speech \"{pos}\" ({', '.join(sorted(POS))})")
    noun = pos in ("N", "NU")
    if noun and klass not in CLASS_ATOMS:
        raise ClinicalError(f"{where}: unknown class \"{klass}\" for a noun ({', '.join(sorted(CLASS_ATOMS))})")
    if not noun and klass != "-":
        raise ClinicalError(f"{where}: a word of pos {pos} takes the class \"-\", not \"{klass}\"")
    choices = [j.strip() for j in japanese.split("|")]
    for choice in choices:
        if not choice:
            raise ClinicalError(f"{where}: an empty Japanese term")
        if not shift_jis_safe(choice):
            raise ClinicalError(f"{where}: \"{choice}\" has a character without a Shift-JIS form")
        if re.search(r"[{}\"\t]|  |^ | $", choice):
            raise ClinicalError(f"{where}: \"{choice}\" holds a brace, a quote, a tab or a doubled, leading or "
                                "trailing blank")
    if len(set(choices)) != len(choices):
        raise ClinicalError(f"{where}: the same Japanese twice in \"{japanese}\"")
    options, domains = {}, ["medical"]
    rest = fields[4].strip() if len(fields) == 5 else ""
    while rest:
        m = re.match(r"([a-z]+)=", rest)
        if not m or m.group(1) not in OPTIONS:
            raise ClinicalError(f"{where}: unknown option \"{rest.split()[0]}\" "
                                "(pl=, past=, pp=, note=, domains=)")
        key = m.group(1)
        if key == "note":  # a word for the second reader: the rest of the line
            options["note"] = rest[m.end():]
            break
        value, _, rest = rest[m.end():].partition(" ")
        rest = rest.strip()
        if not value:
            raise ClinicalError(f"{where}: option {key}= without a value")
        if key in options:
            raise ClinicalError(f"{where}: option {key}= twice")
        options[key] = value
    if "pl" in options and not noun:
        raise ClinicalError(f"{where}: pl= is for nouns")
    if options.get("pl", "-") != "-" and pos == "NU":
        raise ClinicalError(f"{where}: a mass noun (NU) has no plural")
    if ("past" in options or "pp" in options) and pos not in ("V", "VI"):
        raise ClinicalError(f"{where}: past= and pp= are for verbs")
    if ("past" in options) != ("pp" in options):
        raise ClinicalError(f"{where}: an irregular verb gives both past= and pp=")
    if "domains" in options:
        domains = options["domains"].split(",")
        unknown = [d for d in domains if d not in KNOWN_DOMAINS]
        if unknown or "medical" not in domains:
            raise ClinicalError(f"{where}: domains= lists medical and any of "
                                f"{', '.join(sorted(KNOWN_DOMAINS - {'medical'}))}")
    return Term(english, pos, klass, choices, options, where, domains)


MAX_REPORTED = 60


def stop_on(errors):
    """Stops with every error found (the first MAX_REPORTED), so that a file is mended in one go."""
    if errors:
        more = f"\n... and {len(errors) - MAX_REPORTED} more" if len(errors) > MAX_REPORTED else ""
        raise ClinicalError("\n".join(errors[:MAX_REPORTED]) + more)


def read_terms(paths):
    """The terms of the clinical files, in file and line order; a duplicate headword (the same
    English as the same kind of word: noun, verb, adjective, adverb) stops the build."""
    terms, seen, errors = [], {}, []
    for path in paths:
        try:
            with open(path, encoding="utf-8") as f:
                lines = f.read().split("\n")
        except OSError as e:
            raise ClinicalError(f"{path}: cannot be read ({e.strerror})")
        except UnicodeDecodeError:
            raise ClinicalError(f"{path}: not UTF-8")
        name = os.path.relpath(path) if os.path.abspath(path).startswith(os.getcwd() + os.sep) else path
        for number, line in enumerate(lines, 1):
            try:
                term = parse_line(line.rstrip("\r"), f"{name}:{number}")
            except ClinicalError as e:
                errors.append(str(e))
                continue
            if term is None:
                continue
            key = (term.english, KIND[term.pos])
            accented = not line.split("\t")[0].isascii()
            if key in seen and seen[key][1] == (term.pos, term.japanese) and (accented or seen[key][2]):
                continue  # the same term spelt with accents beside its plain spelling
            if key in seen:
                errors.append(f"{term.where}: \"{term.english}\" is already a {KIND[term.pos]} at {seen[key][0]}")
                continue
            seen[key] = (term.where, (term.pos, term.japanese), accented)
            terms.append(term)
    stop_on(errors)
    return terms


KIND = {"N": "noun", "NU": "noun", "V": "verb", "VI": "verb", "ADJ": "adjective", "ADV": "adverb"}


# ---- The Japanese part of speech --------------------------------------------------------------

FULL_WIDTH_DIGITS = str.maketrans("0123456789", "０１２３４５６７８９")
GODAN = {"く": ("k", "VCk"), "ぐ": ("g", "VCg"), "す": ("s", "VCs"), "つ": ("t", "VCt"), "ぬ": ("n", "VCn"),
         "ぶ": ("b", "VCb"), "む": ("m", "VCm"), "う": ("w", "VCw"), "る": ("r", "VCr")}


def ichidan_verbs(verbs, mecab):
    """The verbs in る among VERBS that MeCab's ipadic conjugates as ichidan (一段)."""
    candidates = sorted({v for v in verbs if v.endswith("る") and not v.endswith("する")})
    if not candidates:
        return set()
    try:
        out = subprocess.run([mecab], input="\n".join(candidates) + "\n", capture_output=True,
                             text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError) as e:
        raise ClinicalError(f"{mecab}: cannot run MeCab ({e}); install the Debian packages mecab "
                            "and mecab-ipadic-utf8")
    ichidan, last, index = set(), None, 0
    for line in out.split("\n"):
        if line == "EOS":
            if index < len(candidates) and last is not None and last.startswith("一段"):
                ichidan.add(candidates[index])
            index, last = index + 1, None
            continue
        surface, _, features = line.partition("\t")
        f = features.split(",")
        if len(f) > 4 and f[0] == "動詞":
            last = f[4]
    if index != len(candidates):
        raise ClinicalError(f"{mecab}: answered {index} sentences for {len(candidates)} verbs")
    return ichidan


def cooked(japanese, pos, ichidan, where):
    """The cooked translation and Japanese part of speech of a term's Japanese."""
    # Digits among Japanese are full-width, as the engine writes numbers (1日4回 １日４回); beside
    # Latin letters they stay (HbA1c).
    japanese = re.sub(r"(?<![A-Za-z0-9])[0-9]+(?![A-Za-z0-9])",
                      lambda m: m.group(0).translate(FULL_WIDTH_DIGITS), japanese)
    if pos in ("N", "NU"):
        return "{" + japanese + "}", "N"
    if pos == "ADV":
        return "{" + japanese + "}", "ADV"
    if pos == "ADJ":
        # A past form before a noun (やせ衰えた, 拡張した) is the state it leaves: やせ衰えている.
        if japanese.endswith(("た", "だ")) and len(japanese) > 1:
            japanese = japanese[:-1] + ("ている" if japanese.endswith("た") else "でいる")
        if japanese.endswith(("ている", "でいる")):  # a state: 腫れている
            return "{" + japanese[:-1] + "}-", "VV"
        if japanese.endswith("の") and len(japanese) > 1:
            return "{" + japanese[:-1] + "}", "NAno"
        if japanese.endswith("な") and len(japanese) > 1:
            return "{" + japanese[:-1] + "}", "NAna"
        if japanese.endswith("い") and len(japanese) > 1:
            return "{" + japanese[:-1] + "}-", "ADJ"
        if len(japanese) > 1 and japanese[-1] in GODAN and not japanese.endswith("する"):
            # A verb before its noun (スピキュラを伴う, spiculated) conjugates as the verb.
            return cooked(japanese, "V", ichidan, where)
        if japanese.endswith("する") and len(japanese) > 2:
            return cooked(japanese, "V", ichidan, where)
        raise ClinicalError(f"{where}: an adjective's Japanese ends in の, な, い, or た for a state "
                            f"(\"{japanese}\")")
    # Verbs.
    if japanese.endswith("する") and len(japanese) > 2:
        return "{" + japanese[:-2] + "}s-", "Vsus"
    if japanese in ichidan:
        return "{" + japanese[:-1] + "}-", "VV"
    if japanese.endswith(general.GO_ENDINGS):
        return "{" + japanese[:-1] + "}k-", "VCik"
    if len(japanese) > 1 and japanese[-1] in GODAN:
        ending, jpos = GODAN[japanese[-1]]
        return "{" + japanese[:-1] + "}" + ending + "-", jpos
    raise ClinicalError(f"{where}: a verb's Japanese is its dictionary form (投与する, 腫れる), "
                        f"not \"{japanese}\"")


# ---- British spellings -------------------------------------------------------------------------

# Whole-word and word-part spellings, American to British, tried on each word of a headword.
BRITISH_WORDS = {
    "tumor": "tumour", "color": "colour", "behavior": "behaviour", "labor": "labour", "odor": "odour",
    "humor": "humour", "vapor": "vapour", "favor": "favour", "center": "centre", "fiber": "fibre",
    "liter": "litre", "milliliter": "millilitre", "deciliter": "decilitre", "microliter": "microlitre",
    "meter": "metre", "centimeter": "centimetre", "millimeter": "millimetre", "micrometer": "micrometre",
    "kilometer": "kilometre", "gray": "grey", "aluminum": "aluminium", "maneuver": "manoeuvre",
    "ameba": "amoeba", "cecum": "caecum", "celiac": "coeliac", "cesarean": "caesarean",
    "defense": "defence", "offense": "offence", "program": "programme", "artifact": "artefact",
    "mold": "mould", "sulfate": "sulphate", "feces": "faeces", "fecal": "faecal", "fetus": "foetus",
    "fetal": "foetal", "ketchup": "ketchup", "license": "licence", "pajamas": "pyjamas",
    "skeptical": "sceptical", "check": "check", "tire": "tyre", "catalog": "catalogue",
}
# Spellings inside a word: (pattern, British); a British part that begins with "o" after an "o"
# takes a hyphen (gastro-oesophageal, angio-oedema).
BRITISH_PARTS = [
    (re.compile(r"^hem(?=o|a|e)(?!i)"), "haem"),          # hemoglobin, hematoma, heme; not hemisphere
    (re.compile(r"esophag"), "oesophag"),
    (re.compile(r"edema"), "oedema"), (re.compile(r"edematous"), "oedematous"),
    (re.compile(r"^estr(?=o|a|i)"), "oestr"),              # estrogen, estradiol
    (re.compile(r"pediatr"), "paediatr"), (re.compile(r"orthoped"), "orthopaed"),
    (re.compile(r"gynecolog"), "gynaecolog"), (re.compile(r"anesthe"), "anaesthe"),
    (re.compile(r"rrhea"), "rrhoea"), (re.compile(r"rrheic"), "rrhoeic"),
    (re.compile(r"pnea\b"), "pnoea"), (re.compile(r"pneic\b"), "pnoeic"),
    (re.compile(r"leukocyt"), "leucocyt"),
    # -emia, -emic of the blood (anemia, ischemic, glycemic), not epidemic, systemic or polemic.
    (re.compile(r"(?<=[^aeiou\W])(?<!d)(?<!st)(?<!ol)emi(?=(a|as|c|cs)\b)"), "aemi"),
    (re.compile(r"(?<=[a-z]{3})iz(?=(e|es|ed|ing|ation|ations|er|ers|able|ability)\b)"), "is"),
    (re.compile(r"(?<=[a-z])yz(?=(e|es|ed|ing|er|ers)\b)"), "ys"),
]


def british_word(word):
    lower = word.lower()
    if lower in BRITISH_WORDS and word == lower:
        return BRITISH_WORDS[lower]
    for american, british in BRITISH_WORDS.items():
        # Plurals and other forms of the listed words: tumors, centers, liters.
        if word.startswith(american) and word[len(american):] in ("s", "es", "ed", "ing", "al") and word == lower:
            return british + word[len(american):]
    out = word
    for pattern, british in BRITISH_PARTS:
        def repl(m, british=british):
            start = m.start()
            if british.startswith("o") and start > 0 and m.string[start - 1] == "o":
                return "-" + british
            return british
        out = pattern.sub(repl, out)
    return out


def british(text):
    """The British spelling of a headword (the same text when it has none)."""
    return " ".join("-".join(british_word(part) if part[:1].islower() else part for part in word.split("-"))
                    if not word.isupper() else word for word in text.split(" "))


# ---- Forms ---------------------------------------------------------------------------------------

def read_exceptions(wordnet):
    exceptions = {}
    for name, pos in (("noun", "n"), ("verb", "v")):
        path, lines = general.wordnet_file(wordnet, name + ".exc")
        table = defaultdict(list)
        for line in lines:
            f = line.split()
            if len(f) >= 2:
                for base in f[1:]:
                    table[base.replace("_", " ")].append(f[0].replace("_", " "))
        exceptions[pos] = table
    general.add_closed_up_verbs(exceptions["v"])
    return exceptions


def read_counts(wordnet):
    """How often WordNet's tagged senses use each lemma (any part of speech), by lower-case text."""
    path, lines = general.wordnet_file(wordnet, "cntlist.rev")
    counts = defaultdict(int)
    for line in lines:
        f = line.split()
        if len(f) == 3 and "%" in f[0]:
            try:
                counts[f[0].split("%", 1)[0].replace("_", " ")] += int(f[2])
            except ValueError:
                pass
    return counts


def acronym(word):
    """An abbreviation written in capitals (ECG, HbA1c, eGFR): its plural adds s, and it is no name."""
    return sum(c.isupper() for c in word) >= 2 or (any(c.isupper() for c in word) and any(c.isdigit() for c in word))


def noun_plurals(term, exceptions):
    pl = term.options.get("pl")
    if term.pos == "NU" or pl == "-":
        return []
    if pl:
        return [pl]
    # A noun with an "of" phrase is counted by its head: conflicts of interest, heads of the femur.
    head, of, tail = term.english.partition(" of ")
    if of and head:
        return [form + of + tail for form in general.noun_forms(head, exceptions["n"])]
    last = term.english.split(" ")[-1]
    if acronym(last) or last[-1:].isdigit():
        return [] if last[-1:] in "sS" or last[-1:].isdigit() else [term.english + "s"]
    # Greek and Latin endings the exception lists often miss: diagnosis diagnoses, thrombosis
    # thromboses; an inflammation in -itis has no plural in use.
    if last.endswith("itis"):
        return []
    if last.endswith("sis") and last not in exceptions["n"]:
        return [term.english[:-2] + "es"]
    forms = general.noun_forms(term.english, exceptions["n"])
    # A Latin or Greek plural the exception lists give is the one in use (bacteria, ganglia,
    # diagnoses), not the regular one the general vocabulary adds beside it.
    if re.search(r"(um|on|is)$", last) and last in exceptions["n"]:
        regular = " ".join(term.english.split(" ")[:-1] + [general.plural(last)])
        forms = [f for f in forms if f != regular]
    return forms


def verb_forms(term, exceptions):
    """(form, [features] or None for the compiler's own) of a verb."""
    if "past" in term.options:
        head, _, rest = term.english.partition(" ")
        tail = " " + rest if rest else ""
        past, pp = term.options["past"], term.options["pp"]
        forms = [(past + tail, ["P0M", "E0M"] if past == pp else ["P0M"])]
        if pp != past:
            forms.append((pp + tail, ["E0M"]))
        forms.append((general.present_participle(head) + tail, None))
        forms.append((general.third_person(head) + tail, None))
        return forms
    return general.verb_forms(term.english, exceptions["v"])


def domain_weight(term, counts, everyday=None):
    text, everyday = term.english.lower(), everyday or {}
    if text in everyday:
        return EVERYDAY_WEIGHT
    words = [w for w in re.split(r"[ \-/]", text) if len(w) > 2 and w.isalpha()]
    if words and all(w in everyday or counts.get(w, 0) >= EVERYDAY_COUNT for w in words):
        return EVERYDAY_WEIGHT
    return CLINICAL_WEIGHT


KIND_OF_FINE_POS = {"N": "noun", "VT01": "verb", "VI01": "verb", "VT02": "verb", "ADJ": "adjective",
                    "ADV": "adverb"}
# The medical domain is active in every sentence of the medical edition (its dictionaries declare
# it), and every clinical entry takes its weight in the parse: about this much (in 1/2048).
DOMAIN_P = 1331


def standing(tr_line):
    """Whether an authored reading stands where nothing else decides: not an alternative, and not
    one weighing less, which the words around choose (a film's screening 上映 beside a patient's)."""
    words = tr_line.split()
    return "altonly" not in words and not any(w.startswith("p=-") for w in words)


def read_everyday(paths):
    """The authored sources' words: lower-case headword -> {kind of word: (headword as written, its
    standing translations ("tr" lines of its first fine POS of that kind))}."""
    everyday = defaultdict(dict)
    for path in paths:
        for e in general.read_authored(path):
            for pos, inflected, trs in e.finepos:
                kind = KIND_OF_FINE_POS.get(pos)
                trs = [t for t in trs if standing(t)]
                if not inflected and trs and kind and kind not in everyday[e.headword.lower()]:
                    everyday[e.headword.lower()][kind] = (e.headword, trs)
    return everyday


def authored_reading(term, everyday):
    """The translations the system dictionaries' authors wrote for the same word as the same kind of
    word (熱 for "fever", 一日おきに for "every other day"), or []: theirs is the reading chosen for
    patients' and everyday English, and the clinical one follows it as an alternative. An
    abbreviation is that word only when written alike: FIT, a faecal test, is no fit."""
    headword, trs = everyday.get(term.english.lower(), {}).get(KIND[term.pos], (None, []))
    if headword is not None and headword != term.english and (acronym(term.english) or acronym(headword)):
        return []
    return trs


def term_p(term, weighted):
    """A term's p-value. A unit weighs more than its words read one by one, and as much more again
    for each of its words beyond the first that takes the domain's weight on its own (a reading
    of "chronic kidney disease" word by word would take it three times, the unit once)."""
    extra = term.english.count(" ")
    p = min(MULTIWORD_P * extra, MULTIWORD_P_MAX)
    carriers = sum(1 for w in term.english.split(" ") if w.lower() in weighted)
    p += DOMAIN_P * max(0, carriers - 1)
    return max(-32768, min(32767, p))


# ---- Writing -----------------------------------------------------------------------------------

FINE_POS = {"N": "N", "NU": "N", "ADJ": "ADJ", "V": "VT01", "VI": "VI01", "ADV": "ADV"}


def tr_lines(term, ichidan, authored=()):
    out, seen = [], set()
    domains = ",".join(term.domains)
    noun_sem = f' sem="N {CLASS_ATOMS[term.klass]}"' if term.pos in ("N", "NU") else ""
    for line in authored:
        # The authored reading as its authors wrote it (its restrictions, its particle), in the
        # medical domain; its own alternatives stay alternatives.
        words = [w for w in re.findall(r'\S+="[^"]*"|\S+', line[3:]) if not w.startswith(("domains=", "p="))]
        text, rest = words[0], [w for w in words[1:] if w != "altonly"]
        if text in seen:
            continue
        sem = "" if any(w.startswith("sem=") for w in rest) else noun_sem
        alternative = bool(out) or "altonly" in words
        out.append(f"tr {text} {' '.join(rest)}{sem} domains={domains}" + (f" p={ALTERNATIVE_P} altonly" if alternative else ""))
        seen.add(text)
    for japanese in term.japanese:
        text, jpos = cooked(japanese, term.pos, ichidan, term.where)
        if text in seen or f'"{text}"' in seen:
            continue
        seen.add(text)
        # A blank inside an approved name (インスリン グラルギン) stays: the source quotes the text.
        quoted = f'"{text}"' if " " in text else text
        out.append(f"tr {quoted} jpos={jpos}{noun_sem} domains={domains}" + (f" p={ALTERNATIVE_P} altonly" if out else ""))
    return out


def base_features(term):
    """The feature text of a term's own fine POS, where the compiler's would be wrong: a noun in
    capitals is an abbreviation or an eponym, no name; a mass noun takes no article's count, and
    one whose head is "data" or a plural agrees with a plural verb as well ("missing data were
    imputed", "signs and symptoms develop", "heavy periods are common", "night sweats are")."""
    if term.pos == "NU":
        last = term.english.split()[-1]
        plural_head = last.endswith("s") and not last.endswith(("ss", "is", "us"))
        return "M3 | +" if last == "data" or plural_head else "S3 | +"
    if term.pos == "N" and term.english[:1].isupper():
        return "S3"
    return None


def generate(terms, exceptions, counts, ichidan, everyday=None):
    """The dictionary source lines of the terms (their own entries, then their forms) and the
    number of headwords with their British spellings. EVERYDAY maps the lower-case headwords of
    the system dictionaries' authored sources to the kinds of word they are there."""
    everyday = everyday or {}
    entries, order = {}, []   # headword -> [(pos line, feat, trs)], in first-seen order
    forms, form_order = defaultdict(list), []
    own = {t.english for t in terms}

    def block(table, seq, headword, fine):
        if headword not in table:
            table[headword] = []
            seq.append(headword)
        table[headword].append(fine)
        return len(table[headword])

    errors, made = [], []
    for term in terms:
        try:
            trs = tr_lines(term, ichidan, authored_reading(term, everyday))
        except ClinicalError as e:
            errors.append(str(e))
            continue
        if term.pos in ("N", "NU"):
            # A capitalised noun's plural says its features: the compiler would take it for a name.
            feats = ["P3"] if term.english[:1].isupper() else None
            inflected = [(f, feats) for f in noun_plurals(term, exceptions)]
        elif term.pos in ("V", "VI"):
            inflected = [(f, feats) for f, feats in verb_forms(term, exceptions)]
        else:
            inflected = []
        made.append((term, trs, inflected))
    stop_on(errors)
    # The words that take the medical domain's weight wherever they stand: every form and spelling
    # of a one-word term.
    weighted = set()
    for term, _, inflected in made:
        if " " not in term.english:
            for form in [term.english] + [f for f, _ in inflected]:
                weighted |= {form.lower(), british(form).lower()}
    for term, trs, inflected in made:
        kind = FINE_POS[term.pos]
        weight = domain_weight(term, counts, everyday)
        weights = " ".join(f"{d}:{weight}" for d in term.domains)
        p = term_p(term, weighted)
        p = f" p={p}" if p else ""
        variants = [(term.english, lambda s: s)]
        uk = british(term.english)
        if uk != term.english and uk not in own:
            variants.append((uk, british))
        for headword, spell in variants:
            number = block(entries, order, headword, (f"pos {kind}{p}", base_features(term), trs, weights))
            for form, feats in inflected:
                form = spell(form)
                if form == headword and not feats:
                    continue
                for feat in feats or [None]:
                    block(forms, form_order, form, (f'pos {kind}{p} base="{headword}#{number}"', feat, [], None))
    lines = []
    for table, seq in ((entries, order), (forms, form_order)):
        for headword in seq:
            lines.append(f"@ {headword}")
            for pos_line, feat, trs, weights in table[headword]:
                lines.append(pos_line)
                if feat:
                    lines.append(f"feat {feat}")
                if weights:
                    lines.append(f"weights {weights}")
                lines.extend(trs)
    return lines, len(order)


def main(argv):
    args, mecab, stats, authored = [], "mecab", False, []
    i = 1
    while i < len(argv):
        if argv[i] == "--mecab" and i + 1 < len(argv):
            mecab, i = argv[i + 1], i + 2
        elif argv[i] == "--everyday" and i + 1 < len(argv):
            authored.append(argv[i + 1])
            i += 2
        elif argv[i] == "--stats":
            stats, i = True, i + 1
        else:
            args.append(argv[i])
            i += 1
    if len(args) < 2:
        sys.exit(__doc__)
    wordnet, output, sources = args[0], args[1], args[2:]
    try:
        terms = read_terms(sources)
        if not terms:
            raise ClinicalError("no clinical terms in " + (", ".join(sources) or "no files"))
        exceptions = read_exceptions(wordnet)
        counts = read_counts(wordnet)
        verbs = [j for t in terms if t.pos in ("V", "VI", "ADJ") for j in t.japanese]
        ichidan = ichidan_verbs(verbs, mecab)
        everyday = read_everyday(authored)
        lines, headwords = generate(terms, exceptions, counts, ichidan, everyday)
    except (ClinicalError, general.ImportDataError) as e:
        sys.exit(f"gen_clinical_dictionary: {e}")
    head = ["# The clinical technical dictionary, made by gen_clinical_dictionary.py from "
            "data/dictionaries/clinical/*.txt: do not edit.",
            f"dictionary id={DICTIONARY_ID} domains={DICTIONARY_DOMAINS} features=derived"]
    tmp = output + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write("\n".join(head + lines) + "\n")
    os.replace(tmp, output)
    if stats:
        print(f"{len(terms)} terms, {headwords} headwords with British spellings, "
              f"{sum(1 for l in lines if l.startswith('@'))} entries with forms")


if __name__ == "__main__":
    main(sys.argv)
