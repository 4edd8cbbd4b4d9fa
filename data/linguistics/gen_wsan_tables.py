#!/usr/bin/env python3
"""Compiles the word-sense associations into the constant tables of
engine/parser/WordSenseAssociation.h.

usage: gen_wsan_tables.py <associations.txt> <semantic_atoms.txt> <output.cpp> <dictionary.dict>...
                         [--exceptions <wordnet *.exc>]...

The tables are one pool of NUL-terminated strings (targets and associates in ASCII,
translations in Shift-JIS) and three record arrays of 32-bit little-endian fields: targets
{translation count, first translation, text offset}, translations {associate count, first
associate, text offset} and associates {text offset, weight}. Every target record has one
translation; a word with several readings has one target record per reading. The first two
targets are the placeholder "dummy1 dummy2", whose text sits at offset 0.

Every pair of target and translation must be a reading that one of the given dictionary
sources has (the authored sources and the generated clinical dictionary, whose readings the
expert sees as it sees the others), so the tables cannot drift from the dictionaries; an associate [atom] must name an
atom of the semantic hierarchy.

The targets are also filed by their last word, lower-cased (ASCII letters only), in a hash
table the expert reads as it is: last-word records {text offset into their own NUL-terminated
pool, length, first entry, entry count} over one list of target numbers (each word's in table
order), and a power-of-two table of slots holding a record's number plus one (0: empty), found
by 32-bit FNV-1a of the word and probed linearly.

The expert compares a target with the word as the sentence spells it, so a one-word target is
also written in its inflected forms: the regular ones (-s or -es, -ing, -ed) and those the
dictionary sources give as forms of it ("operates", "taken"), and the irregular ones of
WordNet's exception lists ("built", "got", "fell"), which the general vocabulary imports at
build time and the authored sources do not hold; they share the reading's associates."""
import re
import struct
import sys

SEMANTIC_MARKER = "zxjSWANSEM"
PLACEHOLDER = "dummy1 dummy2"


class WSANError(Exception):
    pass


def read_atoms(path):
    with open(path, encoding="ascii") as f:
        return {line.strip() for line in f if line.strip() and not line.startswith("#")}


class Readings(set):
    """(lower-case headword, translation without braces) for every reading of the sources, and
    the forms the sources give of each headword (forms[base] = {form, ...})."""

    def __init__(self):
        super().__init__()
        self.forms = {}


def read_dictionary_readings(paths):
    readings = Readings()
    for path in paths:
        headword = None
        with open(path, encoding="utf-8") as f:
            for line in f:
                if line.startswith("@ "):
                    headword = line[2:].strip().lower()
                elif line.startswith("tr ") and headword is not None:
                    # A translation with a blank is quoted (the clinical dictionary's
                    # "{インスリン グラルギン}").
                    m = re.match(r'tr\s+(?:"([^"]*)"|(\S+))', line)
                    if m:
                        text = m.group(1) if m.group(1) is not None else m.group(2)
                        readings.add((headword, text.replace("{", "").replace("}", "")))
                elif line.startswith("pos ") and headword is not None:
                    m = re.search(r'base="([^"#]+)', line)
                    if m and m.group(1).lower() != headword:
                        readings.forms.setdefault(m.group(1).lower(), set()).add(headword)
    return readings


def read_exceptions(paths, forms):
    """Adds the irregular forms of WordNet's exception lists ("built build", "got get") to the
    forms of each base: the sentence spells them, the authored sources seldom do."""
    for path in paths:
        with open(path, encoding="ascii", errors="replace") as f:
            for line in f:
                words = line.split()
                if len(words) < 2 or "_" in line:
                    continue
                for base in words[1:]:
                    if base != words[0]:
                        forms.setdefault(base.lower(), set()).add(words[0].lower())


def is_vowel(c):
    return c in "aeiouy"


def regular_forms(word):
    """The regular plural or third-person, -ing and -ed forms of a word; where a final consonant
    may double (stop, stopped; visit, visited) both spellings, since a target that is no word
    does no harm."""
    if len(word) < 2:
        return [word + "s", word + "ing", word + "ed"]
    if word.endswith("man"):
        plural = word[:-3] + "men"
    elif word.endswith(("s", "sh", "ch", "o", "x", "z")):
        plural = word + "es"
    elif word.endswith("y"):
        plural = word + "s" if is_vowel(word[-2]) else word[:-1] + "ies"
    else:
        plural = word + "s"
    if word.endswith("e") and not word.endswith("ee"):
        ing, past = word[:-1] + "ing", word + "d"
    elif is_vowel(word[-1]):
        ing, past = word + "ing", word + "ed"
    else:
        ing, past = word + "ing", word + "ed"
    if word.endswith("y") and not is_vowel(word[-2]):
        past = word[:-1] + "ied"
    out = [plural, ing, past]
    if len(word) >= 3 and word[-1] not in "wxy" and not is_vowel(word[-1]) and is_vowel(word[-2]) \
            and not is_vowel(word[-3]):
        out += [word + word[-1] + "ing", word + word[-1] + "ed"]
    return out


