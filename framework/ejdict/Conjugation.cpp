/*
 * Builds the list of inflected forms of an English word. GetKatuyo first looks for an irregular
 * record (SrchKatuyo, then ProcessKatuyo), then for the dictionary entry of the word itself or of
 * a candidate that GetOriginalForm makes by undoing a suffix. Builder derives regular forms from
 * that entry's labels, pronunciation and syllable marks. Irregular forms win, and regular ones
 * fill in only the parts of speech the record lacks. The result is packed into one memory block,
 * which readFormList unpacks; RegularForms applies the spelling rules alone, without opening the
 * files.
 */
#include "framework/ejdict/Conjugation.h"

#include "framework/ejdict/DictionaryRecords.h"
#include "framework/ejdict/HeadwordKeys.h"
#include "framework/ejdict/IndexLevels.h"
#include "framework/ejdict/LibraryLayout.h"
#include "framework/ejdict/LibraryState.h"

#include "platform/MacJapanese.h"

#include <algorithm>
#include <cstring>

namespace ejdict {

namespace {

// The records hold Mac Japanese bytes and the literals here are UTF-8, so each literal must be
// converted before it is compared with record text.
std::string sj(const char* utf8) { return platform::macjapanese::fromUtf8(utf8).bytes; }

// The kanji that marks each form code in conjugation records, in code order.
const std::vector<std::string>& markers() {
    // ProcessKatuyo turns a position in this list into a form code by adding 1, so the order must
    // not change: 単 gives 1 and 進 gives 10.
    static const std::vector<std::string> m = {sj("単"), sj("複"), sj("原"), sj("比"), sj("最"),
                                               sj("現"), sj("三"), sj("過"), sj("分"), sj("進")};
    return m;
}

// Internal numbers of the builders and their codes.
int ConvHinnum(int internal) {
    // The tens digit groups the builders' numbers: 4x noun, 2x adjective or adverb, 1x and 31
    // verb. An unlisted number gives 0, and the builders then add no form.
    switch (internal) {
    case 40: return kFormSingular;
    case 41: return kFormPlural;
    case 20: return kFormPositive;
    case 21: return kFormComparative;
    case 22: return kFormSuperlative;
    case 10: return kFormBase;
    case 31: return kFormThirdPerson;
    case 11: return kFormPast;
    case 12: return kFormPastParticiple;
    case 13: return kFormPresentParticiple;
    default: return 0;
    }
}

// strchr also finds the terminating zero, so the test of c keeps '\0', which last() returns past
// the start of a word, from counting as a vowel. Only lower-case letters match.
bool isVowel(char c) { return std::strchr("aiueo", c) && c; }
bool isLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// What the headword line of an entry tells the builders.
struct HeadwordInfo {
    std::string headword;  // letters, blanks, apostrophes, hyphens
    std::string marked;    // the same with the syllable marks kept
    int syllableMarks = 0;
    // The bytes between the marks 81 85 and 81 86, without the marks; empty when the headword line
    // has none. The spelling rules test its last bytes.
    std::string pronunciation;
    // Set by a '*' in the headword line outside the pronunciation; it suppresses the comparative
    // and superlative.
    bool asterisk = false;
};

// Scans the first line of an entry up to a newline or comma, after an optional F5 D1 tag. Returns
// false when no headword character remains, as for an empty entry.
bool GetOneMidasiInfo(const std::string& entry, HeadwordInfo& info) {
    info = HeadwordInfo{};
    std::size_t i = entry.rfind("\xF5\xD1", 0) == 0 ? 2 : 0;
    const std::string openP = "\x81\x85", closeP = "\x81\x86";
    for (; i < entry.size(); ++i) {
        auto b = static_cast<unsigned char>(entry[i]);
        if (b == '\n' || b == ',') break;
        if ((b == kTag4 || b == kTag5) && i + 1 < entry.size()) {
            // A kTag4 byte followed by B5 carries a homograph number in plain digits, which is
            // skipped with the tag. Other tags are two bytes long.
            bool homograph = b == kTag4 && static_cast<unsigned char>(entry[i + 1]) == 0xB5;
            ++i;
            while (homograph && i + 1 < entry.size() && entry[i + 1] >= '0' && entry[i + 1] <= '9') ++i;
            continue;
        }
        if (entry.compare(i, 2, openP) == 0) {
            std::size_t end = entry.find(closeP, i + 2);
            // npos is the largest value, so the minimum picks whichever end really occurs first.
            // If a comma or newline comes before the closing mark, the pronunciation is cut there
            // and the scan ends.
            std::size_t stop = std::min({end, entry.find(',', i + 2), entry.find('\n', i + 2)});
            info.pronunciation = entry.substr(i + 2, stop == std::string::npos ? std::string::npos : stop - i - 2);
            if (stop == std::string::npos || stop != end) break;
            // Lands on the second byte of the closing mark; the loop's increment then steps past
            // it.
            i = end + 1;
            continue;
        }
        if (platform::macjapanese::isLeadByte(b)) {
            ++i;
            continue;
        }
        if (b == '*') info.asterisk = true;
        if (isLetter(b) || b == ' ' || b == '\'' || b == '-') {
            info.headword += static_cast<char>(b);
            info.marked += static_cast<char>(b);
        } else if (b == kLabelSeparator) {
            info.marked += static_cast<char>(b);
            ++info.syllableMarks;
        }
    }
    while (!info.headword.empty() && info.headword.back() == ' ') info.headword.pop_back();
    while (!info.marked.empty() && info.marked.back() == ' ') info.marked.pop_back();
    return !info.headword.empty();
}

// A part-of-speech label at `i` ("-[" up to two double-byte characters "]"): 1 noun, 2
// adjective or adverb, 6 verb, 0 another label, -1 none.
int labelAt(const std::string& t, std::size_t i, std::size_t* end) {
    // Only the first character decides the kind, so a two-character label that merely ends in 動
    // gives 0, not 6. On success *end is the position just after the bracket.
    if (t.compare(i, 2, "-[") != 0) return -1;
    std::size_t j = i + 2, chars = 0;
    std::string first;
    while (j + 1 < t.size() && chars < 2 && platform::macjapanese::isLeadByte(static_cast<unsigned char>(t[j]))) {
        if (chars == 0) first = t.substr(j, 2);
        j += 2;
        ++chars;
    }
    if (chars == 0 || j >= t.size() || t[j] != ']') return -1;
    if (end) *end = j + 1;
    if (first == sj("名")) return 1;
    if (first == sj("形")) return 2;
    if (first == sj("動")) return 6;
    return 0;
}

// Positions of the part-of-speech labels after F5 D3 tags, in order.
std::vector<std::pair<std::size_t, int>> labels(const std::string& t) {
    // Labels of kind 0 are kept too, because SetConjugeteInfo uses the position of the next label,
    // whatever its kind, to end a noun's part.
    std::vector<std::pair<std::size_t, int>> out;
    for (std::size_t p = t.find("\xF5\xD3"); p != std::string::npos; p = t.find("\xF5\xD3", p + 2)) {
        for (std::size_t i = p + 2; i < t.size() && t[i] != '\n';) {
            if (t[i] == '-') {
                std::size_t end;
                int kind = labelAt(t, i, &end);
                if (kind >= 0) {
                    out.emplace_back(i, kind);
                    i = end;
                    continue;
                }
            }
            // Double-byte characters are stepped over whole, so a trailing byte is not taken for
            // the start of a label.
            i += platform::macjapanese::isLeadByte(static_cast<unsigned char>(t[i])) ? 2 : 1;
        }
    }
    return out;
}

bool LookForDousi(const std::string& t) {
    return t.find("-[" + sj("名") + "]") != std::string::npos || t.find("-[" + sj("形") + "]") != std::string::npos ||
           t.find("-[" + sj("動") + "]") != std::string::npos;
}

// Gives 1 for noun, 2 for adjective or adverb and 4 for verb, added together. These are the bits
// of the rules in GetOriginalForm, so that katuyo can test one against the other with &.
int DscvHinsi(const std::string& t) {
    int bits = 0;
    if (t.find("-[" + sj("名") + "]") != std::string::npos) bits |= 1;
    if (t.find("-[" + sj("形") + "]") != std::string::npos) bits |= 2;
    if (t.find("-[" + sj("動") + "]") != std::string::npos) bits |= 4;
    return bits;
}

// Collects forms in the order the Set methods are called. It holds only a reference to the
// headword information, which must outlive it.
struct Builder {
    const HeadwordInfo& info;
    std::vector<ConjugationForm> forms;

