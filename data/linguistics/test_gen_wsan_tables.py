#!/usr/bin/env python3
"""Checks that the word-sense association compiler refuses tables that would drift from the
dictionaries or name what does not exist, and lays out what it accepts. Run by ctest."""
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen_wsan_tables as gen  # noqa: E402

ATOMS = os.path.join(HERE, "semantic_atoms.txt")
DICTIONARY = """dictionary id=1
@ account
pos N
tr {説明} jpos=N
tr {口座} jpos=N p=-1024
@ foot
pos N
tr {足} jpos=N
@ feet
pos N base="foot#1"
@ build up
pos VI01
tr {たま}r- jpos=VCr
@ built up
pos VI01 base="build up#1"
@ build
pos VI01
tr {建て}- jpos=VV
@ built
pos VI01 base="build#1"
"""


def compile_text(text):
    with tempfile.TemporaryDirectory() as tmp:
        paths = {}
        for name, body in (("a.txt", text), ("d.dict", DICTIONARY)):
            paths[name] = os.path.join(tmp, name)
            with open(paths[name], "w", encoding="utf-8") as f:
                f.write(body)
        readings = gen.read_dictionary_readings([paths["d.dict"]])
        entries = gen.read_associations(paths["a.txt"], gen.read_atoms(ATOMS), readings)
        return gen.build(entries, readings.forms)


class Refusals(unittest.TestCase):
    CASES = [
        ("reading no dictionary has", "account: 銀行\n    4 ATM\n", "no sample dictionary reads"),
        ("target in capitals", "Account: 口座\n    4 ATM\n", "lower-case words"),
        ("unknown atom", "account: 口座\n    2 [nosuchatom]\n", "unknown semantic atom"),
        ("weight too large", "account: 口座\n    11 ATM\n", "from 0.2 to 10"),
        ("associate first", "    4 ATM\n", "before the first target"),
        ("no associates", "account: 口座\n", "has no associates"),
        ("listed twice", "account: 口座\n    4 ATM\naccount: 口座\n    4 bank\n", "listed twice"),
    ]

    def test_bad_tables_are_refused(self):
        for name, text, message in self.CASES:
            with self.subTest(name):
                with self.assertRaises(gen.WSANError) as caught:
                    compile_text(text)
                self.assertIn(message, str(caught.exception))


