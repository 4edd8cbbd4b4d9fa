#!/usr/bin/env python3
"""Compiles the analysis rules of Japanese generation (analysis_rules.txt) into the constant
tables of engine/transfer/AnalysisCodesLayout.h.

usage: gen_analysis_rules.py <analysis_rules.txt> <data/linguistics dir> <output.cpp> [<tables name>]

Without a tables name the output defines the engine's tables (kAnalysisRules ... and
kAnalysisTables); with one it defines only an AnalysisTables of that name, its tables private.

The rule file's header explains the notation. The compiler refuses, naming the file and line,
an unknown category, Japanese part of speech or semantic atom, an unknown test or action, a
constituent without tests, an option value the masks cannot express, and tables that outgrow
their fields; it derives every rule's bitmap ids from the texts its tests require, and the filter
of its first constituent (the codes or text the engine looks its nodes up by), and builds
the six string tries from them.
"""

import itertools
import os
import sys

# The category tables' reader and their C string literals.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "linguistics"))
import gen_category_tables as cats  # noqa: E402

MAX_CONSTITS = 19
MAX_BITMAP_IDS = 10
BITMAP_BITS = 16384

# Test kinds: name -> (kind, takes an argument).
TESTS = {
    "cat": (1, True), "feat0": (2, True), "feat1": (2, True), "feat2": (2, True),
    "jpos": (11, True), "path": (12, True), "j": (13, True), "e": (14, True),
    "base": (15, True), "sem": (16, True), "leftmost": (17, True), "copy": (20, True),
    "kids": (22, True), "into5skip": (23, False), "lastof": (24, True), "collect": (25, True),
    "found": (26, True), "jmatch": (27, True), "basei": (28, True),
    "slot0": (50, True), "slot1": (51, True), "slot2": (52, True),
}
# Actions: name -> (kind, number of arguments).
ACTIONS = {
    "cat": (1, 1), "feat0": (2, 1), "feat1": (2, 1), "feat2": (2, 1), "jpos": (11, 1),
    "jtail": (12, 2), "j": (13, 1), "mark": (14, 1), "jprefix": (19, 2), "jreplace": (27, 2),
    "insert": (21, 1),
}
MATCH_MODES = {"adjacent": 0, "gap": 1, "clause": 2, "optional": 3}
ADVANCE_MODES = {"same": 1, "keep": 2}
LEVELS = {"polite": 0x01, "informal": 0x02, "formal": 0x04}
SELECT_YOU = {"you=0": 0x08, "you=1": 0x10}
SELECT_POSTORDER = 0x40

# The option masks: (field, value) -> (mask word, bit). Mask word w is the 16-bit mask at rule
# offset 8 + 2w.
OPTION_BITS = {}


def _bits(word, field, values, first_bit):
    for k, value in enumerate(values):
        OPTION_BITS[(field, value)] = (word, first_bit + k)


_bits(0, 0, [1, 2, 3], 0)
_bits(0, 1, [1, 2, 3], 3)
_bits(0, 2, [1, 2], 6)
_bits(0, 3, [1, 2, 3], 8)
_bits(1, 4, range(1, 7), 0)
_bits(1, 5, range(1, 8), 6)
_bits(2, 6, range(1, 5), 0)
_bits(2, 7, range(1, 7), 4)
_bits(2, 9, [2], 14)
_bits(2, 11, [2], 15)
_bits(3, 8, [1], 14)
_bits(3, 8, [2, 3, 4], 0)
_bits(3, 9, [1], 3)
_bits(3, 9, [3], 4)
_bits(3, 10, [1], 15)
_bits(3, 10, [2, 3, 4, 5], 6)
_bits(3, 11, [1], 10)
_bits(3, 11, [3, 4, 5], 11)
_bits(4, 8, [5, 6], 6)
_bits(4, 9, [4, 5], 2)
_bits(4, 10, [6, 7], 4)
_bits(4, 11, [6, 7], 0)
_bits(5, 12, range(1, 5), 0)
_bits(5, 13, range(1, 5), 4)
_bits(5, 14, range(1, 5), 8)
_bits(5, 15, range(1, 5), 12)
_bits(6, 12, [5, 6], 6)
_bits(6, 13, [5, 6], 2)
_bits(6, 14, [5, 6], 4)
_bits(6, 15, [5, 6], 0)
_bits(7, 16, [1, 2, 3], 0)
_bits(7, 16, [4], 13)
_bits(7, 17, [1, 2, 3], 3)
_bits(7, 17, [4], 14)
_bits(7, 18, [1, 2], 6)
_bits(7, 18, [3], 12)
_bits(7, 19, range(1, 5), 8)
_bits(8, 20, [1, 2], 0)
_bits(8, 20, [3], 12)
_bits(8, 21, [1, 2], 2)
_bits(8, 22, [1, 2, 3], 4)
_bits(8, 23, range(1, 6), 7)
_bits(9, 24, [1, 2], 0)
_bits(9, 24, [3], 13)
_bits(9, 25, [1, 2], 2)
_bits(9, 25, [3], 12)
_bits(9, 26, [1, 2, 3], 4)
_bits(9, 26, [4], 11)
_bits(9, 27, range(1, 5), 7)