    // Drops `remove` letters from the end of the headword and adds the suffix: "city" with 1 and
    // "ies" gives "cities". Removing more letters than there are leaves the suffix alone.
    void MakeNewConjugete(int remove, const std::string& suffix, int internal) {
        const std::string& h = info.headword;
        std::size_t keep = h.size() >= static_cast<std::size_t>(remove) ? h.size() - remove : 0;
        int code = ConvHinnum(internal);
        if (code) forms.push_back({static_cast<std::uint8_t>(code), h.substr(0, keep) + suffix});
    }
    void whole(const std::string& text, int internal) {
        int code = ConvHinnum(internal);
        if (code) forms.push_back({static_cast<std::uint8_t>(code), text});
    }
    char last(std::size_t back = 0) const {
        const std::string& h = info.headword;
        return h.size() > back ? h[h.size() - 1 - back] : '\0';
    }
    bool pronunciationEnds(unsigned char a, unsigned char b) const {
        const std::string& p = info.pronunciation;
        return p.size() >= 2 && static_cast<unsigned char>(p[p.size() - 2]) == a &&
               static_cast<unsigned char>(p[p.size() - 1]) == b;
    }

    // The doubling of a final consonant ("stop", "stopping"). Only one-syllable headwords
    // (no syllable marks) double, and only when they end in a single vowel letter and a
    // consonant other than w, x and y: that is where English stress falls on the last
    // syllable without a dictionary of stress. "qu" counts as a consonant ("quit").
    bool doubles(bool adjective) const {
        const std::string& h = info.headword;
        // An entry with no usable pronunciation does not double, nor does one with syllable marks.
        if (h.size() < 2 || info.pronunciation.size() < 2 || info.syllableMarks > 0) return false;
        char c = static_cast<char>(h.back() | 0x20);
        if (isVowel(c) || (adjective && c == 'y') || c == 'w' || c == 'x' || c == 'y' || !isLetter(h.back()))
            return false;
        if (h.find_first_of(" -'") != std::string::npos) return false;
        char v = static_cast<char>(h[h.size() - 2] | 0x20);
        if (!isVowel(v)) return false;
        if (h.size() >= 3) {
            char before = static_cast<char>(h[h.size() - 3] | 0x20);
            // In "quit" the vowel is i and the letter before it is u, which would look like a
            // vowel pair; the q in front makes it count as a consonant, so the t doubles. "look"
            // has a real pair and does not.
            bool quConsonant = v == 'u' ? false : (before == 'u' && h.size() >= 4 && (h[h.size() - 4] | 0x20) == 'q');
            if (isVowel(before) && !quConsonant) return false;
        }
        return true;
    }
    void doubled(const std::string& suffix, int internal) { MakeNewConjugete(0, std::string(1, last()) + suffix, internal); }

