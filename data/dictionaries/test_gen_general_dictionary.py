#!/usr/bin/env python3
"""Checks the general-vocabulary import on small EDICT and WordNet files. Run by ctest."""
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen_general_dictionary as gen  # noqa: E402

EDICT = """\
　？？？ /EDICT, EDICT_SUB(P), EDICT2 Japanese-English Electronic Dictionary Files/
取る [とる] /(v5r,vt) (1) to take/to pick up/(v5r,vt) (2) to get/(P)/
獲る [とる] /(v5r,vt) to take/to catch/
鍵 [かぎ] /(n) key/(P)/
キー /(n) key/(P)/
素早い [すばやい] /(adj-i) quick/fast/(P)/
急 [きゅう] /(adj-na,n) (1) sudden/(2) quick/(P)/
迅速 [じんそく] /(adj-na) quick/
流石 [さすが] /(adv) (uk) as expected/(n) (2) (uk) quick/
歩く [あるく] /(v5k,vi) to walk/(P)/
散歩 [さんぽ] /(n,vs) walk/stroll/(P)/
鼠 [ねずみ] /(n) (uk) mouse/rat/(P)/
全て [すべて] /(n-adv,n) all/everything/(P)/
諦める [あきらめる] /(v1,vt) to give up/to abandon/(P)/
切らす [きらす] /(v5s,vt) to run out of/(P)/
走る [はしる] /(v5r,vi) to run/(P)/
出る [でる] /(v1,vi) to leave/to play in/(P)/
落ち着く [おちつく] /(v5k,vi) to be quiet/to calm down/(P)/
与える [あたえる] /(v1,vt) to give/(P)/
生検 [せいけん] /(n) (med) biopsy/
患者 [かんじゃ] /(n) patient/(P)/
良い [よい] /(adj-i) good/(P)/
月曜日 [げつようび] /(n-adv,n) Monday/(P)/
兄弟 [きょうだい] /(n) brother/(P)/
暖かい [あたたかい] /(adj-i) warm/(P)/
ウォーマー /(n) warmer/
痺れた [しびれた] /(adj-no) numb/
番号 [ばんごう] /(n) number/(P)/
自分の [じぶんの] /(adj-no) own/(P)/
持ち主 [もちぬし] /(n) owner/(P)/
変える [かえる] /(v1,vt) to change/(P)/
置く [おく] /(v5k,vt) to put/(P)/
左 [ひだり] /(n) left/(P)/
腫れ [はれ] /(n) swelling/(P)/
学ぶ [まなぶ] /(v5b) to study/(P)/
待つ [まつ] /(v5t,vt) to wait/to wait for/(P)/
ピアノ /(n) piano/(P)/
笛 [ふえ] /(n) flute/(P)/
テニス /(n) tennis/(P)/
楽器 [がっき] /(n) musical instrument/(P)/
後で [あとで] /(adv) later/(P)/
早く [はやく] /(adv) early/(P)/
今日 [きょう] /(n-adv,n-t) today/(P)/
ドン /(n) don/(P)/
償う [つぐなう] /(v5u,vt) to compensate for/to atone for/(P)/
祖父母 [そふぼ] /(n) grandparents/(P)/
信じる [しんじる] /(v1,vt) to believe/(P)/
分析 [ぶんせき] /(n,vs) analysis/to analyze/(P)/
色 [いろ] /(n) color/(P)/
蒸発 [じょうはつ] /(n,vs) evaporation/(P)/
細動 [さいどう] /(n) fibrillation/
記録 [きろく] /(n) (1) record/(vs) (2) to record/(P)/
うろうろ /(adv) (1) (on-mim) aimlessly/(vs) (2) (on-mim) to loiter/
利口 [りこう] /(adj-na) clever/(P)/
警官 [けいかん] /(n) policeman/(P)/
人間 [にんげん] /(n) human/(P)/
歌う [うたう] /(v5u,vt) to sing/(P)/
焦がす [こがす] /(v5s,vt) to singe/to scorch/
泣く [なく] /(v5k,vi) to cry/(P)/
叫び [さけび] /(n) cry/shout/(P)/
"""