# The tries, in the order their bits are laid out in the bitmap.
TRIES = ["kAOConstit", "kAOJPOS", "kAOJStr", "kAOSemant", "kAOESurface", "kAOEBase"]
# Which trie a test kind's text is looked for in.
TRIE_OF_KIND = {1: "kAOConstit", 11: "kAOJPOS", 13: "kAOJStr", 16: "kAOSemant", 14: "kAOESurface", 15: "kAOEBase"}


class RuleError(Exception):
    pass


class Names:
    """The names rules may use, read from data/linguistics/."""

    def __init__(self, directory):
        self.cats = cats
        path = lambda name: os.path.join(directory, name)
        try:
            sets, _ = cats.read_feature_sets(path("feature_sets.txt"))
            names, _ = cats.read_source_pos(path("source_pos.txt"), sets)
            jpos = cats.read_names(path("target_pos.txt"), cats.NUM_TARGET_POS, unique=False)
            self.jpos = set(jpos)
            self.atoms = set(cats.read_names(path("semantic_atoms.txt"), cats.NUM_SEMANTIC_ATOMS))
        except cats.DataError as e:
            raise RuleError(str(e))
        self.categories = set(names)
        # The names by code, as the engine's name tables hold them.
        self.by_code = {1: [n.encode("cp932") for n in names], 11: [n.encode("cp932") for n in jpos]}


def tokenize(line, where):
    """Blank-separated tokens; "..." keeps blanks (\\" and \\\\ escape inside); an unquoted token
    beginning with # ends the line."""
    tokens = []
    i = 0
    while i < len(line):
        c = line[i]
        if c.isspace():
            i += 1
            continue
        if c == '"':
            i += 1
            text = []
            while i < len(line) and line[i] != '"':
                if line[i] == "\\" and i + 1 < len(line) and line[i + 1] in '"\\':
                    i += 1
                text.append(line[i])
                i += 1
            if i >= len(line):
                raise RuleError(f"{where}: unclosed quote")
            i += 1
            tokens.append(("".join(text), True))
            continue
        if c == "#":
            break
        j = i
        while j < len(line) and not line[j].isspace():
            j += 1
        tokens.append((line[i:j], False))
        i = j
    return tokens


class Term:
    def __init__(self, kind, text, action=False, operand=0, second=None, insert=0, selection=0):
        self.kind = kind
        self.text = text
        self.action = action
        self.operand = operand
        self.second = second
        self.insert = insert
        self.selection = selection


class Constit:
    def __init__(self, mode, advance, terms):
        self.mode = mode
        self.advance = advance
        self.terms = terms


class Rule:
    def __init__(self, number, where, selection, masks, flag_mask, constits, numbers):
        self.number = number
        self.where = where
        self.selection = selection
        self.masks = masks
        self.flag_mask = flag_mask
        self.constits = constits
        self.numbers = numbers
        self.bitmap_keys = []


def check_name(kind, text, names, where):
    """Category, Japanese part-of-speech and atom names of tests and actions must exist; a
    pattern (with "*") must at least be able to match one name."""
    if kind == 1:
        pool, what = names.categories, "category"
    elif kind == 11:
        pool, what = names.jpos, "Japanese part of speech"
    elif kind == 16:
        pool, what = names.atoms, "semantic atom"
        text = text[1:] if text.startswith("-") else text
    else:
        return
    if "*" in text:
        if not any(compare_matches(text, name) for name in pool):
            raise RuleError(f"{where}: no {what} matches {text!r}")
    elif text not in pool:
        raise RuleError(f"{where}: unknown {what} {text!r}")


def compare_matches(term, value):
    if term == "*":
        return True
    if term.startswith("*"):
        return value.endswith(term[1:])
    if "*" in term:
        return value.startswith(term[: term.index("*")])
    return term == value