    // The -s rule.
    void CheckES(int internal) {
        // The order of the tests matters: a final e, s or x and then y are settled by spelling,
        // "play" giving "plays" and "try" giving "tries". Other endings take "es" only when the
        // pronunciation ends in one of the listed ways, and "s" when there is none.
        char c = last();
        if (c == 'e') MakeNewConjugete(0, "s", internal);
        else if (c == 's' || c == 'x') MakeNewConjugete(0, "es", internal);
        else if (c == 'y' && isVowel(last(1))) MakeNewConjugete(0, "s", internal);
        else if (c == 'y') MakeNewConjugete(1, "ies", internal);
        else if (info.pronunciation.size() >= 2 &&
                 (info.pronunciation.back() == 'z' || pronunciationEnds('A', 0xD8) || pronunciationEnds('A', 0xD9) ||
                  pronunciationEnds('?', 0xE9)))
            MakeNewConjugete(0, "es", internal);
        else MakeNewConjugete(0, "s", internal);
    }

    void SetMeisi(const std::string& part) {
        whole(info.headword, 40);
        // A plural is made only when the noun's part has the mark [Ｃ] with text after it. The mark
        // is 4 bytes long, since its letter is double-byte. The singular is always added.
        std::size_t c = part.find("[" + sj("Ｃ") + "]");
        if (c != std::string::npos && c + 4 < part.size()) CheckES(41);
    }

