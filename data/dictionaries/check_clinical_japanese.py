#!/usr/bin/env python3
"""Checks the Japanese of the clinical dictionary's files as data.

    check_clinical_japanese.py [--edict EDICT] [--mecab PROGRAM] [--reviewed FILE] CLINICAL.txt...

Every Japanese term (each alternative) must be one of:
- an EDICT headword (written form or reading), unless it is written in katakana alone;
- a sequence of pieces, each of them a morpheme MeCab with ipadic knows where it stands, an EDICT
  headword of two or more characters, a kanji that EDICT's medical words are written with (窩,
  瘻), Latin letters or digits and the signs between them (ST, HbA1c, 2型, I～III期), or a
  katakana run that transliterates a word of the English as the approved-name conventions do
  (below) or divides into EDICT's katakana words of three characters or more;
- when written in katakana alone (a drug's approved name, an eponym, a loanword): each of its
  words transliterates a word of the English, or EDICT glosses it with the English.

The transliteration check: the katakana is read in Hepburn romaji, and both it and the English
word are reduced to their consonant skeletons with the sounds Japanese merges made one (b and v,
r and l, s and th and c before e/i, k and c and q and x, h and f and ph, t and d beside their
voiced pairs are kept apart); the skeletons must agree for at least 70% of their length
(difflib's ratio), and the katakana's first consonant must be the English word's (vowel-initial
words agree on being vowel-initial). That accepts アトルバスタチン atorvastatin, アモキシシリン
amoxicillin, クローン Crohn, and refuses a katakana word for another drug or a misspelling that
changes the consonants.

A term that fails although it is right (a kanji compound neither MeCab nor EDICT knows, an
eponym whose English differs: Graves' disease バセドウ病) is written, once a reader has looked it
up, in the reviewed list (clinical/reviewed-japanese.tsv: japanese, english, what was checked).

Prints the terms that fail and are not in the reviewed list, one a line (file:line, English, the
Japanese, why), and exits 1 when there is any.
"""
import difflib
import functools
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen_clinical_dictionary as gen  # noqa: E402

EDICT = "/usr/share/edict/edict"

# ---- Katakana to romaji --------------------------------------------------------------------------

_BASE = {
    "ア": "a", "イ": "i", "ウ": "u", "エ": "e", "オ": "o", "カ": "ka", "キ": "ki", "ク": "ku", "ケ": "ke", "コ": "ko",
    "ガ": "ga", "ギ": "gi", "グ": "gu", "ゲ": "ge", "ゴ": "go", "サ": "sa", "シ": "shi", "ス": "su", "セ": "se",
    "ソ": "so", "ザ": "za", "ジ": "ji", "ズ": "zu", "ゼ": "ze", "ゾ": "zo", "タ": "ta", "チ": "chi", "ツ": "tsu",
    "テ": "te", "ト": "to", "ダ": "da", "ヂ": "ji", "ヅ": "zu", "デ": "de", "ド": "do", "ナ": "na", "ニ": "ni",
    "ヌ": "nu", "ネ": "ne", "ノ": "no", "ハ": "ha", "ヒ": "hi", "フ": "fu", "ヘ": "he", "ホ": "ho", "バ": "ba",
    "ビ": "bi", "ブ": "bu", "ベ": "be", "ボ": "bo", "パ": "pa", "ピ": "pi", "プ": "pu", "ペ": "pe", "ポ": "po",
    "マ": "ma", "ミ": "mi", "ム": "mu", "メ": "me", "モ": "mo", "ヤ": "ya", "ユ": "yu", "ヨ": "yo", "ラ": "ra",
    "リ": "ri", "ル": "ru", "レ": "re", "ロ": "ro", "ワ": "wa", "ヲ": "o", "ン": "n", "ヴ": "vu",
    "ァ": "a", "ィ": "i", "ゥ": "u", "ェ": "e", "ォ": "o", "ャ": "ya", "ュ": "yu", "ョ": "yo", "ヮ": "wa",
}