class Layout(unittest.TestCase):
    def test_one_target_record_per_reading(self):
        strings, targets, translations, associates = compile_text(
            "account: 口座\n    4 ATM\n    2 [money]\naccount: 説明\n    3 give\nfoot: 足\n    1 toe\n")
        self.assertTrue(strings.startswith(b"dummy1 dummy2\0"))
        self.assertEqual(targets[:2], [(1, 0, 0), (1, 0, 0)])
        text = lambda offset: bytes(strings[offset:].split(b"\0")[0])
        count, first, offset = targets[2]
        self.assertEqual((count, text(offset)), (1, b"account"))
        n, first_associate, translation = translations[first]
        self.assertEqual(text(translation), "口座".encode("cp932"))
        self.assertEqual(n, 2)
        self.assertEqual(text(associates[first_associate][0]), b"ATM")
        self.assertEqual(text(associates[first_associate + 1][0]), b"zxjSWANSEM money")
        # The sentence's spelling is compared: every form of a target reads as the target does.
        by_text = {}
        for count, reading, offset in targets[2:]:
            by_text.setdefault(text(offset), []).append(reading)
        self.assertEqual(set(by_text), {b"account", b"accounts", b"accounting", b"accounted",
                                        b"foot", b"foots", b"footing", b"footed", b"feet"})
        self.assertEqual(len(by_text[b"accounts"]), 2)  # one record per reading
        self.assertEqual(by_text[b"accounts"], by_text[b"account"])
        self.assertEqual(by_text[b"feet"], by_text[b"foot"])  # a form the dictionary gives
        self.assertEqual(len(targets), 2 + 2 * 4 + 5)
        # Equal texts are stored once.
        self.assertEqual(len({o for _, _, o in targets[2:]}), len(by_text))


    def test_a_phrase_is_matched_in_its_inflected_forms(self):
        # A verb and its particle inflect the verb, irregularly too ("built up"); a noun phrase
        # its last word. The sentence's words are compared as they stand.
        strings, targets, translations, associates = compile_text(
            "build up: たまr-\n    4 fluid\nfoot: 足\n    1 toe\n")
        text = lambda offset: bytes(strings[offset:].split(b"\0")[0]).decode("ascii")
        spelt = {text(offset) for _, _, offset in targets[2:]}
        for phrase in ("build up", "builds up", "building up", "built up"):
            self.assertIn(phrase, spelt)
        self.assertNotIn("build", spelt)  # the verb alone is no form of the phrase
        self.assertIn("affected areas", gen.spellings("affected area", {}))

    def test_irregular_forms_come_from_the_exception_lists(self):
        # The authored sources hold few irregular forms: a model "built" or symptoms "got" must
        # still reach the reading, and a form the list gives another base must not.
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "verb.exc")
            with open(path, "w", encoding="ascii") as f:
                f.write("built build\ngot get\nbent bend\nbuild_up build_up\n")
            forms = {}
            gen.read_exceptions([path], forms)
        self.assertIn("built", gen.spellings("build", forms))
        self.assertIn("got", gen.spellings("get", forms))
        self.assertNotIn("bent", gen.spellings("build", forms))
        self.assertNotIn("build_up", forms)

    def test_targets_are_filed_by_their_last_word(self):
        # The engine finds a view's targets by hashing its word, lower-cased, and probing the
        # slots: every target must be reachable from its last word, in table order.
        strings, targets, _, _ = compile_text("build up: たまr-\n    4 fluid\naccount: 口座\n    4 ATM\n"
                                              "account: 説明\n    3 give\nfoot: 足\n    1 toe\n")
        pool, words, numbers, slots = gen.by_last_word(strings, targets)
        self.assertEqual(len(slots) & (len(slots) - 1), 0)
        self.assertGreaterEqual(len(slots), 2 * len(words))

        def find(word):
            key = word.lower()
            at = gen.fnv1a(key) & (len(slots) - 1)
            while slots[at]:
                offset, length, first, count = words[slots[at] - 1]
                if bytes(pool[offset:offset + length]) == key:
                    return numbers[first:first + count]
                at = (at + 1) & (len(slots) - 1)
            return []

        text = lambda offset: bytes(strings[offset:].split(b"\0")[0])
        for t, (_, _, offset) in enumerate(targets):
            last = text(offset).split(b" ")[-1]
            found = find(last.upper())
            self.assertIn(t, found)
            self.assertEqual(found, sorted(found))
            self.assertTrue(all(text(targets[u][2]).split(b" ")[-1] == last for u in found))
        self.assertEqual(len(find(b"ACCOUNTS")), 2)  # both readings
        self.assertEqual(find(b"build"), [])  # only a phrase ends in "up"
        self.assertEqual(gen.fnv1a(b"a"), 0xE40C292C)  # the engine's 32-bit FNV-1a


class ClinicalReadings(unittest.TestCase):
    def test_a_quoted_translation_with_a_blank_is_a_reading(self):
        # The clinical dictionary quotes a translation that holds a blank; its words are one
        # reading, not the first of them.
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "clinical.dict")
            with open(path, "w", encoding="utf-8") as f:
                f.write('dictionary id=100\n@ glargine\npos N\n'
                        'tr "{インスリン グラルギン}" jpos=N domains=medical\n')
            readings = gen.read_dictionary_readings([path])
        self.assertIn(("glargine", "インスリン グラルギン"), readings)
        self.assertNotIn(("glargine", '"インスリン'), readings)


if __name__ == "__main__":
    unittest.main()
