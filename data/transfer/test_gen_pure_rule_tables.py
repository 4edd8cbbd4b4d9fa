#!/usr/bin/env python3
"""Checks that the source-rule compiler refuses transfer data that would give wrong tables or
codes that could never apply, and that the grammar compiler places each rule's terms and codes
where the transfer tables have them. Run by ctest; needs GRAMMAR_LINGUISTICS_DIR."""
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "grammar"))
import gen_grammar_tables as grammar_gen  # noqa: E402
import gen_pure_rule_tables as gen  # noqa: E402

LINGUISTICS = os.environ.get("GRAMMAR_LINGUISTICS_DIR", os.path.join(HERE, "..", "linguistics"))

GLOM = "\n".join(f"glom {c} 3 1" for c in
                 "S S0 Q0 Q1 NP PP VP ADJP ADVP RC1 RC2 S01 S1 NPPOS1".split()) + "\ncomma_penalty_features NP[pronoun=-]\n"

GRAMMAR = """S0[mood=D,tense=R] -> NP VP[form=R] | agree(1.number,2.number)
VP -> VT02 NP NP | head(1)
S0 -> S0 CONJ S0 | head(1)
"""

GOOD = """rule S0[mood=D,tense=R] -> NP VP[form=R]
layout NP VP
codes TargetLangStart CCspecial62

rule VP -> VT02 NP NP
layout VT02 NP +5Ni NP
codes TargetLangStart 2341

rule S0 -> S0 CONJ S0
layout S0 +S1[CONJ S0]
codes TargetLangStart S1:21 21
"""


def entry(rule, layout, codes):
    return f"rule {rule}\nlayout {layout}\ncodes {codes}\n"


def with_entry(rule, layout, codes, grammar=GRAMMAR):
    """GOOD with the entry of one rule replaced."""
    kept = [block for block in GOOD.strip().split("\n\n") if not block.startswith(f"rule {rule}\n")]
    return grammar, "\n".join(kept) + "\n" + entry(rule, layout, codes)


class Files:
    def __init__(self, grammar, transfer):
        self.tmp = tempfile.TemporaryDirectory()
        self.grammar = os.path.join(self.tmp.name, "g.grammar")
        self.transfer = os.path.join(self.tmp.name, "t.txt")
        with open(self.grammar, "w") as f:
            f.write(grammar + GLOM)
        with open(self.transfer, "w") as f:
            f.write(transfer)

    def compile(self):
        lx = grammar_gen.Linguistics(LINGUISTICS)
        rules = grammar_gen.read_grammar(self.grammar, lx)[0]
        return gen.compile_transfer(self.transfer, self.grammar, rules, lx), rules