# index lines: lemma pos synsets pointers [ptr] senses tagged offsets
INDEX = {
    "noun": ["key n 1 0 1 1 00000001", "mouse n 1 0 1 1 00000002", "walk n 1 0 1 0 00000003",
             "all n 1 0 1 0 00000004", "biopsy n 1 0 1 0 00000005", "patient n 1 0 1 1 00000006",
             "monday n 1 0 1 1 00000007", "quick n 1 0 1 0 00000008", "brother n 1 0 1 0 00000009",
             "warmer n 1 0 1 0 00000040", "number n 1 0 1 1 00000041", "owner n 1 0 1 1 00000042",
             "swelling n 1 0 1 1 00000043", "left n 1 0 1 1 00000044", "today n 1 0 1 1 00000045",
             "don n 1 0 1 1 00000046", "grandparent n 1 0 1 0 00000047",
             "musical_instrument n 1 0 1 0 00000060", "wind_instrument n 1 0 1 0 00000061",
             "piano n 1 0 1 0 00000062", "flute n 1 0 1 0 00000063", "sport n 1 0 1 0 00000064",
             "tennis n 1 0 1 0 00000065", "keyboard n 1 0 1 0 00000066",
             "colour n 1 0 1 0 00000070", "policeman n 1 0 1 0 00000078", "police n 1 0 1 0 00000079",
             "human n 1 0 1 0 00000080", "cry n 1 0 1 0 00000081", "evaporation n 1 0 1 0 00000071", "fibrillation n 1 0 1 0 00000072"],
    "verb": ["take v 1 0 1 1 00000010", "walk v 1 0 1 1 00000011", "give v 1 0 1 1 00000012",
             "give_up v 1 0 1 1 00000013", "run v 1 0 1 1 00000014", "play v 1 0 1 1 00000015",
             "be_quiet v 1 0 1 0 00000016", "change v 1 0 1 1 00000017",
             "put v 1 0 1 1 00000018", "cut v 1 0 1 1 00000019", "study v 1 0 1 1 00000050",
             "cram v 1 0 1 1 00000051", "wait v 1 0 1 1 00000052", "wait_for v 1 0 1 1 00000053",
             "compensate v 1 0 1 1 00000054", "believe v 1 0 1 1 00000055",
             "analyse v 1 0 1 0 00000073", "evaporate v 1 0 1 0 00000074", "fibrillate v 1 0 1 0 00000075", "record v 1 0 1 0 00000076", "loiter v 1 0 1 0 00000077",
             "sing v 1 0 1 1 00000082", "singe v 1 0 1 0 00000083", "cry v 1 0 1 1 00000084"],
    "adj": ["quick a 1 0 1 1 00000020", "good a 1 0 1 1 00000021", "warm a 1 0 1 1 00000022",
            "numb a 1 0 1 1 00000023", "own a 1 0 1 1 00000024", "sudden a 1 0 1 0 00000025", "clever a 1 0 1 0 00000026"],
    "adv": ["fast r 1 0 1 0 00000030", "early r 1 0 1 1 00000031", "later r 1 0 1 1 00000032",
            "quickly r 1 0 1 0 00000033", "suddenly r 1 0 1 0 00000034", "warmly r 1 0 1 0 00000035"],
}
DATA = {
    "noun": ["00000001 06 n 01 key 0 000 | a key", "00000002 05 n 01 mouse 0 000 | a mouse",
             "00000003 04 n 01 walk 0 000 | a walk", "00000004 03 n 01 all 0 000 | all",
             "00000005 04 n 01 biopsy 0 000 | a biopsy", "00000006 18 n 01 patient 0 000 | a patient",
             "00000007 28 n 01 Monday 0 000 | a day", "00000008 08 n 01 quick 0 000 | flesh",
             "00000009 18 n 01 brother 0 000 | a brother",
             "00000040 06 n 01 warmer 0 000 | a device", "00000041 23 n 01 number 0 000 | a number",
             "00000042 18 n 01 owner 0 000 | an owner", "00000043 26 n 01 swelling 0 000 | a swelling",
             "00000044 15 n 01 left 0 000 | the left side", "00000045 28 n 01 today 0 000 | this day",
             "00000046 18 n 01 don 0 000 | a title",
             "00000047 18 n 01 grandparent 0 000 | a parent's parent",
             "00000060 06 n 01 musical_instrument 0 000 | makes music",
             "00000061 06 n 01 wind_instrument 0 001 @ 00000060 n 0000 | blown",
             "00000066 06 n 01 keyboard 0 001 @ 00000060 n 0000 | keyed",
             "00000062 06 n 01 piano 0 001 @ 00000066 n 0000 | a piano",
             "00000063 06 n 01 flute 0 001 @ 00000061 n 0000 | a flute",
             "00000070 07 n 01 colour 0 000 | a hue", "00000078 18 n 01 policeman 0 000 | an officer",
             "00000079 14 n 01 police 0 000 | a force", "00000080 18 n 01 human 0 000 | a person",
             "00000081 10 n 01 cry 0 000 | a shout", "00000071 22 n 01 evaporation 0 000 | drying",
             "00000072 22 n 01 fibrillation 0 000 | twitching",
             "00000064 04 n 01 sport 0 000 | a sport", "00000065 04 n 01 tennis 0 001 @ 00000064 n 0000 | a game"],
    "verb": ["00000010 35 v 01 take 0 000 01 + 08 00 | take", "00000011 38 v 01 walk 0 000 01 + 02 00 | walk",
             "00000012 40 v 01 give 0 000 01 + 08 00 | give", "00000013 40 v 01 give_up 0 000 01 + 08 00 | stop",
             "00000014 38 v 01 run 0 000 01 + 02 00 | run", "00000015 41 v 01 play 0 000 01 + 02 00 | play",
             "00000016 42 v 01 be_quiet 0 000 01 + 02 00 | be quiet",
             "00000017 30 v 01 change 0 000 01 + 08 00 | change",
             "00000018 35 v 01 put 0 000 01 + 08 00 | put", "00000019 35 v 01 cut 0 000 01 + 08 00 | cut",
             "00000050 31 v 01 study 0 000 01 + 08 00 | study", "00000051 31 v 01 cram 0 000 01 + 08 00 | cram",
             "00000052 42 v 01 wait 0 000 01 + 02 00 | wait", "00000053 42 v 01 wait_for 0 000 01 + 08 00 | wait for",
             "00000054 40 v 01 compensate 0 000 01 + 08 00 | pay back",
             "00000055 31 v 01 believe 0 000 02 + 08 00 + 26 00 | accept as true",
             "00000073 31 v 01 analyse 0 000 01 + 08 00 | examine", "00000074 30 v 01 evaporate 0 000 01 + 02 00 | dry",
             "00000075 30 v 01 fibrillate 0 000 01 + 02 00 | twitch",
             "00000076 32 v 01 record 0 000 01 + 08 00 | write down",
             "00000077 38 v 01 loiter 0 000 01 + 02 00 | hang about",
             "00000082 36 v 01 sing 0 000 01 + 08 00 | make music", "00000083 35 v 01 singe 0 000 01 + 08 00 | burn",
             "00000084 29 v 01 cry 0 000 01 + 02 00 | weep"],
    "adj": ["00000020 00 a 01 quick 0 000 | fast", "00000021 00 a 01 good 0 000 | good",
            "00000022 00 a 01 warm 0 000 | warm", "00000023 00 a 01 numb 0 000 | numb",
            "00000024 00 a 01 own 0 000 | own", "00000025 00 a 01 sudden 0 000 | sudden", "00000026 00 a 01 clever 0 000 | bright"],
    "adv": ["00000030 02 r 01 fast 0 000 | fast", "00000031 02 r 01 early 0 000 | early",
            "00000032 02 r 01 later 0 000 | later", "00000033 02 r 01 quickly 0 000 | quickly",
            "00000034 02 r 01 suddenly 0 000 | suddenly", "00000035 02 r 01 warmly 0 000 | warmly"],
}
EXC = {"noun": ["mice mouse", "brethren brother", "crying cry"],
       "verb": ["took take", "taken take", "gave give", "given give", "ran run", "sang sing", "sung sing"],
       "adj": ["better good", "best good", "later late"], "adv": []}
