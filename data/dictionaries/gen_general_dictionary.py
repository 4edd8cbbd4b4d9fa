#!/usr/bin/env python3
"""Builds the source of the general system dictionary from open lexical data.

    gen_general_dictionary.py EDICT WORDNET_DIR OVERRIDES OUTPUT AUTHORED.dict...

EDICT is the Japanese-English dictionary in EDICT format (EUC-JP), WORDNET_DIR the WordNet 3.0
database directory (index.*, data.*, *.exc, cntlist.rev). OVERRIDES is the authored table of
translations that win over the automatic choice. The first AUTHORED source is the system
dictionary: OUTPUT is that source followed by the imported entries. Every headword an authored
source has is left to it: the import adds only words and forms none of them holds.

The English words are WordNet's lemmas with a translation in EDICT (or in the override table),
multiword entries and phrasal verbs included; their forms come from spelling rules and WordNet's
exception lists. Closed-class words are never imported: the authored sources write them with
their grammar features.
"""
import os
import re
import sys
from collections import defaultdict


class ImportDataError(Exception):
    """A package file that is missing or does not read as what it should be."""


# ---- EDICT ------------------------------------------------------------------------------

# EDICT part-of-speech tags that name a Japanese word class the engine can inflect.
VERB_CLASSES = {
    "v1": "VV", "v5k": "VCk", "v5k-s": "VCik", "v5g": "VCg", "v5s": "VCs", "v5t": "VCt",
    "v5n": "VCn", "v5b": "VCb", "v5m": "VCm", "v5r": "VCr", "v5u": "VCw",
}
POS_TAGS = set(VERB_CLASSES) | {
    "n", "n-adv", "n-t", "n-suf", "n-pref", "n-pr", "vs", "vs-i", "vs-s", "vs-c", "vk", "vz",
    "v5r-i", "v5u-s", "v5aru", "v5uru", "v5k-s", "v2a-s", "v4r", "v4h", "v4k", "v4s", "v4t",
    "v2r-s", "v2h-s", "v2g-s", "v2k-k", "v2r-k", "v2y-s", "v2m-s", "v2t-k", "v2b-k", "v2h-k",
    "v2y-k", "v2s-s", "v2d-s", "v2z-s", "v2a", "vn", "vr", "adj-i", "adj-ix", "adj-na",
    "adj-no", "adj-pn", "adj-t", "adj-f", "adj-ku", "adj-shiku", "adj-nari", "adj-kari",
    "adv", "adv-to", "aux", "aux-v", "aux-adj", "conj", "cop", "cop-da", "ctr", "exp", "int",
    "pn", "pref", "suf", "prt", "num", "unc", "vt", "vi",
}
MISC_TAGS = {
    "P", "uk", "uK", "ik", "iK", "ok", "oK", "io", "ateji", "gikun", "med", "anat", "sl", "arch",
    "abbr", "hon", "hum", "pol", "col", "male", "fem", "vulg", "obs", "obsc", "id", "X", "on-mim",
    "poet", "sens", "rare", "joc", "derog", "fam", "chn", "m-sl", "MA", "Buddh", "Shinto",
    "comp", "food", "geom", "gram", "ling", "math", "mil", "physics", "chem", "biol", "bot",
    "zool", "astron", "baseb", "bus", "econ", "engr", "finc", "geol", "law", "mahj", "music",
    "shogi", "sports", "sumo", "archit", "tsug", "yoji", "proverb", "aphorism", "quote",
    "male-sl", "hist", "dated", "net-sl", "pathol", "physiol", "pharm", "dent", "psych",
    "psy", "surg", "vet", "genet", "biochem", "anat", "embryo", "ent", "gardn", "go", "print",
    "rail", "stat", "telec", "tv", "cards", "film", "fish", "hanaf", "horse", "kabuki",
    "manga", "noh", "ornith", "paleo", "photo", "prowres", "ski", "boxing", "cloth", "elec",
    "electr", "golf", "grmyth", "internet", "jpmyth", "min", "mining", "motor", "mech",
    "audvid", "aviat", "agric", "cryst", "dei", "ecol", "exp", "form", "KSB", "ksb", "kyb",
    "kyu", "nab", "osb", "rkb", "thb", "tsb", "hob", "char", "creat", "ev", "fict", "group",
    "leg", "myth", "obj", "organization", "oth", "person", "place", "product", "relig",
    "serv", "ship", "station", "surname", "unclass", "work", "given", "company",
}
MEDICAL_TAGS = {"med", "anat", "pathol", "physiol", "pharm", "dent", "surg"}
TAG_GROUP = re.compile(r"^\(([A-Za-z0-9\-]+(?:,[A-Za-z0-9\-]+)*)\)\s*")
SENSE_NUMBER = re.compile(r"^\((\d+)\)\s*")
PARENTHESES = re.compile(r"\s*\([^()]*\)")


class Sense:
    __slots__ = ("number", "pos", "tags", "glosses")

    def __init__(self, number, pos):
        self.number, self.pos, self.tags, self.glosses = number, set(pos), set(), []


class Word:
    """One EDICT line: a written form, its reading, its senses and whether it is common."""
    __slots__ = ("kanji", "kana", "senses", "common", "line", "gloss_count")

    def __init__(self, kanji, kana, line):
        self.kanji, self.kana, self.line = kanji, kana, line
        self.senses, self.common, self.gloss_count = [], False, 0

    def usually_kana(self, sense):
        return "uk" in sense.tags


def parse_edict_line(text, number):
    """A Word, or None for a line that is no entry."""
    head, sep, body = text.partition(" /")
    if not sep or not body.endswith("/"):
        return None
    head = head.strip()
    m = re.match(r"^(\S+)(?:\s+\[(\S+)\])?$", head)
    if not m:
        return None
    kanji, kana = m.group(1), m.group(2) or m.group(1)
    word = Word(kanji, kana, number)
    pos, sense = [], None
    for field in body[:-1].split("/"):
        field = field.strip()
        if field == "(P)":
            word.common = True
            continue
        tags, number_seen = [], None
        while field.startswith("("):
            m = TAG_GROUP.match(field)
            if m and all(t in POS_TAGS or t in MISC_TAGS for t in m.group(1).split(",")):
                tags.extend(m.group(1).split(","))
                field = field[m.end():]
                continue
            m = SENSE_NUMBER.match(field)
            if m:
                number_seen = int(m.group(1))
                field = field[m.end():]
                continue
            break
        new_pos = [t for t in tags if t in POS_TAGS]
        if new_pos:
            pos = new_pos
        if sense is None or number_seen is not None:
            sense = Sense(number_seen or 1, pos)
            word.senses.append(sense)
        elif new_pos:
            sense.pos |= set(new_pos)
        if tags:
            sense.tags.update(t for t in tags if t in MISC_TAGS)
        if field:
            sense.glosses.append(field)
            word.gloss_count += 1
    return word if word.senses else None


