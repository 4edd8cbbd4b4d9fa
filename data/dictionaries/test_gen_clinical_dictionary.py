#!/usr/bin/env python3
"""Checks the clinical dictionary's generator on small clinical and WordNet files. Run by ctest."""
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen_clinical_dictionary as gen  # noqa: E402

NOUN_EXC = "bacteria bacterium\nemboli embolus\ndiagnoses diagnosis\n"
VERB_EXC = "bled bleed\n"
# lemma%key sense count: "fever" is everyday English, "hemoptysis" is not.
CNTLIST = "fever%1:26:00:: 1 20\nchest%1:08:00:: 1 30\nhemoptysis%1:26:00:: 1 0\n"

TERMS = """\
# A fixture of every kind of line.
fever	N	symptom	発熱
hemoptysis	NU	symptom	喀血
bacterium	N	organism	細菌
embolus	N	disease	塞栓
diagnosis	N	abstract	診断
arthritis	N	disease	関節炎
lymph node	N	body_part	リンパ節
conflict of interest	N	abstract	利益相反
ECG	N	exam	心電図|ECG
Crohn's disease	NU	disease	クローン病
tumor	N	disease	腫瘍
esophagus	N	body_part	食道	pl=esophagi
gastroesophageal reflux disease	NU	disease	胃食道逆流症
anemia	NU	disease	貧血
chest	N	body_part	胸部|胸
renal	ADJ	-	腎臓の
abnormal	ADJ	-	異常な
painful	ADJ	-	痛い
swollen	ADJ	-	腫れている
emaciated	ADJ	-	やせ衰えた
spiculated	ADJ	-	スピキュラを伴う
administer	V	-	投与する
swell	VI	-	腫れる
decrease	VI	-	減る
bleed	VI	-	出血する
hospitalize	V	-	入院させる
stridor	N	symptom	喘鳴	pl=- note=heard on breathing in
intravenously	ADV	-	静脈内に
insulin glargine	NU	drug	インスリン グラルギン
pharmacokinetics	NU	abstract	薬物動態	pl=-
missing data	NU	abstract	欠測データ	pl=-
signs and symptoms	NU	symptom	症状と徴候
"""


def blocks(lines):
    """headword -> list of its blocks' text (one per @ line)."""
    out, current = {}, None
    for line in lines:
        if line.startswith("@ "):
            current = [line[2:]]
            out.setdefault(line[2:], []).append(current)
        elif current is not None:
            current.append(line)
    return {h: ["\n".join(b[1:]) for b in bs] for h, bs in out.items()}