def spellings(target, forms):
    """The target and its inflected forms: a one-word target's own; a phrase's with its first
    word inflected (a verb and its particle: "moves into", "built up") and with its last word
    inflected (a noun and its modifier: "affected areas"), and those the sources give it."""
    def word_forms(word):
        return [f for f in regular_forms(word) + sorted(forms.get(word, ())) if " " not in f]

    out = [target]
    words = target.split(" ")
    if len(words) == 1:
        candidates = word_forms(target)
    else:
        candidates = [" ".join([f] + words[1:]) for f in word_forms(words[0])]
        candidates += [" ".join(words[:-1] + [f]) for f in word_forms(words[-1])]
        candidates += sorted(forms.get(target, ()))
    for form in candidates:
        if form not in out:
            out.append(form)
    return out


def read_associations(path, atoms, readings):
    entries = []  # (target, translation, [(text, weight)])
    seen = set()
    with open(path, encoding="utf-8") as f:
        for line_no, raw in enumerate(f, 1):
            where = f"{path}:{line_no}"
            line = raw.split("#", 1)[0].rstrip()
            if not line.strip():
                continue
            if not line[0].isspace():
                target, sep, translation = line.partition(":")
                target, translation = target.strip(), translation.strip()
                if not sep or not target or not translation:
                    raise WSANError(f"{where}: expected 'target: translation'")
                if not re.fullmatch(r"[a-z0-9.'-]+( [a-z0-9.'-]+)*", target):
                    raise WSANError(f"{where}: a target is lower-case words separated by one blank: {target!r}")
                if (target, translation) in seen:
                    raise WSANError(f"{where}: {target}: {translation} is listed twice")
                if (target, translation) not in readings:
                    raise WSANError(f"{where}: no sample dictionary reads {target!r} as {translation}")
                seen.add((target, translation))
                try:
                    translation.encode("cp932")
                except UnicodeEncodeError:
                    raise WSANError(f"{where}: {translation!r} has no Shift-JIS form")
                entries.append((target, translation, []))
                continue
            if not entries:
                raise WSANError(f"{where}: an associate before the first target")
            weight_text, _, text = line.strip().partition(" ")
            text = text.strip()
            try:
                weight = float(weight_text)
            except ValueError:
                raise WSANError(f"{where}: expected 'WEIGHT ASSOCIATE'")
            if not 0.2 <= weight <= 10:
                raise WSANError(f"{where}: a weight lies from 0.2 to 10")
            if not text:
                raise WSANError(f"{where}: an associate without its text")
            m = re.fullmatch(r"\[(\S+)\]", text)
            if m:
                if m.group(1) not in atoms:
                    raise WSANError(f"{where}: unknown semantic atom {m.group(1)!r}")
                text = f"{SEMANTIC_MARKER} {m.group(1)}"
            elif not text.isascii() or "[" in text or "]" in text:
                raise WSANError(f"{where}: an associate is ASCII words or one [atom]: {text!r}")
            entries[-1][2].append((" ".join(text.split()), weight))
    for target, translation, associates in entries:
        if not associates:
            raise WSANError(f"{path}: {target}: {translation} has no associates")
    return entries


class Strings:
    def __init__(self):
        self.data = bytearray()
        self.known = {}

    def add(self, raw):
        if raw not in self.known:
            self.known[raw] = len(self.data)
            self.data += raw + b"\0"
        return self.known[raw]


def build(entries, forms=None):
    strings = Strings()
    strings.add(PLACEHOLDER.encode("ascii"))
    targets, translations, associates = [], [], []
    # The placeholder targets: one reading without associates.
    translations.append((0, 0, 0))
    targets += [(1, 0, 0), (1, 0, 0)]
    for target, translation, pairs in entries:
        first_associate = len(associates)
        for text, weight in pairs:
            associates.append((strings.add(text.encode("ascii")), weight))
        translations.append((len(pairs), first_associate, strings.add(translation.encode("cp932"))))
        for spelling in spellings(target, forms or {}):
            targets.append((1, len(translations) - 1, strings.add(spelling.encode("ascii"))))
    return strings.data, targets, translations, associates


def c_string(data):
    """The bytes as one string literal in chunks, every byte escaped."""
    return ['    "' + "".join(f"\\x{b:02x}" for b in data[k:k + 32]) + '"' for k in range(0, len(data), 32)]


