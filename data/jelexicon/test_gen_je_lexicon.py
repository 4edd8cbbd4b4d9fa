#!/usr/bin/env python3
"""Checks the Japanese-to-English lexicon's generator on small EDICT, dictionary-source, clinical
and authored files, with a few WordNet lemmas made by hand. Run by ctest."""
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen_je_lexicon as gen  # noqa: E402

sys.path.insert(0, os.path.join(HERE, "..", "dictionaries"))
import gen_general_dictionary as general  # noqa: E402

EDICT = """\
　？？？ /EDICT fixture/
日 [ひ] /(n-adv,n-t) (1) day/days/(n-adv,n-t) (2) sun/sunshine/sunlight/(P)/
歯 [は] /(n) tooth/(P)/
相談 [そうだん] /(n,vs) consultation/discussion/(P)/
横断 [おうだん] /(n,vs) crossing/(P)/
減少 [げんしょう] /(n,vs,adj-no) decrease/reduction/(P)/
行く [いく] /(v5k-s,vi) (1) to go/to move (in a direction or towards a specific location)/(P)/
高血圧 [こうけつあつ] /(n) high blood pressure/hypertension/(P)/
分かる [わかる] /(v5r,vi) (uk) to understand/to comprehend/(P)/
痛い [いたい] /(adj-i) (1) painful/sore/(P)/
"""

ENGINE = """\
dictionary id=1 features=derived
@ consult
pos VT01
tr {相談}s- jpos=Vsus
@ consults
pos VT01 base="consult#1"
tr {相談}s- jpos=Vsus
@ sun
pos N
tr {日} jpos=N
tr {太陽} jpos=N
@ day
pos N
tr {日} jpos=N
@ close
pos VT01
tr {閉じ}- jpos=VV
pos ADJ
tr {近}- jpos=ADJ
@ turn
pos VI01
tr {曲が}r- jpos=VCr
@ bank
pos N
tr {土手} jpos=N altonly
@ avail herself of
pos VT01
tr {利用}s- jpos=Vsus
@ use
pos VT01
tr {利用}s- jpos=Vsus
"""

CLINICAL = """\
# A fixture of clinical terms.
hypertension	NU	disease	高血圧症|高血圧
cardiologist	N	person	循環器専門医
administer	V	-	投与する
renal	ADJ	-	腎臓の
"""

AUTHORED = """\
# pronouns and the words the grammar needs
私	pron	I	forms=I|me|my|mine|myself
日/ひ	n	day
疲れる	v	be tired	flags=ti forms=be_tired|is_tired|was_tired|been_tired|being_tired
会う	v	meet	frame=に
良い	adj	good	adv=well
"""

# WordNet, the little of it the generator asks: verbs, person nouns, counts, exceptions.
LEMMAS = {
    ("consult", "v"): 20, ("cross", "v"): 30, ("decrease", "v"): 10, ("go", "v"): 600, ("day", "n"): 500,
    ("sun", "n"): 60, ("close", "v"): 100, ("turn", "v"): 200, ("understand", "v"): 100,
    ("cardiologist", "n"): 1, ("administer", "v"): 5, ("meet", "v"): 90,
}
EXCEPTIONS = {"n": {"day": [], "tooth": ["teeth"]}, "v": {"go": ["went", "gone"], "meet": ["met"]}}


class Lemma:
    def __init__(self, count, lexfile=None):
        self.count, self.lexfile = count, lexfile


def lemmas():
    out = {key: Lemma(count) for key, count in LEMMAS.items()}
    out[("cardiologist", "n")].lexfile = "person"
    return out


def write(directory, name, text, encoding="utf-8"):
    path = os.path.join(directory, name)
    with open(path, "w", encoding=encoding) as f:
        f.write(text)
    return path


