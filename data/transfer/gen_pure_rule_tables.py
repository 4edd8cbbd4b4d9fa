#!/usr/bin/env python3
"""Compiles the transfer side of the grammar's source rules (pure_rules.txt beside this file)
into the constant tables of engine/transfer/PureRuleTables.h: kPureTerms, kPureVCats and
kPureCCodes.

usage: gen_pure_rule_tables.py <grammar file> <linguistics data directory> <transfer data> <output .cpp>

Every source rule of the grammar must have its layout and its conversion codes here; the
grammar compiler (data/grammar/gen_grammar_tables.py) asks this module where each rule's terms
and codes lie, so both tables are built from one reading of the data and cannot disagree.

A conversion code is checked against the children it will meet: the node's children after the
virtual categories are put in (or a virtual node's own children), as the codes before it have
left them. A code that could never apply (a digit past the child count, a digit used twice, a
child count the node does not have, a virtual category that is not there) fails the build.
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

GAPS = {"<e>": 24, "<t>": 25, "<t2>": 26, "<t3>": 27, "<t4>": 28, "<de>": 29}
TERM_END, TERM_DAUGHTER, TERM_PRIMED = 0, 21, 22
VCAT_PLAIN, VCAT_PRIMED = 21, 22
MAX_ARITY = 11
MAX_CODE_TEXT = 41
MAX_DIGITS = 9
SEPARATOR = "TargetLangStart"
NEW_NODE = 0xFFFF

# The special codes: childCount, allowExtra, adjoin, lowerCount, firstGroup, newNodeText, order.
SPECIALS = {
    19: (2, 0, 0, 0, 0, "", [1, 2]),
    193: (3, 0, 0, 0, 0, "", [1, 2, 3]),
    900: (99, 0, 0, 0, 0, "", [1, 2]),
    42: (2, 0, 0, 1, 0, "", [1, 2]),
    41: (3, 0, 0, 1, 0, "", [1, 2, 3]),
    60: (1, 1, 1, 1, 0, "Nom_ga", [1, NEW_NODE]),
    61: (1, 1, 1, 1, 0, "Nom_ha", [1, NEW_NODE]),
    62: (1, 1, 1, 1, 0, "Nom", [1, NEW_NODE]),
    64: (2, 1, 1, 1, 1, "Nom_ga", [1, 2, NEW_NODE]),
    65: (2, 1, 1, 1, 1, "Nom_ha", [1, 2, NEW_NODE]),
    66: (1, 1, 1, 1, 0, "Hodo", [1, NEW_NODE]),
    67: (1, 1, 1, 1, 0, "Dat_ni", [1, NEW_NODE]),
}
REPLACE_BY_ENGLISH = 99


class TransferError(Exception):
    pass


def rule_key(left, children):
    return left.strip() + " -> " + " ".join(children)


def term_text(term):
    """A grammar term written back as the grammar writes it."""
    mark = "'" if term.primed == [True] else "*" if term.primed == [False, True] else ""
    return term.name + mark + (f"[{term.spec}]" if term.spec is not None else "")


def grammar_key(rule):
    return rule_key(term_text(rule.parent), [term_text(c) for c in rule.children])


class Entry:
    def __init__(self, line, key):
        self.line = line
        self.key = key
        self.layout = None  # (line, text)
        self.codes = None


def read_entries(path):
    entries = []
    where = lambda n: f"{path}:{n}"
    with open(path, encoding="utf-8") as f:
        lines = f.readlines()
    current = None
    for number, raw in enumerate(lines, 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        word, _, rest = line.partition(" ")
        rest = rest.strip()
        if word == "rule":
            left, arrow, right = rest.partition("->")
            if not arrow or not left.strip() or not right.split():
                raise TransferError(f"{where(number)}: a rule reads RESULT -> CHILD ...")
            current = Entry(number, rule_key(left, right.split()))
            entries.append(current)
        elif word in ("layout", "codes"):
            if current is None:
                raise TransferError(f"{where(number)}: {word} before the first rule")
            if getattr(current, word) is not None:
                raise TransferError(f"{where(number)}: a second {word} line for one rule")
            if not rest:
                raise TransferError(f"{where(number)}: an empty {word} line")
            setattr(current, word, (number, rest))
        else:
            raise TransferError(f"{where(number)}: expected rule, layout or codes, not {word!r}")
    for e in entries:
        for part in ("layout", "codes"):
            if getattr(e, part) is None:
                raise TransferError(f"{where(e.line)}: the rule has no {part} line")
    return entries


class Item:
    """One element of a layout: a daughter, a gap or a virtual category with its children."""

    def __init__(self, kind, name, category, primed=False):
        self.kind = kind  # "daughter", "gap", "virtual"
        self.name = name
        self.category = category
        self.primed = primed
        self.children = []


def parse_layout(text, lx, fail):
    tokens = re.findall(r"\[|\]|[^\s\[\]]+", text)

    def item(token):
        if token.startswith("+"):
            name = token[1:]
            primed = name.endswith("'")
            name = name.rstrip("'")
            if name not in lx.codes:
                fail(f"unknown virtual category {name!r}")
            return Item("virtual", name, lx.codes[name], primed)
        if token in GAPS:
            return Item("gap", token, lx.codes[token])
        # A daughter may carry the grammar's prime mark; the grammar's own term decides.
        return Item("daughter", token.rstrip("'*"), None)

    def sequence(pos, closing):
        items = []
        while pos < len(tokens):
            token = tokens[pos]
            if token == "]":
                if not closing:
                    fail("a ']' without its '['")
                return items, pos + 1
            if token == "[":
                fail("'[' follows a virtual category (+NAME)")
            it = item(token)
            pos += 1
            if pos < len(tokens) and tokens[pos] == "[":
                if it.kind != "virtual":
                    fail(f"only virtual categories take children in a layout, not {token!r}")
                it.children, pos = sequence(pos + 1, True)
                if len(it.children) > MAX_ARITY:
                    fail(f"a virtual category takes at most {MAX_ARITY} children")
            items.append(it)
        if closing:
            fail("a '[' without its ']'")
        return items, pos

    items, _ = sequence(0, False)
    if not items:
        fail("an empty layout")
    return items


def preorder(items):
    for it in items:
        yield it
        yield from preorder(it.children)


def build_terms(rule, items, fail):
    """The rule's terms in order, each with the virtual categories laid out just before it."""
    terms, pending, seen = [], [], 0
    for it in preorder(items):
        if it.kind == "virtual":
            pending.append((it.category, VCAT_PRIMED if it.primed else VCAT_PLAIN, len(it.children)))
        elif it.kind == "gap":
            terms.append((it.category, GAPS[it.name], pending))
            pending = []
        else:
            if seen >= len(rule.children):
                fail(f"the layout names more daughters than the rule's {len(rule.children)}")
            child = rule.children[seen]
            if it.name != child.name:
                fail(f"daughter {seen + 1} of the rule is {child.name}, not {it.name}")
            terms.append((child.category, TERM_PRIMED if child.primed == [True] else TERM_DAUGHTER, pending))
            pending = []
            seen += 1
    if seen != len(rule.children):
        fail(f"the layout names {seen} of the rule's {len(rule.children)} daughters")
    terms.append((0, TERM_END, pending))
    return terms