def romaji(katakana):
    out = []
    for i, ch in enumerate(katakana):
        if ch == "ッ":
            out.append("")  # a doubled consonant: the skeleton counts the consonant once
        elif ch == "ー":
            continue
        elif ch in "ァィゥェォャュョ" and out:
            # A small kana replaces the vowel of the one before it: ティ ti, ファ fa, ジョ jo.
            prev = out.pop()
            stem = prev[:-1] if prev and prev[-1] in "aiueo" else prev
            if stem.endswith(("sh", "ch", "j")) and ch in "ャュョ":
                out.append(stem + _BASE[ch][1:])
            else:
                out.append(stem + (_BASE[ch][1:] if ch in "ャュョ" else _BASE[ch]))
        elif ch in _BASE:
            out.append(_BASE[ch])
        else:
            out.append("")
    return "".join(out)


KATAKANA_WORD = re.compile(r"[\u30a0-\u30ff]+")


def skeleton(text, english=False, greek=False):
    """The consonant skeleton of a word, English or romaji, in the classes of sounds Japanese
    writes alike: b v; r l; s z j sh ch th and soft c; t d; k g q hard c; h f ph; m; n; p. With
    english, di ti tu du are read as Japanese writes them in the older way (ジ チ ツ ズ); with
    greek, th is t and ch is k, as in the names of Greek stems (thrombo トロンボ, chloro クロロ)."""
    t = re.sub(r"[^a-z]", "", text.lower())
    if greek:
        t = t.replace("th", "t").replace("ch", "k")
    if english:
        t = re.sub(r"d(?=[iy])", "j", t)
        t = re.sub(r"t(?=[iy])", "ch", t)
        t = re.sub(r"t(?=u)", "ts", t)
        t = re.sub(r"d(?=u)", "z", t)
    for pattern, repl in [
            (r"ph", "f"), (r"th", "s"), (r"tch", "s"), (r"sh", "s"), (r"ch", "s"), (r"ts", "s"), (r"x", "ks"),
            (r"qu", "k"), (r"q", "k"), (r"c(?=[eiy])", "s"), (r"ck", "k"), (r"c", "k"), (r"gh", "g"),
            (r"wh", "w"), (r"v", "b"), (r"l", "r"), (r"f", "h"), (r"[zj]", "s"), (r"d", "t"), (r"g", "k"),
            (r"[wy]", "")]:
        t = re.sub(pattern, repl, t)
    t = re.sub(r"[aeiou]+", "", t)
    return re.sub(r"(.)\1+", r"\1", t)  # doubled letters and doubled consonants count once


@functools.lru_cache(maxsize=None)
def english_skeletons(english):
    """(starts with a vowel, skeletons) of each word of the English and of the English run together."""
    words = set(re.split(r"[ \-/]", english.lower())) | {re.sub(r"[ \-'.]", "", english.lower())}
    out = []
    for word in words:
        word = re.sub(r"'s?$", "", word)
        if len(word) >= 2:
            # An r after a vowel is often a long vowel in katakana (carbo カーボ), often not (atorva
            # アトルバ): both are tried.
            spoken = {word, re.sub(r"(?<=[aeiou])r(?![aeiouy])", "", word)}
            forms = {skeleton(w, e, g) for w in spoken for e in (True, False) for g in (True, False)} - {""}
            out.append((word[0] in "aeiouh", tuple(forms)))
    return tuple(out)


@functools.lru_cache(maxsize=None)
def kana_skeleton(katakana):
    spoken = romaji(katakana)
    return spoken[:1] in "aiueo", skeleton(spoken)


@functools.lru_cache(maxsize=None)
def transliterates(katakana, english, beginning=True):
    """Whether the katakana renders a word of the English (its skeleton agrees for 70% and is of
    a like length), or the beginning of one (リポ of lipoprotein, カウント of counting; without
    beginning, only a beginning of three consonants or more: アストロ of astrovirus)."""
    kana_vowel, kana = kana_skeleton(katakana)
    if not kana:
        return False
    for word_vowel, forms in english_skeletons(english):
        for eng in forms:
            if not (eng[0] == kana[0] or (word_vowel and kana_vowel)):
                continue
            if min(len(kana), len(eng)) >= 0.6 * max(len(kana), len(eng)) and \
                    difflib.SequenceMatcher(None, kana, eng).ratio() >= 0.7:
                return True
            if len(kana) >= (2 if beginning else 3) and len(eng) > len(kana) and \
                    difflib.SequenceMatcher(None, kana, eng[:len(kana)]).ratio() >= 0.7:
                return True
    return False


