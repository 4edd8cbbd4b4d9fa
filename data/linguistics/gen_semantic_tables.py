#!/usr/bin/env python3
"""Compiles the semantic hierarchy into the engine's three constant tables.

Usage: gen_semantic_tables.py <atoms.txt> <hierarchy.txt> <output.cpp>

The atom ids are the line order of the atom list. Every table holds offsets and indexes, never
pointers: an atom's name is an offset into one pool of NUL-terminated names."""
import sys

OUT_OF_TREE = {"coord_any", "stative", "stativep", "partitive"}
# The idiom atoms, which the selectional-restriction expert tries in atom-id order.
NUM_IDIOM_ATOMS = 128


def fail(path, line_no, message):
    sys.exit(f"{path}:{line_no}: {message}")


def read_atoms(path):
    names = []
    with open(path, encoding="ascii") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("#") or not line.strip():
                continue
            names.append(line.strip())
    if not names or names[0] != "<<BAD>>":
        sys.exit(f"{path}: the first atom must be <<BAD>>")
    return names


def out_of_tree(name):
    return name.isdigit() or name.startswith("asf_") or name.startswith("vsf_") or name in OUT_OF_TREE


def read_hierarchy(path, ids):
    atoms = {}
    with open(path, encoding="ascii") as f:
        for line_no, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            head, sep, tail = line.partition(":")
            if not sep:
                fail(path, line_no, "missing ':' before the parents")
            fields = head.split()
            if len(fields) not in (2, 3) or (len(fields) == 3 and fields[2] != "person"):
                fail(path, line_no, "expected: name specificity [person] : parents")
            name = fields[0]
            if name not in ids:
                fail(path, line_no, f"unknown atom {name!r}")
            if name in atoms:
                fail(path, line_no, f"atom {name!r} listed twice")
            if out_of_tree(name):
                fail(path, line_no, f"atom {name!r} stays out of the hierarchy")
            try:
                specificity = int(fields[1])
            except ValueError:
                fail(path, line_no, f"bad specificity {fields[1]!r}")
            parents = []
            for p in tail.split():
                blocked = p.startswith("!")
                p = p.lstrip("!")
                seen_as = None
                if "=" in p:
                    p, _, value = p.partition("=")
                    try:
                        seen_as = float(value)
                    except ValueError:
                        fail(path, line_no, f"bad specificity {value!r} for parent {p!r}")
                if p not in ids:
                    fail(path, line_no, f"unknown parent {p!r}")
                parents.append((p, blocked, seen_as))
            if name != "all" and not parents:
                fail(path, line_no, f"atom {name!r} needs a parent")
            atoms[name] = (specificity, len(fields) == 3, parents)
    if "all" not in atoms:
        sys.exit(f"{path}: the hierarchy needs its root 'all'")
    return atoms