class Node:
    """A node of the simulated constituent: what the codes will see."""

    def __init__(self, name, category, virtual, children=None):
        self.name = name
        self.category = category
        self.virtual = virtual
        self.children = children or []

    @staticmethod
    def of(item):
        return Node(item.name, item.category, item.kind != "daughter", [Node.of(c) for c in item.children])


def find_vnode(nodes, category, used):
    for n in nodes:
        if not n.virtual:
            continue
        if n.category == category and all(n is not u for u in used):
            used.append(n)
            return n
        found = find_vnode(n.children, category, used)
        if found:
            return found
    return None


def parse_code(text, lx, fail):
    """(vcat category, vcat name, code text, record)"""
    vcat_name, colon, code = text.rpartition(":")
    vcat = 0
    if colon:
        if vcat_name not in lx.codes:
            fail(f"unknown virtual category {vcat_name!r} in {text!r}")
        vcat = lx.codes[vcat_name]
    if len(code) > MAX_CODE_TEXT:
        fail(f"a code text holds at most {MAX_CODE_TEXT} characters: {text!r}")
    if code == SEPARATOR:
        if vcat:
            fail(f"{SEPARATOR} belongs to no virtual category")
        return vcat, vcat_name, code, None
    m = re.fullmatch(r"CCspecial(\d+)", code)
    if m:
        number = int(m.group(1))
        if number not in SPECIALS:
            fail(f"there is no special code {number}: {text!r}")
        record = SPECIALS[number]
        if record[5] and not record[5][0].islower() and record[5] not in lx.codes:
            fail(f"special code {number} makes a {record[5]!r} node, which is no category")
        return vcat, vcat_name, code, (number,) + record
    if not re.fullmatch(r"\d+", code):
        fail(f"a code is digits, CCspecial and a number, or {SEPARATOR}: {text!r}")
    if len(code) > MAX_DIGITS:
        fail(f"a digit code has at most {MAX_DIGITS} digits: {text!r}")
    digits = [int(c) for c in code]
    if 0 in digits and any(digits[digits.index(0):]):
        fail(f"digits after the 0 of {text!r} are never read")
    order = digits[:digits.index(0)] if 0 in digits else digits
    return vcat, vcat_name, code, (0, len(digits), 0, 0, 0, 0, "", order)


