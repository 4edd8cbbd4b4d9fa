#!/usr/bin/env python3
"""Compiles the readable English grammar of this directory into the constant rule tables that
the parser links (laid out in engine/parser/GrammarTables.h).

usage: gen_grammar_tables.py <grammar file> <linguistics data directory> <output .cpp> [<transfer data>]

Category, feature-set, feature and free-feature names come from the linguistics tables, so the
grammar and the dictionaries share one numbering. A mistake in the grammar fails the build with
the file and line that caused it; the finished tables are checked against the invariants the
parser relies on before anything is written. Given the transfer data (data/transfer/), each
source rule also records where its terms and conversion codes lie in the transfer tables.
"""
import math
import os
import re
import struct
import sys

NUM_RULE_INDEX = 31134
FIRST_INTERMEDIATE = 15000
MAX_UNARY_KEY = 29999
MAX_OPS = 15
MAX_PURE_CHILDREN = 7
RIGHT_LIST_END = 0xFFFF
FREE_SET = 15
GOOD_GLOM = 14

# Operation codes and operand styles of the packed operation word. Codes from 4 on are the
# semantic operations, which the selectional-restriction expert runs over the daughters'
# semantic sets after the syntactic ones.
OP_NONE, OP_AGREE, OP_AND, OP_EQ = 0, 1, 2, 3
OP_SEL, OP_SEL_WORD, OP_SEL_REGISTER, OP_SEM_AND, OP_SEM_TEST, OP_SEM_EQ = 4, 5, 6, 7, 9, 10
OP_SEM_PLACE, OP_SEM_SET, OP_SEM_NONAGENT = 11, 12, 13
STYLE_COMPARE, STYLE_COPY_LEFT, STYLE_COPY_RIGHT, STYLE_ASSIGN, STYLE_EVALUATE = 1, 2, 3, 4, 5
SEMANTIC_SETS = 4
# Source-rule flags: the rule's selectional score counts twice.
PURE_DOUBLE_SELRES = 0x0002

FLAG_PRIMED_RESULT, FLAG_PRIMED_1, FLAG_PRIMED_2 = 0x01, 0x02, 0x04
FLAG_SLOW, FLAG_CAPS, FLAG_ALT = 0x08, 0x20, 0x80


class GrammarError(Exception):
    pass


def op_word(op, style, target, source, flag=False):
    return (source & 0x1F) | 0x0C | (target & 3) << 5 | (op & 0x1F) << 7 | (style & 7) << 12 | (0x8000 if flag else 0)


class Linguistics:
    """The names the grammar may use, read from the category tables."""

    def __init__(self, directory):
        sys.path.insert(0, directory)
        import gen_category_tables as cats
        try:
            path = lambda name: os.path.join(directory, name)
            self.sets, self.positions = cats.read_feature_sets(path("feature_sets.txt"))
            self.names, self.slot_sets = cats.read_source_pos(path("source_pos.txt"), self.sets)
            free = cats.read_names(path("free_features.txt"), cats.NUM_FREE_FEATURES, unique=False)
        except cats.DataError as e:
            raise GrammarError(str(e))
        self.codes = {n: c for c, n in enumerate(self.names)}
        # Free feature numbers are grammar indexes; index 0 repeats a later name and is never used.
        self.free = {}
        for i, name in enumerate(free):
            if i:
                self.free.setdefault(name, i)
        self.set_numbers = {s["name"]: n for n, s in enumerate(self.sets) if s["name"]}
        with open(os.path.join(directory, "semantic_atoms.txt"), encoding="ascii") as f:
            self.atoms = {line.strip() for line in f if line.strip() and not line.startswith("#")}

    def words(self, set_id):
        return self.sets[set_id]["words"]

    def feature(self, set_id, name):
        """(relative index, position) of a feature of a set, or None."""
        s = self.sets[set_id]
        for j in range(s["count"]):
            p = self.positions[s["first"] + j]
            if p["name"] == name:
                return j, p
        return None


class Source:
    def __init__(self, path):
        self.path = path
        self.line = 0

    def fail(self, message):
        raise GrammarError(f"{self.path}:{self.line}: {message}")


TERM = re.compile(r"^([^\[\]'*]+)('|\*)?(?:\[(.*)\])?$")