FNV_OFFSET, FNV_PRIME = 2166136261, 16777619


def fnv1a(data):
    h = FNV_OFFSET
    for b in data:
        h = ((h ^ b) * FNV_PRIME) & 0xFFFFFFFF
    return h


def by_last_word(strings, targets):
    """The last-word records, their pool, the target numbers and the slots (see above)."""
    groups = {}
    for t, (_, _, offset) in enumerate(targets):
        text = bytes(strings[offset:strings.index(b"\0", offset)])
        groups.setdefault(text.rsplit(b" ", 1)[-1].lower(), []).append(t)
    pool, records, numbers = bytearray(), [], []
    for word in sorted(groups):
        records.append((len(pool), len(word), len(numbers), len(groups[word])))
        pool += word + b"\0"
        numbers += groups[word]
    size = 16
    while size < 2 * len(records):
        size *= 2
    slots = [0] * size
    for number, (offset, length, _, _) in enumerate(records):
        at = fnv1a(pool[offset:offset + length]) & (size - 1)
        while slots[at]:
            at = (at + 1) & (size - 1)
        slots[at] = number + 1
    return pool, records, numbers, slots


def emit(output, strings, targets, translations, associates):
    out = ["// Generated by data/linguistics/gen_wsan_tables.py; do not edit.",
           '#include "engine/parser/WordSenseAssociation.h"', ""]
    out.append(f"const std::uint32_t kWSANStringsSize = {len(strings)};")
    out.append(f"const char kWSANStrings[{len(strings) + 1}] =")
    out += c_string(strings)
    out += [";", ""]
    out.append(f"const std::uint32_t kNumWSANTargets = {len(targets)};")
    out.append(f"const WSANTarget kWSANTargets[{len(targets)}] = {{")
    out += [f"    {{{a}, {b}, {c}}}," for a, b, c in targets]
    out += ["};", ""]
    out.append(f"const std::uint32_t kNumWSANTranslations = {len(translations)};")
    out.append(f"const WSANTranslation kWSANTranslations[{len(translations)}] = {{")
    out += [f"    {{{a}, {b}, {c}}}," for a, b, c in translations]
    out += ["};", ""]
    pool, words, numbers, slots = by_last_word(strings, targets)
    out.append(f"const char kWSANLastWordStrings[{len(pool) + 1}] =")
    out += c_string(pool) or ['    ""']
    out += [";", ""]
    out.append(f"const std::uint32_t kNumWSANLastWords = {len(words)};")
    out.append(f"const WSANLastWord kWSANLastWords[{max(len(words), 1)}] = {{")
    out += [f"    {{{a}, {b}, {c}, {d}}}," for a, b, c, d in words or [(0, 0, 0, 0)]]
    out += ["};", ""]
    out.append(f"const std::uint32_t kWSANTargetsByLastWord[{max(len(numbers), 1)}] = {{")
    out += ["    " + ", ".join(str(n) for n in numbers[k:k + 16]) + "," for k in range(0, len(numbers), 16)] or ["    0,"]
    out += ["};", ""]
    out.append(f"const std::uint32_t kNumWSANLastWordSlots = {len(slots)};")
    out.append(f"const std::uint32_t kWSANLastWordSlots[{len(slots)}] = {{")
    out += ["    " + ", ".join(str(n) for n in slots[k:k + 16]) + "," for k in range(0, len(slots), 16)]
    out += ["};", ""]
    records = associates or [(0, 0.0)]
    out.append(f"const std::uint32_t kNumWSANAssociates = {len(associates)};")
    out.append(f"const WSANAssociate kWSANAssociates[{len(records)}] = {{")
    # Weights go through single precision, as the table stores them.
    out += [f"    {{{o}, {struct.unpack('<f', struct.pack('<f', w))[0]!r}f}}," for o, w in records]
    out += ["};", ""]
    text = "\n".join(out) + "\n"
    try:
        with open(output, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(output, "w", encoding="utf-8") as f:
        f.write(text)


def main(argv):
    if len(argv) < 5:
        sys.exit(__doc__)
    associations, atoms_path, output = argv[1:4]
    rest, exceptions = [], []
    args = iter(argv[4:])
    for arg in args:
        if arg == "--exceptions":
            exceptions.append(next(args, ""))
        else:
            rest.append(arg)
    try:
        readings = read_dictionary_readings(rest)
        read_exceptions(exceptions, readings.forms)
        entries = read_associations(associations, read_atoms(atoms_path), readings)
        emit(output, *build(entries, readings.forms))
    except WSANError as e:
        sys.exit(f"gen_wsan_tables: {e}")


if __name__ == "__main__":
    main(sys.argv)