    // Adds the base form, third person, past, past participle and present participle in that
    // order. The part starts at the label, whose first two bytes "-[" are skipped.
    void SetDousi(const std::string& part) {
        std::size_t lineEnd = part.find('\n');
        std::string line = part.substr(std::min<std::size_t>(2, part.size()), lineEnd == std::string::npos ? std::string::npos : lineEnd - 2);
        // A usage label beginning with one of these words (archaic, poetic, rare, literary) on the
        // label's own line leaves the verb without any forms, even the base form.
        for (const char* w : {"古", "詩", "まれ", "文"})
            if (line.find(sj("《") + sj(w)) != std::string::npos) return;
        whole(info.headword, 10);
        CheckES(31);
        // Past and past participle are spelled alike here: "bake" gives "baked", "play" "played",
        // "try" "tried" and "stop" "stopped". The ending y must be settled before doubling is
        // considered.
        for (int internal : {11, 12}) {
            char c = last();
            if (info.headword.size() < 2) MakeNewConjugete(0, "ed", internal);
            else if (c == 'e') MakeNewConjugete(0, "d", internal);
            else if (c == 'y' && isVowel(last(1))) MakeNewConjugete(0, "ed", internal);
            else if (c == 'y') MakeNewConjugete(1, "ied", internal);
            else if (doubles(false)) doubled("ed", internal);
            else MakeNewConjugete(0, "ed", internal);
        }
        // A final e is dropped, as in "make" to "making", unless the pronunciation shows one of
        // the two endings tested here. A missing pronunciation also drops it. A final y needs no
        // case of its own: "try" gives "trying".
        if (last() == 'e' && !(info.pronunciation.size() >= 1 && info.pronunciation.back() == 'e') &&
            !pronunciationEnds('A', 0xC5))
            MakeNewConjugete(1, "ing", 13);
        else if (doubles(false)) doubled("ing", 13);
        else MakeNewConjugete(0, "ing", 13);
    }