def parse_constit(tokens, names, where):
    mode = 0
    advance = 0
    terms = []
    i = 0
    # Modes first.
    while i < len(tokens) and not tokens[i][1] and (tokens[i][0] in MATCH_MODES or tokens[i][0] in ADVANCE_MODES):
        word = tokens[i][0]
        if word in MATCH_MODES:
            mode = MATCH_MODES[word]
        else:
            advance = ADVANCE_MODES[word]
        i += 1
    acting = False
    insert = 0
    selection = 0
    pending_modifier = False
    while i < len(tokens):
        word, quoted = tokens[i]
        i += 1
        if not quoted and word == "=>":
            if acting:
                raise RuleError(f"{where}: a second =>")
            acting = True
            continue
        if quoted:
            raise RuleError(f"{where}: {word!r} stands where a test or action name belongs")
        if acting and word in ("after", "before"):
            if insert:
                raise RuleError(f"{where}: one insertion per action")
            insert = 0x02 if word == "after" else 0x04
            pending_modifier = True
            continue
        if acting and word in ("up", "next", "prev", "found"):
            if selection:
                raise RuleError(f"{where}: one node selection per action")
            if word == "found":
                selection = 4
            else:
                if i >= len(tokens):
                    raise RuleError(f"{where}: {word} needs a count")
                try:
                    count = int(tokens[i][0])
                except ValueError:
                    raise RuleError(f"{where}: {word} needs a count, not {tokens[i][0]!r}")
                i += 1
                if word == "prev":
                    count = -count
                if not -16 <= count <= 15 or (word == "up" and count < 0):
                    raise RuleError(f"{where}: count {count} out of range")
                selection = (0 if word == "up" else 1) | ((count & 0x1F) << 3)
            pending_modifier = True
            continue
        table = ACTIONS if acting else TESTS
        if word not in table:
            raise RuleError(f"{where}: unknown {'action' if acting else 'test'} {word!r}")
        if acting:
            kind, nargs = ACTIONS[word]
            args = [t[0] for t in tokens[i:i + nargs]]
            if len(args) != nargs:
                raise RuleError(f"{where}: {word} takes {nargs} argument(s)")
            i += nargs
            if kind == 21 and not insert:
                raise RuleError(f"{where}: insert needs after or before")
            if kind in (1, 11):
                check_name(kind, args[0], names, where)
                if "*" in args[0]:
                    raise RuleError(f"{where}: {word} sets a name, not a pattern: {args[0]!r}")
            if kind == 14 and args[0] not in "123456":
                raise RuleError(f"{where}: mark numbers are 1 to 6")
            if kind == 21 and args[0] not in "12345":
                raise RuleError(f"{where}: copy numbers are 1 to 5")
            operand = int(word[-1]) if kind == 2 else 0
            terms.append(Term(kind, args[0], True, operand, args[1] if nargs == 2 else None, insert, selection))
            insert = 0
            selection = 0
            pending_modifier = False
        else:
            kind, takes = TESTS[word]
            text = ""
            if takes:
                if i >= len(tokens):
                    raise RuleError(f"{where}: {word} needs an argument")
                text = tokens[i][0]
                i += 1
            check_name(kind, text, names, where)
            if kind == 20 and text not in "12345":
                raise RuleError(f"{where}: copy numbers are 1 to 5")
            if kind == 22:
                digits = text.rstrip("+-")
                if not digits.isdigit() or len(text) - len(digits) > 1:
                    raise RuleError(f"{where}: kids takes N, N+ or N-")
            operand = int(word[-1]) if kind == 2 else 0
            terms.append(Term(kind, text, False, operand))
    if pending_modifier:
        raise RuleError(f"{where}: a modifier without its action")
    if not any(not t.action for t in terms):
        raise RuleError(f"{where}: a constituent needs at least one test")
    return Constit(mode, advance, terms)


def parse_options(tokens, where):
    selection = 0
    masks = [0] * 10
    flag_mask = 0
    fields_seen = set()
    for word, _ in tokens:
        if word in LEVELS:
            selection |= LEVELS[word]
        elif word in SELECT_YOU:
            selection |= SELECT_YOU[word]
        elif word == "postorder":
            selection |= SELECT_POSTORDER
        elif word.startswith("A") and "=" in word:
            field, _, value = word[1:].partition("=")
            if not field.isdigit() or not value.isdigit():
                raise RuleError(f"{where}: bad option {word!r}")
            key = (int(field), int(value))
            if key not in OPTION_BITS:
                raise RuleError(f"{where}: no option bit asks for A{field} = {value}")
            if key[0] in fields_seen:
                raise RuleError(f"{where}: A{field} asked for twice (a rule needing two values never runs)")
            fields_seen.add(key[0])
            mask_word, bit = OPTION_BITS[key]
            masks[mask_word] |= 1 << bit
        elif word.startswith("A") and "." in word:
            field, _, byte = word[1:].partition(".")
            if not field.isdigit() or not byte.isdigit() or not 28 <= int(field) <= 32 or not 0 <= int(byte) <= 3:
                raise RuleError(f"{where}: flags are A28.0 to A32.3, not {word!r}")
            flag_mask |= 1 << (4 * (int(field) - 28) + int(byte))
        else:
            raise RuleError(f"{where}: unknown rule option {word!r}")
    return selection, masks, flag_mask