# ---- EDICT and MeCab ----------------------------------------------------------------------------

MEDICAL_TAG = re.compile(r"\((?:[\w-]+,)*(?:med|anat|pathol|physiol|pharm|surg|dent)(?:,[\w-]+)*\)")
KANJI = re.compile(r"[\u3400-\u9fff]")


KATAKANA_TERM = re.compile(r"[\u30a0-\u30ff・\u3000 ]+")


def edict_headwords(path):
    """EDICT's headwords (written forms and readings), the kanji its medical words are written with
    (entries tagged med, anat, pathol, physiol, pharm, surg or dent), and the glosses of its
    katakana words (lower case, without parentheses)."""
    words, kanji, glosses = set(), set(), {}
    with open(path, "rb") as f:
        for raw in f:
            try:
                text = raw.decode("euc_jp")
            except UnicodeDecodeError:
                continue
            head, _, body = text.partition(" /")
            m = re.match(r"^(\S+)(?:\s+\[(\S+)\])?", head)
            if m:
                for group in m.groups():
                    if group:
                        words.update(group.split(";"))
                if MEDICAL_TAG.search(body):
                    kanji.update(KANJI.findall(m.group(1)))
                if KATAKANA_TERM.fullmatch(m.group(1)):
                    said = {re.sub(r"\([^)]*\)", "", g).strip().lower() for g in body.split("/")}
                    glosses.setdefault(m.group(1), set()).update(g for g in said if g)
    return frozenset(words), frozenset(kanji), glosses


def mecab_morphemes(terms, mecab):
    """For each term, its morphemes as (surface, known)."""
    text = "\n".join(t.replace(" ", "\u3000") for t in terms) + "\n"
    out = subprocess.run([mecab, "-F", "%m\t%s\n", "-E", "EOS\n"], input=text, capture_output=True, text=True,
                         check=True).stdout
    result, current = [], []
    for line in out.split("\n"):
        if line == "EOS":
            result.append(current)
            current = []
        elif line:
            surface, _, status = line.partition("\t")
            current.append((surface, status == "0"))
    if len(result) != len(terms):
        raise RuntimeError(f"MeCab answered {len(result)} lines for {len(terms)} terms")
    return result


LATIN = re.compile(r"[A-Za-z0-9０-９Ａ-Ｚａ-ｚ.+\-～%/&()'αβγδκⅠⅡⅢⅣⅤⅥ①②③④⑤]+")
SEPARATOR = re.compile(r"[\u3000 ・、,]")


@functools.lru_cache(maxsize=None)
def katakana_divides(run, edict):
    """Whether a katakana run divides into EDICT's katakana words of three or more characters
    (センチネル リンパ)."""
    n = len(run)
    reach = [False] * (n + 1)
    reach[0] = True
    for i in range(n):
        if reach[i]:
            for j in range(i + 3, n + 1):  # short katakana words would divide anything
                piece = run[i:j]
                if piece in edict or piece.rstrip("ー") in edict or piece + "ー" in edict:
                    reach[j] = True
    return reach[n]