def apply_code(target, record, text, lx, fail):
    number, count, extra, adjoin, lower, first_group, new_text, order = record
    have = len(target.children)
    what = f"code {text!r} on {target.name}"
    if count == REPLACE_BY_ENGLISH:
        target.children = []
        return
    if have < count or (have > count and not extra):
        fail(f"{what} needs {count}{' or more' if extra else ''} children, and it has {have}")
    seen = set()
    for k in order:
        if k == NEW_NODE:
            continue
        if not 1 <= k <= count:
            fail(f"{what}: digit {k} exceeds its {count} children")
        if k in seen:
            fail(f"{what}: digit {k} is used twice")
        seen.add(k)
    terms = target.children[:count]
    extras = target.children[count:]

    def take(k):
        if k == NEW_NODE:
            if new_text[0].islower():
                return Node(new_text, 0, True)
            return Node(new_text, lx.codes[new_text], True)
        return terms[k - 1]

    level = []
    if lower <= 0:
        level = [take(k) for k in order]
    else:
        level = [take(k) for k in order[:first_group + 1]]
        last = level[-1]
        if adjoin:
            last.children = [Node(last.name, last.category, last.virtual, last.children)]
        last.children += [take(k) for k in order[first_group + 1:first_group + 1 + lower]]
        level += [take(k) for k in order[first_group + 1 + lower:]]
    target.children = level + extras


def check_codes(rule, items, codes_text, lx, fail):
    """Parses the codes and plays them on the constituent as the two passes will."""
    parsed = [parse_code(t, lx, fail) for t in codes_text.split()]
    separators = [i for i, p in enumerate(parsed) if p[2] == SEPARATOR]
    if len(separators) > 1:
        fail(f"{SEPARATOR} stands once between the generic and the Japanese codes")
    if separators:
        passes = [parsed[:separators[0]], parsed[separators[0] + 1:]]
    else:
        passes = [parsed, []]
    node = Node(rule.parent.name, rule.parent.category, False, [Node.of(i) for i in items])
    for codes in passes:
        used = []
        for vcat, vcat_name, text, record in codes:
            if not node.children:
                fail(f"code {text!r} meets {rule.parent.name} without children")
            target = node
            if vcat:
                target = find_vnode(node.children, vcat, used)
                if target is None:
                    fail(f"no virtual {vcat_name} is left for code {vcat_name}:{text}")
            apply_code(target, record, text, lx, fail)
    return [(text, vcat) for vcat, _, text, _ in parsed]