def substitute(tokens, bindings):
    """$NAME and ${NAME} take the value bound to NAME (longer names first, so $AB is not $A)."""
    out = []
    for text, quoted in tokens:
        for name, value in sorted(bindings.items(), key=lambda kv: -len(kv[0])):
            text = text.replace("${" + name + "}", value).replace("$" + name, value)
        out.append((text, quoted))
    return out


def read_rules(path, names):
    with open(path, encoding="utf-8") as f:
        lines = list(enumerate(f, 1))
    rules = []
    tables = {}
    in_numbers = False
    numbered = {}  # rule number -> the line that has it
    current = None  # (number, where, option tokens, for-lines, constituent lines)
    table = None  # (name, columns, rows) while a table's rows are read

    def finish():
        if current is None:
            return
        number, where, options, fors, constit_lines = current
        if not constit_lines:
            raise RuleError(f"{where}: a rule without constituents")
        selection, masks, flag_mask = parse_options(options, where)
        variables = []
        for names_, values, for_where in fors:
            variables.append([(dict(zip(names_, v)), for_where) for v in values])
        for combo in itertools.product(*variables) if variables else [()]:
            bindings = {}
            for b, _ in combo:
                bindings.update(b)
            constits = []
            for tokens, cwhere in constit_lines:
                tokens = substitute(tokens, bindings)
                for text, _ in tokens:
                    k = text.find("$")
                    if k >= 0 and text[k + 1:k + 2].isalpha():
                        raise RuleError(f"{cwhere}: unbound variable in {text!r}")
                constits.append(parse_constit(tokens, names, cwhere))
            if len(constits) > MAX_CONSTITS:
                raise RuleError(f"{where}: more than {MAX_CONSTITS} constituents")
            rules.append(Rule(number, where, selection, masks, flag_mask, constits, in_numbers))

    for number, raw in lines:
        line = raw.rstrip("\n")
        where = f"{path}:{number}"
        stripped = line.strip()
        if not stripped or stripped.startswith("#"):
            continue
        tokens = tokenize(line, where)
        if not tokens:
            continue
        head = tokens[0][0]
        if not line[0].isspace():
            finish()
            current = None
            table = None
            if head == "table":
                if len(tokens) < 3:
                    raise RuleError(f"{where}: table NAME COLUMN ...")
                name = tokens[1][0]
                if name in tables:
                    raise RuleError(f"{where}: a second table {name}")
                table = (name, [t[0] for t in tokens[2:]], [])
                tables[name] = table
                continue
            if head == "numbers" and len(tokens) == 1:
                if in_numbers:
                    raise RuleError(f"{where}: a second numbers section")
                in_numbers = True
            elif head == "rule":
                if len(tokens) < 2 or not tokens[1][0].isdigit() or int(tokens[1][0]) > 0xFFFF:
                    raise RuleError(f"{where}: rule needs a number from 0 to 65535")
                options = tokens[2:]
                for k, (word, quoted) in enumerate(options):
                    if word == "--" and not quoted:
                        options = options[:k]
                        break
                number = int(tokens[1][0])
                if number in numbered:
                    raise RuleError(f"{where}: a second rule {number} (the first is at line {numbered[number]})")
                numbered[number] = where.rsplit(":", 1)[1]
                current = (number, where, options, [], [])
            else:
                raise RuleError(f"{where}: expected rule or numbers, not {head!r}")
            continue
        if table is not None:
            if len(tokens) != len(table[1]):
                raise RuleError(f"{where}: a row of {table[0]} needs {len(table[1])} values")
            table[2].append([t[0] for t in tokens])
            continue
        if current is None:
            raise RuleError(f"{where}: an indented line outside a rule")
        if head == "for" and len(tokens) == 2:
            if current[4]:
                raise RuleError(f"{where}: for lines come before the constituents")
            name = tokens[1][0]
            if name not in tables or not tables[name][2]:
                raise RuleError(f"{where}: no table {name} with rows")
            current[3].append((tables[name][1], tables[name][2], where))
            continue
        if head == "for":
            if current[4]:
                raise RuleError(f"{where}: for lines come before the constituents")
            if len(tokens) < 4 or "in" not in [t[0] for t in tokens]:
                raise RuleError(f"{where}: for NAME[,NAME...] in VALUE[,VALUE...] ...")
            k = [t[0] for t in tokens].index("in")
            if k != 2:
                raise RuleError(f"{where}: one group of names before in")
            var_names = tokens[1][0].split(",")
            values = [t[0].split(",") for t in tokens[k + 1:]]
            if any(len(v) != len(var_names) for v in values):
                raise RuleError(f"{where}: every value needs {len(var_names)} part(s)")
            if not values:
                raise RuleError(f"{where}: for without values")
            current[3].append((var_names, values, where))
            continue
        current[4].append((tokens, where))
    finish()
    return rules