def divides(japanese, english, known, edict, medical_kanji):
    """None when the term divides, left to right, into pieces each of which is a morpheme MeCab
    knows where it stands (KNOWN: (start, end) spans), an EDICT headword, a kanji of EDICT's
    medical words (窩, 瘻: the anatomy's single-kanji morphemes), Latin letters or digits, a
    separator, or a katakana run that transliterates a word of the English or divides into
    EDICT's katakana words; otherwise the rest from the last place reached."""
    n = len(japanese)
    reach = [False] * (n + 1)
    reach[0] = True
    for i in range(n):
        if not reach[i]:
            continue
        for j in range(i + 1, min(n, i + 12) + 1):
            piece = japanese[i:j]
            # A single character of EDICT (ア, 鯛) would place anything: one character stands as a
            # morpheme MeCab knows there, or as a medical kanji.
            if (i, j) in known or (j - i > 1 and piece in edict) or LATIN.fullmatch(piece) \
                    or SEPARATOR.fullmatch(piece) or piece in medical_kanji:
                reach[j] = True
        m = KATAKANA_WORD.match(japanese, i)
        if m:
            for j in range(i + 2, m.end() + 1):
                piece = japanese[i:j]
                if transliterates(piece, english) or katakana_divides(piece, edict):
                    reach[j] = True
    if reach[n]:
        return None
    return japanese[max(i for i in range(n + 1) if reach[i]):]


def katakana_renders(japanese, english, glosses):
    """Whether a katakana term divides into words each of which transliterates a word of the
    English or is EDICT's katakana word for one (ナトリウム sodium, チャネル channel)."""
    words = {w for w in re.split(r"[ \-/,]", english.lower()) if len(w) > 2} | {english.lower()}
    text = re.sub(r"[・\u3000 ]", "", japanese)
    n = len(text)
    reach = [False] * (n + 1)
    reach[0] = True
    for i in range(n):
        if reach[i]:
            for j in range(i + 2, n + 1):
                piece = text[i:j]
                if transliterates(piece, english, beginning=False) or words & glosses.get(piece, set()):
                    reach[j] = True
    return reach[n]


def check(terms, edict, mecab):
    """The failing (where, english, japanese, reason) of [(where, english, japanese)]; EDICT is
    what edict_headwords reads."""
    edict, medical_kanji, glosses = edict
    morphemes = mecab_morphemes([j for _, _, j in terms], mecab)
    failures = []
    for (where, english, japanese), parts in zip(terms, morphemes):
        if KATAKANA_TERM.fullmatch(japanese):
            # A name in katakana alone (a drug, an eponym, a loanword) must render the English, or
            # be EDICT's word for it: EDICT knowing the katakana for something else is no proof.
            if not katakana_renders(japanese, english, glosses):
                failures.append((where, english, japanese, "katakana of no word of the English"))
            continue
        if japanese in edict:
            continue
        known, at = set(), 0
        spaced = japanese.replace(" ", "\u3000")
        for surface, ok in parts:
            start = spaced.find(surface, at)
            if start < 0:
                break
            if ok:
                known.add((start, start + len(surface)))
            at = start + len(surface)
        rest = divides(japanese, english, known, edict, medical_kanji)
        if rest is not None:
            failures.append((where, english, japanese, "cannot place: " + rest))
    return failures


def terms_of(paths):
    out = []
    for term in gen.read_terms(paths):
        for japanese in term.japanese:
            out.append((term.where, term.english, japanese))
    return out


def read_reviewed(path):
    """The reviewed list: {(english, japanese)}; lines starting with # are comments."""
    reviewed = set()
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if not line.strip() or line.startswith("#"):
                continue
            fields = line.rstrip("\n").split("\t")
            if len(fields) != 3 or not all(fields):
                raise ValueError(f"{path}:{number}: a reviewed term is japanese, english and what was checked")
            reviewed.add((fields[1], fields[0]))
    return reviewed


def main(argv):
    args, options = [], {"--edict": EDICT, "--mecab": "mecab", "--reviewed": None}
    i = 1
    while i < len(argv):
        if argv[i] in options and i + 1 < len(argv):
            options[argv[i]] = argv[i + 1]
            i += 2
        else:
            args.append(argv[i])
            i += 1
    terms = terms_of(args)
    reviewed = read_reviewed(options["--reviewed"]) if options["--reviewed"] else set()
    failures = [f for f in check(terms, edict_headwords(options["--edict"]), options["--mecab"])
                if (f[1], f[2]) not in reviewed]
    for where, english, japanese, why in failures:
        print(f"{where}\t{english}\t{japanese}\t{why}")
    print(f"{len(failures)} of {len(terms)} Japanese terms fail the check", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
