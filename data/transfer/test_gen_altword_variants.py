#!/usr/bin/env python3
"""Checks that the variant-cell compiler refuses data that would give wrong cells. Run by ctest;
needs ALTWORD_LINGUISTICS_DIR."""
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen_altword_variants as gen  # noqa: E402

LINGUISTICS = os.environ.get("ALTWORD_LINGUISTICS_DIR", os.path.join(HERE, "..", "linguistics"))


def parse_text(text):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "variants.txt")
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return gen.parse(path, gen.read_target_pos(LINGUISTICS))


class Rejects(unittest.TestCase):
    CASES = [
        ("cell before set", "VV Cohort-P /masiou\n", "before any 'set'"),
        ("unknown set", "set nouns\n", "'set verbs' or 'set adjectives'"),
        ("unknown row", "set verbs\nVXX Cohort-P /masiou\n", "unknown Japanese part of speech 'VXX'"),
        ("form of the other set", "set verbs\nVV Attributive /i\n", "the verbs set has no form 'Attributive'"),
        ("no slash", "set verbs\nVV Cohort-P masiou\n", "<stem ending>/<suffix>"),
        ("empty suffix", "set verbs\nVCk Cohort-P k/\n", "needs a suffix"),
        ("kana in a cell", "set verbs\nVV Cohort-P /ましょう\n", "romaji letters"),
        ("bad flags", "set verbs\nVV Cohort-P /masiou flags=12\n", "flags=0x"),
        ("long suffix", "set verbs\nVV Cohort-P /" + "a" * 24 + "\n", "a suffix at most 23"),
        ("long stem ending", "set verbs\nVCk Cohort-P kkkkkkkk/imasiou\n", "at most 7 letters"),
        ("second variant", "set verbs\nVV Cohort-P /masiou\nVV Cohort-P /masyoo\n", "a second variant"),
    ]

    def test_each(self):
        for name, text, message in self.CASES:
            with self.subTest(name):
                with self.assertRaises(gen.VariantDataError) as caught:
                    parse_text(text)
                self.assertIn(message, str(caught.exception))
                self.assertIn("variants.txt:", str(caught.exception))


class Accepts(unittest.TestCase):
    def test_cells_and_flags(self):
        cells = parse_text("set verbs\nVV Cohort-P /masiou\nset adjectives\nNAna Neg-IP /ziana flags=0x8001\n")
        self.assertEqual(cells, [(0, "VV", "Cohort-P", "", "masiou", -1), (1, "NAna", "Neg-IP", "", "ziana", 0x8001)])

    def test_sample_data(self):
        cells = gen.parse(os.path.join(HERE, "altword_variants.txt"), gen.read_target_pos(LINGUISTICS))
        self.assertIn((0, "VCk", "Cohort-P", "k", "imasiou", -1), cells)
        self.assertIn((1, "NAna", "Neg-IP", "", "ziana", -1), cells)


if __name__ == "__main__":
    unittest.main()