# ---- bitmap ids and tries ---------------------------------------------------------------


def keys_of(rule):
    """(trie, kind of key, text) for each text the rule's tests require somewhere in the tree:
    "whole" (the exact string), "prefix" or "suffix"."""
    keys = []
    for constit in rule.constits:
        if constit.mode == 3:
            continue
        for t in constit.terms:
            if t.action or t.kind not in TRIE_OF_KIND:
                continue
            text = t.text
            trie = TRIE_OF_KIND[t.kind]
            if t.kind == 16:
                if text.startswith("-"):
                    continue
                key = ("whole", text)
            elif text == "*" or text == "":
                continue
            elif text.startswith("*"):
                if "*" in text[1:]:
                    continue
                key = ("suffix", text[1:])
            elif "*" in text:
                key = ("prefix", text[: text.index("*")])
            else:
                key = ("whole", text)
            if key[1] and (trie, key) not in keys:
                keys.append((trie, key))
    return keys


class TrieBuilder:
    def __init__(self):
        self.root = {"children": {}, "whole": 0, "part": 0}
        self.bits = {}  # (kind, bytes) -> relative bit

    def bit_for(self, kind, data):
        k = (kind, data)
        if k not in self.bits:
            self.bits[k] = len(self.bits) + 1
            node = self.root
            for b in data:
                node = node["children"].setdefault(b, {"children": {}, "whole": 0, "part": 0})
            if kind == "whole":
                node["whole"] = self.bits[k]
            else:
                node["part"] = self.bits[k]
        return self.bits[k]

    def words(self):
        return (len(self.bits) + 1 + 31) // 32 if self.bits else 0

    def layout(self, entries):
        """Appends the entries below the root, breadth first, so that each node's children lie
        together; returns (base index, root entry)."""
        base = len(entries)
        queue = [self.root]
        placed = {id(self.root): None}
        root_entry = None
        while queue:
            node = queue.pop(0)
            kids = sorted(node["children"].items(), key=lambda kv: -kv[0])
            first = len(entries) - base
            for char, child in kids:
                entries.append([char, child["whole"], child["part"], 0, 0])
                placed[id(child)] = len(entries) - 1
                queue.append(child)
            if len(entries) - base > 0xFFFF:
                raise RuleError("a trie has more than 65535 entries")
            entry_index = placed[id(node)]
            if entry_index is None:
                root_entry = [0, node["whole"], node["part"], len(kids), first if kids else 0]
            else:
                entries[entry_index][3] = len(kids)
                entries[entry_index][4] = first if kids else 0
        return base, root_entry


def encode(text, where):
    try:
        return text.encode("cp932")
    except UnicodeEncodeError:
        raise RuleError(f"{where}: {text!r} has a character Shift-JIS cannot hold")


# How few trees hold a text of each kind, best first: the engine indexes a rule by the last of its
# bitmap ids and tries it only on trees that hold that one, so the rarest goes last. An English
# word or a whole Japanese text is in few trees, a semantic class in more, part of a text in more
# again; a category or a Japanese part of speech is in almost every tree.
RARITY = {("kAOESurface", "whole"): 0, ("kAOEBase", "whole"): 0, ("kAOJStr", "whole"): 1, ("kAOSemant", "whole"): 2,
          ("kAOESurface", "prefix"): 3, ("kAOESurface", "suffix"): 3, ("kAOEBase", "prefix"): 3,
          ("kAOEBase", "suffix"): 3, ("kAOJStr", "prefix"): 4, ("kAOJStr", "suffix"): 4}


def by_rarity(keys):
    """The keys, the rarest first (a stable sort: keys of one kind keep the rule's order)."""
    return sorted(keys, key=lambda k: RARITY.get((k[0], k[1][0]), 5 if k[0] == "kAOConstit" else 6))