def compile_transfer(path, grammar, rules, lx):
    """The three tables and, for each source rule number, (termCount, firstTerm, codeCount,
    firstCode)."""
    entries = read_entries(path)
    by_key = {}
    for rule in rules:
        key = grammar_key(rule)
        if key in by_key:
            raise TransferError(f"{grammar}:{rule.line}: the rule reads like the one on line "
                                f"{by_key[key].line}, so transfer data cannot tell them apart")
        by_key[key] = rule
    data = {}
    for e in entries:
        rule = by_key.get(e.key)
        if rule is None:
            raise TransferError(f"{path}:{e.line}: the grammar has no rule {e.key}")
        if rule.number in data:
            raise TransferError(f"{path}:{e.line}: a second entry for {e.key} "
                                f"(the first is on line {data[rule.number].line})")
        data[rule.number] = e
    missing = [r for r in rules if r.number not in data]
    if missing:
        lines = "\n".join(f"{grammar}:{r.line}: {grammar_key(r)}" for r in missing)
        raise TransferError(f"{path}: no transfer data for {len(missing)} source rule(s) of the grammar:\n{lines}")

    terms, vcats, codes, placement = [], [], [], {}
    for rule in rules:
        e = data[rule.number]

        def fail(message, at=None):
            raise TransferError(f"{path}:{at or e.line}: {e.key}: {message}")

        layout_line, layout_text = e.layout
        items = parse_layout(layout_text, lx, lambda m: fail(m, layout_line))
        rule_terms = build_terms(rule, items, lambda m: fail(m, layout_line))
        codes_line, codes_text = e.codes
        rule_codes = check_codes(rule, items, codes_text, lx, lambda m: fail(m, codes_line))
        if len(rule_terms) > 0xFFFF or len(rule_codes) > 0xFFFF or any(len(p) > 0xFF for _, _, p in rule_terms):
            fail("more terms, codes or virtual categories than a rule record can count")
        first_term = len(terms)
        for category, kind, pending in rule_terms:
            terms.append((category, kind, len(pending), len(vcats) if pending else 0, rule, ))
            vcats.extend((c, k, a, rule) for c, k, a in pending)
        first_code = len(codes)
        codes.extend((text, vcat, rule) for text, vcat in rule_codes)
        if len(vcats) > 0x10000 or len(codes) > 0x10000:
            raise TransferError(f"{path}: the tables outgrow their 16-bit indexes")
        placement[rule.number] = (len(rule_terms), first_term, len(rule_codes), first_code)
    return terms, vcats, codes, placement


def placement(path, grammar, rules, lx):
    return compile_transfer(path, grammar, rules, lx)[3]


def emit(output, terms, vcats, codes, lx):
    def name(c):
        return lx.names[c] if c < len(lx.names) else f"#{c}"

    out = ["// Generated by data/transfer/gen_pure_rule_tables.py from data/transfer/pure_rules.txt. Do not edit.",
           '#include "engine/transfer/PureRuleTables.h"', ""]

    def table(record, array, rows, empty):
        """The number of rows and an array of them; the empty record stands in for none."""
        out.append(f"const std::uint32_t {array}_SIZE = {len(rows)};")
        out.append(f"const {record} {array}[{max(len(rows), 1)}] = {{")
        out.extend(f"    {row}" for row in rows or [empty + ","])
        out.extend(["};", ""])

    table("PureTerm", "kPureTerms",
          [f"{{{category}, {kind}, {count}, {first}}},  // line {rule.line}: "
           + ("end" if kind == TERM_END else name(category)) for category, kind, count, first, rule in terms],
          "{0, 0, 0, 0}")
    table("PureVCat", "kPureVCats",
          [f"{{{category}, 0, {kind}, {arity}}},  // line {rule.line}: {name(category)}"
           for category, kind, arity, rule in vcats],
          "{0, 0, 0, 0}")
    table("PureCCode", "kPureCCodes",
          [f'{{"{text}", {vcat}}},  // line {rule.line}' + (f": {name(vcat)}" if vcat else "")
           for text, vcat, rule in codes],
          '{"", 0}')
    text = "\n".join(out) + "\n"
    if os.path.exists(output) and open(output, encoding="utf-8").read() == text:
        return
    with open(output, "w", encoding="utf-8") as f:
        f.write(text)


def main(grammar, linguistics, transfer, output):
    sys.path.insert(0, os.path.join(HERE, "..", "grammar"))
    import gen_grammar_tables as grammar_tables
    try:
        lx = grammar_tables.Linguistics(linguistics)
        rules = grammar_tables.read_grammar(grammar, lx)[0]
    except grammar_tables.GrammarError as e:
        raise TransferError(str(e))
    terms, vcats, codes, _ = compile_transfer(transfer, grammar, rules, lx)
    emit(output, terms, vcats, codes, lx)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    try:
        main(*sys.argv[1:])
    except TransferError as e:
        sys.exit(f"gen_pure_rule_tables: {e}")
