#!/usr/bin/env python3
"""Checks the import of people's names on small ENAMDICT and WordNet files. Run by ctest."""
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen_proper_names as gen  # noqa: E402

ENAMDICT = """\
　？？？ /ENAMDICT Japanese Proper Names Dictionary/
ミケ /(f) Mike/
マイク /(m) Mike/
マイクウォレス /(h) Mike Wallace/
マイク・タイソン /(h) Mike Tyson/
トニ /(m) Tony/
トニー /(m) Tony/
ケン /(f) Ken/
健 [けん] /(m) Ken/
成田 [なりた] /(s,p) Narita/
ナリタ /(p) Narita/
グレース /(f) Grace/
ボーリング /(s) Boring/
ジョン /(m) John/
ジャツク /(u) Jack/
ジャック・ロンドン /(h) Jack London/
ケネディ /(s) Kennedy/
キャッツ /(u) Cats/
ジェームス /(m) James/
ホーガン /(s) Hogan/
フヂ /(f) Fuji/
ロバート・ケネディ /(h) Robert Kennedy/
バーンズ /(s) Burns/
ロバート・バーンズ /(h) Robert Burns/
"""

CNTLIST = """\
grace%1:07:00:: 1 12
ken%1:09:00:: 1 2
boring%5:00:00:dull:00 1 1
"""

INDEX = {"index.noun": "burn n 1 1 @ 1 0 01\nburns n 1 0 1 0 01\ncat n 1 1 @ 1 0 01\njam n 1 1 @ 1 0 01\n"
                       "james n 1 0 1 0 01\nken n 1 1 @ 1 0 01\n",
         "index.verb": "bore v 1 1 @ 1 0 02\nburn v 1 1 @ 1 0 02\n", "index.adj": "boring a 1 1 & 1 0 01\n", "index.adv": ""}

# Fuji only as a mountain (noun.object), James also as a writer (noun.person).
DATA_NOUN = ("  1 This software and database is being provided\n"
             "00000001 17 n 02 Fuji 0 Fujiyama 0 000 | a mountain\n"
             "00000002 18 n 01 James 0 000 | a writer\n"
             "00000003 18 n 01 Burns 0 000 | a poet\n")

AUTHORED = "dictionary id=3 features=derived\n@ John\npos N\ntr {ジョン} jpos=N\n"


class Import(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        d = cls.dir.name
        with open(os.path.join(d, "enamdict"), "wb") as f:
            f.write(ENAMDICT.encode("euc_jp"))
        wordnet = os.path.join(d, "wordnet")
        os.mkdir(wordnet)
        with open(os.path.join(wordnet, "cntlist.rev"), "w") as f:
            f.write(CNTLIST)
        with open(os.path.join(wordnet, "data.noun"), "w") as f:
            f.write(DATA_NOUN)
        for name, text in INDEX.items():
            with open(os.path.join(wordnet, name), "w") as f:
                f.write(text)
        cls.authored = os.path.join(d, "propernoun.dict")
        with open(cls.authored, "w", encoding="utf-8") as f:
            f.write(AUTHORED)
        cls.output = os.path.join(d, "out.dict")
        gen.main(["gen", os.path.join(d, "enamdict"), wordnet, cls.output, cls.authored])
        with open(cls.output, encoding="utf-8") as f:
            cls.text = f.read()
        cls.entries, cls.pos = {}, {}
        lines = cls.text.splitlines()
        for i, line in enumerate(lines):
            if line.startswith("@ "):
                cls.entries.setdefault(line[2:], []).append(lines[i + 2])
                cls.pos[line[2:]] = lines[i + 1]

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def test_names_and_their_spelling(self):
        cases = [
            ("Mike", "tr {マイク} jpos=N sem=\"N human\""),   # famous people's names vote over the shorter ミケ
            ("Tony", "tr {トニー} jpos=N sem=\"N human\""),   # no votes: the longer spelling
            ("Ken", "tr {ケン} jpos=N sem=\"N human\""),      # "ken" is a rare noun: the name wins
            ("Jack", "tr {ジャック} jpos=N sem=\"N human\""),  # a spelling met only in a full name written apart
            ("Kennedy", "tr {ケネディ} jpos=N sem=\"N human\""),
            ("James", "tr {ジェームス} jpos=N sem=\"N human\""),  # a name WordNet knows, not jam's plural
            ("John", "tr {ジョン} jpos=N"),   # the authored entry, once
        ]
        for name, tr in cases:
            with self.subTest(name=name):
                self.assertEqual(self.entries.get(name), [tr])

    def test_name_spelt_as_a_plural_weighs_less(self):
        # "burns" is a form of the verb and plural of the noun "burn": a sentence opening with it
        # is about burns; James is no plural of a word, and Ken is no plural at all.
        self.assertEqual(self.entries.get("Burns"), ["tr {バーンズ} jpos=N sem=\"N human\""])
        self.assertEqual(self.pos["Burns"], f"pos N p={gen.PLURAL_SPELT_NAME_WEIGHT}")
        self.assertLess(gen.PLURAL_SPELT_NAME_WEIGHT, 0)
        for name in ("James", "Ken", "Kennedy"):
            with self.subTest(name=name):
                self.assertEqual(self.pos[name], "pos N")

    def test_left_out(self):
        cases = [
            "Narita",   # only in kanji or as a place: which spelling is not known
            "Grace",    # a frequent word first
            "Boring",   # an adjective and a verb's form
            "Wallace",  # met only inside a full name
            "Cats",     # a form of a word
            "Hogan",    # a surname no well-known person in the file bears
            "Fuji",     # a mountain in WordNet, no person
        ]
        for name in cases:
            with self.subTest(name=name):
                self.assertNotIn(name, self.entries)

    def test_authored_source_comes_first_whole(self):
        self.assertTrue(self.text.startswith(AUTHORED))

    def test_missing_package_file_is_named(self):
        with self.assertRaises(SystemExit) as e:
            gen.main(["gen", "/nonexistent/enamdict", "/nonexistent", self.output + "2", self.authored])
        self.assertIn("enamdict", str(e.exception))


if __name__ == "__main__":
    unittest.main()