def build(rules):
    tries = {name: (TrieBuilder(), TrieBuilder()) for name in TRIES}
    for rule in rules:
        ids = []
        for trie, (kind, text) in by_rarity(keys_of(rule))[:MAX_BITMAP_IDS]:
            data = encode(text, rule.where)
            builder = tries[trie][1] if kind == "suffix" else tries[trie][0]
            if kind == "suffix":
                data = data[::-1]
            bit = builder.bit_for(kind, data)
            ids.append((trie, kind == "suffix", bit))
        rule.bitmap_keys = ids[::-1]
    # First words: each trie direction in turn.
    first_word = {}
    word = 0
    for name in TRIES:
        for backward in (False, True):
            first_word[(name, backward)] = word
            word += tries[name][backward].words()
    if word * 32 > BITMAP_BITS:
        raise RuleError(f"the tries need {word * 32} bitmap bits, more than {BITMAP_BITS}")
    for rule in rules:
        rule.bitmap_ids = [first_word[(t, b)] * 32 + bit for t, b, bit in rule.bitmap_keys]
    entries = []
    analopts = {}
    for name in TRIES:
        fwd_base, fwd_root = tries[name][0].layout(entries)
        bwd_base, bwd_root = tries[name][1].layout(entries)
        analopts[name] = (fwd_base, fwd_root, first_word[(name, False)], bwd_base, bwd_root, first_word[(name, True)])
    return entries, analopts


# ---- first-constituent filters ------------------------------------------------------------

# What constituent 0 of a rule asks of its node that the engine can look up before it tries the
# rule on a tree. Flags of a filter:
FIRST_PREFIX = 0x01  # kinds 14 and 15: the text is a head ("abc*"), not a whole text
FIRST_WIDE = 0x02  # kinds 1 and 11: the codes are a bit set, not a list
# A name term admitting more codes than this has them as a bit set.
MOST_FIRST_VALUES = 16


def is_char_boundary(data, at):
    """Whether byte `at` of Shift-JIS data begins a character."""
    i = 0
    while i < at:
        i += 2 if (0x81 <= data[i] <= 0x9F or 0xE0 <= data[i] <= 0xFC) and i + 1 < len(data) else 1
    return i == at


def name_matches(term, value):
    """A name term against a name, both Shift-JIS bytes, as the engine compares them: "*" anything,
    "*X" a name ending with X at a character boundary, a term holding "*" elsewhere a name
    beginning with what stands before it, else equality."""
    if term.startswith(b"*"):
        if term == b"*":
            return True
        tail = term[1:]
        return len(value) >= len(tail) and value.endswith(tail) and is_char_boundary(value, len(value) - len(tail))
    star = term.find(b"*")
    return value.startswith(term[:star]) if star >= 0 else term == value