class Term:
    """One category of a rule with its primed mark and feature spec."""

    def __init__(self, text, lx, src, is_parent):
        m = TERM.match(text)
        if not m:
            src.fail(f"cannot read {text!r}")
        name, mark, spec = m.group(1), m.group(2), m.group(3)
        if name not in lx.codes:
            src.fail(f"unknown category {name!r}")
        if mark == "*" and is_parent:
            src.fail("a result is either primed or not")
        self.name = name
        self.category = lx.codes[name]
        self.primed = [True] if mark == "'" else [False, True] if mark == "*" else [False]
        self.sets = lx.slot_sets[self.category]
        self.items = [0, 0, 0]
        self.spec = spec
        if spec:
            self.items = parse_spec(spec, self, lx, src)

    def part_of(self, feature, lx, src):
        """(part, set, relative index, position) of a named feature of this category."""
        qualified = feature.split(".", 1)
        if len(qualified) == 2:
            if qualified[0] not in lx.set_numbers:
                src.fail(f"unknown feature set {qualified[0]!r}")
            wanted, feature = lx.set_numbers[qualified[0]], qualified[1]
        else:
            wanted = None
        found = []
        for part, set_id in enumerate(self.sets):
            if set_id == 0 or (wanted is not None and set_id != wanted):
                continue
            if feature == "word" and set_id == FREE_SET:
                found.append((part, set_id, None, None))
                continue
            hit = lx.feature(set_id, feature) if set_id != FREE_SET else None
            if hit:
                found.append((part, set_id, hit[0], hit[1]))
        if not found:
            src.fail(f"{self.name} has no feature {feature!r} in its feature sets")
        if len(found) > 1:
            src.fail(f"feature {feature!r} of {self.name} is ambiguous; name its set as SET.{feature}")
        return found[0]


class HeapBuilder:
    """The feature-bit heap: items of 8-byte units, equal items shared."""

    def __init__(self):
        self.data = bytearray(8)  # unit 0 means "no item"
        self.known = {}

    def add(self, set_id, set_mask, clear_mask):
        flags = (1 if set_mask is not None else 0) | (2 if clear_mask is not None else 0)
        item = bytes([set_id, flags])
        for mask in (set_mask, clear_mask):
            if mask is not None:
                item += b"".join(struct.pack("<H", w) for w in mask)
        if item in self.known:
            return self.known[item]
        ref = len(self.data) // 8
        if ref > 0xFFFF:
            raise GrammarError("the feature-bit heap is full")
        self.data += item + bytes(-len(item) % 8)
        self.known[item] = ref
        return ref


def value_bits(position, char, src):
    """(bits of the value, bits of the whole position) as lists of set bit numbers."""
    for c, code in position["values"]:
        if c == char:
            width = position["bits"]
            on = [position["first"] + i for i in range(width) if code >> (width - 1 - i) & 1]
            every = [position["first"] + i for i in range(width)]
            return on, every
    src.fail(f"{char!r} is not a value of feature {position['name']!r}")


