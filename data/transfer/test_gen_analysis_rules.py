#!/usr/bin/env python3
"""Checks that the analysis-rule compiler refuses rule files that would give wrong tables, and
that what it writes keeps the engine's promises. Run by ctest; needs ANALYSIS_LINGUISTICS_DIR."""
import os
import re
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen_analysis_rules as gen  # noqa: E402

LINGUISTICS = os.environ.get("ANALYSIS_LINGUISTICS_DIR", os.path.join(HERE, "..", "linguistics"))
NAMES = gen.Names(LINGUISTICS)


def compile_text(text):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "r.txt")
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        rules = gen.read_rules(path, NAMES)
        output = os.path.join(tmp, "out.cpp")
        gen.emit(output, rules, NAMES)
        with open(output, encoding="ascii") as f:
            return rules, f.read()


class Refuses(unittest.TestCase):
    CASES = [
        ("unknown category", "rule 1\n  cat NOUNX => j x\n", "unknown category 'NOUNX'"),
        ("category pattern matching nothing", "rule 1\n  cat \"QQ*\" => j x\n", "no category matches"),
        ("unknown Japanese part of speech", "rule 1\n  jpos Verbish => j x\n", "unknown Japanese part of speech"),
        ("unknown atom", "rule 1\n  sem humanoid => j x\n", "unknown semantic atom"),
        ("unknown test", "rule 1\n  colour red => j x\n", "unknown test 'colour'"),
        ("unknown action", "rule 1\n  cat N => paint red\n", "unknown action 'paint'"),
        ("action without a test", "rule 1\n  => j x\n", "needs at least one test"),
        ("setting a pattern", "rule 1\n  cat N => cat \"N*\"\n", "sets a name, not a pattern"),
        ("option value without a bit", "rule 1 A2=3\n  cat N => j x\n", "no option bit asks for A2 = 3"),
        ("two values of one field", "rule 1 A0=1 A0=2\n  cat N => j x\n", "A0 asked for twice"),
        ("flag outside the flag fields", "rule 1 A27.1\n  cat N => j x\n", "flags are A28.0 to A32.3"),
        ("unknown rule option", "rule 1 loudly\n  cat N => j x\n", "unknown rule option"),
        ("insert without a place", "rule 1\n  cat N copy 1 => insert 1\n", "insert needs after or before"),
        ("copy number", "rule 1\n  cat N copy 6 => j x\n", "copy numbers are 1 to 5"),
        ("mark number", "rule 1\n  cat N => mark 7\n", "mark numbers are 1 to 6"),
        ("modifier without action", "rule 1\n  cat N => after\n", "a modifier without its action"),
        ("unbound variable", "rule 1\n  cat $X => j x\n", "unbound variable"),
        ("uneven for values", "rule 1\n  for A,B in N,x ADJ\n  cat $A => j $B\n", "every value needs 2 part(s)"),
        ("rule without constituents", "rule 1\nrule 2\n  cat N => j x\n", "a rule without constituents"),
        ("rule number", "rule x\n  cat N => j x\n", "rule needs a number"),
        ("two rules of one number", "rule 4\n  cat N => j x\nrule 4\n  cat ADJ => j y\n", "a second rule 4 (the first is at line 1)"),
        ("text outside Shift-JIS", "rule 1\n  cat N => j \"\u00e9\u00e8\u0101\"\n", "Shift-JIS cannot hold"),
        ("too many constituents", "rule 1\n" + "  cat N\n" * 20, "more than 19 constituents"),
    ]

    def test_bad_rule_files_are_refused_with_their_line(self):
        for name, text, message in self.CASES:
            with self.subTest(name):
                with self.assertRaises(gen.RuleError) as caught:
                    compile_text(text)
                self.assertIn(message, str(caught.exception))
                self.assertRegex(str(caught.exception), r"r\.txt:\d+")