CNTLIST = ["take%2:35:00:: 1 40", "key%1:06:00:: 1 30", "quick%3:00:00:: 1 20", "walk%2:38:00:: 1 10",
           "give%2:40:00:: 1 9", "good%3:00:00:: 1 9", "mouse%1:05:00:: 1 5", "patient%1:18:00:: 1 5",
           "monday%1:28:00:: 1 5", "give_up%2:40:00:: 1 2", "warm%3:00:00:: 1 12",
           "number%1:23:00:: 1 50", "numb%3:00:00:: 1 3", "own%3:00:00:: 1 60", "owner%1:18:00:: 1 8",
           "change%2:30:00:: 1 9", "study%2:31:00:: 1 12", "cram%2:31:00:: 1 2", "early%4:02:00:: 1 6",
           "today%1:28:00:: 1 9", "later%4:02:00:: 1 9", "don%1:18:00:: 1 3",
           "sing%2:36:00:: 1 20", "singe%2:35:00:: 1 1", "cry%2:29:00:: 1 10"]
AUTHORED = ("dictionary id=1 features=derived\n@ patient\npos N\ntr {病人} jpos=N\n"
            "@ change\npos N\ntr {変化} jpos=N\npos VT01\ntr {変え}- jpos=VV\n"
            "@ changes\npos N base=\"change#1\"\n"
            "@ runs\npos N\ntr {下痢} jpos=N\n"
            "@ cut\npos VT01\ntr {切}r- jpos=VCr\n"
            "@ study\npos N\ntr {研究} jpos=N\n@ studies\npos N base=\"study#1\"\n"
            "@ cram\npos N\ntr {詰め込み} jpos=N\n"
            "@ early\npos ADJ\ntr {早}- jpos=ADJ\n@ today\npos ADV\ntr {今日} jpos=ADV\n"
            "@ late\npos ADJ\ntr {遅}- jpos=ADJ\n@ later\npos ADJ base=\"late#1\"\nfeat C\n")
OTHER = ("dictionary id=4 features=derived\n@ Monday\npos N\ntr {月曜} jpos=N\n"
         "@ swell\npos VI01\ntr {腫れ}- jpos=VV\n@ swelling\npos VI01 base=\"swell#1\"\n"
         "@ leave\npos VT01\ntr {去}r- jpos=VCr\n@ left\npos VT01 base=\"leave#1\"\nfeat P0M\n"
         "@ do\npos AUX\ntr xxNOTRANS jpos=AUX\n@ don\npos AUX base=\"do#1\"\n")


def write(path, text, encoding="utf-8"):
    with open(path, "w", encoding=encoding) as f:
        f.write(text)