class Generator(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp()
        edict = general.read_edict(write(cls.dir, "edict", EDICT, "euc_jp"))
        gen.verb_lemmas.update(key for key in LEMMAS if key[1] == "v")
        reverse = gen.read_engine_source(write(cls.dir, "system.dict", ENGINE))
        reverse += gen.read_clinical([write(cls.dir, "clinical.txt", CLINICAL)])
        authored = gen.read_authored(write(cls.dir, "words.txt", AUTHORED))
        senses = gen.build(edict, lemmas(), EXCEPTIONS, authored, reverse, [])
        cls.lines = {}
        for s in senses:
            cls.lines.setdefault(s.key, []).append((s.klass, s.forms, "".join(sorted(s.flags)), s.frame, s.reading))

    def first(self, key, klass=None):
        for sense in self.lines.get(key, []):
            if klass is None or sense[0] == klass:
                return sense
        return None

    def test_the_authored_table_wins_with_its_forms_flags_and_frames(self):
        self.assertEqual(self.first("私"), ("pron", "I|me|my|mine|myself", "a", "", ""))
        self.assertEqual(self.first("日")[1], "day|days")
        self.assertEqual(self.first("疲れる"), ("v", "be tired|is tired|was tired|been tired|being tired", "ait", "", ""))
        self.assertEqual(self.first("会う"), ("v", "meet|meets|met|met|meeting", "a", "に", ""))
        self.assertEqual(self.first("良い")[1], "good|well")

    def test_the_engines_dictionaries_read_backwards(self):
        # 相談する is the English "consult", under the noun as EDICT's verbal nouns are.
        self.assertEqual(self.first("相談", "v")[1], "consult|consults|consulted|consulted|consulting")
        self.assertEqual(self.first("閉じる", "v")[1], "close|closes|closed|closed|closing")
        self.assertEqual(self.first("近い", "adj")[1], "close|closely")
        self.assertEqual(self.first("曲がる", "v")[1], "turn|turns|turned|turned|turning")
        # An alternative the engine uses only on request is no way back; an inflected form is none.
        self.assertIsNone(self.first("土手"))
        # One person's form of an "oneself" phrase would name the wrong person for any other.
        self.assertEqual([s[1].split("|")[0] for s in self.lines["利用"] if s[0] == "v"], ["use"])
        self.assertEqual([s[1] for s in self.lines["相談"] if s[0] == "v"].count(
            "consult|consults|consulted|consulted|consulting"), 1)

    def test_edict_agreement_and_medical_terms_choose_among_english_words(self):
        # 日 leads back to "sun" and "day": EDICT's first gloss of 日 is "day".
        self.assertEqual([s[1] for s in self.lines["日"] if s[0] == "n"][:2], ["day|days", "sun|suns"])
        # The clinical dictionary's terms, medical, before EDICT's; both readings of 高血圧 kept.
        english = [s[1].split("|")[0] for s in self.lines["高血圧"]]
        self.assertIn("hypertension", english)
        self.assertIn("high blood pressure", english)
        self.assertIn("m", self.first("高血圧")[2])
        self.assertEqual(self.first("循環器専門医")[0], "person")
        self.assertEqual(self.first("投与", "v")[1].split("|")[0], "administer")
        self.assertEqual(self.first("腎臓", "adj")[1], "renal|renally")

    def test_edict_alone(self):
        self.assertEqual(self.first("歯")[1], "tooth|teeth")
        self.assertEqual(self.first("行く", "v")[1], "go|goes|went|gone|going")
        self.assertIn("i", self.first("行く", "v")[2])
        # A verbal noun without "to ..." glosses: the English verb its noun comes from.
        self.assertEqual(self.first("横断", "v")[1].split("|")[0], "cross")
        self.assertEqual(self.first("減少", "v")[1].split("|")[0], "decrease")
        self.assertEqual(self.first("減少")[0], "n")
        # Usually written in kana: found by its kana too.
        self.assertEqual(self.first("わかる", "v")[1].split("|")[0], "understand")
        self.assertEqual(self.first("痛い")[1], "painful|painfully")

    def test_lines_that_do_not_read_stop_with_their_place(self):
        for text, why in (("私\tpronoun\tI\n", "unknown class"), ("私\tpron\n", "fields"),
                          ("会う\tv\tmeet\tframe=を\n", "frame="), ("会う\tv\tmeet\tcolour=red\n", "unknown option"),
                          ("会う\tv\tmeet\tflags=q\n", "unknown flag")):
            with self.assertRaises(gen.LexiconError) as caught:
                gen.read_authored(write(self.dir, "bad.txt", "# x\n" + text))
            self.assertIn("bad.txt:2", str(caught.exception))
            self.assertIn(why, str(caught.exception))

    def test_the_written_source_is_what_the_compiler_reads(self):
        senses = gen.build([], lemmas(), EXCEPTIONS, gen.read_authored(write(self.dir, "w.txt", AUTHORED)), [], [])
        path = os.path.join(self.dir, "out.tsv")
        gen.write(path, senses)
        with open(path, encoding="utf-8") as f:
            rows = [line.rstrip("\n").split("\t") for line in f if not line.startswith("#")]
        self.assertTrue(all(len(row) == 7 for row in rows))
        self.assertIn(["会う", "", "v", "meet|meets|met|met|meeting", "", "a", "に"], rows)


if __name__ == "__main__":
    unittest.main()
