#!/usr/bin/env python3
"""Compiles the readable category tables of this directory into the constant C++ tables
that the engine links (declared in engine/linguistics/CategoryTables.h).

usage: gen_category_tables.py <data directory> <output .cpp>

Every table is checked against the totals the engine relies on; a mistake in the data fails
the build with the file and line that caused it.
"""
import os
import sys

NUM_SOURCE_POS = 4078
NUM_FEATURE_SETS = 16
NUM_FEATURE_POSITIONS = 314
NUM_FREE_FEATURES = 285
NUM_CATEGORIES = 42
MAX_CATEGORY_ENTRIES = 200
NUM_SEMANTIC_ATOMS = 859
NUM_TARGET_POS = 353
MAX_VALUE_WORDS = 4
MAX_LEGAL_VALUES = 50


class DataError(Exception):
    pass


def data_lines(path):
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if line.startswith("#") or not line:
                continue
            yield number, line


def fail(path, number, message):
    raise DataError(f"{path}:{number}: {message}")


def c_bytes(data):
    """A C string literal of the bytes."""
    out = []
    for b in data:
        if b == 0x22 or b == 0x5C:
            out.append("\\" + chr(b))
        elif 0x20 <= b < 0x7F and b != 0x3F:  # no '?' so no trigraph can form
            out.append(chr(b))
        else:
            out.append("\\%03o" % b)
    return '"' + "".join(out) + '"'


def c_string(text):
    """A C string literal of the Shift-JIS form of text."""
    return c_bytes(text.encode("cp932"))


def read_names(path, count, unique=True):
    names = [line for _, line in data_lines(path)]
    if len(names) != count:
        raise DataError(f"{path}: {len(names)} names, expected {count}")
    if unique and len(set(names)) != count:
        raise DataError(f"{path}: a name appears twice")
    return names


def read_feature_sets(path):
    sets = []
    positions = []
    for number, line in data_lines(path):
        fields = line.split()
        if fields[0] == "set":
            if len(fields) != 4 or int(fields[1]) != len(sets):
                fail(path, number, "sets must be numbered from 0 in order")
            words = int(fields[3])
            if not 0 <= words <= MAX_VALUE_WORDS:
                fail(path, number, f"a set has at most {MAX_VALUE_WORDS} value words")
            name = "" if fields[2] == "-" else fields[2]
            if len(name) > 15:
                fail(path, number, "set name longer than 15 characters")
            sets.append({"name": name, "words": words, "first": len(positions), "count": 0, "bits": 0})
        elif fields[0] == "pos":
            if not sets:
                fail(path, number, "position outside a set")
            current = sets[-1]
            bits = int(fields[2])
            default = fields[3]
            if len(default) != 1:
                fail(path, number, "the default is one character")
            values = []
            for pair in fields[4:]:
                char, _, code = pair.partition("=")
                if len(char) != 1 or char in "'\\" or char.islower() or not code.isdigit() or int(code) >= (1 << bits):
                    fail(path, number, f"bad legal value {pair!r}")
                values.append((char, int(code)))
            if not values or len(values) > MAX_LEGAL_VALUES:
                fail(path, number, "a position has 1 to 50 legal values")
            positions.append({"name": fields[1], "bits": bits, "first": current["bits"], "values": values,
                              "default": "" if default == "0" else default})
            current["bits"] += bits
            current["count"] += 1
            if current["bits"] > current["words"] * 16:
                fail(path, number, "the set's positions need more bits than its words hold")
        else:
            fail(path, number, f"unknown line kind {fields[0]!r}")
    if len(sets) != NUM_FEATURE_SETS:
        raise DataError(f"{path}: {len(sets)} feature sets, expected {NUM_FEATURE_SETS}")
    if len(positions) != NUM_FEATURE_POSITIONS:
        raise DataError(f"{path}: {len(positions)} feature positions, expected {NUM_FEATURE_POSITIONS}")
    return sets, positions


def read_source_pos(path, sets):
    set_numbers = {s["name"]: n for n, s in enumerate(sets) if s["name"]}
    set_numbers["-"] = 0
    names = []
    feature_sets = []
    for number, line in data_lines(path):
        fields = line.split("\t")
        if len(fields) != 3:
            fail(path, number, "expected code, name and feature sets separated by tabs")
        if int(fields[0]) != len(names):
            fail(path, number, f"code {fields[0]} out of order, expected {len(names)}")
        slots = fields[2].split(" ")
        if len(slots) != 3 or any(s not in set_numbers for s in slots):
            fail(path, number, f"bad feature sets {fields[2]!r}")
        names.append(fields[1])
        feature_sets.append([set_numbers[s] for s in slots])
    if len(names) != NUM_SOURCE_POS:
        raise DataError(f"{path}: {len(names)} categories, expected {NUM_SOURCE_POS}")
    if len(set(names)) != len(names):
        raise DataError(f"{path}: a category name appears twice")
    return names, feature_sets


def read_category_lists(path, codes):
    lists = {}
    for number, line in data_lines(path):
        fields = line.split("\t")
        category = int(fields[0])
        if category in lists or not 0 <= category < NUM_CATEGORIES:
            fail(path, number, f"bad or repeated category {category}")
        members = []
        for name in fields[1:]:
            if name not in codes:
                fail(path, number, f"unknown category name {name!r}")
            members.append(codes[name])
        if len(members) > MAX_CATEGORY_ENTRIES:
            fail(path, number, "more than 200 members")
        lists[category] = sorted(members)
    if sorted(lists) != list(range(NUM_CATEGORIES)):
        raise DataError(f"{path}: expected the categories 0 to {NUM_CATEGORIES - 1}")
    return lists