class Fixture(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir)
        for name, text in (("noun.exc", NOUN_EXC), ("verb.exc", VERB_EXC), ("cntlist.rev", CNTLIST)):
            with open(os.path.join(self.dir, name), "w") as f:
                f.write(text)

    def write(self, name, text):
        path = os.path.join(self.dir, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def generate(self, text, ichidan=frozenset({"腫れる", "入院させる"})):
        terms = gen.read_terms([self.write("terms.txt", text)])
        lines, _ = gen.generate(terms, gen.read_exceptions(self.dir), gen.read_counts(self.dir), ichidan)
        return blocks(lines)


class Readings(Fixture):
    def test_every_kind_of_line_reads_as_its_entries_and_forms(self):
        b = self.generate(TERMS)
        cases = [
            # Nouns: class, domain, weight by how everyday the word is, regular and irregular plurals.
            ("fever", 0, "pos N\nweights medical:1\ntr {発熱} jpos=N sem=\"N medical_condition\" domains=medical"),
            ("hemoptysis", 0, "pos N\nfeat S3 | +\nweights medical:3\ntr {喀血} jpos=N sem=\"N medical_condition\" domains=medical"),
            ("fevers", 0, "pos N base=\"fever#1\""),
            ("bacteria", 0, "pos N base=\"bacterium#1\""),
            ("emboli", 0, "pos N base=\"embolus#1\""),
            ("diagnoses", 0, "pos N base=\"diagnosis#1\""),
            ("lymph nodes", 0, "pos N p=1536 base=\"lymph node#1\""),
            # A noun with an "of" phrase is counted by its head.
            ("conflicts of interest", 0, "pos N p=3072 base=\"conflict of interest#1\""),
            ("lymph node", 0, "pos N p=1536\nweights medical:3\ntr {リンパ節} jpos=N sem=\"N body_part\" domains=medical"),
            # An abbreviation is a common noun, its plural adds s; alternatives weigh less.
            ("ECG", 0, "pos N\nfeat S3\nweights medical:3\ntr {心電図} jpos=N sem=\"N exam\" domains=medical\n"
                       "tr {ECG} jpos=N sem=\"N exam\" domains=medical p=-512 altonly"),
            ("ECGs", 0, "pos N base=\"ECG#1\"\nfeat P3"),
            ("Crohn's disease", 0, "pos N p=1536\nfeat S3 | +\nweights medical:3\n"
                                   "tr {クローン病} jpos=N sem=\"N disease\" domains=medical"),
            ("esophagi", 0, "pos N base=\"esophagus#1\""),
            ("oesophagi", 0, "pos N base=\"oesophagus#1\""),
            # British spellings are entries of their own, with their own forms.
            ("haemoptysis", 0, "pos N\nfeat S3 | +\nweights medical:3\ntr {喀血} jpos=N sem=\"N medical_condition\" domains=medical"),
            ("tumours", 0, "pos N base=\"tumour#1\""),
            ("anaemia", 0, "pos N\nfeat S3 | +\nweights medical:3\ntr {貧血} jpos=N sem=\"N disease\" domains=medical"),
            ("gastro-oesophageal reflux disease", 0, "pos N p=3072\nfeat S3 | +\nweights medical:3\n"
                                                     "tr {胃食道逆流症} jpos=N sem=\"N disease\" domains=medical"),
            # Adjectives by the Japanese ending.
            ("renal", 0, "pos ADJ\nweights medical:3\ntr {腎臓} jpos=NAno domains=medical"),
            ("abnormal", 0, "pos ADJ\nweights medical:3\ntr {異常} jpos=NAna domains=medical"),
            ("painful", 0, "pos ADJ\nweights medical:3\ntr {痛}- jpos=ADJ domains=medical"),
            ("swollen", 0, "pos ADJ\nweights medical:3\ntr {腫れてい}- jpos=VV domains=medical"),
            ("spiculated", 0, "pos ADJ\nweights medical:3\ntr {スピキュラを伴}w- jpos=VCw domains=medical"),
            ("emaciated", 0, "pos ADJ\nweights medical:3\ntr {やせ衰えてい}- jpos=VV domains=medical"),
            # Verbs: する verbs, ichidan and godan in る, all their forms.
            ("administer", 0, "pos VT01\nweights medical:3\ntr {投与}s- jpos=Vsus domains=medical"),
            ("administered", 0, "pos VT01 base=\"administer#1\""),
            ("administers", 0, "pos VT01 base=\"administer#1\""),
            ("administering", 0, "pos VT01 base=\"administer#1\""),
            ("swell", 0, "pos VI01\nweights medical:3\ntr {腫れ}- jpos=VV domains=medical"),
            ("decrease", 0, "pos VI01\nweights medical:3\ntr {減}r- jpos=VCr domains=medical"),
            ("bled", 0, "pos VI01 base=\"bleed#1\"\nfeat P0M\npos VI01 base=\"bleed#1\"\nfeat E0M"),
            ("hospitalise", 0, "pos VT01\nweights medical:3\ntr {入院させ}- jpos=VV domains=medical"),
            ("hospitalised", 0, "pos VT01 base=\"hospitalise#1\""),
            ("insulin glargine", 0, "pos N p=1536\nfeat S3 | +\nweights medical:3\n"
                                    "tr \"{インスリン グラルギン}\" jpos=N sem=\"N drug\" domains=medical"),
            ("intravenously", 0, "pos ADV\nweights medical:3\ntr {静脈内に} jpos=ADV domains=medical"),
            # Data are counted either way: "the missing data were", "missing data was".
            ("missing data", 0, "pos N p=1536\nfeat M3 | +\nweights medical:3\n"
                                "tr {欠測データ} jpos=N sem=\"N abstract\" domains=medical"),
            ("signs and symptoms", 0, "pos N p=3072\nfeat M3 | +\nweights medical:3\n"
                                      "tr {症状と徴候} jpos=N sem=\"N medical_condition\" domains=medical"),
        ]
        for headword, index, text in cases:
            with self.subTest(headword=headword):
                self.assertIn(headword, b)
                self.assertEqual(b[headword][index], text)
        # No plural where none is in use, and no British spelling where the word has none.
        for missing in ("hemoptysises", "bacteriums", "diagnosises", "arthritises", "arthritides", "stridors", "thrombosises",
                        "esophaguses", "chestes", "haemoptysises", "conflict of interests"):
            with self.subTest(missing=missing):
                self.assertNotIn(missing, b)

    def test_british_spellings_by_rule(self):
        for american, british in [
                ("hemoglobin", "haemoglobin"), ("hematoma", "haematoma"), ("hemorrhage", "haemorrhage"),
                ("esophageal", "oesophageal"), ("gastroesophageal", "gastro-oesophageal"),
                ("edema", "oedema"), ("angioedema", "angio-oedema"), ("estrogen", "oestrogen"),
                ("pediatric", "paediatric"), ("orthopedic", "orthopaedic"), ("anemia", "anaemia"),
                ("ischemic", "ischaemic"), ("hypoglycemia", "hypoglycaemia"), ("leukemia", "leukaemia"),
                ("tumor", "tumour"), ("tumors", "tumours"), ("diarrhea", "diarrhoea"), ("dyspnea", "dyspnoea"),
                ("anesthesia", "anaesthesia"), ("gynecology", "gynaecology"), ("hospitalize", "hospitalise"),
                ("immunization", "immunisation"), ("generalizable", "generalisable"), ("paralyze", "paralyse"), ("fetal", "foetal"),
                ("celiac disease", "coeliac disease"), ("liter", "litre"), ("fiber", "fibre"),
                ("Valsalva maneuver", "Valsalva manoeuvre"),
                # Words that keep their spelling.
                ("hemisphere", "hemisphere"), ("hemiplegia", "hemiplegia"), ("chemotherapy", "chemotherapy"),
                ("epidemic", "epidemic"), ("systemic", "systemic"), ("pandemic", "pandemic"),
                ("size", "size"), ("seize", "seize"), ("prize", "prize"), ("estimate", "estimate"),
                ("thermometer", "thermometer"), ("HIV", "HIV"), ("emphysema", "emphysema")]:
            with self.subTest(american=american):
                self.assertEqual(gen.british(american), british)

    def test_everyday_words_and_units(self):
        terms = gen.read_terms([self.write("w.txt", "every other day\tADV\t-\t隔日\n"
                                                     "fever\tN\tsymptom\t発熱\n"
                                                     "rest\tVI\t-\t安静にする\n"
                                                     "chest pain\tNU\tsymptom\t胸痛\n"
                                                     "chest wall\tN\tbody_part\t胸壁\n"
                                                     "kidney\tN\tbody_part\t腎臓\n"
                                                     "disease\tN\tdisease\t疾患\n"
                                                     "chronic\tADJ\t-\t慢性の\n"
                                                     "chronic kidney disease\tN\tdisease\t慢性腎臓病\n"
                                                     "chronic fever\tN\tsymptom\t慢性発熱\n"
                                                     "fever of unknown origin\tNU\tdisease\t不明熱\n"
                                                     "four times a day\tADV\t-\t1日4回\n"
                                                     "HbA1c\tNU\texam\tHbA1c\n")])
        authored = self.write("system.dict", "dictionary id=1 features=derived\n"
                              "@ every other day\npos ADV p=1024\ntr {一日おきに} jpos=ADV\n"
                              "@ fever\npos N\ntr {熱} jpos=N\ntr {発熱} jpos=N altonly\n"
                              "@ rest\npos N\ntr {安静} jpos=N\n@ pain\npos N\ntr {痛み} jpos=N\n"
                              "@ wall\npos N\ntr {壁} jpos=N\n@ unknown\npos ADJ\ntr {不明} jpos=NAno\n"
                              "@ origin\npos N\ntr {起源} jpos=N\n")
        lines, _ = gen.generate(terms, gen.read_exceptions(self.dir), gen.read_counts(self.dir), set(),
                                everyday=gen.read_everyday([authored]))
        b = blocks(lines)
        for headword, weight, p in [
                ("every other day", 1, 3072), ("fever", 1, 0), ("rest", 1, 0), ("chest pain", 1, 1536),
                ("chest wall", 1, 1536),
                # A term of four words weighs more than one of three that it holds
                # ("neonatal" and "intensive care unit" must not outweigh the whole).
                ("fever of unknown origin", 1, 4608), ("four times a day", 3, 4608),
                ("HbA1c", 3, 0),
                # A unit weighs as much more as its words would weigh alone.
                ("chronic kidney disease", 3, 3072 + 2 * 1331), ("chronic fever", 3, 1536 + 1331)]:
            with self.subTest(headword=headword):
                self.assertIn(f"weights medical:{weight}", b[headword][0])
                self.assertTrue(b[headword][0].startswith(f"pos {'ADV' if 'day' in headword else 'N' if headword != 'rest' else 'VI01'}"
                                                          + (f" p={p}" if p else "") + "\n"), b[headword][0])
        # The system dictionaries' word as the same kind of word: their reading comes first, the
        # clinical one is an alternative; as another kind of word the clinical reading stands.
        self.assertTrue(b["every other day"][0].endswith("tr {一日おきに} jpos=ADV domains=medical\n"
                                                        "tr {隔日} jpos=ADV domains=medical p=-512 altonly"))
        self.assertTrue(b["fever"][0].endswith("tr {熱} jpos=N sem=\"N medical_condition\" domains=medical\n"
                                               "tr {発熱} jpos=N sem=\"N medical_condition\" domains=medical p=-512 altonly"))
        self.assertTrue(b["rest"][0].endswith("tr {安静に}s- jpos=Vsus domains=medical"))
        self.assertIn("pos VI01 base=\"rest#1\"", b["rested"][0])
        # Digits among Japanese are full-width as the engine writes numbers; beside Latin letters
        # they stay.
        self.assertIn("tr {１日４回} jpos=ADV", b["four times a day"][0])
        self.assertIn("tr {HbA1c} jpos=N", b["HbA1c"][0])

    def test_only_an_authored_reading_that_stands_alone_comes_first(self):
        # A reading the authors wrote as weighing less or as an alternative is chosen by the words
        # around it (a film's screening 上映); an abbreviation is not the lower-case word (FIT, a
        # faecal test, is no fit 発作), while a word written alike still takes the authored reading.
        terms = gen.read_terms([self.write("w.txt", "screening\tNU\texam\tスクリーニング\n"
                                                     "FIT\tNU\texam\t便免疫化学検査\n"
                                                     "fever\tN\tsymptom\t発熱\n"
                                                     "BP\tN\tmeasure\t血圧\n")])
        authored = self.write("system.dict", "dictionary id=1 features=derived\n"
                              "@ screening\npos N\ntr {上映} jpos=N p=-1024\n"
                              "@ fit\npos N\ntr {発作} jpos=N\n"
                              "@ fever\npos N\ntr {熱} jpos=N\n"
                              "@ BP\npos N\ntr {血圧} jpos=N\n")
        lines, _ = gen.generate(terms, gen.read_exceptions(self.dir), gen.read_counts(self.dir), set(),
                                everyday=gen.read_everyday([authored]))
        b = blocks(lines)
        for headword, first in [("screening", "{スクリーニング}"), ("FIT", "{便免疫化学検査}"), ("fever", "{熱}"),
                                ("BP", "{血圧}")]:
            with self.subTest(headword=headword):
                trs = [l for l in b[headword][0].split("\n") if l.startswith("tr ")]
                self.assertTrue(trs[0].startswith("tr " + first), trs)
                self.assertNotIn("altonly", trs[0])
        self.assertNotIn("上映", b["screening"][0])
        self.assertNotIn("発作", b["FIT"][0])

    def test_an_eponym_loses_its_accents(self):
        b = self.generate("Sj\u00f6gren's syndrome\tNU\tdisease\tシェーグレン症候群\n"
                          "Guillain-Barre syndrome\tNU\tdisease\tギラン・バレー症候群\n"
                          "Guillain-Barr\u00e9 syndrome\tNU\tdisease\tギラン・バレー症候群\n")
        self.assertIn("Sjogren's syndrome", b)
        self.assertEqual(len(b["Guillain-Barre syndrome"]), 1)

    def test_a_british_spelling_that_is_a_headword_stays_that_headword(self):
        b = self.generate("tumor\tN\tdisease\t腫瘍\ntumour\tN\tdisease\t腫瘤\n")
        self.assertEqual(len(b["tumour"]), 1)
        self.assertIn("腫瘤", b["tumour"][0])

    def test_mecab_tells_ichidan_from_godan(self):
        ichidan = gen.ichidan_verbs(["腫れる", "減る", "投与する", "治る", "生きる"], "mecab")
        self.assertEqual(ichidan, {"腫れる", "生きる"})


class Refusals(Fixture):
    def refused(self, text, *, second=None):
        paths = [self.write("a.txt", text)]
        if second is not None:
            paths.append(self.write("b.txt", second))
        with self.assertRaises(gen.ClinicalError) as e:
            gen.read_terms(paths)
        return str(e.exception)

    def test_a_line_that_does_not_read_names_its_file_and_line(self):
        for text, said in [
                ("# header\n\nfever\tN\tsymptom\n", "a.txt:3: 3 tab-separated fields"),
                ("fever\tN\tsymptom\t発熱\tpl=fevers\textra\n", "a.txt:1: 6 tab-separated fields"),
                ("fever\tNOUN\tsymptom\t発熱\n", "a.txt:1: unknown part of speech \"NOUN\""),
                ("fever\tN\tsign\t発熱\n", "a.txt:1: unknown class \"sign\""),
                ("fever\tN\t-\t発熱\n", "a.txt:1: unknown class \"-\""),
                ("renal\tADJ\tbody_part\t腎臓の\n", "a.txt:1: a word of pos ADJ takes the class \"-\""),
                ("fever\tN\tsymptom\t発熱||熱\n", "a.txt:1: an empty Japanese term"),
                ("fever\tN\tsymptom\t発熱|発熱\n", "a.txt:1: the same Japanese twice"),
                ("fever\tN\tsymptom\t発\u71b1\u2764\n", "a.txt:1: \"発熱❤\" has a character without a Shift-JIS form"),
                # The compiler's table writes the range sign as full-width ～, never as the wave dash.
                ("stage I-II\tNU\tmeasure\tI\u301cII期\n", "a.txt:1: \"I\u301cII期\" has a character without a Shift-JIS form"),
                ("fever (high)\tN\tsymptom\t発熱\n", "is no English headword"),
                ("fever\tN\tsymptom\t発熱\tplural=fevers\n", "a.txt:1: unknown option \"plural=fevers\""),
                ("renal\tADJ\t-\t腎臓の\tpl=renals\n", "a.txt:1: pl= is for nouns"),
                ("blood\tNU\tbody_part\t血液\tpl=bloods\n", "a.txt:1: a mass noun (NU) has no plural"),
                ("bleed\tVI\t-\t出血する\tpast=bled\n", "a.txt:1: an irregular verb gives both past= and pp="),
                ("gene\tN\tsubstance\t遺伝子\tdomains=biology\n", "a.txt:1: domains= lists medical"),
        ]:
            with self.subTest(text=text):
                self.assertIn(said, self.refused(text))

    def test_a_duplicate_headword_names_both_places(self):
        said = self.refused("# fevers\nfever\tN\tsymptom\t発熱\n", second="fever\tNU\tsymptom\t熱\n")
        self.assertIn("b.txt:1: \"fever\" is already a noun at ", said)
        self.assertIn("a.txt:2", said)
        # The same word as another part of speech is no duplicate.
        terms = gen.read_terms([self.write("c.txt", "cough\tN\tsymptom\t咳\ncough\tVI\t-\t咳をする\n")])
        self.assertEqual(len(terms), 2)

    def test_japanese_that_is_no_form_of_the_part_of_speech_is_refused(self):
        for text, said in [("renal\tADJ\t-\t腎臓\n", "an adjective's Japanese ends in の, な, い, or た"),
                           ("inject\tV\t-\t注射\n", "a verb's Japanese is its dictionary form")]:
            with self.subTest(text=text):
                terms = gen.read_terms([self.write("d.txt", text)])
                with self.assertRaises(gen.ClinicalError) as e:
                    gen.generate(terms, gen.read_exceptions(self.dir), gen.read_counts(self.dir), set())
                self.assertIn("d.txt:1: " + said, str(e.exception))

    def test_the_command_stops_without_writing(self):
        output = os.path.join(self.dir, "out.dict")
        source = self.write("e.txt", "fever\tN\tsymptom\n")
        with self.assertRaises(SystemExit) as e:
            gen.main(["gen", self.dir, output, source, "--mecab", "mecab"])
        self.assertIn("e.txt:1", str(e.exception.code))
        self.assertFalse(os.path.exists(output))


if __name__ == "__main__":
    unittest.main()