class FirstFilters:
    """Each rule's filter, the codes its name filters list and the bit sets of the wide ones."""

    def __init__(self, names):
        self.names = names
        self.rows = []
        self.values = []
        self.sets = []
        self.admitted = {}

    def codes(self, kind, data):
        """The codes a name term admits: (first, count, wide, mask); None when a code without a
        name could pass it too (an empty term, or "*")."""
        key = (kind, data)
        if key not in self.admitted:
            if data in (b"", b"*"):
                self.admitted[key] = None
            else:
                names = self.names.by_code[kind]
                values = [c for c, n in enumerate(names) if name_matches(data, n)]
                if len(values) <= MOST_FIRST_VALUES:
                    mask = 0
                    for v in values:
                        mask |= 1 << (v % 64)
                    self.admitted[key] = (len(self.values), len(values), False, mask)
                    self.values += values
                else:
                    words = (len(names) + 63) // 64
                    bits = [0] * words
                    for v in values:
                        bits[v // 64] |= 1 << (v % 64)
                    self.admitted[key] = (len(self.sets), words, True, 0)
                    self.sets += bits
        return self.admitted[key]

    @staticmethod
    def rank(row):
        """How narrow a filter is likely to be: listed categories, listed Japanese parts of
        speech, an English text, a set of categories or of Japanese parts of speech, the first
        byte of the Japanese; none."""
        kind, flags = row[0], row[4]
        wide = flags & FIRST_WIDE
        return {1: 3 if wide else 6, 11: 2 if wide else 5, 14: 4, 15: 4, 13: 1}.get(kind, 0)

    def add(self, rule, pool):
        """The rule's filter from the term of constituent 0 that narrows the nodes most (the first
        of equal ones): (kind, mask, first, count, flags)."""
        best = (0, 0, 0, 0, 0)
        for term in rule.constits[0].terms:
            if term.action:
                continue
            data = encode(term.text, rule.where)
            if term.kind in (1, 11):
                codes = self.codes(term.kind, data)
                if codes is None:
                    continue
                first, count, wide, mask = codes
                row = (term.kind, mask, first, count, FIRST_WIDE if wide else 0)
            elif term.kind in (13, 14, 15) and data[:1] not in (b"", b"*"):
                star = data.find(b"*")
                length = 1 if term.kind == 13 else star if star >= 0 else len(data)
                prefix = FIRST_PREFIX if term.kind != 13 and star >= 0 else 0
                row = (term.kind, 0, pool.add(term.text, rule.where), length, prefix)
            else:
                continue
            if self.rank(row) > self.rank(best):
                best = row
        self.rows.append(best)


def static_index(rule_ids):
    """The rules by one bitmap id each, as the engine looks them up before it has seen which bits
    trees hold: each rule under its last id (the rarest text, see by_rarity), rules without ids
    always. Returns where each id's rules begin (one more than the highest id), the rules in
    order, every rule's second id (the last other one; 0 none) and the always-rules' bit words."""
    keys = [ids[-1] if ids else 0 for ids in rule_ids]
    second = [next((i for i in reversed(ids) if i != ids[-1]), 0) if ids else 0 for ids in rule_ids]
    top = max(keys, default=0) + 1
    start = [0] * (top + 1)
    for key in keys:
        if key:
            start[key + 1] += 1
    for b in range(top):
        start[b + 1] += start[b]
    by_bit = [r for _, r in sorted((key, r) for r, key in enumerate(keys) if key)]
    always = [0] * ((len(rule_ids) + 63) // 64)
    for r, key in enumerate(keys):
        if not key:
            always[r // 64] |= 1 << (r % 64)
    return start, by_bit, second, always


# ---- output -----------------------------------------------------------------------------


class TextPool:
    def __init__(self):
        self.data = bytearray(b"\0")
        self.offsets = {b"": 0}

    def add(self, text, where):
        data = encode(text, where)
        if data not in self.offsets:
            self.offsets[data] = len(self.data)
            self.data += data + b"\0"
        return self.offsets[data]


def emit(output, rules, names, tables_name=None):
    entries, analopts = build(rules)
    pool = TextPool()
    filters = FirstFilters(names)
    constits_out = []
    terms_out = []
    rules_out = []
    first_number_rule = len(rules)
    for index, rule in enumerate(rules):
        if rule.numbers and first_number_rule == len(rules):
            first_number_rule = index
        if not rule.numbers and index > first_number_rule:
            raise RuleError(f"{rule.where}: a rule outside the numbers section after it")
        first_constit = len(constits_out)
        for c in rule.constits:
            first_term = len(terms_out)
            for t in c.terms:
                text = pool.add(t.text, rule.where)
                operand = t.operand
                if t.second is not None:
                    operand = pool.add(t.second, rule.where)
                flags = (0x01 if t.action else 0) | t.insert
                terms_out.append((text, operand, flags, t.kind, t.selection))
            if len(c.terms) > 255:
                raise RuleError(f"{rule.where}: more than 255 terms in a constituent")
            constits_out.append((first_term, len(c.terms), c.mode | c.advance << 2))
        filters.add(rule, pool)
        ids = rule.bitmap_ids + [0] * (MAX_BITMAP_IDS - len(rule.bitmap_ids))
        rules_out.append((first_constit, rule.number, len(rule.constits), rule.selection, rule.masks, rule.flag_mask, ids,
                          rule.where))

    lines = []
    w = lines.append
    w("// Generated by data/transfer/gen_analysis_rules.py from data/transfer/analysis_rules.txt.")
    w("// Do not edit: edit the rules and rebuild.")
    w('#include "engine/transfer/AnalysisCodesLayout.h"')
    w("")
    if tables_name:
        w(f"extern const AnalysisTables {tables_name};")
        w("")
        w(f"namespace {tables_name}_data {{")
        w("")
    w("const char kAnalysisText[] =")
    offsets = sorted(pool.offsets.items(), key=lambda kv: kv[1])
    for data, offset in offsets:
        w(f"    {cats.c_bytes(data)[:-1]}\\000\"  // {offset}")
    w("    ;")
    w("")
    w(f"const std::uint32_t kNumAnalysisRules = {len(rules_out)};")
    w(f"const std::uint32_t kFirstNumberOnlyRule = {first_number_rule};")
    w("")

    def table(record, array, rows):
        """An array of the rows; one empty record stands in for none."""
        w(f"const {record} {array}[] = {{")
        for row in rows or ["{},"]:
            w(f"    {row}")
        w("};")
        w("")

    table("AnalysisRule", "kAnalysisRules",
          [f"{{{first}, {number}, {count}, 0x{sel:02X}, {{{', '.join(map(str, masks))}}}, 0x{flag:X}, "
           f"{{{', '.join(map(str, ids))}}}}},  // {os.path.basename(where)}"
           for first, number, count, sel, masks, flag, ids, where in rules_out])
    table("AnalConstit", "kAnalConstits",
          [f"{{{first & 0xFFFF}, {first >> 16}, {count}, {mode}}}," for first, count, mode in constits_out])
    table("AnalTerm", "kAnalTerms",
          [f"{{{text}, {operand}, 0x{flags:02X}, {kind}, 0x{sel:02X}, 0}},"
           for text, operand, flags, kind, sel in terms_out])
    table("AnalFirstFilter", "kAnalFirstFilters",
          [f"{{0x{mask:X}, {first}, {count}, {kind}, 0x{flags:02X}}}," for kind, mask, first, count, flags in filters.rows])
    w("const std::uint16_t kAnalFirstValues[] = {")
    for k in range(0, max(len(filters.values), 1), 16):
        w("    " + ", ".join(str(v) for v in (filters.values or [0])[k:k + 16]) + ",")
    w("};")
    w("const std::uint64_t kAnalFirstSets[] = {")
    for k in range(0, max(len(filters.sets), 1), 4):
        w("    " + ", ".join(f"0x{v:X}" for v in (filters.sets or [0])[k:k + 4]) + ",")
    w("};")
    w("")
    start, by_bit, second, always = static_index([r[6][:r[6].index(0)] if 0 in r[6] else r[6] for r in rules_out])

    def numbers(c_type, array, values, per_line=16, form=str):
        w(f"const {c_type} {array}[] = {{")
        values = values or [0]
        for k in range(0, len(values), per_line):
            w("    " + ", ".join(form(v) for v in values[k:k + per_line]) + ",")
        w("};")

    numbers("std::uint32_t", "kAnalIndexStart", start)
    numbers("std::uint32_t", "kAnalIndexRules", by_bit)
    numbers("std::uint16_t", "kAnalIndexSecond", second)
    numbers("std::uint64_t", "kAnalIndexAlways", always, 4, lambda v: f"0x{v:X}")
    w("")
    table("AnalTrieEntry", "kAnalTrieEntries",
          [f"{{{char}, 0, {whole}, {part}, {count}, {first}}}," for char, whole, part, count, first in entries])
    for name in TRIES:
        fb, fr, fw, bb, br, bw = analopts[name]
        w(f"const ANALOPT {name} = {{{fb}, {{{fr[0]}, 0, {fr[1]}, {fr[2]}, {fr[3]}, {fr[4]}}}, {fw}, 0, "
          f"{bb}, {{{br[0]}, 0, {br[1]}, {br[2]}, {br[3]}, {br[4]}}}, {bw}, 0}};")
    w("")
    w("const AnalysisOptionBit kAnalysisOptionBits[] = {")
    for (field, value), (word, bit) in sorted(OPTION_BITS.items(), key=lambda kv: (kv[1], kv[0])):
        w(f"    {{{word}, {bit}, {field}, {value}}},")
    w("};")
    w(f"const std::uint32_t kNumAnalysisOptionBits = {len(OPTION_BITS)};")
    w("")
    q = ""
    if tables_name:
        w(f"}}  // namespace {tables_name}_data")
        w("")
        q = f"{tables_name}_data::"
    name = tables_name or "kAnalysisTables"
    w(f"const AnalysisTables {name} = {{{q}kAnalysisText, {q}kAnalysisRules, {len(rules_out)}, {first_number_rule},")
    w(f"    {q}kAnalConstits, {q}kAnalTerms, {q}kAnalTrieEntries, &{q}kAOConstit, &{q}kAOJPOS, &{q}kAOJStr,")
    w(f"    &{q}kAOSemant, &{q}kAOESurface, &{q}kAOEBase, {q}kAnalysisOptionBits, {len(OPTION_BITS)},")
    w(f"    {q}kAnalFirstFilters, {q}kAnalFirstValues, {q}kAnalFirstSets,")
    w(f"    {q}kAnalIndexStart, {len(start)}, {q}kAnalIndexRules, {q}kAnalIndexSecond, {q}kAnalIndexAlways}};")
    text = "\n".join(lines) + "\n"
    tmp = output + ".part"
    with open(tmp, "w", encoding="ascii") as f:
        f.write(text)
    os.replace(tmp, output)


def main(argv):
    if len(argv) not in (4, 5):
        print(__doc__, file=sys.stderr)
        return 2
    try:
        names = Names(argv[2])
        rules = read_rules(argv[1], names)
        emit(argv[3], rules, names, argv[4] if len(argv) == 5 else None)
    except RuleError as e:
        print(f"error: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