def name_hash(data):
    """FNV-1a over the bytes of a name: NameHash in engine/linguistics/NameTable.h computes the same."""
    h = 2166136261
    for b in data:
        h = ((h ^ b) * 16777619) & 0xFFFFFFFF
    return h


def name_list(c_name, names):
    """A name table as one text of zero-terminated names and each name's offset in it: constant
    data the loader leaves alone, where an array of pointers would be relocated at every start
    of the program."""
    offsets, at = [], 0
    for n in names:
        offsets.append(at)
        at += len(n.encode("cp932")) + 1
    out = [f"const char {c_name}Text[] ="]
    out += [f'    {c_string(n)} "\\0"' for n in names]
    out += ["    ;", f"const unsigned {c_name}Offsets[{len(names)}] = {{"]
    out += ["    " + ", ".join(str(o) for o in offsets[k:k + 12]) + "," for k in range(0, len(offsets), 12)]
    out += ["};", f"const NameList {c_name}{{{c_name}Text, {c_name}Offsets, {len(names)}}};", ""]
    return out


def name_slots(c_name, names):
    """An open-addressing table of a name table's codes, written out as constant data: each slot
    holds a code plus one (0 for an empty slot), a name's first code found from its hash by
    looking at the following slots in turn. Twice as many slots as names keeps the runs short."""
    size = 1
    while size < 2 * len(names):
        size *= 2
    slots = [0] * size
    seen = set()
    for code, name in enumerate(names):
        data = name.encode("cp932")
        if data in seen:
            continue  # a repeated name answers its first code
        seen.add(data)
        at = name_hash(data) & (size - 1)
        while slots[at]:
            at = (at + 1) & (size - 1)
        slots[at] = code + 1
    out = [f"const unsigned short {c_name}[{size}] = {{"]
    out += ["    " + ", ".join(str(v) for v in slots[k:k + 16]) + "," for k in range(0, size, 16)]
    out += ["};", ""]
    return size, out


def main(data_dir, output):
    path = lambda name: os.path.join(data_dir, name)
    sets, positions = read_feature_sets(path("feature_sets.txt"))
    names, feature_sets = read_source_pos(path("source_pos.txt"), sets)
    codes = {n: c for c, n in enumerate(names)}
    lists = read_category_lists(path("category_lists.txt"), codes)
    # "for" is both the first and the 105th free feature of the grammar.
    free = read_names(path("free_features.txt"), NUM_FREE_FEATURES, unique=False)
    atoms = read_names(path("semantic_atoms.txt"), NUM_SEMANTIC_ATOMS)
    target = read_names(path("target_pos.txt"), NUM_TARGET_POS)

    out = ["// Generated by data/linguistics/gen_category_tables.py from the tables beside it. Do not edit.",
           '#include "engine/linguistics/CategoryTables.h"', ""]
    out += name_list("kE_Source_POSNames", names)
    out += name_slots("kE_Source_POSNameSlots", names)[1]
    out.append(f"const unsigned short kCatFeatI[{NUM_SOURCE_POS * 3}] = {{")
    out += [f"    {a}, {b}, {c}," for a, b, c in feature_sets]
    out += ["};", ""]
    out.append(f"const FeatureSetDescription kFeatSets[{NUM_FEATURE_SETS}] = {{")
    for s in sets:
        out.append(f"    {{{s['words']}, 0, {s['count']}, {s['first'] if s['count'] else 0}, {c_string(s['name'])}}},")
    out += ["};", ""]
    out.append(f"const FeaturePositionDescription kFeatPos[{NUM_FEATURE_POSITIONS}] = {{")
    for p in positions:
        values = ", ".join(f"{{'{c}', {code}}}" for c, code in p["values"])
        default = f"'{p['default']}'" if p["default"] else "0"
        out.append(f"    {{{p['bits']}, {p['first']}, 0, {len(p['values'])}, {{{values}}}, {default}}},")
    out += ["};", ""]
    out.append(f"const char* const kFeatPosNames[{NUM_FEATURE_POSITIONS}] = {{")
    out += [f"    {c_string(p['name'])}," for p in positions]
    out += ["};", ""]
    heap = []
    index = []
    for n in free:
        index.append(sum(len(x.encode()) + 1 for x in heap))
        heap.append(n)
    out.append(f"const unsigned short kFreeIndex[{NUM_FREE_FEATURES}] = {{")
    out += ["    " + ", ".join(str(i) for i in index[k:k + 12]) + "," for k in range(0, len(index), 12)]
    out += ["};", ""]
    out.append("const char kFreeHeap[] =")
    out += [f'    {c_string(n)} "\\0"' for n in heap]
    out += ["    ;", ""]
    out.append(f"const CategoryListEntry kCatLists[{NUM_CATEGORIES}][{MAX_CATEGORY_ENTRIES}] = {{")
    for c in range(NUM_CATEGORIES):
        out.append("    {" + ", ".join(f"{{{code}, 0, 0}}" for code in lists[c]) + "},")
    out += ["};", ""]
    out.append(f"const unsigned int kNumCats[{NUM_CATEGORIES}] = {{")
    out.append("    " + ", ".join(str(len(lists[c])) for c in range(NUM_CATEGORIES)) + ",")
    out += ["};", ""]
    out += name_list("kPredefinedSemanticAtom_E_SourceDatabase", atoms)
    out += name_slots("kSemanticAtomNameSlots", atoms)[1]
    out += name_list("kJ_Target_POSNames", target)
    out += name_slots("kJ_Target_POSNameSlots", target)[1]

    text = "\n".join(out)
    if os.path.exists(output) and open(output, encoding="ascii").read() == text:
        return
    with open(output, "w", encoding="ascii") as f:
        f.write(text)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    try:
        main(sys.argv[1], sys.argv[2])
    except DataError as e:
        sys.exit(f"gen_category_tables: {e}")
