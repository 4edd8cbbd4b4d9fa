#!/usr/bin/env python3
"""Checks that the synthesis data compiler refuses data that would give wrong tables, and what it
writes for the sample data. Run by ctest; needs SYNTHESIS_LINGUISTICS_DIR."""
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen_synthesis_tables as gen  # noqa: E402

LINGUISTICS = os.environ.get("SYNTHESIS_LINGUISTICS_DIR", os.path.join(HERE, "..", "linguistics"))
DEFAULTS = "tense * 2 1 2\narticle * 3 1\n"


def compile_text(text, defaults=DEFAULTS):
    with tempfile.TemporaryDirectory() as tmp:
        data = os.path.join(tmp, "synthesis.txt")
        with open(data, "w", encoding="utf-8") as f:
            f.write(defaults + text + "\n")
        output = os.path.join(tmp, "out.cpp")
        ling = gen.Linguistics(LINGUISTICS)
        gen.write_tables(output, gen.compile_data(data, ling))
        with open(output) as f:
            return f.read()


class Rejects(unittest.TestCase):
    CASES = [
        ("unknown category in a pattern", "topic NP NPX BE", "unknown category 'NPX'"),
        ("unknown scale category", "scale NUMBERX 0 千@0", "unknown category 'NUMBERX'"),
        ("unknown feature set", "tense XVQ form R P", "unknown feature set 'XVQ'"),
        ("unknown position", "tense XVP tense R P", "XVP has no position 'tense'"),
        ("position out of range", "tense XVP 99 R P", "XVP has no position 99"),
        ("letter not a value", "tense XVP form R Q", "'Q' is not a value of XVP form"),
        ("same letters", "tense XAUX tense R R", "different letters"),
        ("second row", "tense XVP form R P\ntense XVP form R P", "a second tense row"),
        ("units out of order", "scale NUMBER1000 0 千@0 万@1", "from the largest to the smallest"),
        ("unit without digits", "scale NUMBER1000 0 千", "TEXT@DIGITS"),
        ("shift too large", "scale NUMBER1000 12 千@0", "the shift is a number"),
        ("scale without units", "scale NUMBER1000 0", "needs units or keep"),
        ("kept scale with units", "scale NUMBER1000 keep 千@0", "no units"),
        ("no Shift-JIS form", "scale NUMBER1000 0 \u00e9@0", "no Shift-JIS form"),
        ("unknown entry", "tenses * 2 1 2", "unknown entry 'tenses'"),
    ]

    def test_refusals(self):
        for name, text, message in self.CASES:
            with self.subTest(name):
                with self.assertRaises(gen.SynthesisDataError) as caught:
                    compile_text(text)
                self.assertIn(message, str(caught.exception))
                self.assertIn("synthesis.txt:", str(caught.exception))

    def test_default_rows_are_required(self):
        with self.assertRaises(gen.SynthesisDataError) as caught:
            compile_text("tense XVP form R P\narticle * 3 1", defaults="")
        self.assertIn('a tense row for every set', str(caught.exception))


class Writes(unittest.TestCase):
    def test_sample_data(self):
        with open(os.path.join(HERE, "japanese_synthesis.txt"), encoding="utf-8") as f:
            out = compile_text(f.read(), defaults="")
        self.assertIn("kNumScales = 4;", out)
        self.assertIn("kNumTopicPatterns = 4;", out)
        # 千 in Shift-JIS is 0x90 0xE7.
        self.assertIn("\\220\\347", out)

    def test_empty_sections_still_compile(self):
        out = compile_text("")
        self.assertIn("kNumScales = 0;", out)
        self.assertIn("const SynthesisScaleRecord kScales[] = {", out)


if __name__ == "__main__":
    unittest.main()