    // The positive is always added, so an early return below leaves just that one form.
    // Comparatives come from the note in brackets on the label's line, or failing that from the
    // spelling.
    void SetKeiyoFukusi(const std::string& part) {
        whole(info.headword, 20);
        std::size_t lineEnd = part.find('\n');
        std::string line = part.substr(0, lineEnd);
        std::string note, first, second;
        std::size_t open = line.find('(');
        if (open != std::string::npos) {
            std::size_t close = line.find(')', open);
            note = line.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
            // Letters gather in `first` until a comma or semicolon, then in `second`; a slash ends
            // the reading. Pronunciations are skipped, so their letters do not get into the words.
            // "more ～, most ～" gives "more" and "most".
            std::string* word = &first;
            for (std::size_t i = 0; i < note.size();) {
                auto b = static_cast<unsigned char>(note[i]);
                if (note.compare(i, 2, "\x81\x85") == 0) {
                    std::size_t e = note.find("\x81\x86", i + 2);
                    i = e == std::string::npos ? note.size() : e + 2;
                    continue;
                }
                if (b == '/') break;
                if (b == ',' || b == ';') word = &second;
                else if (isLetter(b) || b == '-') *word += static_cast<char>(b);
                i += platform::macjapanese::isLeadByte(b) ? 2 : 1;
            }
        }
        // The note "比較なし" means the word is not compared, but it must be the whole note to count.
        if (note == sj("比較なし")) return;
        if (note.find(sj("～")) != std::string::npos && first == "more") {
            whole(first + " " + info.headword, 21);
            whole(second + " " + info.headword, 22);
            return;
        }
        if (info.asterisk) return;
        // A headword with syllable marks has more than one syllable and takes "more" and "most";
        // only unmarked ones reach the endings below.
        if (info.syllableMarks > 0) {
            whole("more " + info.headword, 21);
            whole("most " + info.headword, 22);
            return;
        }
        // "large" gives "larger" and "largest", "dry" "drier" and "driest", "big" "bigger" and
        // "biggest", the last only if the entry has a pronunciation for doubles() to accept.
        char c = last();
        if (info.headword.size() < 2) MakeNewConjugete(0, "er", 21), MakeNewConjugete(0, "est", 22);
        else if (c == 'e') MakeNewConjugete(0, "r", 21), MakeNewConjugete(0, "st", 22);
        else if (c == 'y' && isVowel(last(1))) MakeNewConjugete(0, "er", 21), MakeNewConjugete(0, "est", 22);
        else if (c == 'y') MakeNewConjugete(1, "ier", 21), MakeNewConjugete(1, "iest", 22);
        else if (doubles(true)) doubled("er", 21), doubled("est", 22);
        else MakeNewConjugete(0, "er", 21), MakeNewConjugete(0, "est", 22);
    }
};

std::vector<ConjugationForm> SetConjugeteInfo(const std::string& entry, const HeadwordInfo& info) {
    Builder b{info, {}};
    auto found = labels(entry);
    // Indexed by the kinds of labelAt, the highest being 6. Only the first label of each kind is
    // used, so a part of speech adds one set of forms at most.
    bool seen[7] = {};
    for (std::size_t k = 0; k < found.size(); ++k) {
        auto [at, kind] = found[k];
        if (kind <= 0 || seen[kind]) continue;
        seen[kind] = true;
        std::string from = entry.substr(at);
        if (kind == 1) {
            // The noun's part runs to the next part-of-speech label.
            std::size_t end = k + 1 < found.size() ? found[k + 1].first - at : std::string::npos;
            b.SetMeisi(from.substr(0, end));
        } else if (kind == 2) {
            b.SetKeiyoFukusi(from);
        } else {
            b.SetDousi(from);
        }
    }
    return b.forms;
}

// Packs each form as a 2-byte length that counts the terminating zero, a 1-byte code, the text and
// the zero. "stops" has length 6 and takes 9 bytes. No forms gives a null handle with ok true;
// only a failed allocation sets ok to false.
Handle makeFormList(const std::vector<ConjugationForm>& forms, unsigned long& size, bool& ok) {
    ok = true;
    size = 0;
    std::size_t total = 0;
    for (const auto& f : forms) total += 3 + f.text.size() + 1;
    if (total == 0) return nullptr;
    Handle h = GlobalAlloc(GMEM_ZEROINIT, total);
    if (!h) {
        ok = false;
        return nullptr;
    }
    char* p = static_cast<char*>(GlobalLock(h));
    for (const auto& f : forms) {
        auto n = static_cast<std::uint16_t>(f.text.size() + 1);
        std::memcpy(p, &n, 2);
        p[2] = static_cast<char>(f.code);
        // The terminating zero is not written, because GMEM_ZEROINIT has already cleared the
        // block.
        std::memcpy(p + 3, f.text.data(), f.text.size());
        p += 3 + n;
    }
    GlobalUnlock(h);
    size = total;
    return h;
}

// Reads the irregular records at the given offsets and joins them into one text in braces. On
// failure the text stays empty.
int GetKatuyoDic(const std::vector<std::uint32_t>& offsets, std::string& text) {
    text.clear();
    FsObj* s = g_fs_Ka_Dic_Kihon.get();
    if (!s || !s->isOpen()) return kReadFailed;
    std::string joined;
    for (std::size_t k = 0; k < offsets.size(); ++k) {
        char raw[512] = {};
        if (!s->seek(offsets[k])) return kReadFailed;
        std::size_t got = s->read(raw, 511);
        if (s->failed()) return kReadFailed;
        std::string rec;
        // The bytes are stored shifted by a constant, so the braces can be found only after it has
        // been added back.
        for (std::size_t i = 0; i < got; ++i) rec += static_cast<char>(static_cast<unsigned char>(raw[i]) + kKatuByteShift);
        std::size_t open = rec.find('{'), close = rec.find('}');
        if (open == std::string::npos || close == std::string::npos || close < open) return kDamagedKatuyo;
        if (k == 0) joined = rec.substr(open, close - open + 1);
        else {
            // The closing brace of the text so far becomes the comma between the records, and the
            // next record is added without its opening brace but with its closing one: "{a}" and
            // "{b}" give "{a,b}".
            joined.back() = ',';
            joined += rec.substr(open + 1, close - open);
        }
    }
    // Too long a text keeps its whole forms that fit, and its closing brace.
    if (joined.size() > kMaxKatuyoText) {
        // Searching back from kMaxKatuyoText - 1 leaves room for the brace, so the result is at
        // most kMaxKatuyoText bytes long. With no comma in reach the text becomes empty, which
        // callers treat as no irregular forms.
        std::size_t cut = joined.rfind(',', kMaxKatuyoText - 1);
        joined = cut == std::string::npos ? std::string() : joined.substr(0, cut) + "}";
    }
    text = joined;
    return kOk;
}

// Closes the files on every way out of katuyo, including an exception. `open` is set only after
// the opening has succeeded, so a failed one is not closed here.
struct FilesE {
    bool open = false;
    ~FilesE() {
        if (open) CloseFsObjsKihonE();
    }
};

}  // namespace

// Finds the irregular record in two steps: the key's first byte selects a block, then GetDicOffImi
// finds the offsets in it. An empty text with kOk means that the word has no irregular record.
int SrchKatuyo(const std::string& key, std::string& text) {
    text.clear();
    if (key.empty()) return kOk;
    std::uint16_t pos = Bsrch1(kKindKATU, 0, static_cast<unsigned char>(key[0]), kBasic);
    if (pos == kSearchError) return kDamagedKatuyo;
    if (pos == kAbsent) return kOk;
    std::uint32_t block;
    try {
        // The block number starts one byte into the table entry. A position outside the table
        // throws FormatError, which becomes kDamagedKatuyo here.
        block = tableEntries(g_sKihonKatu, 'C').u32leAt(pos * kByteKeyLowerEntry + 1);
    } catch (const FormatError& e) {
        platform::noteFileDataError(e);
        return kDamagedKatuyo;
    }
    std::uint16_t count = 0;
    std::vector<std::uint32_t> offsets;
    int status = GetDicOffImi(kKindKATU, kBasic, key, block, &count, offsets);
    if (status != kOk) return status;
    if (count == 0) return kOk;
    return GetKatuyoDic(offsets, text);
}

// Splits text such as "{went:過,gone:分}" into forms and codes, here "went" with 8 and "gone" with
// 9. A form without a colon and mark is dropped at the next comma.
int ProcessKatuyo(const std::string& text, std::vector<ConjugationForm>& forms) {
    forms.clear();
    std::size_t i = text.find('{');
    if (i == std::string::npos) return kDamagedKatuyo;
    std::string form;
    for (++i; i < text.size() && text[i] != '}';) {
        auto b = static_cast<unsigned char>(text[i]);
        if (b == ',') {
            form.clear();
            ++i;
        } else if (b == ':') {
            std::string mark = text.substr(i + 1, 2);
            const auto& m = markers();
            auto at = std::find(m.begin(), m.end(), mark);
            // A form with an unknown mark has no code and is left out.
            if (at != m.end() && !form.empty())
                forms.push_back({static_cast<std::uint8_t>(at - m.begin() + 1), form});
            form.clear();
            // Passes the colon and the two bytes of the mark.
            i += 3;
        } else {
            if (isLetter(b) || b == '-' || b == '\'' || b == ' ') form += static_cast<char>(b);
            i += platform::macjapanese::isLeadByte(b) ? 2 : 1;
        }
    }
    return kOk;
}

// Undoes one suffix, trying the rules from firstRule on and stopping at the first that fits.
// Callers pass the last rule plus 1 to get the next candidate; *rule 0 means there are no more.
// "making" gives "mak", "make" and "maky" in turn.
int GetOriginalForm(const std::string& word, std::string& candidate, int firstRule, int* rule, int* bits) {
    struct Rule {
        std::size_t min;
        const char* suffix;
        const char* replacement;
        int bits;
    };
    // Each rule has the shortest word it applies to, the suffix, its replacement and the parts of
    // speech it can lead to, in the bits of DscvHinsi. Each minimum exceeds the suffix length, so
    // the subtraction below cannot wrap.
    static const Rule rules[18] = {{},
                                   {3, "ed", "e", 4},   {3, "ed", "", 4},   {3, "es", "e", 5},  {3, "es", "", 5},
                                   {2, "s", "", 5},     {3, "er", "e", 2},  {3, "er", "", 2},   {5, "ing", "", 4},
                                   {5, "ing", "e", 4},  {5, "ing", "y", 4}, {5, "est", "e", 2}, {5, "est", "", 2},
                                   {5, "ied", "y", 4},  {5, "ies", "y", 4}, {5, "ier", "y", 2}, {6, "iest", "y", 2},
                                   {5, "ies", "y", 1}};
    *rule = 0;
    *bits = 0;
    candidate.clear();
    for (int r = firstRule < 1 ? 1 : firstRule; r <= 17; ++r) {
        if (r <= 4 && word.size() < 3) {
            // The loop's increment makes this 5, the only rule open to a two-letter word.
            r = 4;
            continue;
        }
        const Rule& R = rules[r];
        if (word.size() < R.min) {
            // Minimum lengths do not fall from rule 5 on, except that 16 needs six letters and 17
            // only five. So a five-letter word skips 16, while elsewhere a word that is too short
            // ends the search.
            if (r == 16) continue;
            return kOk;
        }
        std::size_t n = std::strlen(R.suffix);
        bool match = true;
        for (std::size_t k = 0; k < n; ++k)
            if ((word[word.size() - n + k] | 0x20) != R.suffix[k]) match = false;
        if (!match) continue;
        candidate = word.substr(0, word.size() - n) + R.replacement;
        *rule = r;
        *bits = R.bits;
        return kOk;
    }
    return kOk;
}

// Works from an entry already read. A headword that is missing or contains a blank gives an empty
// list.
std::vector<ConjugationForm> RegularForms(const std::string& entry) {
    HeadwordInfo info;
    if (!GetOneMidasiInfo(entry, info)) return {};
    if (info.marked.find(' ') != std::string::npos) return {};
    return SetConjugeteInfo(entry, info);
}

// Reads what makeFormList wrote, without freeing the block. A zero length or a record running past
// `size` ends the reading, and the forms read so far are kept.
std::vector<ConjugationForm> readFormList(Handle list, unsigned long size) {
    std::vector<ConjugationForm> out;
    if (!list) return out;
    const char* p = static_cast<const char*>(GlobalLock(list));
    for (std::size_t at = 0; at + 3 <= size;) {
        std::uint16_t n;
        std::memcpy(&n, p + at, 2);
        if (n == 0 || at + 3 + n > size) break;
        out.push_back({static_cast<std::uint8_t>(p[at + 2]), std::string(p + at + 3, n - 1)});
        at += 3 + n;
    }
    GlobalUnlock(list);
    return out;
}

namespace {

// Returns kOk with an empty result when the word has no forms to show, so callers must not take an
// empty list for an error.
int katuyo(char* word, std::vector<ConjugationForm>& result) {
    result.clear();
    FilesE files;
    if (OpenFsObjsKihonE(true) != kOk) return kBasicFilesMissing;
    files.open = true;
    if (!ChkMidasiStrE(word)) return kBadArgument;
    std::string key;
    if (ChangeMidasi(word, kKindEJ, key) != kOk || key.empty()) return kBadArgument;

    // Irregular forms.
    std::string text;
    int status = SrchKatuyo(key, text);
    if (status != kOk) return status;
    std::vector<ConjugationForm> irregular;
    bool hasNoun = false, hasAdjective = false, hasVerb = false;
    if (!text.empty()) {
        // The first mark of each group (singular, positive, base) shows that the record covers
        // that part of speech. When all three are there, the entry need not be read at all.
        hasNoun = text.find(":" + sj("単")) != std::string::npos;
        hasAdjective = text.find(":" + sj("原")) != std::string::npos;
        hasVerb = text.find(":" + sj("現")) != std::string::npos;
        status = ProcessKatuyo(text, irregular);
        if (status != kOk) return status;
        // Sorting puts equal forms side by side, which unique needs, and also puts the irregular
        // forms in code order.
        std::sort(irregular.begin(), irregular.end(), [](const auto& a, const auto& b) {
            return a.code != b.code ? a.code < b.code : a.text < b.text;
        });
        irregular.erase(std::unique(irregular.begin(), irregular.end()), irregular.end());
        if (hasNoun && hasAdjective && hasVerb) {
            result = irregular;
            return kOk;
        }
    }
    const bool haveIrregular = !irregular.empty();
    auto fallback = [&](int otherwise) {
        if (haveIrregular) result = irregular;
        return haveIrregular ? kOk : otherwise;
    };

    // The headword the word belongs to.
    std::string entry;
    int lastRule = 0;
    bool found = false;
    // The first pass tries the word as given; later ones try the candidates. Every `continue`
    // moves on to the next rule, since lastRule has already been raised.
    for (bool first = true;; first = false) {
        std::string candidate = key;
        int rule = 0, bits = 0;
        if (!first) {
            GetOriginalForm(key, candidate, lastRule + 1, &rule, &bits);
            if (rule == 0) break;
            lastRule = rule;
        }
        std::uint32_t block = kNoBlockBasic;
        status = GetIdxKihon(kKindEJ, candidate, &block);
        if (status != kOk) return status;
        if (block == kNoBlockBasic) continue;
        std::uint16_t count = 0;
        std::vector<std::uint32_t> offsets;
        status = GetDicOffImi(kKindEJ, kBasic, candidate, block, &count, offsets);
        if (status != kOk) return status;
        if (offsets.empty()) continue;
        std::string kept;
        for (auto off : offsets) {
            std::vector<unsigned char> record;
            status = GetDicData(nullptr, kKindEJ, kBasic, off, record);
            if (status != kOk) return status;
            std::string r(record.begin(), record.end());
            if (LookForDousi(r)) {
                // Records of the same headword are joined into one entry, the later ones without
                // their first two bytes. Records with no noun, adjective or verb label are left
                // out.
                kept += kept.empty() ? r : r.substr(std::min<std::size_t>(2, r.size()));
            } else if (offsets.size() == 1 && !haveIrregular) {
                return kOk;
            }
        }
        if (first) {
            if (kept.empty()) return kOk;
            entry = kept;
            found = true;
            break;
        }
        // A candidate counts only if its entry has a part of speech that the rule can yield. If
        // "city" is labelled only as a noun, "cities" is turned down at rule 14, which is for
        // verbs, and accepted at rule 17, which is for nouns.
        if (!kept.empty() && (DscvHinsi(kept) & bits)) {
            entry = kept;
            found = true;
            break;
        }
        if (kept.empty() && rule == 17) return kOk;
    }
    if (!found) return fallback(kOk);

    HeadwordInfo info;
    if (!GetOneMidasiInfo(entry, info)) return fallback(kNoMemory);
    if (info.marked.find(' ') != std::string::npos) return kOk;
    std::vector<ConjugationForm> regular = SetConjugeteInfo(entry, info);
    if (!haveIrregular) {
        result = regular;
        return kOk;
    }
    result = irregular;
    // The regular items of each part of speech the irregular record leaves out, first set only.
    auto addPart = [&](std::uint8_t from, std::uint8_t to) {
        // The builders add each part of speech as one unbroken run, so copying starts at the first
        // code in the range and ends at `to` or at the first code outside it.
        bool inside = false;
        for (const auto& f : regular) {
            if (f.code >= from && f.code <= to) {
                inside = true;
                result.push_back(f);
                if (f.code == to) return;
            } else if (inside) {
                return;
            }
        }
    };
    if (!hasNoun) addPart(kFormSingular, kFormPlural);
    if (!hasAdjective) addPart(kFormPositive, kFormSuperlative);
    if (!hasVerb) addPart(kFormBase, kFormPresentParticiple);
    return kOk;
}

}  // namespace

// Returns the forms in a new block that passes to the caller. Both outputs are cleared before the
// word is checked, so they hold no stale values when a later step fails.
int GetKatuyo(char* word, unsigned long* size, Handle* list) {
    if (!size || !list) return kBadArgument;
    *size = 0;
    *list = nullptr;
    if (!word) return kBadArgument;
    int status = CheckInMP(7);
    if (status != kOk) return status;
    std::vector<ConjugationForm> forms;
    try {
        status = katuyo(word, forms);
    } catch (const std::bad_alloc&) {
        status = kNoWorkBuffer;
    }
    if (status == kOk) {
        bool ok;
        *list = makeFormList(forms, *size, ok);
        if (!ok) status = kNoMemory;
    }
    CheckOutMP(7);
    return status;
}

}  // namespace ejdict