def fixture(tmp, edict=EDICT, overrides=""):
    wordnet = os.path.join(tmp, "wordnet")
    os.makedirs(wordnet, exist_ok=True)
    for name in ("noun", "verb", "adj", "adv"):
        write(os.path.join(wordnet, "index." + name), "  licence text\n" + "\n".join(INDEX[name]) + "\n")
        write(os.path.join(wordnet, "data." + name), "  licence text\n" + "\n".join(DATA[name]) + "\n")
        write(os.path.join(wordnet, name + ".exc"), "\n".join(EXC[name]) + "\n")
    write(os.path.join(wordnet, "cntlist.rev"), "\n".join(CNTLIST) + "\n")
    write(os.path.join(tmp, "edict"), edict, "euc_jp")
    write(os.path.join(tmp, "overrides.txt"), overrides)
    write(os.path.join(tmp, "system.dict"), AUTHORED)
    write(os.path.join(tmp, "medical.dict"), OTHER)
    return [os.path.join(tmp, n) for n in ("edict", "wordnet", "overrides.txt")]


def imported(edict=EDICT, overrides=""):
    """The generated source: headword -> list of its blocks' lines (forms and lemmas apart)."""
    with tempfile.TemporaryDirectory() as tmp:
        edict_path, wordnet, table = fixture(tmp, edict, overrides)
        out = os.path.join(tmp, "out.dict")
        gen.main(["gen", edict_path, wordnet, table, out, os.path.join(tmp, "system.dict"),
                  os.path.join(tmp, "medical.dict")])
        with open(out, encoding="utf-8") as f:
            text = f.read()
    blocks = {}
    for block in text.split("\n@ ")[1:]:
        head, _, body = block.partition("\n")
        blocks.setdefault(head, []).append(body.strip())
    return text, blocks


class Choice(unittest.TestCase):
    def test_translations(self):
        text, blocks = imported()
        cases = [
            # word, the block that must be there
            ("take", "pos VT01\ntr {取}r- jpos=VCr"),  # (P) and more senses before the rare entry
            ("key", "pos N\ntr {鍵} jpos=N"),  # the kanji entry, earlier in the file, wins the tie
            ("quick", "pos ADJ\ntr {素早}- jpos=ADJ\ntr {急} jpos=NAna altonly\n"
                      "pos N\ntr {急} jpos=N sem=\"N body_part\"\ntr {さすが} jpos=N sem=\"N body_part\" altonly"),
            ("walk", "pos VI01\ntr {歩}k- jpos=VCk\ntr {散歩}s- jpos=Vsus altonly"),  # a true verb first
            ("mouse", "pos N\ntr {ねずみ} jpos=N"),  # usually written in kana
            ("Monday", None),  # authored in another source
            ("biopsy", "pos N\ntr {生検} jpos=N domains=medical"),
            ("brother", "pos N\ntr {兄弟} jpos=N sem=\"N human\""),  # a person
            ("give up", "pos VT01 p=384\ntr {諦め}- jpos=VV"),  # a multiword entry outweighs its words
            ("run out of", "pos VT01 p=768\ntr {切ら}s- jpos=VCs"),  # a phrasal verb only EDICT has
            ("compensate", "pos VT01\ntr {償}w- jpos=VCw"),  # glossed only with its preposition
            ("grandparents", "pos N base=\"grandparent#1\""),  # glossed only in the plural:
            ("grandparent", "pos N\ntr {祖父母} jpos=N sem=\"N human\""),  # the singular takes it
            ("play in", None),  # a verb and a preposition: left to the grammar
            ("be quiet", None),  # "be" and an adjective: left to the grammar
            ("is quiet", None),
        ]
        for word, block in cases:
            with self.subTest(word):
                if block is None:
                    self.assertNotIn(word, blocks)
                    continue
                self.assertIn(word, blocks, text)
                self.assertIn(block, "\n".join(blocks[word]))

    def test_part_of_speech_agrees(self):
        _, blocks = imported()
        # "walk" the noun has 散歩 (a noun); the verb never takes a noun without a suru form.
        self.assertIn("pos N\ntr {散歩} jpos=N", blocks["walk"][0])
        self.assertNotIn("jpos=NAna", blocks["take"][0])

    def test_override_wins(self):
        _, blocks = imported(overrides="quick | a | 速い adj-i\nkey | n | -\ntake | vt | 連れて行く v5k\n"
                                       "give | vt | 与える v1 | case=ni\nwalk | v | 歩く v5k | sem=x | case=to\n"
                                       "walk | n | 散歩 n | p=-1536\n")
        self.assertIn("pos ADJ\ntr {速}- jpos=ADJ", blocks["quick"][0])
        self.assertNotIn("key", blocks)
        # A verb ending in 行く conjugates as 行く does (連れて行って), whatever the class says.
        self.assertIn("pos VT01\ntr {連れて行}k- jpos=VCik", blocks["take"][0])
        # The particle of the object: 彼に与える.
        self.assertIn('pos VT01\ntr {与え}- jpos=VV transplant="(NP* : +ni:PostP)"', blocks["give"][0])
        self.assertIn('tr {歩}k- jpos=VCk transplant="(NP* : +to:PostP)"', blocks["walk"][0])
        # A noun weighed below the verb's forms, taken only where nothing else reads.
        self.assertIn("pos N p=-1536\ntr {散歩} jpos=N", blocks["walk"][0])
        # ... and as much in the plural, so that a lemma spelt as that plural wins over it.
        self.assertIn('pos N base="walk#2" p=-1536', "\n".join(blocks["walks"]))