def main():
    atoms_path, hierarchy_path, out_path = sys.argv[1:4]
    names = read_atoms(atoms_path)
    ids = {n: i for i, n in enumerate(names)}
    hier = read_hierarchy(hierarchy_path, ids)
    for name in names[1:]:
        if name not in hier and not out_of_tree(name):
            hier[name] = (5, False, [("all", False, None)])

    # Tree records in an order where every parent comes first.
    order, state = [], {}

    def visit(name, chain):
        if state.get(name) == 2:
            return
        if state.get(name) == 1:
            sys.exit(f"{hierarchy_path}: cycle through {' -> '.join(chain + [name])}")
        state[name] = 1
        for p, _, _ in hier[name][2]:
            visit(p, chain + [name])
        state[name] = 2
        order.append(name)

    visit("all", [])
    for name in names[1:]:
        if name in hier:
            visit(name, [])

    tree = [(0, 0, 0, 0)]  # atom, link, specificity, parent
    tree_node = {}
    for name in order:
        specificity, _, parents = hier[name]
        first = len(tree)
        tree_node[name] = first
        if not parents:
            tree.append((ids[name], 0, specificity, 0))
            continue
        for k, (p, _, _) in enumerate(parents):
            link = len(tree) + 1 if k + 1 < len(parents) else 0
            tree.append((ids[name], link, specificity, tree_node[p] if k == 0 else 0))

    # Every ancestor, the atom itself and "all" included; blocked only where every way to it
    # runs through a blocked edge that ends at it. An ancestor's specificity as the atom sees it
    # is its own, unless the edge from the atom to it names another; an ancestor reached only
    # through parents keeps the highest value any of them sees.
    ancestors_memo = {}

    def ancestors(name):
        if name in ancestors_memo:
            return ancestors_memo[name]
        result = {name: (False, float(hier[name][0]))}
        direct = {}
        for p, blocked, seen_as in hier[name][2]:
            direct[p] = seen_as if seen_as is not None else float(hier[p][0])
            for a, (a_blocked, a_spec) in ancestors(p).items():
                flag = blocked if a == p else a_blocked
                if a in result:
                    old_flag, old_spec = result[a]
                    result[a] = (old_flag and flag, max(old_spec, a_spec))
                else:
                    result[a] = (flag, a_spec)
        for p, spec in direct.items():
            if p != name:
                result[p] = (result[p][0], spec)
        ancestors_memo[name] = result
        return result

    index, parent_list = [(0, 0, 0, 0, 0)], []
    pool, pool_offsets = bytearray(), []
    for atom_id, name in enumerate(names):
        pool_offsets.append(len(pool))
        pool += name.encode("ascii") + b"\0"
        if atom_id == 0:
            continue
        if name not in hier:
            index.append((pool_offsets[-1], 0, 0, 0, 0))
            continue
        anc = sorted(ancestors(name).items(), key=lambda item: ids[item[0]])
        first = len(parent_list)
        for a, (blocked, spec) in anc:
            parent_list.append((ids[a], 1 if blocked else 0, spec))
        index.append((pool_offsets[-1], tree_node[name], first, len(anc), 1 if hier[name][1] else 0))
    index[0] = (pool_offsets[0], 0, 0, 0, 0)

    idioms = [i for i, n in enumerate(names) if n.startswith("idiom")]
    if len(idioms) != NUM_IDIOM_ATOMS:
        sys.exit(f"{atoms_path}: {len(idioms)} idiom atoms, expected {NUM_IDIOM_ATOMS}")

    with open(out_path, "w", encoding="ascii") as out:
        out.write("// Generated by data/linguistics/gen_semantic_tables.py; do not edit.\n")
        out.write('#include "engine/parser/SemanticHierarchy.h"\n\n')
        out.write("namespace {\nconst char kNamePool[] =\n")
        for i in range(0, len(pool), 64):
            chunk = "".join(f"\\x{b:02x}" for b in pool[i:i + 64])
            out.write(f'    "{chunk}"\n')
        out.write(";\n}  // namespace\n\n")
        out.write(f"const char* const kSemanticNamePool = kNamePool;\n")
        out.write(f"static_assert(kNumSemanticAtoms == {len(names)}, "
                  f"\"engine/linguistics/CategoryTables.h counts the semantic atoms\");\n")
        out.write(f"const std::uint16_t kNumParentRecords = {len(parent_list)};\n")
        out.write(f"const std::uint16_t kNumTreeRecords = {len(tree)};\n\n")
        out.write(f"const SemanticIndexRecord kSemanticsIndex[{len(index)}] = {{\n")
        for r in index:
            out.write(f"    {{{r[0]}, {r[1]}, {r[2]}, {r[3]}, {r[4]}}},\n")
        out.write("};\n\n")
        out.write(f"const ParentListRecord kParentList[{len(parent_list)}] = {{\n")
        for r in parent_list:
            out.write(f"    {{{r[0]}, {r[1]}, {r[2]!r}f}},\n")
        out.write("};\n\n")
        out.write(f"const SemanticTreeRecord kSemanticsTree[{len(tree)}] = {{\n")
        for r in tree:
            out.write(f"    {{{r[0]}, {r[1]}, {r[2]}, {r[3]}}},\n")
        out.write("};\n\n")
        out.write(f"const std::uint16_t kIdiomAtomList[{NUM_IDIOM_ATOMS}] = {{\n")
        for k in range(0, len(idioms), 16):
            out.write("    " + ", ".join(str(i) for i in idioms[k:k + 16]) + ",\n")
        out.write("};\n")


if __name__ == "__main__":
    main()