class Refuses(unittest.TestCase):
    CODES = [
        ("a digit past the child count", "13", "digit 3 exceeds its 2 children"),
        ("a digit twice", "11", "digit 1 is used twice"),
        ("more digits than children", "123", "needs 3 children, and it has 2"),
        ("fewer digits than children", "1", "needs 1 children, and it has 2"),
        ("a special code for three on two", "CCspecial193", "needs 3 children, and it has 2"),
        ("a special code without a record", "CCspecial77", "there is no special code 77"),
        ("a special code whose node has no category", "CCspecial66", "which is no category"),
        ("digits after the 0", "201", "never read"),
        ("a code that is no code", "2a", "a code is digits"),
        ("a code after a drop sees one child", "20 21", "needs 2 children, and it has 1"),
        ("the Japanese pass sees the generic result", "20 TargetLangStart 21", "needs 2 children, and it has 1"),
        ("two separators", "TargetLangStart 21 TargetLangStart", "stands once"),
        ("a virtual category the layout lacks", "TargetLangStart S1:21", "no virtual S1 is left"),
        ("more digits than a code may have", "1234567891", "at most 9 digits"),
    ]

    def test_codes_that_could_never_apply(self):
        for name, codes, message in self.CODES:
            with self.subTest(name):
                files = Files(*with_entry("S0[mood=D,tense=R] -> NP VP[form=R]", "NP VP", codes))
                with self.assertRaises(gen.TransferError) as caught:
                    files.compile()
                self.assertIn(message, str(caught.exception))
                self.assertIn("t.txt:", str(caught.exception))

    def test_virtual_category_codes_count_the_virtual_nodes_children(self):
        files = Files(*with_entry("S0 -> S0 CONJ S0", "S0 +S1[CONJ S0]", "TargetLangStart S1:321"))
        with self.assertRaisesRegex(gen.TransferError, "on S1 needs 3 children, and it has 2"):
            files.compile()
        files = Files(*with_entry("S0 -> S0 CONJ S0", "S0 +S1[CONJ S0]", "TargetLangStart S1:21 S1:21"))
        with self.assertRaisesRegex(gen.TransferError, "no virtual S1 is left"):
            files.compile()

    LAYOUTS = [
        ("a daughter out of order", "NP NP VT02", "daughter 1 of the rule is VT02, not NP"),
        ("a daughter missing", "VT02 NP", "names 2 of the rule's 3 daughters"),
        ("a daughter too many", "VT02 NP NP NP", "more daughters than the rule's 3"),
        ("children of a daughter", "VT02 NP[NP]", "only virtual categories take children"),
        ("a bracket after nothing", "[VT02] NP NP", "'[' follows a virtual category"),
        ("an unknown virtual category", "VT02 NP +NOSUCH NP", "unknown virtual category 'NOSUCH'"),
        ("an open bracket", "VT02 +PP[NP NP", "without its ']'"),
        ("a closing bracket alone", "VT02 NP] NP", "without its '['"),
        ("a virtual category of twelve children", "+PP[VT02 NP NP <e> <e> <e> <e> <e> <e> <e> <e> <e>]",
         "at most 11 children"),
    ]

    def test_layouts_that_do_not_fit_the_rule(self):
        for name, layout, message in self.LAYOUTS:
            with self.subTest(name):
                files = Files(*with_entry("VP -> VT02 NP NP", layout, "CCspecial900"))
                with self.assertRaises(gen.TransferError) as caught:
                    files.compile()
                self.assertIn(message, str(caught.exception))

    def test_a_rule_without_data_and_data_without_a_rule(self):
        files = Files(GRAMMAR + "NP -> PRN | head(1)\n", GOOD)
        with self.assertRaises(gen.TransferError) as caught:
            files.compile()
        self.assertIn("no transfer data for 1 source rule", str(caught.exception))
        self.assertIn("g.grammar:4: NP -> PRN", str(caught.exception))

        files = Files(GRAMMAR, GOOD + entry("NP -> PRN", "PRN", "1"))
        with self.assertRaisesRegex(gen.TransferError, "t.txt:12: the grammar has no rule NP -> PRN"):
            files.compile()

        files = Files(GRAMMAR, GOOD + "\n" + GOOD.split("\n\n")[0])
        with self.assertRaisesRegex(gen.TransferError, "a second entry for .* first is on line 1"):
            files.compile()

        files = Files(GRAMMAR, GOOD.replace("codes TargetLangStart 2341\n", ""))
        with self.assertRaisesRegex(gen.TransferError, "t.txt:5: the rule has no codes line"):
            files.compile()

    def test_the_grammar_compiler_fails_with_the_transfer_data(self):
        files = Files(GRAMMAR + "NP -> PRN | head(1)\n", GOOD)
        with self.assertRaisesRegex(grammar_gen.GrammarError, "no transfer data"):
            grammar_gen.main(files.grammar, LINGUISTICS, os.path.join(files.tmp.name, "g.cpp"), files.transfer)


class Compiles(unittest.TestCase):
    def test_terms_virtual_categories_and_codes(self):
        (terms, vcats, codes, placement), rules = Files(GRAMMAR, GOOD).compile()
        # VP -> VT02 NP NP: the 5Ni marker goes with the third term.
        n, first, code_count, first_code = placement[2]
        vp = terms[first:first + n]
        self.assertEqual([(t[0], t[1], t[2]) for t in vp], [(2831, 21, 0), (26, 21, 0), (26, 21, 1), (0, 0, 0)])
        self.assertEqual(vcats[vp[2][3]][:3], (3073, 21, 0))
        self.assertEqual([c[:2] for c in codes[first_code:first_code + code_count]], [("TargetLangStart", 0), ("2341", 0)])
        # S0 -> S0 CONJ S0: S1 over the next two elements, before CONJ; its code names it.
        n, first, code_count, first_code = placement[3]
        s1 = terms[first + 1]
        self.assertEqual((s1[0], s1[2]), (2125, 1))
        self.assertEqual(vcats[s1[3]][:3], (45, 21, 2))
        self.assertEqual(codes[first_code + 1][:2], ("21", 45))

    def test_the_grammar_compiler_records_the_placement(self):
        files = Files(GRAMMAR, GOOD)
        (terms, vcats, codes, placement), rules = files.compile()
        out = os.path.join(files.tmp.name, "g.cpp")
        grammar_gen.main(files.grammar, LINGUISTICS, out, files.transfer)
        with open(out) as f:
            text = f.read()
        n, first, code_count, first_code = placement[2]
        # Rule 2 is on line 2 of the grammar; its weight is 0 (probability 1).
        self.assertIn(f"{{0, 2, 0, 52, 3, 0, {n}, {first}, {code_count}, {first_code}}},", text)

    def test_gaps_and_primed_virtual_categories(self):
        grammar, transfer = with_entry("VP -> VT02 NP NP", "VT02 NP +NP'[NP <e>]", "TargetLangStart NP:21 321")
        (terms, vcats, codes, placement), rules = Files(grammar, transfer).compile()
        n, first, *_ = placement[2]
        self.assertEqual([(t[0], t[1]) for t in terms[first:first + n]], [(2831, 21), (26, 21), (26, 21), (18, 24), (0, 0)])
        primed = vcats[terms[first + 2][3]]
        self.assertEqual(primed[:3], (26, 22, 2))


if __name__ == "__main__":
    unittest.main()