class AdverbsFromAdjectives(unittest.TestCase):
    def test_adjective_an_adverb_is_made_from(self):
        cases = [("quickly", "quick"), ("happily", "happy"), ("basically", "basic"),
                 ("possibly", "possible"), ("simply", "simple"), ("fully", "full"), ("gently", "gentle")]
        for adverb, adjective in cases:
            with self.subTest(adverb):
                self.assertIn(adjective, gen.adjective_of_adverb(adverb))
        self.assertEqual(gen.adjective_of_adverb("fly"), [])  # too short to be made so
        self.assertEqual(gen.adjective_of_adverb("often"), [])

    def test_adverb_edict_does_not_gloss_takes_its_adjective(self):
        _, blocks = imported(overrides="warmly | r | -\n")
        # An i-adjective in く, a na-adjective with に.
        self.assertIn("pos ADV\ntr {素早く} jpos=ADV", blocks["quickly"][0])
        self.assertIn("pos ADV\ntr {急に} jpos=ADV", blocks["suddenly"][0])
        # The override table still wins, and "-" keeps the word out.
        self.assertNotIn("warmly", blocks)
        _, blocks = imported(overrides="quickly | r | 速く adv\n")
        self.assertIn("pos ADV\ntr {速く} jpos=ADV", blocks["quickly"][0])


class WordsGlossedElsewhere(unittest.TestCase):
    def test_spelling_variants(self):
        cases = [("analyse", ["analyze"]), ("organisation", ["organization"]), ("colour", ["color"]),
                 ("centre", ["center"]), ("catalogue", ["catalog"]), ("oedema", ["edema"]),
                 ("paediatric", ["pediatric"]), ("organize", ["organise"]),
                 ("haem", []), ("paralysis", []), ("hour", []), ("water", []), ("rise", [])]
        for word, variants in cases:
            with self.subTest(word):
                self.assertEqual(gen.spelling_variants(word), variants)

    def test_nominalisations(self):
        cases = [("evaporate", "evaporation"), ("organize", "organization"), ("classify", "classification"),
                 ("prevent", "prevention"), ("inform", "information"), ("improve", "improvement"),
                 ("remove", "removal")]
        for verb, noun in cases:
            with self.subTest(verb):
                self.assertIn(noun, gen.nominalisations(verb))
        self.assertNotIn("total", gen.nominalisations("tote"))

    def test_words_edict_glosses_only_in_another_form(self):
        _, blocks = imported()
        # The American spelling's gloss serves the British lemma.
        self.assertIn("pos VT01\ntr {分析}s- jpos=Vsus", blocks["analyse"][0])
        self.assertIn("pos N\ntr {色} jpos=N", blocks["colour"][0])
        # A verb is the する verb of the noun that names its act, where EDICT gives that noun する.
        self.assertIn("pos VI01\ntr {蒸発}s- jpos=Vsus", blocks["evaporate"][0])
        self.assertIn('pos VI01 base="evaporate#1"', "\n".join(blocks["evaporated"]))
        self.assertNotIn("fibrillate", blocks)  # 細動 takes no する
        # A sense tagged (vs) alone is the する verb of the noun tagged before it.
        self.assertIn("pos VT01\ntr {記録}s- jpos=Vsus", blocks["record"][0])
        self.assertNotIn("loiter", blocks)  # not under an adverb, nor from a mimetic word
        # The other spelling's override wins over EDICT, and "-" still keeps a word out.
        _, blocks = imported(overrides="analyze | vt | 解析 vs\nevaporate | v | -\n")
        self.assertIn("pos VT01\ntr {解析}s- jpos=Vsus", blocks["analyse"][0])
        self.assertNotIn("evaporate", blocks)


class Skipped(unittest.TestCase):
    def test_authored_and_closed_class_words(self):
        text, blocks = imported()
        self.assertNotIn("\n@ all\n", text)  # closed class: authored by hand
        self.assertNotIn("{患者}", text)  # "patient" is authored
        self.assertNotIn("{月曜日}", text)  # so is "Monday", in another source
        self.assertEqual(text.count("\n@ patient\n"), 1)


