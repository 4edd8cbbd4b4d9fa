#!/usr/bin/env python3
"""Checks that the grammar compiler refuses grammars that would give wrong tables, and that the
index it builds keeps the parser's promises. Run by ctest; needs GRAMMAR_LINGUISTICS_DIR."""
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen_grammar_tables as gen  # noqa: E402

LINGUISTICS = os.environ.get("GRAMMAR_LINGUISTICS_DIR", os.path.join(HERE, "..", "linguistics"))

GLOM = "\n".join(f"glom {c} 3 1" for c in
                 "S S0 Q0 Q1 NP PP VP ADJP ADVP RC1 RC2 S01 S1 NPPOS1".split()) + "\ncomma_penalty_features NP[pronoun=-]\n"


def compile_text(text):
    with tempfile.TemporaryDirectory() as tmp:
        grammar = os.path.join(tmp, "g.grammar")
        with open(grammar, "w") as f:
            f.write(text + "\n" + GLOM)
        output = os.path.join(tmp, "out.cpp")
        gen.main(grammar, LINGUISTICS, output)
        with open(output) as f:
            return f.read()


class Rejects(unittest.TestCase):
    CASES = [
        ("unknown category", "NP -> ART NOUNX", "unknown category 'NOUNX'"),
        ("unknown result", "NPX -> ART N1", "unknown category 'NPX'"),
        ("unknown feature", "NP -> N[colour=R]", "has no feature 'colour'"),
        ("feature of another set", "S0 -> NP VP[case=N]", "has no feature 'case'"),
        ("bad value", "NP -> N[number=Q]", "'Q' is not a value of feature 'number'"),
        ("unknown free feature", "PP -> PREP[word=zzzz] NP", "unknown free feature"),
        ("copy across sets", "VP -> VT01 NP | copy(2.0,0)", "inconsistent feature sets"),
        ("head across sets", "ADJP -> N | head(1)", "inconsistent feature sets"),
        ("equality across sets", "S0 -> NP VP | eq(1.0,2.0)", "inconsistent feature sets"),
        ("operation on the third child", "VP -> VT02 NP NP | head(3)", "child 1 and 2 only"),
        ("comparison in a unary rule", "NP -> N | agree(1.number,2.number)", "a unary rule has one"),
        ("primed star on a result", "NP* -> N", "either primed or not"),
        ("unknown option", "NP -> N | loud", "unknown option"),
        ("probability out of range", "NP -> N | p=1.5", "a probability lies in (0, 1]"),
        ("too many children", "S -> NP NP NP NP NP NP NP NP", "1 to 7 children"),
        ("semantic comparison in a unary rule", "NP -> N | sel(1.0,2.0)", "a unary rule has one"),
        ("semantic comparison the wrong way", "VP -> VT01 NP | sel(2.0,1.1)", "a set of child 1 with one of child 2"),
        ("semantic set out of range", "VP -> VT01 NP | sem(1.4,0)", "a semantic set is 0 to 3"),
        ("semantic copy from the third child", "VP -> VT02 NP NP | semhead(3)", "child 1 and 2 only"),
        ("unknown atom in a semantic text", 'NP -> NUMBER MEASUREUNIT | semset("N nosuchatom")', "unknown semantic atom"),
        ("unquoted semantic text", "NP -> NUMBER MEASUREUNIT | semset(measure)", "one quoted semantic text"),
    ]

    def test_bad_grammars_are_refused_with_their_line(self):
        for name, rule, message in self.CASES:
            with self.subTest(name):
                with self.assertRaises(gen.GrammarError) as caught:
                    compile_text(rule)
                self.assertIn(message, str(caught.exception))
                self.assertIn("g.grammar:1:", str(caught.exception))

    def test_glom_table_must_be_complete(self):
        with tempfile.TemporaryDirectory() as tmp:
            grammar = os.path.join(tmp, "g.grammar")
            with open(grammar, "w") as f:
                f.write("NP -> N\nglom S 1 0\ncomma_penalty_features NP[pronoun=-]\n")
            with self.assertRaisesRegex(gen.GrammarError, "1 glom records, expected 14"):
                gen.main(grammar, LINGUISTICS, os.path.join(tmp, "out.cpp"))


class Invariants(unittest.TestCase):
    def build(self, text):
        lx = gen.Linguistics(LINGUISTICS)
        with tempfile.TemporaryDirectory() as tmp:
            grammar = os.path.join(tmp, "g.grammar")
            with open(grammar, "w") as f:
                f.write(text + "\n" + GLOM)
            rules, *_ = gen.read_grammar(grammar, lx)
        compiled, _, _ = gen.compile_rules(rules, lx)
        return gen.build_tables(compiled)

    def test_checker_catches_a_broken_index(self):
        rules, index, rheap = self.build("NP -> NP PP\nNP -> NP RC1\nNP -> N")
        gen.check_invariants(rules, index, rheap)
        broken = [r[:] for r in index]
        broken[26][2] += 1  # one binary rule more than the list holds
        with self.assertRaisesRegex(gen.GrammarError, "wrong run|counts"):
            gen.check_invariants(rules, broken, rheap)
        unsorted = list(rheap)
        start = index[52 // 2][5]
        unsorted[start], unsorted[start + 1] = unsorted[start + 1], unsorted[start]
        with self.assertRaisesRegex(gen.GrammarError, "not sorted|does not match"):
            gen.check_invariants(rules, index, unsorted)

    def test_longer_rules_chain_through_intermediate_categories(self):
        rules, index, rheap = self.build("VP -> VT02 NP NP | head(1)")
        steps = [r for r in rules[1:]]
        self.assertEqual(len(steps), 2)
        first = next(r for r in steps if r["child1"] == 2831)
        second = next(r for r in steps if r["child1"] == first["parent"])
        self.assertGreaterEqual(first["parent"], gen.FIRST_INTERMEDIATE)
        self.assertEqual(second["parent"], 52)
        self.assertEqual(first["pure"], second["pure"])

    def test_semantic_operations_follow_the_syntactic_ones(self):
        # The parser stops at the first semantic operation, so they come last whatever the order
        # they were written in; later steps of a long rule carry the semantic sets on.
        rules, index, rheap = self.build('VP -> VT01 NP | sel(1.1,2.0) head(1) sem(1.0,0) sel2\n'
                                         'VP -> VT02 NP NP | semhead(1) head(1)\n'
                                         'NP -> NUMBER MEASUREUNIT | semset("N measure")')
        codes = lambda r: [w >> 7 & 0x1F for w, _ in r["ops"]]
        verb_object = next(r for r in rules[1:] if r["child1"] == 54 and r["child2"] == 26)
        ops = codes(verb_object)
        self.assertEqual(ops[-2:], [gen.OP_SEL, gen.OP_SEL])
        self.assertTrue(all(op < gen.OP_SEL for op in ops[:-2]))
        second = next(r for r in rules[1:] if r["child1"] >= gen.FIRST_INTERMEDIATE)
        self.assertEqual(codes(second).count(gen.OP_SEL), gen.SEMANTIC_SETS)
        measure = next(r for r in rules[1:] if r["child1"] == 930)
        (word, operands), = measure["ops"]
        self.assertEqual(word >> 7 & 0x1F, gen.OP_SEM_SET)
        self.assertEqual(gen.SEM_TEXTS.data[operands[0]:].split(b"\0")[0], b"N measure")

    def test_star_makes_a_plain_and_a_primed_rule(self):
        rules, index, rheap = self.build("NP -> N2*")
        self.assertEqual(index[955][1], 1)
        self.assertEqual(index[955][3], 1)


if __name__ == "__main__":
    unittest.main()