def parse_spec(spec, term, lx, src):
    """Feature tests or assignments, one item per part: f=V exact, f~V has V's bits, f!V not V."""
    masks = {}
    for clause in (c.strip() for c in spec.split(",") if c.strip()):
        m = re.match(r"^([A-Za-z0-9_.]+)([=~!])(.+)$", clause)
        if not m:
            src.fail(f"cannot read feature {clause!r}")
        feature, how, value = m.groups()
        part, set_id, _, position = term.part_of(feature, lx, src)
        entry = masks.setdefault(part, {"set": set_id, "on": None, "off": None, "free": None})
        if set_id == FREE_SET:
            if how != "=" or value not in lx.free:
                src.fail(f"unknown free feature {value!r}")
            entry["free"] = lx.free[value]
            continue
        if len(value) != 1:
            src.fail(f"a feature value is one character: {clause!r}")
        on, every = value_bits(position, value, src)
        words = lx.words(set_id)
        if how in "=~":
            entry["on"] = entry["on"] or [0] * words
            for b in on:
                entry["on"][b // 16] |= 0x8000 >> (b % 16)
        if how == "=" or how == "!":
            entry["off"] = entry["off"] or [0] * words
            for b in (every if how == "=" else on):
                if how == "!" or b not in on:
                    entry["off"][b // 16] |= 0x8000 >> (b % 16)
    items = [0, 0, 0]
    for part, e in masks.items():
        if e["free"] is not None:
            items[part] = HEAP.add(FREE_SET, [e["free"]], None)
        else:
            items[part] = HEAP.add(e["set"], e["on"], e["off"])
    return items


HEAP = HeapBuilder()


class Rule:
    """A source rule as written: a result, one to seven children and the rule's options."""

    def __init__(self, number, line, parent, children, options, ops):
        self.number = number
        self.line = line
        self.parent = parent
        self.children = children
        self.options = options
        self.ops = ops  # list of (word, operands)


OP_CALL = re.compile(r"^([a-z]+)\(([^()]*)\)$")


def split_calls(tail):
    """The blank-separated words of a rule's tail; a double-quoted run keeps its blanks."""
    words, word, quoted = [], "", False
    for c in tail:
        if c == '"':
            quoted = not quoted
        if c in " \t" and not quoted:
            if word:
                words.append(word)
            word = ""
        else:
            word += c
    if quoted:
        raise GrammarError("unterminated quote")
    if word:
        words.append(word)
    return words


def parse_child_ref(text, children, lx, src, feature=False):
    """'2.1' (child 2, part 1) or, with feature, '2.number'; returns (child, part, rel, set)."""
    m = re.match(r"^(\d)\.(.+)$", text.strip())
    if not m:
        src.fail(f"cannot read operand {text!r}")
    child, rest = int(m.group(1)), m.group(2)
    if feature:
        if child == 0:
            return child, rest
        if not 1 <= child <= len(children):
            src.fail(f"the rule has no child {child}")
        part, set_id, rel, _ = children[child - 1].part_of(rest, lx, src)
        return child, part, rel, set_id
    if not rest.isdigit() or int(rest) > 2:
        src.fail(f"a part is 0, 1 or 2: {text!r}")
    return child, int(rest)


class SemanticTexts:
    """The semantic-set texts that semset() operations load, NUL-terminated, shared when equal."""

    def __init__(self):
        self.data = bytearray()
        self.known = {}

    def add(self, text):
        if text not in self.known:
            self.known[text] = len(self.data)
            self.data += text.encode("ascii") + b"\0"
        if self.known[text] > 0xFFFF:
            raise GrammarError("the semantic texts outgrow their 16-bit offsets")
        return self.known[text]


SEM_TEXTS = SemanticTexts()
SEM_COMPARES = {"sel": OP_SEL, "selword": OP_SEL_WORD, "selreg": OP_SEL_REGISTER, "semand": OP_SEM_AND,
                "semtest": OP_SEM_TEST, "semeq": OP_SEM_EQ}
SEM_EVALUATIONS = {"semplace": OP_SEM_PLACE, "semnonagent": OP_SEM_NONAGENT}


def read_semantic_text(text, lx, src):
    """The text of semset("..."): semantic-set notation whose atom names must exist."""
    if len(text) < 2 or text[0] != '"' or text[-1] != '"':
        src.fail('semset("TEXT") takes one quoted semantic text')
    body = text[1:-1]
    for token in body.split():
        if token in ("N", "SUBJ", "OBJ1", "OBJ2") or token.startswith('"'):
            continue
        name = token.lstrip("+-")
        if name not in lx.atoms:
            src.fail(f"unknown semantic atom {name!r}")
    return body


def semantic_set(text, src):
    if not text.isdigit() or int(text) >= SEMANTIC_SETS:
        src.fail(f"a semantic set is 0 to {SEMANTIC_SETS - 1}: {text!r}")
    return int(text)


def compile_semantic_op(name, args, children, lx, src, check_child):
    """One semantic operation as (word, operands) records."""
    if name in SEM_COMPARES:
        if len(children) == 1:
            src.fail(f"{name} compares two children; a unary rule has one")
        if len(args) != 2:
            src.fail(f"{name}(1.SET,2.SET) compares a set of child 1 with one of child 2")
        refs = []
        for arg, child in zip(args, (1, 2)):
            m = re.match(r"^(\d)\.(\d+)$", arg)
            if not m or int(m.group(1)) != child:
                src.fail(f"{name}(1.SET,2.SET) compares a set of child 1 with one of child 2")
            refs.append(semantic_set(m.group(2), src))
        return [(op_word(SEM_COMPARES[name], STYLE_COMPARE, refs[0], refs[1]), (0, 0, 0))]
    if name == "sem":
        if len(args) != 2:
            src.fail("sem(CHILD.SET, SET) copies a semantic set of a child into the result")
        m = re.match(r"^(\d)\.(\d+)$", args[0])
        if not m:
            src.fail(f"cannot read operand {args[0]!r}")
        child = int(m.group(1))
        check_child(child)
        style = STYLE_COPY_LEFT if child == 1 else STYLE_COPY_RIGHT
        return [(op_word(OP_SEL, style, semantic_set(args[1], src), semantic_set(m.group(2), src)), (0, 0, 0))]
    if name == "semhead":
        if len(args) != 1 or not args[0].isdigit():
            src.fail("semhead(N) names one child")
        child = int(args[0])
        check_child(child)
        style = STYLE_COPY_LEFT if child == 1 else STYLE_COPY_RIGHT
        return [(op_word(OP_SEL, style, k, k), (0, 0, 0)) for k in range(SEMANTIC_SETS)]
    if name == "semput":
        if len(args) != 1:
            src.fail("semput(SET) stores the semantic register in a set of the result")
        return [(op_word(OP_SEL, STYLE_ASSIGN, semantic_set(args[0], src), 0), (0, 0, 0))]
    if name in SEM_EVALUATIONS:
        if args:
            src.fail(f"{name}() takes no operands")
        return [(op_word(SEM_EVALUATIONS[name], STYLE_EVALUATE, 0, 0), (0, 0, 0))]
    if name == "semset":
        if len(args) != 1:
            src.fail('semset("TEXT") takes one quoted semantic text')
        offset = SEM_TEXTS.add(read_semantic_text(args[0], lx, src))
        return [(op_word(OP_SEM_SET, STYLE_EVALUATE, 0, 0), (offset, 0, 0))]
    return None


def compile_ops(calls, parent, children, lx, src):
    """Feature operations of a rule. They speak of children 1 and 2 only: an operation that
    needs a later child of a longer rule cannot run where the compiled steps see it. The
    syntactic operations come first, since the parser stops at the first semantic one."""
    ops = []
    semantic_ops = []
    unary = len(children) == 1

    def check_child(child):
        if child not in (1, 2) or child > len(children):
            src.fail(f"feature operations may use child 1 and 2 only, not {child}")

    def parent_set(part):
        return parent.sets[part]

    def copy(child, part, target):
        check_child(child)
        source_set = children[child - 1].sets[part]
        if source_set != parent_set(target):
            src.fail(f"inconsistent feature sets: part {part} of {children[child - 1].name} "
                     f"cannot fill part {target} of {parent.name}")
        style = STYLE_COPY_LEFT if child == 1 else STYLE_COPY_RIGHT
        ops.append((op_word(OP_NONE, style, target, part), (0, 0, 0)))

    for call in calls:
        m = OP_CALL.match(call)
        if not m:
            src.fail(f"cannot read operation {call!r}")
        name, args = m.group(1), [a.strip() for a in m.group(2).split(",") if a.strip()]
        semantic = compile_semantic_op(name, args, children, lx, src, check_child)
        if semantic is not None:
            semantic_ops += semantic
            continue
        if name == "head":
            if len(args) != 1 or not args[0].isdigit():
                src.fail("head(N) names one child")
            child = int(args[0])
            check_child(child)
            for part in range(3):
                if children[child - 1].sets[part] or parent_set(part):
                    copy(child, part, part)
        elif name == "copy":
            if len(args) != 2 or not args[1].isdigit():
                src.fail("copy(CHILD.PART, PART) copies one part into the result")
            child, part = parse_child_ref(args[0], children, lx, src)
            copy(child, part, int(args[1]))
        elif name in ("eq", "and", "agree"):
            if unary:
                src.fail(f"{name} compares two children; a unary rule has one")
            if len(args) != 2:
                src.fail(f"{name} takes two operands")
            if name == "agree":
                c1, p1, r1, s1 = parse_child_ref(args[0], children, lx, src, feature=True)
                c2, p2, r2, s2 = parse_child_ref(args[1], children, lx, src, feature=True)
                if (c1, c2) != (1, 2) or s1 == FREE_SET or s2 == FREE_SET:
                    src.fail("agree compares a feature of child 1 with one of child 2")
                for s, r in ((s1, r1), (s2, r2)):
                    if lx.positions[lx.sets[s]["first"] + r]["bits"] != 2:
                        src.fail("agree needs two-bit features")
                ops.append((op_word(OP_AGREE, STYLE_COMPARE, p1, p2), (r1, r2, 0)))
            else:
                c1, p1 = parse_child_ref(args[0], children, lx, src)
                c2, p2 = parse_child_ref(args[1], children, lx, src)
                if (c1, c2) != (1, 2):
                    src.fail(f"{name} compares a part of child 1 with one of child 2")
                s1, s2 = children[0].sets[p1], children[1].sets[p2]
                if s1 != s2:
                    src.fail(f"inconsistent feature sets: {name} of {children[0].name} part {p1} "
                             f"and {children[1].name} part {p2}")
                ops.append((op_word(OP_EQ if name == "eq" else OP_AND, STYLE_COMPARE, p1, p2), (0, 0, 0)))
        elif name == "setnum":
            if len(args) != 1:
                src.fail("setnum(0.FEATURE) stores the last agreement in the result")
            child, feature = parse_child_ref(args[0], children, lx, src, feature=True)
            if child != 0:
                src.fail("setnum writes a feature of the result (0.FEATURE)")
            part, set_id, rel, position = parent.part_of(feature, lx, src)
            if set_id == FREE_SET or position["bits"] != 2:
                src.fail("setnum needs a two-bit feature")
            if not any(o[0] >> 7 & 0x1F == OP_AGREE for o in ops):
                src.fail("setnum needs an agree before it")
            ops.append((op_word(OP_AGREE, STYLE_ASSIGN, part, 0), (rel, parent.category, 0)))
        elif name == "put":
            if len(args) != 1 or not args[0].isdigit() or int(args[0]) > 2:
                src.fail("put(PART) stores the last comparison in a part of the result")
            if not any(o[0] >> 12 & 7 == STYLE_COMPARE for o in ops):
                src.fail("put needs a comparison before it")
            ops.append((op_word(OP_NONE, STYLE_ASSIGN, int(args[0]), 0), (0, 0, 0)))
        else:
            src.fail(f"unknown operation {name!r}")
    ops += semantic_ops
    if len(ops) > MAX_OPS:
        src.fail(f"more than {MAX_OPS} feature operations")
    return ops


def parse_probability(text, src):
    try:
        p = float(text)
    except ValueError:
        src.fail(f"bad probability {text!r}")
    if not 0 < p <= 1:
        src.fail("a probability lies in (0, 1]")
    return max(-32768, round(math.log(p) * 2048))


def read_grammar(path, lx):
    src = Source(path)
    rules, excluded, glom, comma_features = [], [], [], None
    with open(path, encoding="utf-8") as f:
        lines = f.readlines()
    for number, raw in enumerate(lines, 1):
        src.line = number
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        word = line.split()[0]
        if word == "exclude":
            for name in line.split()[1:]:
                if name not in lx.codes:
                    src.fail(f"unknown category {name!r}")
                excluded.append(lx.codes[name])
            continue
        if word == "glom":
            fields = line.split()
            if len(fields) != 4 or fields[1] not in lx.codes:
                src.fail("glom CATEGORY RANK FLAG")
            glom.append((lx.codes[fields[1]], int(fields[2]), int(fields[3])))
            continue
        if word == "comma_penalty_features":
            fields = line.split()
            if len(fields) != 2:
                src.fail("comma_penalty_features CATEGORY[tests]")
            comma_features = Term(fields[1], lx, src, False).items
            continue
        rule_text, _, tail = line.partition("|")
        left, arrow, right = rule_text.partition("->")
        if not arrow:
            src.fail("a rule reads RESULT -> CHILD ... | options")
        parent = Term(left.strip(), lx, src, True)
        children = [Term(t, lx, src, False) for t in right.split()]
        if not 1 <= len(children) <= MAX_PURE_CHILDREN:
            src.fail(f"a rule has 1 to {MAX_PURE_CHILDREN} children")
        options = {"p": 0, "w": 1.0, "start": 0, "flags": 0, "comma": False, "alt": [], "pure_flags": 0}
        calls = []
        try:
            tokens = split_calls(tail)
        except GrammarError as e:
            src.fail(str(e))
        for token in tokens:
            if "(" in token:
                calls.append(token)
            elif token == "sel2":
                options["pure_flags"] |= PURE_DOUBLE_SELRES
            elif token == "comma":
                options["comma"] = True
            elif token == "caps":
                options["flags"] |= FLAG_CAPS
            elif token == "slow":
                options["flags"] |= FLAG_SLOW
            elif "=" in token:
                key, value = token.split("=", 1)
                if key == "p":
                    options["p"] = parse_probability(value, src)
                elif key == "w":
                    options["w"] = float(value)
                    if not 0 < options["w"] <= 100:
                        src.fail("a weight lies in (0, 100]")
                elif key == "start":
                    options["start"] = int(value)
                    if not 0 <= options["start"] <= 255:
                        src.fail("start is a word index")
                elif key in ("dialog", "paren_at_end"):
                    options["alt"].append((parse_probability(value, src), key))
                else:
                    src.fail(f"unknown option {key!r}")
            else:
                src.fail(f"unknown option {token!r}")
        if len(children) == 1 and options["start"]:
            src.fail("start applies to rules of two or more children")
        if len(children) == 1 and parent.category == children[0].category and parent.primed == children[0].primed \
                and not parent.spec and not calls:
            src.fail("a unary rule that changes nothing")
        ops = compile_ops(calls, parent, children, lx, src)
        rules.append(Rule(len(rules) + 1, number, parent, children, options, ops))
    if len(glom) != GOOD_GLOM:
        raise GrammarError(f"{path}: {len(glom)} glom records, expected {GOOD_GLOM}")
    if comma_features is None:
        raise GrammarError(f"{path}: no comma_penalty_features")
    return rules, sorted(excluded), glom, comma_features


def step_carry(ops, carry, semantic_carry):
    """What the later steps of a long rule run: the first step's features (and its semantic
    sets, when the rule has semantic operations) carried forward."""
    if not ops:
        return []
    return semantic_carry if any(w >> 7 & 0x1F >= OP_SEL for w, _ in ops) else carry


def compile_rules(rules, lx):
    """Splits the source rules into unary and binary steps. A rule of n > 2 children becomes a
    left-branching chain through intermediate categories, each of which carries the features of
    the first step forward."""
    compiled = []
    pure = []
    alt = []
    next_intermediate = FIRST_INTERMEDIATE
    carry = [(op_word(OP_NONE, STYLE_COPY_LEFT, p, p), (0, 0, 0)) for p in range(3)]
    semantic_carry = carry + [(op_word(OP_SEL, STYLE_COPY_LEFT, k, k), (0, 0, 0)) for k in range(SEMANTIC_SETS)]
    for rule in rules:
        o = rule.options
        pure.append((o["pure_flags"], rule.parent.category, rule.line, o["p"], [c.category for c in rule.children]))
        pure_index = len(pure)  # kPureRules[0] is empty
        flags = o["flags"] | (FLAG_ALT if o["alt"] else 0)
        for prob, condition in o["alt"]:
            alt.append((rule.line, prob, condition))
        children = rule.children
        if len(children) == 1:
            for p1 in children[0].primed:
                compiled.append(dict(flags=flags | (FLAG_PRIMED_1 if p1 else 0) |
                                     (FLAG_PRIMED_RESULT if rule.parent.primed[0] else 0),
                                     start=0, parent=rule.parent.category, child1=children[0].category, child2=0,
                                     result=rule.parent.items, test1=children[0].items, test2=[0, 0, 0],
                                     pure=pure_index, ops=rule.ops, weight=o["w"], comma=o["comma"], line=rule.line))
            continue
        left = [(children[0].category, p, children[0].items) for p in children[0].primed]
        for step in range(1, len(children)):
            last = step == len(children) - 1
            if last:
                parent, primed_result, result = rule.parent.category, rule.parent.primed[0], rule.parent.items
            else:
                if next_intermediate >= NUM_RULE_INDEX:
                    raise GrammarError("out of intermediate categories")
                parent, primed_result, result = next_intermediate, False, [0, 0, 0]
                next_intermediate += 1
            right = children[step]
            for c1, p1, t1 in left:
                for p2 in right.primed:
                    compiled.append(dict(
                        flags=flags | (FLAG_PRIMED_RESULT if primed_result else 0) | (FLAG_PRIMED_1 if p1 else 0) |
                        (FLAG_PRIMED_2 if p2 else 0),
                        start=o["start"], parent=parent, child1=c1, child2=right.category, result=result,
                        test1=t1, test2=right.items, pure=pure_index,
                        ops=rule.ops if step == 1 else step_carry(rule.ops, carry, semantic_carry),
                        weight=o["w"], comma=o["comma"], line=rule.line))
            left = [(parent, False, [0, 0, 0])]
    return compiled, pure, alt


def build_tables(compiled):
    """Orders the steps into the four runs per first-child category and builds the index and
    the right-child lists."""
    def key(c, primed):
        return c * 2 + (1 if primed else 0)

    for r in compiled:
        r["key1"] = key(r["child1"], r["flags"] & FLAG_PRIMED_1)
        r["key2"] = key(r["child2"], r["flags"] & FLAG_PRIMED_2) if r["child2"] else None
        if r["key1"] > MAX_UNARY_KEY and r["child2"] == 0:
            raise GrammarError(f"line {r['line']}: intermediate categories have no unary rules")
    # Within a category: unary plain, binary plain by right key, unary primed, binary primed.
    order = sorted(enumerate(compiled), key=lambda ir: (
        ir[1]["child1"], ir[1]["key1"] & 1, ir[1]["child2"] != 0, ir[1]["key2"] or 0, ir[0]))
    rules = [None] + [r for _, r in order]
    index = [[0] * 7 for _ in range(NUM_RULE_INDEX)]
    rheap = []
    for i, r in enumerate(rules[1:], 1):
        rec = index[r["child1"]]
        if rec[0] == 0:
            rec[0] = i
        primed = r["key1"] & 1
        rec[(3 if primed else 1) + (1 if r["child2"] else 0)] += 1
    by_key = {}
    for r in rules[1:]:
        if r["child2"]:
            by_key.setdefault(r["key1"], []).append(r["key2"])
    for k in sorted(by_key):
        counts = []
        for k2 in by_key[k]:
            if counts and counts[-1][0] == k2:
                counts[-1][1] += 1
            else:
                counts.append([k2, 1])
        if len(rheap) > 0xFFFF:
            raise GrammarError("the right-child lists outgrow their 16-bit offsets")
        index[k // 2][6 if k & 1 else 5] = len(rheap)
        rheap += [tuple(p) for p in counts] + [(RIGHT_LIST_END, 0)]
    for rec in index:
        if any(v > 0xFFFF for v in rec):
            raise GrammarError("a rule index field outgrows 16 bits")
    return rules, index, rheap


def check_invariants(rules, index, rheap):
    """The promises the parser's look-up makes of the tables, checked on what was built."""
    if rules[0] is not None:
        raise GrammarError("rule 0 must stay empty")
    seen = 0
    for c, (first, up, bp, uq, bq, lp, lq) in enumerate(index):
        total = up + bp + uq + bq
        if total == 0:
            if any((first, lp, lq)):
                raise GrammarError(f"category {c}: index record without rules is not empty")
            continue
        if 4078 <= c < FIRST_INTERMEDIATE:
            raise GrammarError(f"category {c}: no category lies between 4078 and 14999")
        if c >= FIRST_INTERMEDIATE and (up or uq):
            raise GrammarError(f"category {c}: intermediate categories have no unary rules")
        runs = [(first, up, False, False), (first + up, bp, False, True),
                (first + up + bp, uq, True, False), (first + up + bp + uq, bq, True, True)]
        for start, count, primed, binary in runs:
            if start + count > len(rules):
                raise GrammarError(f"category {c}: a run lies beyond the rules, in the wrong run")
            for i in range(start, start + count):
                r = rules[i]
                if r["child1"] != c or bool(r["flags"] & FLAG_PRIMED_1) != primed or bool(r["child2"]) != binary:
                    raise GrammarError(f"category {c}: rule {i} is in the wrong run")
            if binary and count:
                pos = lq if primed else lp
                walked = 0
                previous = -1
                while True:
                    if pos >= len(rheap):
                        raise GrammarError(f"category {c}: right-child list without its end")
                    if rheap[pos][0] == RIGHT_LIST_END:
                        break
                    k2, n = rheap[pos]
                    if k2 <= previous or n == 0:
                        raise GrammarError(f"category {c}: right-child list not sorted")
                    if walked + n > count:
                        raise GrammarError(f"category {c}: right-child list counts more than its run")
                    for i in range(start + walked, start + walked + n):
                        r = rules[i]
                        if r["child2"] != k2 // 2 or bool(r["flags"] & FLAG_PRIMED_2) != bool(k2 & 1):
                            raise GrammarError(f"category {c}: rule {i} does not match its right-child key")
                    walked += n
                    previous = k2
                    pos += 1
                if walked != count:
                    raise GrammarError(f"category {c}: right-child list counts {walked} of {count} rules")
        seen += total
    if seen != len(rules) - 1:
        raise GrammarError("the index does not reach every rule")


def c_item_list(values):
    return "{" + ", ".join(str(v) for v in values) + "}"


def c_float(value):
    text = repr(float(value))
    return text + "f"


def emit(output, rules, index, rheap, ops_heap, pure, alt, excluded, glom, comma_features, lx, placement):
    out = ["// Generated by data/grammar/gen_grammar_tables.py from the grammar beside it. Do not edit.",
           '#include "engine/parser/GrammarTables.h"', ""]
    n = len(rules)
    out.append(f"const std::uint32_t kNumRules = {n};")
    out.append(f"const std::uint32_t guNumRules = {n};")
    out.append("")
    out.append(f"const RULE kRuleList[{n}] = {{")
    out.append("    {0, 0, 0, 0, 0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0, 0, 0, 0.0f},")
    for r in rules[1:]:
        out.append(f"    {{0x{r['flags']:02X}, {r['start']}, {r['parent']}, {r['child1']}, {r['child2']}, "
                   f"{c_item_list(r['result'])}, {c_item_list(r['test1'])}, {c_item_list(r['test2'])}, "
                   f"{r['pure']}, {r['opCount']}, {r['firstOp']}, {c_float(r['weight'])}}},"
                   f"  // {rule_comment(r, lx)}")
    out += ["};", ""]
    out.append(f"const RuleIndexRecord kRuleIndex[{NUM_RULE_INDEX}] = {{")
    rows = []
    for rec in index:
        rows.append("{" + ",".join(str(v) for v in rec) + "}")
    for k in range(0, len(rows), 8):
        out.append("    " + ", ".join(rows[k:k + 8]) + ",")
    out += ["};", "const RuleIndexRecord* const gpRuleIndex = kRuleIndex;", ""]
    out.append(f"const std::uint32_t kNumRightChildPairs = {len(rheap)};")
    out.append(f"const RightChildPair kRuleRHeap[{len(rheap)}] = {{")
    for k in range(0, len(rheap), 8):
        out.append("    " + ", ".join(f"{{{a}, {b}}}" for a, b in rheap[k:k + 8]) + ",")
    out += ["};", ""]
    op_names = {0: "kNone", 1: "kNumberAgreement", 2: "kIntersection", 3: "kEquality", 4: "kSelRes",
                5: "kSelResWord", 6: "kSelResRegister", 7: "kSemanticAnd", 9: "kSemanticTest",
                10: "kSemanticEqual", 11: "kPlace", 12: "kSetSemantics", 13: "kNonAgent"}
    style_names = {0: "kNoOperands", 1: "kCompare", 2: "kCopyLeft", 3: "kCopyRight", 4: "kAssign",
                   5: "kEvaluate"}
    heap_ops = ops_heap or [(op_word(0, 0, 0, 0), (0, 0, 0))]
    out.append(f"const std::uint32_t kNumFeatureOperations = {len(heap_ops)};")
    out.append(f"const FeatureOperationRecord kRuleHeap[{len(heap_ops)}] = {{")
    for word, operands in heap_ops:
        op, style, target, source, flag = word >> 7 & 0x1F, word >> 12 & 7, word >> 5 & 3, word & 3, bool(word & 0x8000)
        out.append(f"    {{FeatureOperation(FeatureOperation::{op_names[op]}, FeatureOperation::{style_names[style]}, "
                   f"{target}, {source}, {'true' if flag else 'false'}), {c_item_list(operands)}}},")
    out += ["};", ""]
    heap = HEAP.data
    out.append(f"const std::uint32_t kFeatureBitHeapSize = {len(heap)};")
    out.append(f"alignas(8) const std::uint8_t kFeatureBitHeap[{len(heap)}] = {{")
    for k in range(0, len(heap), 16):
        out.append("    " + ", ".join(f"0x{b:02X}" for b in heap[k:k + 16]) + ",")
    out += ["};", ""]
    out.append(f"const std::uint32_t kNumPureRules = {len(pure) + 1};")
    out.append(f"const PureRule kPureRules[{len(pure) + 1}] = {{")
    out.append("    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},")
    for number, (flags, parent, line, prob, children) in enumerate(pure, 1):
        terms, first_term, codes, first_code = placement[number] if placement else (0, 0, 0, 0)
        out.append(f"    {{{flags}, {line}, {prob}, {parent}, {len(children)}, 0, {terms}, {first_term}, {codes}, "
                   f"{first_code}}},")
    out += ["};", ""]
    texts = SEM_TEXTS.data or bytearray(1)
    out.append(f"const std::uint32_t kRuleSemanticTextsSize = {len(SEM_TEXTS.data)};")
    out.append(f"const char kRuleSemanticTexts[{len(texts)}] = {{")
    for k in range(0, len(texts), 16):
        out.append("    " + ", ".join(f"0x{b:02X}" for b in texts[k:k + 16]) + ",")
    out += ["};", ""]
    out.append(f"const std::uint8_t kCommaPenaltyRules[{n}] = {{")
    flags = [1 if r and r["comma"] else 0 for r in rules]
    for k in range(0, n, 32):
        out.append("    " + ", ".join(str(v) for v in flags[k:k + 32]) + ",")
    out += ["};", ""]
    out.append(f"const std::uint16_t kCommaPenaltyFeatures[3] = {c_item_list(comma_features)};")
    out.append(f"const std::uint16_t kExcludedCats[{len(excluded) + 1}] = {c_item_list(excluded + [0])};")
    out.append(f"const GoodGlomRecord fGoodGlom[{GOOD_GLOM}] = {{")
    for category, rank, flag in glom:
        out.append(f"    {{{category}, {rank}, {flag}}},  // {lx.names[category]}")
    out += ["};", ""]
    records = alt or [(0, 0, "")]
    out.append(f"const std::uint32_t kNumAltProbs = {len(alt)};")
    out.append(f"const AltProbRecord kAltProbs[{len(records)}] = {{")
    for ident, prob, condition in records:
        out.append(f'    {{{ident}, {prob}, "{condition}"}},')
    out += ["};", ""]
    text = "\n".join(out) + "\n"
    if os.path.exists(output) and open(output, encoding="utf-8").read() == text:
        return
    with open(output, "w", encoding="utf-8") as f:
        f.write(text)


def category_name(c, lx):
    return lx.names[c] if c < len(lx.names) else f"#{c}"


def rule_comment(r, lx):
    text = category_name(r["parent"], lx) + ("'" if r["flags"] & FLAG_PRIMED_RESULT else "") + " -> "
    text += category_name(r["child1"], lx) + ("'" if r["flags"] & FLAG_PRIMED_1 else "")
    if r["child2"]:
        text += " " + category_name(r["child2"], lx) + ("'" if r["flags"] & FLAG_PRIMED_2 else "")
    return text.replace("*/", "* /")


def layout_ops(rules):
    """Places each rule's operation list in the heap; rules with equal lists share one."""
    heap, known = [], {}
    for r in rules[1:]:
        ops = tuple(r["ops"])
        r["opCount"] = len(ops)
        if not ops:
            r["firstOp"] = 0
            continue
        if ops not in known:
            known[ops] = len(heap)
            heap += list(ops)
        r["firstOp"] = known[ops]
        if r["firstOp"] > 0xFFFF:
            raise GrammarError("the feature operations outgrow their 16-bit index")
    return heap


def transfer_placement(transfer, grammar, rules, lx):
    """Where each source rule's terms and conversion codes lie in the transfer tables, which
    data/transfer/ compiles from the same data; the transfer compiler's checks apply here too."""
    sys.path.insert(0, os.path.dirname(os.path.abspath(transfer)))
    import gen_pure_rule_tables as transfer_tables
    try:
        return transfer_tables.placement(transfer, grammar, rules, lx)
    except transfer_tables.TransferError as e:
        raise GrammarError(str(e))


def main(grammar, linguistics, output, transfer=None):
    global HEAP, SEM_TEXTS
    HEAP, SEM_TEXTS = HeapBuilder(), SemanticTexts()
    lx = Linguistics(linguistics)
    rules, excluded, glom, comma_features = read_grammar(grammar, lx)
    placement = transfer_placement(transfer, grammar, rules, lx) if transfer else None
    compiled, pure, alt = compile_rules(rules, lx)
    ordered, index, rheap = build_tables(compiled)
    check_invariants(ordered, index, rheap)
    ops_heap = layout_ops(ordered)
    if len(ordered) > 0xFFFF:
        raise GrammarError("more rules than a 16-bit rule index can name")
    emit(output, ordered, index, rheap, ops_heap, pure, alt, excluded, glom, comma_features, lx, placement)


if __name__ == "__main__":
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    try:
        main(*sys.argv[1:])
    except GrammarError as e:
        sys.exit(f"gen_grammar_tables: {e}")