class Forms(unittest.TestCase):
    def test_forms(self):
        _, blocks = imported()
        cases = [
            ("took", 'pos VT01 base="take#1"\nfeat P0M'),
            ("taken", 'pos VT01 base="take#1"\nfeat E0M'),
            ("takes", 'pos VT01 base="take#1"'),
            ("taking", 'pos VT01 base="take#1"'),
            ("mice", 'pos N base="mouse#1"'),
            ("brothers", 'pos N base="brother#1"'),  # a rare plural in the exceptions keeps the usual one
            ("walked", 'pos VI01 base="walk#1"'),
            ("gave up", 'pos VT01 p=384 base="give up#1"\nfeat P0M'),
            ("given up", 'pos VT01 p=384 base="give up#1"\nfeat E0M'),
            ("ran out of", 'pos VT01 p=768 base="run out of#1"\nfeat P0M'),  # never "has ran out of"
            ("better", 'pos ADJ base="good#1"\nfeat C'),
            ("quicker", 'pos ADJ base="quick#1"'),
            ("cleverer", 'pos ADJ base="clever#1"'),  # two syllables in -er grade with endings
            ("policemen", 'pos N base="policeman#1"'),  # a compound of "man"
            ("humans", 'pos N base="human#1"'),  # "human" is none
            ("patients", 'pos N base="patient#1"'),  # a form of an authored word of this source
            ("Mondays", "pos N\nfeat P3\ntr {月曜} jpos=N"),  # of another source: copied
        ]
        for form, block in cases:
            with self.subTest(form):
                self.assertIn(form, blocks)
                self.assertIn(block, "\n".join(blocks[form]))
        self.assertNotIn("E0M", "\n".join(blocks["ran out of"]))
        self.assertNotIn("humen", blocks)

    def test_regular_past_beside_the_exception_list(self):
        # verb, its exception forms, forms that must be made, forms that must not
        cases = [
            ("dream", ["dreamt"], ["dreamt", "dreamed", "dreaming", "dreams"], []),
            ("learn", ["learnt"], ["learnt", "learned"], []),
            ("lie", ["lay", "lain"], ["lay", "lain", "lied", "lying"], []),
            ("lie to", ["lay", "lain"], ["lied to", "lay to"], []),
            ("send", ["sent"], ["sent"], ["sended"]),
            ("spend", ["spent"], ["spent"], ["spended"]),
            ("mean", ["meant"], ["meant"], ["meaned"]),
            ("show off", ["shown"], ["showed off", "shown off"], []),
            ("swell", ["swollen"], ["swelled", "swollen"], []),
            ("work out", ["wrought"], ["worked out", "wrought out"], []),
            ("hang", ["hung"], ["hung"], ["hanged"]),
        ]
        for verb, irregular, made, not_made in cases:
            with self.subTest(verb):
                forms = [f for f, _ in gen.verb_forms(verb, {verb.split(" ")[0]: irregular})]
                for form in made:
                    self.assertIn(form, forms)
                for form in not_made:
                    self.assertNotIn(form, forms)

    def test_plurals_by_the_sound_of_the_ending(self):
        # A final "ch" spoken as k takes -s (stomachs), as ch spoken as in "church" takes -es.
        cases = [("stomach", "stomachs"), ("upset stomach", "upset stomachs"), ("epoch", "epochs"),
                 ("patriarch", "patriarchs"), ("church", "churches"), ("arch", "arches"),
                 ("march", "marches"), ("box", "boxes"), ("baby", "babies")]
        for noun, made in cases:
            with self.subTest(noun):
                self.assertEqual(gen.plural(noun), made)

    def test_verb_written_closed_up_takes_the_hyphenated_spellings_forms(self):
        table = {"breast-feed": ["breast-fed"], "joy-ride": ["joy-rode", "joy-ridden"],
                 "back-pedal": ["back-pedalled"], "backpedal": ["backpedalled"]}
        gen.add_closed_up_verbs(table)
        self.assertEqual(["joyrode", "joyridden"], table["joyride"])
        self.assertEqual(["backpedalled"], table["backpedal"])  # its own entry stays
        forms = dict(gen.verb_forms("breastfeed", table))
        self.assertEqual(["P0M", "E0M"], forms["breastfed"])
        self.assertNotIn("breastfeeded", forms)

    def test_has_is_the_present_of_a_unit_with_have(self):
        # "She has a good time": the present, never a past beside "had".
        forms = dict(gen.verb_forms("have fun", {"have": ["had", "has"]}))
        self.assertEqual(["R3S"], forms["has fun"])
        self.assertEqual(["P0M", "E0M"], forms["had fun"])
        self.assertNotIn("haves fun", forms)

    def test_forms_spelt_as_a_commoner_verbs_forms(self):
        # "singing" by the spelling rule of "singe" is sing's form only; the noun list's
        # "crying" (led back to "cry") is the verb's gerund, no plural of the noun.
        _, blocks = imported()
        singing = "\n".join(blocks["singing"])
        self.assertIn('base="sing#1"', singing)
        self.assertNotIn("singe", singing)
        self.assertIn('base="singe#1"', "\n".join(blocks["singed"]))
        crying = "\n".join(blocks["crying"])
        self.assertIn('base="cry#', crying)
        self.assertNotIn("pos N", crying)

    def test_forms_spelt_as_other_words(self):
        _, blocks = imported()
        cases = [
            # form, a block that must be there, one that must not
            ("warmer", 'pos ADJ base="warm#1"', None),  # the comparative beside the rare noun
            ("warmer", "pos N\ntr {ウォーマー} jpos=N", None),
            ("warmest", 'pos ADJ base="warm#1"', None),
            ("number", "pos N\ntr {番号} jpos=N", "base=\"numb"),  # the noun is far more frequent
            ("owner", "pos N\ntr {持ち主} jpos=N", "base=\"own"),  # "own" does not grade
            ("changes", 'pos VT01 base="change#2"', None),  # an authored plural is the verb's -s too
            ("left", "pos N\ntr {左} jpos=N", None),  # the noun beside an authored verb form
            ("swelling", None, "pos N"),  # but no noun in -ing: it would take gerunds
            ("don", None, "pos N"),  # nor beside the auxiliary of a contraction ("don't")
            ("runs", None, "base=\"run"),  # an authored word of its own keeps its spelling
            # a past and participle spelt as the base, of an imported and an authored verb
            ("put", 'pos VT01 base="put#1"\nfeat P0M\npos VT01 base="put#1"\nfeat E0M', None),
            ("putted", None, "base"),
            ("cut", 'pos VT01 base="cut#1"\nfeat P0M\npos VT01 base="cut#1"\nfeat E0M', None),
        ]
        for form, present, absent in cases:
            with self.subTest(form):
                text = "\n".join(blocks.get(form, []))
                if present:
                    self.assertIn(present, text)
                if absent:
                    self.assertNotIn(absent, text)


