#!/usr/bin/env python3
"""Checks the Japanese of the clinical dictionary's files as data (MeCab with ipadic, EDICT, the
katakana transliteration of approved names), and the check itself on small cases. Run by ctest."""
import glob
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_clinical_japanese as check  # noqa: E402

CLINICAL = os.path.join(HERE, "clinical")
REVIEWED = os.path.join(CLINICAL, "reviewed-japanese.tsv")
EDICT = os.environ.get("ORVANTIDE_EDICT", check.EDICT)
MECAB = os.environ.get("ORVANTIDE_MECAB", "mecab")


class Transliteration(unittest.TestCase):
    def test_katakana_of_an_english_word(self):
        for katakana, english, accepted in [
                # Japanese approved names and eponyms as the conventions write them.
                ("アトルバスタチン", "atorvastatin", True), ("アモキシシリン", "amoxicillin", True),
                ("ラニチジン", "ranitidine", True), ("ジピリダモール", "dipyridamole", True),
                ("クロルフェニラミン", "chlorpheniramine", True), ("トロンボモデュリン", "thrombomodulin alfa", True),
                ("クローン", "Crohn's disease", True), ("ワルファリン", "warfarin", True),
                ("リポ", "lipoprotein", True), ("カーボ", "carbohydrate counting", True),
                # Another drug, a misspelling that changes the consonants, a word of no English.
                ("アムロジピン", "atorvastatin", False), ("ロスバスタチン", "atorvastatin", False),
                ("メトホルミン", "metoprolol", False), ("アスピリン", "ibuprofen", False),
                ("アトルバスタキン", "atorvastatin", True), ("アトルパスタチン", "atorvastatin", True),
                ("アトロピン", "atorvastatin", False), ("バセドウ", "Graves' disease", False)]:
            with self.subTest(katakana=katakana, english=english):
                self.assertEqual(check.transliterates(katakana, english), accepted)


class Check(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.edict = check.edict_headwords(EDICT)

    def test_what_the_check_accepts_and_refuses(self):
        terms = [("f:1", "myocardial infarction", "心筋梗塞"),        # MeCab's morphemes
                 ("f:2", "pancreatitis", "膵炎"),                     # an EDICT word MeCab lacks
                 ("f:3", "HbA1c", "HbA1c"), ("f:4", "type 2 diabetes", "2型糖尿病"),
                 ("f:5", "iliac fossa", "腸骨窩"),                    # a kanji of EDICT's medical words
                 ("f:6", "atorvastatin", "アトルバスタチン"),
                 ("f:7", "insulin glargine", "インスリン グラルギン"),
                 ("f:8", "sentinel lymph node", "センチネルリンパ節"),  # katakana of EDICT words
                 ("f:9", "amlodipine", "アトルバスタチン"),            # the katakana of another drug
                 ("f:10", "biopsy", "ステント"),                       # the katakana of another word
                 ("f:11", "fossa", "窩鯛")]                           # 鯛 is no medical kanji
        failing = {where for where, *_ in check.check(terms, self.edict, MECAB)}
        self.assertEqual(failing, {"f:9", "f:10", "f:11"})

    def test_every_term_of_the_clinical_files_passes_or_was_reviewed(self):
        reviewed = check.read_reviewed(REVIEWED)
        terms = check.terms_of(sorted(glob.glob(os.path.join(CLINICAL, "*.txt"))))
        failures = check.check(terms, self.edict, MECAB)
        unreviewed = [f for f in failures if (f[1], f[2]) not in reviewed]
        self.assertFalse(unreviewed, "\n" + "\n".join("\t".join(f) for f in unreviewed) +
                         f"\n{len(unreviewed)} Japanese terms fail the check: mend them, or look each up and "
                         "add it to clinical/reviewed-japanese.tsv")
        # A reviewed term that passes or is gone from the files is only reported.
        stale = reviewed - {(f[1], f[2]) for f in failures}
        if stale:
            print(f"{len(stale)} reviewed terms no longer need the list: "
                  + ", ".join(sorted(j for _, j in stale))[:400], file=sys.stderr)


if __name__ == "__main__":
    unittest.main()
