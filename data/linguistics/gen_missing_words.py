#!/usr/bin/env python3
"""Compiles missing_words.txt into the engine's constant table of missing-word assignments.

Fails the build on a wrong row count, a repeated row name, a part of speech that the category
tables do not name, an over-long field or a PValue out of range."""
import sys
from pathlib import Path

ROWS = 150


def fail(message):
    sys.exit(f"missing_words.txt: {message}")


def c_string(text):
    out = []
    for byte in text.encode("utf-8"):
        if byte in (0x22, 0x5C):
            out.append("\\" + chr(byte))
        elif 0x20 <= byte < 0x7F:
            out.append(chr(byte))
        else:
            out.append(f"\\{byte:03o}")
    return '"' + "".join(out) + '"'


def main(data_dir, output):
    data = Path(data_dir)
    english = set()
    for line in (data / "source_pos.txt").read_text(encoding="utf-8").splitlines():
        if line and not line.startswith("#"):
            english.add(line.split("\t")[1])
    japanese = {line for line in (data / "target_pos.txt").read_text(encoding="utf-8").splitlines()
                if not line.startswith("#")}
    rows, names = [], set()
    for number, line in enumerate((data / "missing_words.txt").read_text(encoding="utf-8").splitlines(), 1):
        if not line or line.startswith("#"):
            continue
        fields = line.split("|")
        if len(fields) != 8:
            fail(f"line {number}: {len(fields)} fields, 8 expected")
        name, epos, f1, f2, f3, jpos, ending, pvalue = fields
        if not name or len(name) > 31 or name in names:
            fail(f"line {number}: bad or repeated row name {name!r}")
        names.add(name)
        if epos not in english:
            fail(f"line {number}: unknown English POS {epos!r}")
        if jpos not in japanese:
            fail(f"line {number}: unknown Japanese POS {jpos!r}")
        if (any(len(f.encode("utf-8")) > 100 for f in (f1, f2, f3)) or len(ending.encode("utf-8")) > 31
                or len(name.encode("utf-8")) > 31 or len(epos.encode("utf-8")) > 15 or len(jpos.encode("utf-8")) > 15):
            fail(f"line {number}: field too long")
        value = int(pvalue)
        if not -32768 <= value <= 32767:
            fail(f"line {number}: PValue {value} out of range")
        rows.append((name, epos, f1, f2, f3, jpos, ending, value))
    if len(rows) != ROWS:
        fail(f"{len(rows)} rows, {ROWS} expected")
    with open(output, "w", encoding="utf-8") as out:
        out.write("// Generated from data/linguistics/missing_words.txt; do not edit.\n")
        out.write('#include "engine/linguistics/MissingWords.h"\n\n')
        out.write(f"const MW_POS kMissingWordAssignments[{ROWS}] = {{\n")
        for name, epos, f1, f2, f3, jpos, ending, value in rows:
            strings = ", ".join(c_string(s) for s in (name, epos))
            features = ", ".join(c_string(s) for s in (f1, f2, f3))
            out.write(f"    {{{strings}, {{{features}}}, {c_string(jpos)}, {c_string(ending)}, {value}}},\n")
        out.write("};\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