class MissingPartsOfSpeech(unittest.TestCase):
    def test_authored_word_gains_the_part_of_speech_it_lacks(self):
        _, blocks = imported(EDICT + "詰め込む [つめこむ] /(v5m,vt) to cram/(P)/\n")
        cases = [
            # headword, a block that must be there, one that must not
            ("study", "pos VT01\ntr {学}b- jpos=VCb", None),  # the verb beside the authored noun
            ("study", "pos N\ntr {研究} jpos=N", None),  # which stays
            ("studied", "pos VT01\nfeat P0M\ntr {学}b- jpos=VCb", "base="),  # forms copy it
            ("studies", "pos VT01\nfeat R3S\ntr {学}b- jpos=VCb", None),  # beside the plural
            ("studying", "pos VT01\nfeat G0M", None),
            ("early", "pos ADV\ntr {早く} jpos=ADV", None),  # the adverb beside the adjective
            ("cram", None, "pos VT01"),  # too rare in WordNet's tagged senses
            ("today", None, "pos N"),  # no noun beside an authored adverb
        ]
        for word, present, absent in cases:
            with self.subTest(word):
                text = "\n".join(blocks.get(word, []))
                if present:
                    self.assertIn(present, text)
                if absent:
                    self.assertNotIn(absent, text)


UNITS = ("wait for | vt | 待つ v5t | sem=OBJ1 entity\nbe afraid of | vt | 恐れる v1\n"
         "take care of | vt | 世話を vs | case=no\nplay in | vi | 出る v1\n")


class Units(unittest.TestCase):
    def test_verb_with_a_preposition_only_where_the_table_confirms_it(self):
        _, blocks = imported(overrides=UNITS.replace("play in | vi | 出る v1\n", ""))
        self.assertNotIn("play in", blocks)  # EDICT's gloss alone: left to the grammar
        cases = [
            # headword, the block that must be there
            ("wait for", 'pos VT01 p=384\ntr {待}t- jpos=VCt sem="OBJ1 entity"'),  # a restriction
            ("waited for", 'pos VT01 p=384 base="wait for#1"'),
            ("waits for", 'pos VT01 p=384 base="wait for#1"'),
            ("waiting for", 'pos VT01 p=384 base="wait for#1"'),
            ("take care of", 'tr {世話を}s- jpos=Vsus transplant="(NP* : +no:PostP)"'),  # の世話をする
            ("took care of", 'pos VT01 p=768 base="take care of#1"\nfeat P0M'),
            # "be" with an adjective and a preposition, in every form of "be"
            ("be afraid of", "pos VT01 p=768\ntr {恐れ}- jpos=VV"),
            ("is afraid of", 'pos VT01 p=768 base="be afraid of#1"\nfeat R3S'),
            ("'m afraid of", 'pos VT01 p=768 base="be afraid of#1"\nfeat R1S'),
            ("'re afraid of", 'pos VT01 p=768 base="be afraid of#1"\nfeat R0P'),
            ("was afraid of", 'pos VT01 p=768 base="be afraid of#1"\nfeat P0S'),
            ("been afraid of", 'pos VT01 p=768 base="be afraid of#1"\nfeat E0M'),
        ]
        for word, block in cases:
            with self.subTest(word):
                self.assertIn(block, "\n".join(blocks.get(word, [])))
        self.assertNotIn("bes afraid of", blocks)
        _, blocks = imported(overrides=UNITS)
        self.assertIn("pos VI01 p=384\ntr {出}- jpos=VV", "\n".join(blocks["play in"]))


