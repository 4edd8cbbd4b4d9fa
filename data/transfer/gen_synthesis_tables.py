#!/usr/bin/env python3
"""Compiles the readable data of Japanese synthesis into the constant tables declared in
engine/transfer/SynthesisTables.h.

usage: gen_synthesis_tables.py <japanese_synthesis.txt> <data/linguistics directory> <output .cpp>

Category, feature-set and feature-position names, and the letters a position may hold, come
from the category tables, so the synthesis data cannot drift from the grammar's numbering. A
mistake fails the build naming the file and the line.
"""
import os
import sys

# The category tables' reader and their C string literals.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "linguistics"))
import gen_category_tables as cats  # noqa: E402

MAX_PATTERN = 50
MAX_DIGITS = 16
MAX_SHIFT = 9
MAX_NAME = 50


class SynthesisDataError(Exception):
    pass


class Linguistics:
    def __init__(self, directory):
        try:
            path = lambda name: os.path.join(directory, name)
            self.sets, self.positions = cats.read_feature_sets(path("feature_sets.txt"))
            self.names, _ = cats.read_source_pos(path("source_pos.txt"), self.sets)
        except cats.DataError as e:
            raise SynthesisDataError(str(e))
        self.codes = {n: c for c, n in enumerate(self.names)}
        self.set_numbers = {s["name"]: n for n, s in enumerate(self.sets) if s["name"]}


class Strings:
    """The string pool: texts by offset, each stored once."""

    def __init__(self):
        self.data = bytearray(b"\0")  # offset 0 is the empty text
        self.offsets = {b"": 0}

    def add(self, text):
        if text not in self.offsets:
            self.offsets[text] = len(self.data)
            self.data += text + b"\0"
        return self.offsets[text]


def shift_jis(path, number, text):
    try:
        return text.encode("cp932")
    except UnicodeEncodeError:
        raise SynthesisDataError(f"{path}:{number}: {text!r} has no Shift-JIS form")


def compile_data(path, ling):
    strings = Strings()
    tense, article, patterns, constituents, nouns, scales, units = [], [], [], [], [], [], []
    seen = {"tense": set(), "article": set(), "scale": set()}

    def fail(number, message):
        raise SynthesisDataError(f"{path}:{number}: {message}")

    def category(number, name):
        if name not in ling.codes or ling.codes[name] == 0:
            fail(number, f"unknown category {name!r}")
        return ling.codes[name]

    def letter_row(number, fields, letters):
        set_name, position = fields[1], fields[2]
        if set_name == "*":
            set_number = 0xFFFF
            if not position.isdigit() or int(position) < 1:
                fail(number, "the row for every set names its position by number")
            index = int(position) - 1
        else:
            if set_name not in ling.set_numbers:
                fail(number, f"unknown feature set {set_name!r}")
            set_number = ling.set_numbers[set_name]
            fs = ling.sets[set_number]
            own = ling.positions[fs["first"]:fs["first"] + fs["count"]]
            if position.isdigit():
                index = int(position) - 1
                if not 0 <= index < len(own):
                    fail(number, f"{set_name} has no position {position}")
            else:
                names = [p["name"] for p in own]
                if position not in names:
                    fail(number, f"{set_name} has no position {position!r}")
                index = names.index(position)
            legal = {v for v, _ in own[index]["values"]}
            for letter in letters:
                if letter not in legal:
                    fail(number, f"{letter!r} is not a value of {set_name} {own[index]['name']}")
        for letter in letters:
            if len(letter) != 1 or ord(letter) > 0x7E:
                fail(number, f"a letter is one ASCII character: {letter!r}")
        return set_number, index

    with open(path, encoding="utf-8") as f:
        lines = list(enumerate(f, 1))
    for number, line in lines:
        line = line.rstrip("\n")
        if not line.strip() or line.startswith("#"):
            continue
        fields = line.split()
        kind = fields[0]
        if kind == "tense":
            if len(fields) != 5:
                fail(number, "tense SET POSITION PRESENT PAST")
            set_number, index = letter_row(number, fields, fields[3:5])
            if fields[3] == fields[4]:
                fail(number, "present and past need different letters")
            if set_number in seen["tense"]:
                fail(number, f"a second tense row for {fields[1]}")
            seen["tense"].add(set_number)
            tense.append((set_number, index, fields[3], fields[4]))
        elif kind == "article":
            if len(fields) != 4:
                fail(number, "article SET POSITION LETTER")
            set_number, index = letter_row(number, fields, fields[3:4])
            if set_number in seen["article"]:
                fail(number, f"a second article row for {fields[1]}")
            seen["article"].add(set_number)
            article.append((set_number, index, fields[3], "\0"))
        elif kind == "topic":
            members = fields[1:]
            if not 1 <= len(members) <= MAX_PATTERN:
                fail(number, f"a topic pattern has 1 to {MAX_PATTERN} constituents")
            first = len(constituents)
            for member in members:
                primed = member.endswith("'")
                constituents.append((category(number, member.rstrip("'")), 1 if primed else 0))
            patterns.append((first, len(members)))
        elif kind == "topic-noun":
            if len(fields) != 2 or len(fields[1]) > 100:
                fail(number, "topic-noun PATTERN (at most 100 letters)")
            nouns.append(strings.add(fields[1].encode("ascii")))
        elif kind == "scale":
            if len(fields) < 3:
                fail(number, "scale CATEGORY SHIFT UNIT@DIGITS... or scale CATEGORY keep")
            name = fields[1]
            category(number, name)
            if len(name) > MAX_NAME:
                fail(number, "category name too long")
            if name in seen["scale"]:
                fail(number, f"a second scale row for {name}")
            seen["scale"].add(name)
            if fields[2] == "keep":
                if len(fields) != 3:
                    fail(number, "a kept scale word has no units")
                scales.append((strings.add(name.encode("ascii")), 0, 1, 0, len(units)))
                continue
            if not fields[2].isdigit() or int(fields[2]) > MAX_SHIFT:
                fail(number, f"the shift is a number from 0 to {MAX_SHIFT}")
            first = len(units)
            last_digits = None
            for unit in fields[3:]:
                text, at, digits = unit.rpartition("@")[0], "@", unit.rpartition("@")[2]
                if not text or not digits.isdigit() or int(digits) > MAX_DIGITS:
                    fail(number, f"a unit is TEXT@DIGITS with at most {MAX_DIGITS} digits: {unit!r}")
                if last_digits is not None and int(digits) >= last_digits:
                    fail(number, "units go from the largest to the smallest")
                last_digits = int(digits)
                units.append((strings.add(shift_jis(path, number, text)), int(digits)))
            if len(units) == first:
                fail(number, "a scale word needs units or keep")
            scales.append((strings.add(name.encode("ascii")), int(fields[2]), 0, len(units) - first, first))
        else:
            fail(number, f"unknown entry {kind!r}")
    if 0xFFFF not in seen["tense"]:
        raise SynthesisDataError(f"{path}: a tense row for every set (\"*\") is needed")
    if 0xFFFF not in seen["article"]:
        raise SynthesisDataError(f"{path}: an article row for every set (\"*\") is needed")
    return strings, tense, article, patterns, constituents, nouns, scales, units