class Compiles(unittest.TestCase):
    def test_for_lines_multiply_rules_and_numbers_section_follows(self):
        rules, out = compile_text(
            "rule 7 polite you=1 A3=2 A30.2\n"
            "  for C,E in VCk,k- VCm,m-\n"
            "  for P in CRPERIOD QMARK\n"
            "  jpos $C j *$E => jtail $E \"$E-u\"\n"
            "  cat $P\n"
            "numbers\n"
            "rule 8\n"
            "  cat NUMBER => jreplace \"*\" \"\\1錠\"\n")
        self.assertEqual(len(rules), 5)
        self.assertIn("const std::uint32_t kNumAnalysisRules = 5;", out)
        self.assertIn("const std::uint32_t kFirstNumberOnlyRule = 4;", out)
        # Selection: polite (0x01) and you=1 (0x10); A3=2 is bit 9 of the first mask word;
        # A30.2 is flag bit 4*2+2.
        self.assertIn("{0, 7, 2, 0x11, {512, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0x400,", out)

    def test_bitmap_ids_name_prefixes_suffixes_and_whole_texts(self):
        rules, out = compile_text(
            "rule 1\n"
            "  cat \"K-V*\" j \"*感染\" e have => j x\n"
            "  optional cat NP\n")
        keys = gen.keys_of(rules[0])
        self.assertEqual(keys, [("kAOConstit", ("prefix", "K-V")), ("kAOJStr", ("suffix", "感染")),
                                ("kAOESurface", ("whole", "have"))])
        row = re.search(r"const AnalysisRule kAnalysisRules\[\] = \{\n    \{[^}]*\}, 0x0, \{([^}]*)\}", out)
        ids = [int(x) for x in row.group(1).split(",") if int(x)]
        self.assertEqual(len(ids), 3)

    def test_the_rarest_text_is_the_last_id(self):
        # The engine indexes a rule by its last id: an English word, not the category after it
        # that nearly every tree holds.
        rules, out = compile_text(
            "rule 1\n"
            "  cat VP e have\n"
            "  cat NP\n")
        self.assertEqual(gen.keys_of(rules[0])[-1], ("kAOConstit", ("whole", "NP")))
        self.assertEqual(gen.by_rarity(gen.keys_of(rules[0]))[0], ("kAOESurface", ("whole", "have")))
        row = re.search(r"const AnalysisRule kAnalysisRules\[\] = \{\n    \{[^}]*\}, 0x0, \{([^}]*)\}", out)
        ids = [int(x) for x in row.group(1).split(",") if int(x)]
        # The English words' bits lie after the categories' in the bitmap.
        self.assertEqual(len(ids), 3)
        self.assertEqual(ids[-1], max(ids))

    def test_the_first_filter_is_the_narrowest_test_of_the_first_constituent(self):
        # (first constituent, kind, flags, compared bytes or number of codes): a listed category
        # before an English text, a text before a set of categories, a "*" test none at all.
        cases = [
            ("e have cat N", 1, 0, 1),
            ("cat \"*\" e \"hav*\"", 14, gen.FIRST_PREFIX, 3),
            ("cat \"K-V*\" base take", 15, 0, 4),
            ("j \"*感染\" cat \"*\"", 0, 0, 0),
            ("j 感染 jpos \"*\"", 13, 0, 1),
        ]
        for first, kind, flags, count in cases:
            with self.subTest(first):
                rules, _ = compile_text(f"rule 1\n  {first} => j x\n")
                filters = gen.FirstFilters(NAMES)
                filters.add(rules[0], gen.TextPool())
                row = filters.rows[0]
                self.assertEqual((row[0], row[4]), (kind, flags))
                if kind != 0:
                    self.assertEqual(row[3], count)
        # A pattern matching many categories is a bit set over all of them.
        self.assertEqual(filters.codes(1, b"K-V*")[1:3], ((gen.cats.NUM_SOURCE_POS + 63) // 64, True))


if __name__ == "__main__":
    unittest.main()