class Classes(unittest.TestCase):
    def test_semantic_class_from_the_nearest_listed_hypernym(self):
        _, blocks = imported()
        cases = [
            ("piano", 'tr {ピアノ} jpos=N sem="N instrument"'),  # through "keyboard"
            ("flute", 'tr {笛} jpos=N sem="N wind_instrument"'),  # the nearer class wins
            ("tennis", 'tr {テニス} jpos=N sem="N game"'),
            ("brother", 'tr {兄弟} jpos=N sem="N human"'),  # lexicographer files still count
            ("key", "tr {鍵} jpos=N\n"),  # no listed hypernym: no class
        ]
        for word, block in cases:
            with self.subTest(word):
                self.assertIn(block, "\n".join(blocks[word]) + "\n")

    def test_verb_said_both_ways(self):
        # A vt line and a vi line: each use takes its own (窓を壊した, 窓が壊れた), in whichever order,
        # and the forms name each in turn; a case stays the transitive verb's.
        for table in ("break | vt | 壊す v5s | case=ni\nbreak | vi | 壊れる v1\n",
                      "break | vi | 壊れる v1\nbreak | vt | 壊す v5s | case=ni\n"):
            with self.subTest(table):
                _, blocks = imported(overrides=table)
                self.assertIn('pos VT01\ntr {壊}s- jpos=VCs transplant="(NP* : +ni:PostP)"\npos VI01\ntr {壊れ}- jpos=VV',
                              blocks["break"][0])
                forms = "\n".join(blocks["breaks"])
                self.assertIn('pos VT01 base="break#1"', forms)
                self.assertIn('pos VI01 base="break#2"', forms)

    def test_adjective_that_is_a_state_and_adverb_beside_forms(self):
        _, blocks = imported(overrides="warm | a | 暖まっている v1\nlater | r | 後で adv\n")
        self.assertIn("pos ADJ\ntr {暖まってい}- jpos=VV", blocks["warm"][0])  # 暖まっている
        # "later" is authored as a comparative of "late": the adverb is a word of its own.
        self.assertIn("pos ADV\ntr {後で} jpos=ADV", "\n".join(blocks["later"]))
        with tempfile.TemporaryDirectory() as tmp:
            edict, wordnet, table = fixture(tmp, overrides="warm | a | 暖まる v5r\n")
            with self.assertRaises(SystemExit) as caught:
                gen.main(["gen", edict, wordnet, table, os.path.join(tmp, "out"), os.path.join(tmp, "system.dict")])
            self.assertIn("no translation of a word of pos a", str(caught.exception.code))


class Clauses(unittest.TestCase):
    def test_a_verb_framed_with_a_clause_takes_one(self):
        _, blocks = imported()
        self.assertIn("pos VT01 takes=clause", blocks["believe"][0])
        self.assertNotIn("takes=", blocks["give"][0])
        # its forms name it as their base and take what it takes from there
        self.assertIn('pos VT01 base="believe#1"', blocks["believes"][0])


class Errors(unittest.TestCase):
    def run_main(self, damage):
        with tempfile.TemporaryDirectory() as tmp:
            edict, wordnet, table = fixture(tmp)
            damage(tmp, edict, wordnet, table)
            out = os.path.join(tmp, "out.dict")
            with self.assertRaises(SystemExit) as caught:
                gen.main(["gen", edict, wordnet, table, out, os.path.join(tmp, "system.dict")])
            self.assertFalse(os.path.exists(out))
            return str(caught.exception.code)

    def test_bad_or_missing_files(self):
        cases = [
            ("missing EDICT", lambda t, e, w, o: os.remove(e), "edict: cannot be read"),
            ("EDICT in UTF-8", lambda t, e, w, o: write(e, EDICT.replace("/(P)/", "/(P)/\n") * 3), "not an EDICT file"),
            ("empty EDICT", lambda t, e, w, o: write(e, ""), "not an EDICT file"),
            ("missing index", lambda t, e, w, o: os.remove(os.path.join(w, "index.verb")), "index.verb: cannot be read"),
            ("bad data line", lambda t, e, w, o: write(os.path.join(w, "data.noun"), "00000001 xx\n"), "no WordNet data line"),
            ("empty index", lambda t, e, w, o: write(os.path.join(w, "index.adj"), ""), "no WordNet index lines"),
            ("bad count line", lambda t, e, w, o: write(os.path.join(w, "cntlist.rev"), "take 1\n"), "no sense-count line"),
            ("bad override", lambda t, e, w, o: write(o, "quick | x | 速い adj-i\n"), "unknown part of speech"),
            ("bad override class", lambda t, e, w, o: write(o, "quick | a | 速い\n"), "no \"japanese class\" pair"),
            ("class of another pos", lambda t, e, w, o: write(o, "quick | r | 速い adj-i\n"), "no translation of a word of pos r"),
            ("ending of another class", lambda t, e, w, o: write(o, "take | vt | 取る v5k\n"), "does not end as a word of class v5k"),
            ("unknown particle", lambda t, e, w, o: write(o, "take | vt | 取る v5r | case=wo\n"), "unknown object particle"),
            ("particle of a noun", lambda t, e, w, o: write(o, "key | n | 鍵 n | case=ni\n"), "case=<particle> for a transitive verb"),
            ("weight of a verb", lambda t, e, w, o: write(o, "take | vt | 取る v5r | p=-512\n"), "p=<weight> for a noun"),
            ("weight no number", lambda t, e, w, o: write(o, "key | n | 鍵 n | p=low\n"), "p=<integer>"),
            ("weight above default", lambda t, e, w, o: write(o, "key | n | 鍵 n | p=512\n"), "between -2048 and 0"),
            ("two vt lines", lambda t, e, w, o: write(o, "take | vt | 取る v5r\ntake | vt | 獲る v5r\n"), "a second override"),
            ("a pair and a third", lambda t, e, w, o: write(o, "run | vt | 走らせる v1\nrun | vi | 走る v5r\nrun | vi | 駆ける v1\n"),
             "a second override"),
            ("a pair with a verb left out", lambda t, e, w, o: write(o, "run | vt | -\nrun | vi | 走る v5r\n"), "a second override"),
        ]
        for name, damage, message in cases:
            with self.subTest(name):
                self.assertIn(message, self.run_main(damage))


if __name__ == "__main__":
    unittest.main()