def c_char(letter):
    return "0" if letter == "\0" else "'" + ("\\'" if letter == "'" else "\\\\" if letter == "\\" else letter) + "'"


def write_tables(output, compiled):
    strings, tense, article, patterns, constituents, nouns, scales, units = compiled

    def array(kind, name, rows, empty):
        body = rows if rows else [empty]
        return [f"const {kind} {name}[] = {{"] + [f"    {r}," for r in body] + ["};"]

    out = ["// Generated by data/transfer/gen_synthesis_tables.py from data/transfer/japanese_synthesis.txt.",
           "// Do not edit.", '#include "engine/transfer/SynthesisTables.h"', ""]
    chunks = [strings.data[i:i + 32] for i in range(0, len(strings.data), 32)]
    out.append("const char kSynthesisStrings[] =")
    out += ["    " + cats.c_bytes(c) for c in chunks]
    out.append(";")
    out += array("SynthesisLetterRecord", "kTenseLetters",
                 [f"{{{s}, {i}, {c_char(a)}, {c_char(b)}, 0}}" for s, i, a, b in tense], "{0, 0, 0, 0, 0}")
    out.append(f"const std::uint16_t kNumTenseLetters = {len(tense)};")
    out += array("SynthesisLetterRecord", "kArticleLetters",
                 [f"{{{s}, {i}, {c_char(a)}, {c_char(b)}, 0}}" for s, i, a, b in article], "{0, 0, 0, 0, 0}")
    out.append(f"const std::uint16_t kNumArticleLetters = {len(article)};")
    out += array("SynthesisPatternRecord", "kTopicPatterns", [f"{{{a}, {b}}}" for a, b in patterns], "{0, 0}")
    out.append(f"const std::uint16_t kNumTopicPatterns = {len(patterns)};")
    out += array("SynthesisConstituentRecord", "kTopicConstituents", [f"{{{a}, {b}}}" for a, b in constituents],
                 "{0, 0}")
    out += array("std::uint32_t", "kNomSpellFeats", [str(n) for n in nouns], "0")
    out.append(f"const std::uint16_t kNumNomSpellFeats = {len(nouns)};")
    out += array("SynthesisScaleRecord", "kScales",
                 [f"{{{o}, {s}, {k}, {n}, {f}, 0}}" for o, s, k, n, f in scales], "{0, 0, 0, 0, 0, 0}")
    out.append(f"const std::uint16_t kNumScales = {len(scales)};")
    out += array("SynthesisUnitRecord", "kScaleUnits", [f"{{{o}, {d}, 0}}" for o, d in units], "{0, 0, 0}")
    text = "\n".join(out) + "\n"
    temporary = output + ".part"
    with open(temporary, "w", encoding="ascii") as f:
        f.write(text)
    os.replace(temporary, output)


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        ling = Linguistics(argv[2])
        write_tables(argv[3], compile_data(argv[1], ling))
    except SynthesisDataError as e:
        print(f"error: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