def read_edict(path):
    """The EDICT file's words; a clear error when the file is missing or does not read as EDICT."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        raise ImportDataError(f"{path}: cannot be read ({e.strerror}); install the Debian package edict")
    words, bad = [], 0
    lines = data.split(b"\n")
    for number, raw in enumerate(lines, 1):
        if not raw.strip():
            continue
        try:
            text = raw.decode("euc_jp")
        except UnicodeDecodeError:
            bad += 1
            continue
        word = parse_edict_line(text, number)
        if word is None:
            bad += 1
        elif number > 1:
            words.append(word)
    if not words or bad > len(words) // 20:
        raise ImportDataError(f"{path}: not an EDICT file in EUC-JP ({len(words)} entries read, "
                              f"{bad} lines refused)")
    return words


# ---- WordNet -----------------------------------------------------------------------------

WN_POS = {"noun": "n", "verb": "v", "adj": "a", "adv": "r"}
SS_TYPE_POS = {"1": "n", "2": "v", "3": "a", "4": "r", "5": "a", "n": "n", "v": "v", "a": "a",
               "s": "a", "r": "r"}
LEXFILES = {5: "animal", 8: "body", 13: "food", 18: "person", 27: "substance", 28: "time"}
# Verb frames with a direct object, and frames without one.
TRANSITIVE_FRAMES = {8, 9, 10, 11, 14, 15, 16, 17, 18, 19, 20, 21, 24, 25, 30, 31}
INTRANSITIVE_FRAMES = {1, 2, 3, 4, 6, 7, 12, 13, 22, 23, 27}
# "Somebody ----s that CLAUSE": a verb with this frame in one of its first three senses takes a
# clause without "that" ("I think he is right"); the grammar gives that reading to no other verb
# (takes=clause). The spellings WordNet lacks or frames otherwise are added by hand.
CLAUSE_FRAME = 26
CLAUSE_SENSES = 3
# Verbs of naming take an object and what it is called, also in the passive ("is called", "a sugar
# called glucose"): takes=naming.
NAMING_VERBS = {"name", "term", "label", "dub", "christen", "nickname"}
# Verbs of perception take an object and a bare infinitive ("heard him leave") though they take a
# clause too; no other verb that takes a clause does ("I think you have a fever" is a clause):
# takes=bare_infinitive.
PERCEPTION_VERBS = {"hear", "notice", "watch", "observe"}
# A verb of becoming has no passive: its participle (the base form, "become") never stands alone
# for one after a noun (takes=becoming).
BECOMING_VERBS = {"become"}
# A linking verb takes a noun that its subject still is ("Sepsis remains a leading cause of death"),
# never an object (takes=linking).
LINKING_VERBS = {"remain"}
# Verbs that take an object and a passive participle of what is done to it ("got the results
# checked", "heard his name called"): takes=complement. After any other verb such a participle is a
# reduced relative of the object ("reviewed trials published in 2010").
COMPLEMENT_VERBS = {"get", "hear", "watch", "notice", "prefer"}
# Verbs that take an object but before "and" and another verb go without one ("stop and take a rest",
# "waited and watched the sky") or "or" ("drive or operate machinery"): they share no object with the verb
# after it (takes=alone).
ALONE_VERBS = {"stop", "wait", "sit", "stand", "rest", "pause", "relax", "stay", "hurry", "hesitate",
               "kneel", "lie", "smile", "nod", "listen", "look", "laugh", "cry", "stretch", "exercise", "breathe",
               "drive", "smoke", "swim"}
# Verbs whose participle names what a thing is related to after "to" ("related to stress", "linked to
# work"): the word after "to" is a noun even when it is also a verb (takes=to_phrase).
TO_PHRASE_VERBS = {"relate", "link"}
# Verbs that take "to" and a verb, before it or after an object, and may leave that verb out when it was just said
# ("if you want to", "unless I tell you to", "I meant to, but I forgot to"): takes=infinitive. No verb whose "to"
# is mostly a preposition ("lead to", "refer to") is one of them.
INFINITIVE_VERBS = {"want", "need", "wish", "love", "hate", "prefer", "try", "attempt", "forget", "remember",
                    "mean", "intend", "plan", "hope", "expect", "agree", "refuse", "promise", "decide", "choose", "offer",
                    "afford", "manage", "dare", "pretend", "tend", "ask", "tell", "allow", "permit", "advise", "remind",
                    "encourage", "instruct", "order", "urge", "warn", "force", "persuade", "request"}
CLAUSE_VERBS_TOO = {"mean", "insist", "realise", "recognise", "wish", "look like", "seem like", "sound like", "feel like",
                    "make sure", "make certain", "find out", "point out", "figure out",
                    # what a thing is considered to be, also said by an adjective ("was considered significant")
                    "consider"}


# Semantic classes of nouns by WordNet's hypernyms: a noun whose first sense lies below one of
# these synsets (a lemma and its sense number) takes the class (an atom of the semantic
# hierarchy); the nearest one wins. They let a verb choose its sense by its object ("play"
# tennis する, the piano 弾く, the flute 吹く) and a rule see what a noun is.
HYPERNYM_CLASSES = [
    ("musical instrument", 1, "instrument"), ("wind instrument", 1, "wind_instrument"),
    ("sport", 1, "game"), ("game", 1, "game"), ("card game", 1, "card_game"),
    ("vehicle", 1, "vehicle"), ("public transport", 1, "vehicle"), ("car", 1, "car"), ("train", 1, "train"), ("boat", 1, "boat"),
    ("aircraft", 1, "aircraft"), ("beverage", 1, "drink"), ("clothing", 1, "clothing"),
    ("time unit", 1, "duration"), ("time period", 1, "time"), ("animal", 1, "animal"),
    ("building", 1, "building"), ("language", 1, "language"), ("disease", 1, "disease"),
    ("money", 1, "money"), ("weather", 1, "weather"), ("tool", 1, "tool"),
]


class Lemma:
    __slots__ = ("text", "pos", "senses", "lexfile", "transitive", "intransitive", "count", "semantic",
                 "clause")

    def __init__(self, text, pos):
        self.text, self.pos, self.senses = text, pos, []
        self.lexfile, self.transitive, self.intransitive, self.count = None, False, False, 0
        self.semantic = None
        self.clause = text.lower() in CLAUSE_VERBS_TOO and pos == "v"


def wordnet_file(directory, name):
    path = os.path.join(directory, name)
    try:
        with open(path, encoding="latin-1") as f:
            return path, f.read().splitlines()
    except OSError as e:
        raise ImportDataError(f"{path}: cannot be read ({e.strerror}); install the Debian package wordnet-base")


def read_wordnet(directory):
    """Lemmas by (lower-case text, pos) with their senses' lexicographer file, transitivity, tag
    count and written case; and the exception lists by pos, form -> bases."""
    lemmas = {}
    for name, pos in WN_POS.items():
        path, lines = wordnet_file(directory, "index." + name)
        read = 0
        for line in lines:
            if line.startswith(" ") or not line.strip():
                continue
            f = line.split()
            try:
                synsets, pointers = int(f[2]), int(f[3])
                offsets = f[6 + pointers:6 + pointers + synsets]
            except (ValueError, IndexError):
                raise ImportDataError(f"{path}: line \"{line[:60]}\" is no WordNet index line")
            if len(offsets) != synsets:
                raise ImportDataError(f"{path}: line \"{line[:60]}\" is no WordNet index line")
            lemma = Lemma(f[0].replace("_", " "), pos)
            lemma.senses = offsets
            lemmas[(lemma.text, pos)] = lemma
            read += 1
        if read == 0:
            raise ImportDataError(f"{path}: no WordNet index lines")
    case, hypernyms = {}, {}
    for name, pos in WN_POS.items():
        path, lines = wordnet_file(directory, "data." + name)
        synsets = {}
        for line in lines:
            if line.startswith(" ") or not line.strip():
                continue
            head = line.split(" | ", 1)[0].split()
            try:
                lexfile, count = int(head[1]), int(head[3], 16)
                words = [re.sub(r"\(.*\)$", "", head[4 + 2 * i]) for i in range(count)]
                rest = 4 + 2 * count
                pointers = int(head[rest])
                if pos == "n":
                    hypernyms[head[0]] = [head[rest + 2 + 4 * i] for i in range(pointers)
                                          if head[rest + 1 + 4 * i] in ("@", "@i") and head[rest + 3 + 4 * i] == "n"]
                rest += 1 + 4 * pointers
                frames = []
                if pos == "v" and rest < len(head):
                    for i in range(int(head[rest])):
                        frames.append((int(head[rest + 2 + 3 * i]), int(head[rest + 3 + 3 * i], 16)))
            except (ValueError, IndexError):
                raise ImportDataError(f"{path}: line \"{line[:60]}\" is no WordNet data line")
            synsets[head[0]] = (lexfile, words, frames)
            for w in words:
                key = w.lower()
                if key not in case or (case[key] != key and w == key):
                    case[key] = w
        if not synsets:
            raise ImportDataError(f"{path}: no WordNet data lines")
        for (text, p), lemma in lemmas.items():
            if p != pos:
                continue
            first = synsets.get(lemma.senses[0]) if lemma.senses else None
            if first is None:
                raise ImportDataError(f"{path}: synset {lemma.senses[0]} of \"{text}\" is missing")
            lemma.lexfile = LEXFILES.get(first[0])
            if pos == "v":
                for sense, offset in enumerate(lemma.senses[:max(2, CLAUSE_SENSES)]):
                    _, words, frames = synsets.get(offset, (0, [], []))
                    index = next((i + 1 for i, w in enumerate(words) if w.lower().replace("_", " ") == text), 0)
                    for frame, word in frames:
                        if word in (0, index):
                            if sense < 2:
                                lemma.transitive |= frame in TRANSITIVE_FRAMES
                                lemma.intransitive |= frame in INTRANSITIVE_FRAMES
                            lemma.clause |= frame == CLAUSE_FRAME and sense < CLAUSE_SENSES
    classify_by_hypernyms(lemmas, hypernyms)
    path, lines = wordnet_file(directory, "cntlist.rev")
    for line in lines:
        f = line.split()
        if len(f) != 3 or "%" not in f[0]:
            raise ImportDataError(f"{path}: line \"{line[:60]}\" is no sense-count line")
        text, key = f[0].split("%", 1)
        lemma = lemmas.get((text.replace("_", " "), SS_TYPE_POS.get(key[:1], "")))
        if lemma:
            lemma.count += int(f[2])
    for lemma in lemmas.values():
        written = case.get(lemma.text.replace(" ", "_"), lemma.text).replace("_", " ")
        lemma.text = written if written.lower() == lemma.text else lemma.text
    exceptions = {}
    for name, pos in WN_POS.items():
        path, lines = wordnet_file(directory, name + ".exc")
        table = defaultdict(list)
        for line in lines:
            f = line.split()
            if not f:
                continue
            if len(f) < 2:
                raise ImportDataError(f"{path}: line \"{line[:60]}\" is no exception line")
            for base in f[1:]:
                table[base.replace("_", " ")].append(f[0].replace("_", " "))
        exceptions[pos] = table
    add_closed_up_verbs(exceptions["v"])
    return lemmas, exceptions


def add_closed_up_verbs(table):
    """Gives a verb written closed up the irregular forms the exception list has only for its
    hyphenated spelling: "breastfeed" is "breastfed" as "breast-feed" is "breast-fed", where the
    spelling rules alone would write "breastfeeded"."""
    for base, forms in list(table.items()):
        closed = base.replace("-", "")
        if closed != base and " " not in base and closed not in table:
            table[closed] = [f.replace("-", "") for f in forms]


def classify_by_hypernyms(lemmas, hypernyms):
    """Each noun lemma's semantic class: that of the nearest synset of HYPERNYM_CLASSES above its
    first sense, breadth first; None when there is none."""
    classes = {}
    for text, sense, atom in HYPERNYM_CLASSES:
        lemma = lemmas.get((text, "n"))
        if lemma is not None and len(lemma.senses) >= sense:
            classes[lemma.senses[sense - 1]] = atom
    for (text, pos), lemma in lemmas.items():
        if pos != "n" or not lemma.senses:
            continue
        seen, level = set(), [lemma.senses[0]]
        while level and lemma.semantic is None:
            found = [classes[o] for o in level if o in classes]
            if found:
                lemma.semantic = found[0]
                break
            seen.update(level)
            level = [h for o in level for h in hypernyms.get(o, ()) if h not in seen]


# ---- Authored sources and the override table ------------------------------------------------

class AuthoredEntry:
    def __init__(self, headword):
        self.headword, self.finepos = headword, []  # (pos, base?, [tr lines])


def read_authored(path):
    entries = []
    try:
        with open(path, encoding="utf-8") as f:
            for line in f:
                line = line.strip()
                if line.startswith("@"):
                    entries.append(AuthoredEntry(line[1:].strip()))
                elif line.startswith("pos ") and entries:
                    words = line.split()
                    entries[-1].finepos.append([words[1], "base=" in line, []])
                elif line.startswith("tr ") and entries and entries[-1].finepos:
                    entries[-1].finepos[-1][2].append(line)
    except OSError as e:
        raise ImportDataError(f"{path}: cannot be read ({e.strerror})")
    return entries


OVERRIDE_POS = {"n", "v", "vt", "vi", "a", "r"}
CONJUGATION = set(VERB_CLASSES) | {"vs", "adj-i", "adj-na", "adj-no", "n", "adv"}


VERB_OR_SURU = set(VERB_CLASSES) | {"vs"}
CLASSES_OF_POS = {"n": {"n"}, "v": VERB_OR_SURU, "vt": VERB_OR_SURU, "vi": VERB_OR_SURU,
                  "a": {"adj-i", "adj-na", "adj-no"}, "r": {"adv"}}


class Override:
    def __init__(self, headword, pos, choices, sem, case=None, weight=None):
        self.headword, self.pos, self.choices, self.sem, self.case = headword, pos, choices, sem, case
        self.weight = weight
        # A verb said both ways has a vt line and a vi line: the vt one holds the vi one here
        # (a window broken 壊す, a window that breaks 壊れる).
        self.intransitive = None


# The particle a verb's object takes instead of を ("meet" に会う, "marry" と結婚する), by its
# romaji in the override table.
CASE_PARTICLES = {"ni", "to", "kara", "de", "ga", "no"}


def read_overrides(path):
    """headword | pos | japanese class; japanese class ... [| sem=class] [| case=particle] [| p=weight]:
    the translations that win over the automatic choice; "-" leaves the word out of that part of
    speech."""
    table = {}
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError as e:
        raise ImportDataError(f"{path}: cannot be read ({e.strerror})")
    for number, line in enumerate(lines, 1):
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        where = f"{path}:{number}"
        fields = [x.strip() for x in line.split("|")]
        if len(fields) not in (3, 4, 5, 6):
            raise ImportDataError(f"{where}: an override is \"headword | pos | japanese class\"")
        headword, pos, japanese = fields[:3]
        if pos not in OVERRIDE_POS:
            raise ImportDataError(f"{where}: unknown part of speech \"{pos}\" (n, v, vt, vi, a, r)")
        sem = case = weight = None
        for extra in fields[3:]:
            if extra.startswith("sem=") and sem is None:
                sem = extra[4:]
            elif extra.startswith("p=") and weight is None and pos == "n":
                # A noun spelt as a gerund ("studying") stays, weighed below the verb's -ing form,
                # so that the parser takes it only where a gerund cannot stand ("my studying").
                try:
                    weight = int(extra[2:])
                except ValueError:
                    raise ImportDataError(f"{where}: a weight is p=<integer> (in 1/2048)") from None
                if not -2048 < weight < 0:
                    raise ImportDataError(f"{where}: a noun's weight lies between -2048 and 0, below the default")
            elif extra.startswith("case=") and case is None and pos in ("v", "vt"):
                case = extra[5:]
                if case not in CASE_PARTICLES:
                    raise ImportDataError(f"{where}: unknown object particle \"{case}\" ({', '.join(sorted(CASE_PARTICLES))})")
            else:
                raise ImportDataError(f"{where}: a further field is sem=<class>, p=<weight> for a noun, "
                                      "or case=<particle> for a transitive verb")
        choices = []
        if japanese != "-":
            for choice in japanese.split(";"):
                parts = choice.split()
                if len(parts) != 2 or parts[1] not in CONJUGATION:
                    raise ImportDataError(f"{where}: \"{choice.strip()}\" is no \"japanese class\" pair")
                # An adjective that is a state in Japanese is a verb there: "tired" 疲れている,
                # "married" 結婚している (the ichidan form of ている).
                state = pos == "a" and parts[1] == "v1" and parts[0].endswith(("ている", "でいる"))
                if parts[1] not in CLASSES_OF_POS[pos] and not state:
                    raise ImportDataError(f"{where}: class {parts[1]} is no translation of a word of pos {pos}")
                if not parts[0].endswith(LAST_KANA.get(parts[1], "")):
                    raise ImportDataError(f"{where}: \"{parts[0]}\" does not end as a word of class {parts[1]}")
                if not shift_jis_safe(parts[0]):
                    raise ImportDataError(f"{where}: \"{parts[0]}\" has a character without a Shift-JIS form")
                choices.append((parts[0], parts[1]))
        key = (headword.lower(), "v" if pos in ("vt", "vi") else pos)
        override = Override(headword, pos, choices, sem, case, weight)
        if key in table:
            first = table[key]
            if {first.pos, pos} != {"vt", "vi"} or first.intransitive or not choices or not first.choices:
                raise ImportDataError(f"{where}: a second override of \"{headword}\" as {pos}")
            transitive, intransitive = (first, override) if pos == "vi" else (override, first)
            transitive.intransitive = intransitive
            table[key] = transitive
            continue
        table[key] = override
    return table


# ---- Choosing the Japanese ----------------------------------------------------------------

# Verbs ending in 行く (押して行く, 連れていく) conjugate as 行く does (行って, not 行いて), whatever
# class EDICT gives them.
GO_ENDINGS = ("行く", "ていく", "でいく")


def cooked(japanese, klass):
    """The cooked translation and Japanese part of speech of a dictionary form of a class."""
    if klass == "v5k" and japanese.endswith(GO_ENDINGS):
        klass = "v5k-s"
    if klass in VERB_CLASSES:
        if klass == "v1":
            return "{" + japanese[:-1] + "}-", "VV"
        ending = {"v5k": "k", "v5k-s": "k", "v5g": "g", "v5s": "s", "v5t": "t", "v5n": "n",
                  "v5b": "b", "v5m": "m", "v5r": "r", "v5u": "w"}[klass]
        return "{" + japanese[:-1] + "}" + ending + "-", VERB_CLASSES[klass]
    if klass == "vs":
        return "{" + japanese + "}s-", "Vsus"
    if klass == "adj-i":
        return "{" + japanese[:-1] + "}-", "ADJ"
    return "{" + japanese + "}", {"adj-na": "NAna", "adj-no": "NAno", "n": "N", "adv": "ADV"}[klass]


def shift_jis_safe(text):
    try:
        text.encode("shift_jis")
        return True
    except UnicodeEncodeError:
        return False


# The class a translation of an English part of speech takes from a sense's EDICT tags, best
# first.
LAST_KANA = {"v1": "る", "v5k": "く", "v5k-s": "く", "v5g": "ぐ", "v5s": "す", "v5t": "つ", "v5n": "ぬ",
             "v5b": "ぶ", "v5m": "む", "v5r": "る", "v5u": "う", "adj-i": "い"}


PLAIN_VS_EXCLUDED = {"chn", "sl", "m-sl", "arch", "vulg", "derog", "joc", "on-mim", "col", "fam", "obs", "poet"}


def classes_for(pos, sense_pos, verb_gloss):
    out = []
    if pos == "n":
        if sense_pos & {"n", "n-adv", "n-t"}:
            out.append("n")
    elif pos == "v":
        if verb_gloss:
            out += [t for t in VERB_CLASSES if t in sense_pos]  # in a fixed order, never the set's
        # A sense tagged (vs) alone belongs to a noun tagged in an earlier sense ("記録 (n) record
        # ... (vs) to document"): its "to" gloss names the する verb.
        if "vs" in sense_pos and ("n" in sense_pos or verb_gloss):
            out.append("vs")
    elif pos == "a":
        out += [t for t in ("adj-i", "adj-na", "adj-no") if t in sense_pos]
    elif pos == "r":
        if "adv" in sense_pos:
            out.append("adv")
    return out


class Candidate:
    __slots__ = ("key", "japanese", "klass", "medical")

    def __init__(self, key, japanese, klass, medical):
        self.key, self.japanese, self.klass, self.medical = key, japanese, klass, medical


def gloss_index(words):
    """(gloss without parentheses, lower case, "to " kept) -> [(word, sense, position, exact)]."""
    index = defaultdict(list)
    for word in words:
        for sense in word.senses:
            for i, gloss in enumerate(sense.glosses):
                plain = PARENTHESES.sub("", gloss).strip()
                if plain and len(plain) < 40:
                    index[plain.lower()].append((word, sense, i, plain == gloss))
    return index


def candidates(index, text, pos):
    key = text.lower()
    found = []

    def take(gloss, verb_gloss):
        for word, sense, position, exact in index.get(gloss, ()):
            classes = classes_for(pos, sense.pos, verb_gloss)
            if "vs" in classes and "n" not in sense.pos and (
                    sense.tags & PLAIN_VS_EXCLUDED or not any("n" in s.pos for s in word.senses)):
                # A (vs) sense alone is taken only under a noun, and not from a child's, slang or
                # mimetic word (おんり "to get down", うろうろ).
                classes.remove("vs")
            for rank, klass in enumerate(classes):
                japanese = word.kana if word.usually_kana(sense) else word.kanji
                if not shift_jis_safe(japanese) or not re.search(r"[\u3040-\u30ff\u4e00-\u9fff]", japanese):
                    continue
                if not japanese.endswith(LAST_KANA.get(klass, "")):
                    continue
                found.append(Candidate(
                    (not word.common, not verb_gloss if pos == "v" else False, sense.number, position,
                     not exact, rank, -word.gloss_count, word.line),
                    japanese, klass, bool(sense.tags & MEDICAL_TAGS)))

    for gloss, verb_gloss in ((("to " + key, True), (key, False)) if pos == "v" else ((key, False),)):
        take(gloss, verb_gloss)
    if not found and pos == "v":
        # EDICT often glosses a verb only with the preposition its object takes ("to compensate
        # for", "to cope with"): such a gloss serves a verb that has none of its own.
        for preposition in sorted(PREPOSITIONS):
            take(f"to {key} {preposition}", True)
    if not found and pos == "n" and re.fullmatch(r"[a-z][a-z -]{2,}", text):
        # EDICT glosses some nouns only in the plural ("grandparents", 祖父母): that gloss serves
        # the singular lemma that has none of its own. Not for names and abbreviations, whose
        # plural may spell another word ("Anu", "h").
        take(plural(key), False)
    if not found:
        # WordNet holds both spellings of many words ("analyse", "analyze") where EDICT glosses
        # only one: the other spelling's gloss serves.
        for variant in spelling_variants(key):
            for gloss, verb_gloss in ((("to " + variant, True), (variant, False)) if pos == "v" else ((variant, False),)):
                take(gloss, verb_gloss)
            if found:
                break
    found.sort(key=lambda c: c.key)
    return found


# British endings and their American spellings, each way; only whole words of the pattern change.
SPELLING_PAIRS = (
    (r"([a-z]{2})ys(e|er)$", r"\1yz\2"), (r"([a-z]{3})is(e|er|ation|ations)$", r"\1iz\2"),
    (r"([a-z]{2}[^aeiou])our(s|ed|ful|less|able)?$", r"\1or\2"), (r"([a-z]{2}[^aeiou])tre(s)?$", r"\1ter\2"),
    (r"([a-z]{2})ogue$", r"\1og"), (r"^(an|h|h?p)ae(m|s|d)(?=[a-z]{2})", r"\1e\2"), (r"^(|f|di|man|mon)oe(?=[a-z]{3})", r"\1e"),
)


def spelling_variants(word):
    """The other spellings of a word in British or American English, as EDICT might gloss it:
    "analyse" analyze, "organisation" organization, "colour" color, "centre" center, "paediatric"
    pediatric (and back: "organize" organise, "paralyze" paralyse)."""
    out = []
    if " " in word:
        return out
    every = word
    for british, american in SPELLING_PAIRS:
        if re.search(british, word):
            out.append(re.sub(british, american, word))
            every = re.sub(british, american, every)
    out.append(every)  # "manoeuvre" maneuver
    for british, american in ((r"([a-z]{2})yz(e|er)$", r"\1ys\2"), (r"([a-z]{3})iz(e|er|ation|ations)$", r"\1is\2")):
        if re.search(british, word):
            out.append(re.sub(british, american, word))
    return list(dict.fromkeys(w for w in out if w != word))


# ---- Forms --------------------------------------------------------------------------------

VOWELS = "aeiou"


def syllables(word):
    return len(re.findall(r"[aeiouy]+", word.lower().rstrip("e"))) or 1


def doubles(word):
    """Whether a final consonant doubles before -ed, -ing, -er: one syllable, consonant-vowel-consonant."""
    w = word.lower()
    return (len(w) >= 3 and syllables(w) == 1 and w[-1] not in VOWELS + "wxy"
            and w[-2] in VOWELS and w[-3] not in VOWELS)


# Words whose final "ch" is spoken as k take a plain -s: stomachs, epochs, monarchs.
HARD_CH = re.compile(r"(^|[^a-z])(stomach|epoch|monarch|eunuch|loch|triptych|patriarch|matriarch|"
                     r"oligarch|tetrarch|hierarch|heresiarch|tech)$")


def s_form(word, sibilants=r"(s|x|z|ch|sh)$"):
    """A plural or third-person form: -es after a sibilant, -ies after a consonant and y."""
    if HARD_CH.search(word.lower()):
        return word + "s"
    if re.search(sibilants, word):
        return word + "es"
    if re.search(r"[^aeiou]y$", word):
        return word[:-1] + "ies"
    return word + "s"


def plural(noun):
    return s_form(noun)


def third_person(verb):
    return s_form(verb, r"(s|x|z|ch|sh|o)$")


def past(verb):
    if verb.endswith("e"):
        return verb + "d"
    if re.search(r"[^aeiou]y$", verb):
        return verb[:-1] + "ied"
    return verb + verb[-1] + "ed" if doubles(verb) else verb + "ed"


def present_participle(verb):
    if verb.endswith("ie"):
        return verb[:-2] + "ying"
    if verb.endswith("e") and not re.search(r"(ee|ye|oe)$", verb):
        return verb[:-1] + "ing"
    return verb + verb[-1] + "ing" if doubles(verb) else verb + "ing"


def graded(adjective, suffix):
    if adjective.endswith("e"):
        return adjective + suffix[1:]
    if re.search(r"[^aeiou]y$", adjective):
        return adjective[:-1] + "i" + suffix
    return adjective + adjective[-1] + suffix if doubles(adjective) else adjective + suffix


def derived_verb_features(form, base):
    """The features the compiler reads from a regular verb form; [] for an irregular one."""
    if form == base:
        return ["B0M"]
    if form.endswith("ing") and len(form) > 3:
        return ["G0M"]
    y = base[:-1] if base.endswith("y") else base
    if form in (base + "s", base + "es", y + "ies"):
        return ["R3S"]
    if form in (base + "ed", base + "d", y + "ied", base + base[-1:] + "ed"):
        return ["P0M", "E0M"]
    return []


# Verbs whose past and participle are spelt as the base: the exception lists leave them out.
UNCHANGED_PAST = set("""
bet bid broadcast burst cast cost cut forecast hit hurt let put quit read rid set shed shut slit
split spread thrust upset
""".split())
PARTICIPLE_ONLY = re.compile(r"(en|wn|ne|un|ung|unk|ain|orn|um)$")
# The third person of "have" is in the exception lists beside its past: it is no past.
IRREGULAR_THIRD_PERSON = {"have": "has"}
# Verbs whose participle is the base form: their one exception form is the past only.
PARTICIPLE_IS_BASE = {"run", "come", "become", "overcome", "outrun", "overrun", "rerun"}
# Verbs whose regular past in -ed is as usual as the one the exception lists give ("dreamed"
# beside "dreamt", "learned" beside "learnt"), and "lie", whose regular "lied" is the past of
# telling a lie: the regular form is made too. So is it for the verbs whose one exception is
# their participle in -n ("shown", "sewn", "proven", "swollen"): their past is regular ("showed
# off", "swelled up"), which the exception list does not say.
REGULAR_PAST_TOO = {"burn", "dream", "dwell", "kneel", "lean", "leap", "learn", "lie", "smell", "spell",
                    "spill", "spoil", "show", "sew", "mow", "sow", "saw", "hew", "strew", "prove", "shave",
                    "swell", "melt", "overflow", "work"}


# The forms of "be" in a unit ("is afraid of", "'m proud of"), with their features.
BE_FORMS = [("am", ["R1S"]), ("'m", ["R1S"]), ("is", ["R3S"]), ("'s", ["R3S"]), ("are", ["R0P"]),
            ("'re", ["R0P"]), ("was", ["P0S"]), ("were", ["P0P"]), ("been", ["E0M"]), ("being", ["G0M"])]


def verb_forms(verb, exceptions):
    """(form, [features] or None for the compiler's own) of a verb, exceptions first."""
    head, _, rest = verb.partition(" ")
    tail = " " + rest if rest else ""
    if head == "be" and rest:
        return [(f + tail, features) for f, features in BE_FORMS]
    forms = []
    irregular = [f for f in exceptions.get(head, []) if " " not in f and f != head]
    pasts, participles = [], []
    unchanged = head in UNCHANGED_PAST or head in exceptions.get(head, [])
    if unchanged:
        forms.append((verb, ["P0M", "E0M"]))
    for f in irregular:
        if f == IRREGULAR_THIRD_PERSON.get(head):
            forms.append((f + tail, ["R3S"]))
        elif f.endswith("ing"):
            forms.append((f + tail, None if derived_verb_features(f, head) else ["G0M"]))
        elif derived_verb_features(f, head) == ["R3S"]:
            forms.append((f + tail, None))
        elif derived_verb_features(f, head):
            pasts.append(f)
        elif PARTICIPLE_ONLY.search(f) and len(irregular) > 1:
            participles.append(f)
        else:
            pasts.append(f)
    for f in pasts:
        regular = derived_verb_features(f, head)
        both = not participles and head not in PARTICIPLE_IS_BASE
        forms.append((f + tail, None if regular and both else ["P0M", "E0M"] if both else ["P0M"]))
    for f in participles:
        forms.append((f + tail, ["E0M"]))
    if not any(f.endswith("ing") for f in irregular):
        forms.append((present_participle(head) + tail, None))
    if (not pasts and not participles and not unchanged) or head in REGULAR_PAST_TOO:
        forms.append((past(head) + tail, None))
    if head not in IRREGULAR_THIRD_PERSON:
        forms.append((third_person(head) + tail, None))
    if head in PARTICIPLE_IS_BASE:
        forms.append((verb, ["E0M"]))  # "has come", spelt as the base
    seen, out = set(), []
    for form, features in forms:
        if form not in seen and (form != verb or unchanged or head in PARTICIPLE_IS_BASE):
            seen.add(form)
            out.append((form, features))
    return out


def verb_form_shadowing(lemmas, exceptions):
    """shadowed(verb, form) -> whether a regular form of a one-word verb is spelt as a form of a
    more frequent verb and so is that verb's only: "singing" is no form of "singe" (焦がす), nor
    "putting" of "putt"; the rarer verb's spelling rule meets the other's real form."""
    owner = {}
    for (text, pos), lemma in lemmas.items():
        if pos != "v" or " " in text:
            continue
        head = text.lower()
        for form in {f.lower() for f, _ in verb_forms(head, exceptions)} - {head}:
            best = owner.get(form)
            if best is None or lemma.count > best[1]:
                owner[form] = (head, lemma.count)

    def shadowed(verb, form):
        best = owner.get(form.lower())
        return best is not None and best[0] != verb.lower() and form.lower() != verb.lower() \
            and form.lower() in {present_participle(verb.lower()), past(verb.lower()), third_person(verb.lower())} \
            and best[1] > lemmas[(verb, "v")].count
    return shadowed


def noun_forms(noun, exceptions):
    words = noun.split(" ")
    last = words[-1]
    irregular = [f for f in exceptions.get(last, []) if " " not in f] or \
        [f for f in exceptions.get(noun, [])]
    # The noun list leads a gerund back to its noun ("crying" to "cry"): that is the verb's form,
    # no plural, and as a noun it would read "the baby's crying" as a cry (叫び).
    if not last.endswith("ing"):
        irregular = [f for f in irregular if not f.endswith("ing")]
    plurals = [f if noun in exceptions and f in exceptions[noun] else " ".join(words[:-1] + [f])
               for f in irregular]
    # The exception lists also hold rare plurals beside the usual one ("brethren"): the
    # regular plural is always made.
    regular = " ".join(words[:-1] + [plural(last)])
    if regular not in plurals:
        plurals.append(regular)
    return [p for p in plurals if p != noun]


def compound_man_plurals(lemmas, noun_exceptions):
    """The noun exception lists with the plural in -men of each compound of "man" they lack
    ("policemen", "businessmen", "Englishmen"): a noun in -man whose first part is itself a word.
    "German", "human" and "Roman" stay regular."""
    words = {text.lower() for text, _ in lemmas}
    out = defaultdict(list, noun_exceptions)
    for text, pos in lemmas:
        if pos == "n" and text.lower().endswith("man") and " " not in text and text not in noun_exceptions \
                and len(text) > 6 and text[:-3].lower().rstrip("-") in words:
            out[text] = [text[:-3] + "men"]
    return out


def adjective_forms(adjective, exceptions, shadowed=lambda form: False):
    """(form, feature or None for the compiler's own) of an adjective's comparative and
    superlative. A regular form is left out where shadowed(form) says the spelling belongs to
    another word ("number" is no form of "numb")."""
    irregular = exceptions.get(adjective, [])
    if irregular:
        return [(f, "C" if f.endswith("er") or f in ("worse", "less") else "S") for f in irregular]
    # Of two syllables, those in -y, -er, -ow and -le grade with endings ("cleverer", "narrower",
    # "simpler"); the others take "more".
    if " " in adjective or not (syllables(adjective) == 1 or
                                (syllables(adjective) == 2 and re.search(r"(y|er|ow|[^aeiou]le)$", adjective))):
        return []
    out = []
    for suffix, feature in (("er", "C"), ("est", "S")):
        form = graded(adjective, suffix)
        if form != adjective and not shadowed(form):
            out.append((form, None if derived_grade(form, adjective) == feature else feature))
    return out


# Japanese classes of an adjective that grades: a relational adjective (の) has no comparative.
GRADED_CLASSES = {"adj-i", "adj-na", "ADJ", "NAna"}


def grade_shadowing(lemmas):
    """shadowing(adjective lemma, gradable) -> shadowed(form): whether a regular comparative or
    superlative that is spelt as another WordNet lemma is that lemma's only. It is the
    adjective's form too ("warmer", "cooler", "closer", beside the nouns) when the adjective
    grades and is used more than four times as often as the other words of that spelling; it never is when another
    adjective is spelt so ("greater" has its own entry) or a more frequent word ("number",
    "owner", "liver")."""
    counts, adjectives = defaultdict(int), set()
    for (text, pos), lemma in lemmas.items():
        counts[text] += lemma.count
        if pos == "a":
            adjectives.add(text)

    def shadowing(lemma, gradable):
        def shadowed(form):
            key = form.lower()
            if key not in counts:
                return False
            return not gradable or key in adjectives or 4 * counts[key] >= lemma.count
        return shadowed
    return shadowing


def derived_grade(form, base):
    return "C" if form.endswith("er") else "S" if form.endswith("st") else ""


# ---- Writing ------------------------------------------------------------------------------

# Closed-class words are authored by hand with their grammar features; the import never
# adds them, even where WordNet lists them under an open class ("all" as an adverb).
CLOSED_CLASS = set("""
a about above across after against ago all almost along already also although always am among an
and another any anybody anyone anything anywhere are around as at away back be because been before
behind being below beneath beside besides between beyond both but by can cannot could did do does
doing done down during each either else enough even ever every everybody everyone everything
everywhere except few for from had has have having he her here hers herself him himself his how
however i if in inside into is it its itself just less like many may me might mine more most much
must my myself near neither never no nobody none noone nor not nothing now nowhere of off often on
once one only onto or other others otherwise our ours ourselves out outside over own per please
quite rather same several shall she should since so some somebody someone something sometimes
somewhere still such than that the their theirs them themselves then there these they this those
though through throughout thus till to too toward towards under underneath unless unlike until up
upon us very via was we were what whatever when whenever where wherever whether which while who
whoever whom whose why will with within without would yet you your yours yourself yourselves
""".split())

# The particles of phrasal verbs. A verb with a preposition ("play in", "look at") is left to
# the grammar, which builds it as a verb and a prepositional phrase: as one word it would take
# "played in the park" for a phrasal verb.
PARTICLES = {"up", "down", "out", "off", "back", "away", "forward", "out of", "up with", "away with"}
PREPOSITIONS = {"in", "on", "at", "to", "for", "with", "from", "of", "into", "about", "over", "through",
                "around", "by", "after", "like", "onto", "upon", "across", "against", "along", "as"}

SEM = {"person": "human", "body": "body_part", "food": "food", "substance": "substance"}


# A multiword entry ("at all", "look after", "credit card") means more than its words read one by
# one; the parser weighs it against that literal reading, with this much more likelihood (a
# p-value in 1/2048) for each word beyond the first.
MULTIWORD_P, MULTIWORD_P_MAX = 384, 1024


def write_block(lines, headword, finepos):
    lines.append(f"@ {headword}")
    extra = headword.count(" ")
    for pos_line, feat, trs in finepos:
        if extra and " p=" not in pos_line:
            words = pos_line.split(" ", 2)
            words.insert(2, f"p={min(MULTIWORD_P * extra, MULTIWORD_P_MAX)}")
            pos_line = " ".join(words)
        lines.append(pos_line)
        if feat:
            lines.append(f"feat {feat}")
        lines.extend(trs)


def tr_lines(choices, sem, case=None):
    out = []
    for i, (japanese, klass, medical) in enumerate(choices):
        text, jpos = cooked(japanese, klass)
        # A noun's class ("N human"), or the restrictions a verb puts on its arguments ("OBJ1
        # entity event": what "wait for" waits for is no length of time).
        restriction = sem and sem.split()[0] in ("SUBJ", "OBJ1", "OBJ2")
        extra = f' sem="N {sem}"' if sem and jpos == "N" and not restriction else \
            f' sem="{sem}"' if restriction and jpos != "N" else ""
        extra += f' transplant="(NP* : +{case}:PostP)"' if case and jpos not in ("N", "ADV") else ""
        extra += " domains=medical" if medical else ""
        extra += " altonly" if i else ""
        out.append(f"tr {text} jpos={jpos}{extra}")
    return out


def choose(index, overrides, text, pos):
    """The translations of a lemma as [(japanese, class, medical)], best first, and the override
    that gave them (None for the automatic choice)."""
    override = overrides.get((text.lower(), pos))
    if override is None:
        # The other spelling's checked translation ("analyse" as "analyze" 分析する).
        override = next((overrides[(v, pos)] for v in spelling_variants(text.lower()) if (v, pos) in overrides), None)
    if override is not None:
        return [(j, k, False) for j, k in override.choices], override
    found = candidates(index, text, pos)
    chosen, seen = [], set()
    for c in found:
        if c.japanese in seen:
            continue
        seen.add(c.japanese)
        chosen.append((c.japanese, c.klass, c.medical))
        if len(chosen) == 2:
            break
    return chosen, None


def adjective_of_adverb(adverb):
    """The adjectives an adverb in -ly may be made from, likeliest first: "poorly" poor,
    "happily" happy, "basically" basic, "specifically" specific, "possibly" possible, "fully"
    full."""
    word = adverb.lower()
    if not word.endswith("ly") or len(word) < 5 or " " in word:
        return []
    stem = word[:-2]
    out = [stem]
    if stem.endswith("i"):
        out.append(stem[:-1] + "y")
    if stem.endswith("al"):
        out.append(stem[:-2])
    if word.endswith(("bly", "ply", "tly")):
        out.append(word[:-1] + "e")
    if stem.endswith("l"):
        out.append(stem + "l")
    return out


def adverb_from_adjective(index, overrides, lemmas, adverb):
    """An adverb in -ly that EDICT does not gloss says its adjective's Japanese in the adverbial
    form: an i-adjective in く (悪く), a na- or no-adjective with に (効果的に, 異常に)."""
    for adjective in adjective_of_adverb(adverb):
        if (adjective, "a") not in lemmas:
            continue
        choices, _ = choose(index, overrides, adjective, "a")
        out = []
        for japanese, klass, medical in choices:
            if klass == "adj-i" and japanese.endswith("い"):
                out.append((japanese[:-1] + "く", "adv", medical))
            elif klass in ("adj-na", "adj-no"):
                out.append((japanese + "に", "adv", medical))
        if out:
            return out[:1]
    return []


def nominalisations(verb):
    """The nouns a verb's act may be named by, spelt by rule: "evaporate" evaporation, "organize"
    organization, "classify" classification, "prevent" prevention, "inform" information,
    "improve" improvement, "remove" removal."""
    word = verb.lower()
    if " " in word or len(word) < 4:
        return []
    stem = word[:-1] if word.endswith("e") else word
    if word.endswith("ify"):
        return [word[:-1] + "ication"]
    if word.endswith(("ize", "ise")):
        return [stem + "ation"]
    if word.endswith("ate"):
        return [stem + "ion"]
    # "-al" only after v or s ("removal", "refusal"): "total" is no act of toting.
    return [stem + "ion", stem + "ation", word + "ment"] + ([stem + "al"] if word.endswith(("ve", "se")) else [])


def verb_from_noun(index, lemmas, verb):
    """A verb that EDICT does not gloss is the する verb of the noun naming its act, where EDICT
    marks that noun as used with する: "evaporate" 蒸発する (evaporation 蒸発), "inaugurate"
    就任する."""
    for noun in nominalisations(verb):
        if (noun, "n") not in lemmas:
            continue
        found = [c for c in candidates(index, noun, "v") if c.klass == "vs"]
        if found:
            return [(found[0].japanese, "vs", found[0].medical)]
    return []


def acceptable_headword(text):
    return re.fullmatch(r"[A-Za-z][A-Za-z0-9'\-. ]*", text) is not None and len(text) < 60


def generate(edict_words, lemmas, exceptions, overrides, authored_sources):
    """The imported entries as source lines, given the authored sources (the system one first)."""
    authored, authored_kinds, own_kinds = {}, defaultdict(set), defaultdict(set)
    for k, entries in enumerate(authored_sources):
        for e in entries:
            authored.setdefault(e.headword.lower(), (k, e))
            for pos, inflected, _ in e.finepos:
                authored_kinds[e.headword.lower()].add(pos if inflected else None)
                if not inflected:
                    own_kinds[e.headword.lower()].add(pos)
    index = gloss_index(edict_words)
    exceptions = dict(exceptions, n=compound_man_plurals(lemmas, exceptions["n"]))
    # Phrasal verbs EDICT knows whose verb WordNet has: "to run out of".
    for gloss, hits in list(index.items()):
        m = re.fullmatch(r"to ([a-z]+) (.+)", gloss)
        if m and m.group(2) in PARTICLES and (m.group(1), "v") in lemmas and (gloss[3:], "v") not in lemmas:
            if any(w.common and classes_for("v", s.pos, True) for w, s, _, _ in hits):
                lemma = Lemma(gloss[3:], "v")
                lemma.transitive = True
                lemma.count = 0
                lemmas[(lemma.text, "v")] = lemma
    for (text, pos), o in overrides.items():
        if (text, pos) not in lemmas and o.choices:
            lemma = Lemma(o.headword, pos)
            lemma.transitive, lemma.intransitive = o.pos != "vi", o.pos == "vi" or o.intransitive is not None
            lemmas[(text, pos)] = lemma
    shadowing = grade_shadowing(lemmas)
    verb_shadowed = verb_form_shadowing(lemmas, exceptions["v"])
    entries = {}  # headword -> [fine POS] for lemmas
    order = []
    forms = defaultdict(list)  # headword -> [fine POS] for inflected forms
    form_order = []

    def spelt_as_forms_only(key, kind):
        """Whether the authored sources hold the spelling only as forms of other parts of speech
        than kind ("swelling" as a form of "swell", beside the noun)."""
        kinds = authored_kinds.get(key, {None})
        return None not in kinds and kind not in kinds

    def noun_beside_forms(key):
        """A noun lemma spelt as authored forms of another part of speech ("left", "felt"); never
        one in -ing, which would take a gerund ("Avoid drinking") for a noun, nor the part of a
        contraction that is an auxiliary ("don" of "don't" is no title ドン)."""
        return not key.endswith("ing") and "AUX" not in authored_kinds.get(key, ()) and \
            spelt_as_forms_only(key, "N")

    def add(table, seq, headword, fine, gap=False):
        key = headword.lower()
        if key in authored and not gap and not (fine[0] == "pos N" and noun_beside_forms(key)) \
                and not (fine[0] == "pos ADV" and spelt_as_forms_only(key, "ADV")):
            return False
        if headword not in table:
            seq.append(headword)
            table[headword] = []
        table[headword].append(fine)
        return True

    def add_form(headword, fine, own=False):
        """An inflected form. A spelling the authored sources hold only as forms of another part
        of speech ("changes", "tests": plurals) is this one's form too ("She changes the
        dressing"); an authored word of its own ("wound") keeps its spelling."""
        key = headword.lower()
        if key in CLOSED_CLASS:
            return
        # own: the past of an authored "put" is "put", a form of that word itself.
        if key in authored and not own and not spelt_as_forms_only(key, fine[0].split()[1]):
            return
        if headword not in forms:
            form_order.append(headword)
        forms[headword].append(fine)

    def missing_part_of_speech(lemma):
        """Whether an authored word lacks this lemma's part of speech in a way the import may fill:
        "study" written only as a noun, "plan", "rain", "call" only as verbs, "early" only as an
        adjective. The authored sources must hold the word only in open classes; a noun spelt in
        -ing (a gerund) or beside an adjective or an adverb, and adjectives (participles), are
        left out, and so are words WordNet's sense-tag counts hardly see."""
        key = lemma.text.lower()
        kinds = {k for k in authored_kinds.get(key, ()) if k}
        own = own_kinds.get(key, set())
        if lemma.count < GAP_MIN_COUNT or not own or not own <= OPEN_CLASS_KINDS:
            return False
        if own & set(GAP_KIND[lemma.pos]) or (kinds & set(GAP_KIND[lemma.pos])):
            return False
        if lemma.pos == "n":
            # Not beside an adverb: "today", "tomorrow" as nouns would head compounds ("a test
            # tomorrow").
            return not key.endswith("ing") and bool(own & {"VT01", "VI01", "VT02"})
        if lemma.pos == "v":
            return bool(own & {"N", "ADJ"})
        if lemma.pos == "r":
            return "ADJ" in own
        return False

    ranked = sorted(lemmas.values(), key=lambda l: (-l.count, l.text, l.pos))
    for lemma in ranked:
        text, pos = lemma.text, lemma.pos
        if not acceptable_headword(text):
            continue
        base_entry = authored.get(text.lower())
        gap = base_entry is not None and missing_part_of_speech(lemma)
        # An adverb spelt as authored forms of an adjective ("later", "better") is a word of its
        # own, as a noun so spelt is.
        beside_forms = (pos == "n" and noun_beside_forms(text.lower())) or \
            (pos == "r" and spelt_as_forms_only(text.lower(), "ADV"))
        if base_entry is not None and not gap and not beside_forms:
            # An authored word: its translations stay; the import adds only its missing forms.
            add_authored_forms(lemma, base_entry, exceptions, shadowing, add_form)
            continue
        if text.lower() in CLOSED_CLASS:
            continue
        # A unit the override table confirms ("look after", "wait for", "be afraid of") is taken:
        # the parser weighs it against the verb and its prepositional phrase.
        confirmed = bool(getattr(overrides.get((text.lower(), pos)), "choices", None))
        if pos == "v" and " " in text and text.rsplit(" ", 1)[1].lower() in PREPOSITIONS \
                and text.split(" ", 1)[1].lower() not in PARTICLES and not confirmed:
            continue
        # "be quiet", "be full": the grammar builds "be" with its adjective, noun or phrase.
        if pos == "v" and text.lower().startswith("be ") and not confirmed:
            continue
        choices, override = choose(index, overrides, text, pos)
        if not choices and pos == "r" and (text.lower(), "r") not in overrides:
            choices = adverb_from_adjective(index, overrides, lemmas, text)
        if not choices and pos == "v" and (text.lower(), "v") not in overrides:
            choices = verb_from_noun(index, lemmas, text)
        if not choices:
            continue
        sem = (override.sem if override and override.sem else lemma.semantic or SEM.get(lemma.lexfile)) \
            if pos == "n" else override.sem if override and pos == "v" else None
        trs = tr_lines(choices, sem, override.case if override and pos == "v" else None)
        if pos == "n":
            # A time noun: WordNet's, or one the override table calls so ("young days").
            time = (lemma.lexfile == "time" or (override and override.sem == "time")) and not text[0].isupper()
            weight = f" p={override.weight}" if override and override.weight is not None else ""
            fine = (f"pos N{weight}", "S3 | -+" if time else None, trs)
            if not add(entries, order, text, fine, gap):
                continue
            number = len(entries[text])
            for p in noun_forms(text, exceptions["n"]):
                if text.lower() in authored:
                    # "feeling#1" would name the authored form: the plural copies the translations.
                    add_form(p, (f"pos N{weight}", "P3 | -+" if time else "P3", trs))
                else:
                    # A noun weighed down weighs as much in the plural ("means" of "mean" below
                    # the lemma "means").
                    add_form(p, (f'pos N base="{text}#{number}"{weight}', "P3 | -+" if time else None, []))
        elif pos == "v":
            kinds = verb_kinds(lemma, override)
            # A verb said both ways: its intransitive use takes the vi line's translations.
            intransitive = override.intransitive if override is not None else None
            vi_trs = tr_lines([(j, k, False) for j, k in intransitive.choices], intransitive.sem) if intransitive else None
            for kind in kinds:
                kind_trs = vi_trs if kind == "VI01" and vi_trs else trs
                takes = [t for t, on in (("clause", lemma.clause), ("naming", text.lower() in NAMING_VERBS),
                                         ("bare_infinitive", text.lower() in PERCEPTION_VERBS),
                                         ("becoming", text.lower() in BECOMING_VERBS),
                                         ("linking", text.lower() in LINKING_VERBS),
                                         ("complement", text.lower() in COMPLEMENT_VERBS),
                                         ("alone", text.lower() in ALONE_VERBS),
                                         ("to_phrase", text.lower() in TO_PHRASE_VERBS),
                                         ("infinitive", text.lower() in INFINITIVE_VERBS)) if on]
                takes = " takes=" + ",".join(takes) if takes else ""
                if not add(entries, order, text, (f"pos {kind}{takes}", None, kind_trs), gap):
                    break
                number = len(entries[text])
                for form, features in verb_forms(text, exceptions["v"]):
                    if " " not in text and verb_shadowed(text, form):
                        continue
                    if gap:
                        # A base reference would name the authored entry's fine POS: the forms of
                        # a part of speech the authored word lacks copy its translations.
                        features = features or derived_verb_features(form.split(" ")[0], text.split(" ")[0])
                        for feat in features or [None]:
                            add_form(form, (f"pos {kind}{takes}", feat, kind_trs), form.lower() == text.lower())
                        continue
                    for feat in features or [None]:
                        add_form(form, (f'pos {kind} base="{text}#{number}"', feat, []))
        elif pos == "a":
            if not add(entries, order, text, ("pos ADJ", None, trs)):
                continue
            number = len(entries[text])
            gradable = choices[0][1] in GRADED_CLASSES
            for form, feature in adjective_forms(text, exceptions["a"], shadowing(lemma, gradable)):
                add_form(form, (f'pos ADJ base="{text}#{number}"', feature, []))
        elif pos == "r":
            add(entries, order, text, ("pos ADV", None, trs), gap)
    lines = ["# ---- Imported from EDICT and WordNet ----"]
    for headword in order:
        write_block(lines, headword, entries[headword])
    for headword in form_order:
        write_block(lines, headword, forms[headword])
    return lines


def verb_kinds(lemma, override):
    if override is not None and override.intransitive is not None:
        return ["VT01", "VI01"]
    if override is not None and override.pos in ("vt", "vi"):
        return ["VT01" if override.pos == "vt" else "VI01"]
    kinds = []
    if lemma.transitive:
        kinds.append("VT01")
    if lemma.intransitive or not kinds:
        kinds.append("VI01")
    return kinds


AUTHORED_KIND = {"n": ("N",), "v": ("VT01", "VI01", "VT02"), "a": ("ADJ",), "r": ()}
# The parts of speech an authored word may hold for the import to add another one it lacks
# (never beside a number, a unit or a word of the grammar), and how often WordNet's tagged senses
# must use that part of speech for it to be worth adding.
OPEN_CLASS_KINDS = {"N", "VT01", "VI01", "VT02", "ADJ", "ADV"}
GAP_KIND = {"n": ("N",), "v": ("VT01", "VI01", "VT02"), "a": ("ADJ",), "r": ("ADV",)}
GAP_MIN_COUNT = 5


def add_authored_forms(lemma, authored_entry, exceptions, shadowing, add_form):
    """The missing forms of an authored word: in the system source they name its fine POS as their
    base; in another source (another dictionary) they copy its translations."""
    k, entry = authored_entry
    if entry.headword != lemma.text and entry.headword.lower() != lemma.text.lower():
        return
    for number, (pos, inflected, trs) in enumerate(entry.finepos, 1):
        if inflected or pos not in AUTHORED_KIND[lemma.pos]:
            continue
        if k == 0:
            line, copied = f'pos {pos} base="{entry.headword}#{number}"', []
        else:
            line, copied = f"pos {pos}", trs
            if not trs:
                continue
        if lemma.pos == "n":
            time = " | -+" if lemma.lexfile == "time" and not entry.headword[0].isupper() else ""
            for p in noun_forms(entry.headword, exceptions["n"]):
                add_form(p, (line, "P3" + time if copied else None, copied))
        elif lemma.pos == "v":
            for form, features in verb_forms(entry.headword, exceptions["v"]):
                if copied and not features:
                    features = derived_verb_features(form.split(" ")[0], entry.headword.split(" ")[0])
                for feat in features or [None]:
                    add_form(form, (line, feat, copied), form.lower() == entry.headword.lower())
        elif lemma.pos == "a":
            gradable = any(f"jpos={c}" in trs[0].split() for c in GRADED_CLASSES) if trs else False
            for form, feature in adjective_forms(entry.headword, exceptions["a"], shadowing(lemma, gradable)):
                add_form(form, (line, feature or derived_grade(form, entry.headword) if copied else feature, copied))


def write_dictionary_source(output, authored, lines):
    """Writes the hand-written entries followed by the imported ones, replacing the file only once
    it is whole, so that an interrupted build never leaves half a dictionary behind."""
    tmp = output + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(authored.rstrip("\n") + "\n" + "\n".join(lines) + "\n")
    os.replace(tmp, output)


def main(argv):
    if len(argv) < 6:
        sys.exit(__doc__)
    edict, wordnet, overrides_path, output = argv[1:5]
    try:
        words = read_edict(edict)
        lemmas, exceptions = read_wordnet(wordnet)
        overrides = read_overrides(overrides_path)
        authored = [read_authored(p) for p in argv[5:]]
        with open(argv[5], encoding="utf-8") as f:
            system = f.read()
        lines = generate(words, lemmas, exceptions, overrides, authored)
    except ImportDataError as e:
        sys.exit(f"gen_general_dictionary: {e}")
    if len(lines) < 2:
        sys.exit("gen_general_dictionary: the import found no words: check the EDICT and WordNet files")
    write_dictionary_source(output, system, lines)


if __name__ == "__main__":
    main(sys.argv)
