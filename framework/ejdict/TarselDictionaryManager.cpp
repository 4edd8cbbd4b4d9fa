/*
 * Runs searches against the dictionary library and turns the answers into Shift-JIS text for
 * display. A search copies its key into a writable buffer, gets back a size and a memory block,
 * decodes the block into strings and releases it. Meaning text then passes through OutputResult
 * and OutputResultFile, and the English search can retry with the conjugated forms of a word.
 * Lists, search keys, records and result text are members that later searches overwrite, so a
 * caller must read them before starting the next one. InitializeDictionaries has to succeed first;
 * until then searches give false or empty text, and GetOrigin gives back its word.
 */
#include "framework/ejdict/TarselDictionaryManager.h"

#include "framework/ejdict/Conjugation.h"
#include "framework/ejdict/DictionaryLibrary.h"
#include "framework/ejdict/LibraryLayout.h"
#include "framework/ejdict/MbcClass.h"
#include "framework/ejdict/ResultLists.h"

#include "platform/MacJapanese.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace ejdict {

namespace {

constexpr std::size_t kWorkBuffer = 4096;
// In bytes, not characters: a key of two-byte characters can hold at most 127 of them.
constexpr std::size_t kMaxKey = 255;

// The library changes keys in place, so each call gets a copy in a buffer of its own.
std::vector<char> buffer(const std::string& text) {
    // Zero-filled and at least one byte longer than the text, so the copy below is terminated
    // whatever the length. The 4096 bytes give the library room to lengthen a key while it
    // rewrites it.
    std::vector<char> b(std::max(kWorkBuffer, text.size() + 1), '\0');
    std::memcpy(b.data(), text.data(), text.size());
    return b;
}

// Literals in this source are UTF-8 while labels and records are Shift-JIS, so a literal must be
// converted before it is compared with them or joined to them.
std::string sj(const char* utf8) { return platform::macjapanese::fromUtf8(utf8).bytes; }

// Indexed directly by the form code of a conjugation list, 1 to 10. Entry 0 is null, so a code
// must be range-checked before it is used here.
const char* const kInflectionLabels[11] = {
    nullptr,
    " [名　詞：単数形]",
    " [名　詞：複数形]",
    " [形容詞：原　級]",
    " [形容詞：比較級]",
    " [形容詞：最上級]",
    // The base form is the verb's plain form, not a participle.
    " [動　詞：原　形]",
    " [動　詞：三単現]",
    " [動　詞：過去形]",
    " [動　詞：過去分詞]",
    " [動　詞：現在分詞]",
};

// One byte that can lead a two-byte character is enough to make the whole text Japanese.
bool isJapaneseText(const std::string& s) {
    for (unsigned char c : s)
        if (_ismbblead(c)) return true;
    return false;
}

// Going byte by byte cannot split a character, because the second byte of a Shift-JIS pair is 0x40
// or higher and a blank is 0x20. Full-width blanks stay.
std::string withoutBlanks(std::string s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out += c;
    return out;
}

}  // namespace

TarselDictionaryManager::~TarselDictionaryManager() {
    // EndAPI is called only to match an InitAPI that succeeded.
    if (initialised_) EndAPI();
}

bool TarselDictionaryManager::InitializeDictionaries(const std::string& folder, const std::string&, const std::string&,
                                                     const FSSpec* resultFile) {
    // Stored before the library is started, so the result file is known even if the start fails.
    // With null the earlier value stays.
    if (resultFile) resultFile_ = *resultFile;
    try {
        int status = InitAPI(folder.c_str(), nullptr, nullptr);
        if (status == kOk) initialised_ = 1;
        else std::printf("error: InitializeDictionaries\n");
    } catch (...) {
        // An exception from the library ends here and is reported to the caller as false.
        initialised_ = 0;
    }
    return initialised_ != 0;
}

bool TarselDictionaryManager::SetIndexColor(std::uint16_t r, std::uint16_t g, std::uint16_t b) {
    return setColor(indexColor_, r, g, b);
}
bool TarselDictionaryManager::SetSubIndexColor(std::uint16_t r, std::uint16_t g, std::uint16_t b) {
    return setColor(subIndexColor_, r, g, b);
}
bool TarselDictionaryManager::SetContentsColor(std::uint16_t r, std::uint16_t g, std::uint16_t b) {
    return setColor(contentsColor_, r, g, b);
}
bool TarselDictionaryManager::setColor(RGBColor& c, std::uint16_t r, std::uint16_t g, std::uint16_t b) {
    // A component of 65535 refuses the whole colour and keeps the old one; 65534 is the highest
    // value accepted. The default index colour, with red at 65535, therefore cannot be set again
    // through this call.
    if (r == 65535 || g == 65535 || b == 65535) return false;
    c = {r, g, b};
    return true;
}

bool TarselDictionaryManager::SetFontAttribute(std::string fontName, std::uint32_t size, std::uint32_t ascent,
                                               std::uint32_t lineHeight) {
    fontName_ = std::move(fontName);
    fontSize_ = size;
    ascent_ = ascent;
    lineHeight_ = lineHeight;
    return true;
}

// ---- headwords -----------------------------------------------------------------------------

// Runs one list-returning library call on a copy of the key, decodes its list and releases it.
template <typename Call, typename Decode>
bool TarselDictionaryManager::listCall(const std::string& key, Call call, Decode decode) {
    if (!initialised_ || key.size() > kMaxKey) return false;
    auto b = buffer(key);
    unsigned long size = 0;
    Handle block = nullptr;
    if (call(b.data(), &size, &block) != kOk) return false;
    // The decoder must copy what it needs, since the block is released right after it. With size 0
    // the decoders return before clearing, so the list of the previous search stays and only the
    // false result tells the caller that nothing was found.
    decode(size, block);
    if (block) DisposeHandle(block);
    return size != 0;
}

bool TarselDictionaryManager::GetMidashiE(std::string key) {
    return listCall(
        key, [](char* k, unsigned long* size, Handle* block) { return SerchMidasiE(k, 0, size, block, kBasic); },
        [this](unsigned long size, Handle block) { DecodeMidashiData(size, block); });
}

bool TarselDictionaryManager::GetMidashiJ(std::string key) {
    return listCall(
        key, [](char* k, unsigned long* size, Handle* block) { return SerchMidasiJ(k, size, block, kBasic); },
        [this](unsigned long size, Handle block) { DecodeMidashiData(size, block); });
}

// The block is a row of entries, each a 16-bit length in host order followed by that many bytes.
// An entry "abc" takes 5 bytes, so the next one starts at offset 5.
bool TarselDictionaryManager::DecodeMidashiData(unsigned long size, Handle block) {
    if (size == 0 || !initialised_ || !block) return false;
    midashi_.clear();
    const char* p = static_cast<const char*>(GlobalLock(block));
    // Reading stops at the smallest of the reported size, the real size of the block and 65535, so
    // a wrong size cannot lead past the memory.
    std::size_t limit = std::min<std::size_t>({static_cast<std::size_t>(size), GetHandleSize(block), std::size_t{0xFFFF}});
    for (std::size_t at = 0; at + 2 <= limit;) {
        std::uint16_t n;
        std::memcpy(&n, p + at, 2);
        // An entry that claims more bytes than are left ends the list; the entries before it are
        // kept.
        if (at + 2 + n > limit) break;
        midashi_.push_back(ConvertMetaKey(std::string(p + at + 2, n), 0));
        at += 2 + n;
    }
    GlobalUnlock(block);
    return true;
}

std::size_t TarselDictionaryManager::CountMidashiData() { return initialised_ ? midashi_.size() : 0; }

std::string TarselDictionaryManager::GetMidashiData(std::size_t i) {
    // An index out of range gives empty text, so callers should bound their loop with
    // CountMidashiData.
    if (!initialised_ || i >= midashi_.size()) return {};
    return midashi_[i];
}

// Cuts the bracketed part and whatever follows the first comma, then drops marks that are not part
// of the word. "run [ran]" becomes "run", "go, went" becomes "go", and "colo(u)r" becomes
// "colour", because only the parentheses go and not what they enclose.
std::string TarselDictionaryManager::ExtractKeywordFromMidashiData(std::string label) {
    // Character by character: the first "[", the last "]", the first "," among single bytes.
    std::size_t open = std::string::npos, close = std::string::npos, comma = std::string::npos;
    // Pairs must be stepped over whole, because a second byte can equal a bracket: "ー" is 81 5B,
    // and 5B alone is "[". A lead byte without a valid second byte counts as a single byte.
    auto charLength = [&](std::size_t i) -> std::size_t {
        auto b = static_cast<unsigned char>(label[i]);
        if (_ismbblead(b) && i + 1 < label.size()) {
            auto t = static_cast<unsigned char>(label[i + 1]);
            if (t >= 0x40 && t <= 0xFC) return 2;
        }
        return 1;
    };
    for (std::size_t i = 0; i < label.size();) {
        std::size_t n = charLength(i);
        if (n == 1) {
            if (label[i] == '[' && open == std::string::npos) open = i;
            if (label[i] == ']') close = i;
            if (label[i] == ',' && comma == std::string::npos) comma = i;
        }
        i += n;
    }
    std::string text = label;
    if (open != std::string::npos && close != std::string::npos) {
        // Normally the span from the first "[" to the last "]" goes. If the last "]" stands before
        // the "[", the text is cut from "[" on, unless the two touch as in "][", which leaves it
        // unchanged.
        if (close > open) text.erase(open, close - open + 1);
        else if (close + 1 != open) text.erase(open);
    }
    if (comma != std::string::npos && comma < text.size()) text.resize(comma);
    // Decided after the cuts, so Japanese inside the brackets does not count. "ice-cream [アイス]" is
    // treated as English here and keeps its hyphen.
    const bool japanese = isJapaneseText(text);
    std::string keyword;
    for (std::size_t i = 0; i < text.size();) {
        auto b = static_cast<unsigned char>(text[i]);
        if (_ismbblead(b) && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x40 &&
            static_cast<unsigned char>(text[i + 1]) <= 0xFC) {
            if (japanese && b == 0x81 && static_cast<unsigned char>(text[i + 1]) == 0x7E) {
                i += 2;
                continue;
            }
            keyword.append(text, i, 2);
            i += 2;
            continue;
        }
        // Blanks and hyphens are dropped only from Japanese text; in English they belong to the
        // keyword.
        bool drop = b == '(' || b == ')' || b == '*' || b == kLabelSeparator || (japanese && (b == ' ' || b == '-'));
        if (!drop) keyword += static_cast<char>(b);
        ++i;
    }
    // Each pass removes one blank of a double, so "a   b" ends as "a b". The loops after it trim
    // blanks and control bytes from both ends.
    for (std::size_t at; (at = keyword.find("  ")) != std::string::npos;) keyword.erase(at, 1);
    while (!keyword.empty() && static_cast<unsigned char>(keyword.front()) < 0x21) keyword.erase(0, 1);
    while (!keyword.empty() && static_cast<unsigned char>(keyword.back()) < 0x21) keyword.pop_back();
    return keyword;
}

// ---- conjugation ---------------------------------------------------------------------------

bool TarselDictionaryManager::GetInflection(std::string word) {
    return listCall(word, GetKatuyo, [this](unsigned long size, Handle block) { DecodeInflectionData(size, block); });
}

void TarselDictionaryManager::DecodeInflectionData(unsigned long size, Handle block) {
    if (size == 0 || !initialised_ || !block) return;
    inflections_.clear();
    for (const auto& f : readFormList(block, size))
        if (f.code >= 1 && f.code <= 10) inflections_.push_back({f.code, f.text, sj(kInflectionLabels[f.code])});
}

std::string TarselDictionaryManager::PickupOriginData(unsigned long size, Handle block) {
    if (size == 0 || !initialised_ || !block) return {};
    for (const auto& f : readFormList(block, size))
        if (f.code == 1 || f.code == 3 || f.code == 6 || f.code == 7) return f.text;
    return {};
}

std::size_t TarselDictionaryManager::CountInflectionData() { return inflections_.size(); }

std::string TarselDictionaryManager::GetPureInflectionData(std::size_t i, std::uint32_t* type) {
    if (i >= inflections_.size()) return {};
    if (type) *type = inflections_[i].type;
    return inflections_[i].word;
}

std::string TarselDictionaryManager::GetInflectionData(std::size_t i, std::uint32_t* type) {
    if (i >= inflections_.size()) return {};
    if (type) *type = inflections_[i].type;
    // The label already begins with a blank, so word and label join directly, and the CR makes
    // each item a line of its own.
    return inflections_[i].word + inflections_[i].label + "\r";
}

std::string TarselDictionaryManager::GetOrigin(std::string word) {
    std::string answer;
    if (initialised_ && word.size() < 256) {
        auto b = buffer(word);
        unsigned long size = 0;
        Handle block = nullptr;
        int status = SerchImiE(b.data(), nullptr, 0, &size, &block, kBasic);
        if (block) DisposeHandle(block);
        // A word that has meanings of its own is its own origin; conjugation is consulted only
        // when this search finds nothing.
        if (status == kOk && size != 0) return word;
        // The first search may have changed the key in place, so the conjugation call needs a
        // fresh copy.
        b = buffer(word);
        block = nullptr;
        size = 0;
        if (GetKatuyo(b.data(), &size, &block) == kOk) answer = PickupOriginData(size, block);
        if (block) DisposeHandle(block);
    }
    // Whatever fails above, the caller gets its own word back rather than empty text.
    return answer.empty() ? word : answer;
}

// Searches the meanings of each conjugated form in list order and returns those of the first form
// that has any. Results of several forms are never mixed.
std::string TarselDictionaryManager::TryAllInflection(std::string word, unsigned char filter) {
    result_.clear();
    if (!initialised_ || word.size() > kMaxKey) return {};
    auto b = buffer(word);
    unsigned long size = 0;
    Handle block = nullptr;
    if (GetKatuyo(b.data(), &size, &block) != kOk || size == 0) {
        if (block) DisposeHandle(block);
        return {};
    }
    auto forms = readFormList(block, size);
    // The forms are already decoded, so the block can go before the searches below ask for blocks
    // of their own.
    DisposeHandle(block);
    for (const auto& f : forms) {
        auto fb = buffer(f.text);
        unsigned long n = 0;
        Handle meanings = nullptr;
        int status = SerchImiE(fb.data(), nullptr, filter, &n, &meanings, kBasic);
        if (status == kOk && n != 0) {
            std::string text = DecodeImiData(true, n, meanings);
            DisposeHandle(meanings);
            return text;
        }
        if (meanings) DisposeHandle(meanings);
    }
    return {};
}

// ---- meanings ------------------------------------------------------------------------------

std::string TarselDictionaryManager::DecodeImiData(bool join, unsigned long size, Handle block) {
    if (size == 0 || !initialised_ || !block) return {};
    formatted_.clear();
    meaningRecords_.clear();
    std::string joined;
    for (std::string record : readRecordList(block, size)) {
        for (auto& c : record) {
            if (c == '\n') c = '\r';
            else if (c == '\0') c = ' ';
        }
        // Two CRs end the record's last line and add an empty one, which separates it from the
        // next record.
        record += "\r\r";
        RemoveWordByRange(record, "\x81\x85", "\x81\x86");
        if (join) joined += record;
        else meaningRecords_.push_back(record);
    }
    return joined;
}

void TarselDictionaryManager::finishMeaning(std::string text) {
    // Empty text leaves both the current result and the result file as they were.
    if (text.empty()) return;
    result_ = OutputResult(text);
    OutputResultFile(&resultFile_, result_);
}

bool TarselDictionaryManager::GetImiE2(std::string key, unsigned char filter, std::string& out) {
    if (!initialised_ || key.size() > kMaxKey) return false;
    // The checks above come first, so a refused call leaves `out` untouched, while any later
    // failure leaves it empty.
    result_.clear();
    out.clear();
    auto b = buffer(key);
    unsigned long size = 0;
    Handle block = nullptr;
    if (SerchImiE(b.data(), nullptr, filter, &size, &block, kBasic) != kOk) return false;
    std::string text;
    if (size == 0) {
        // No entry under the key itself, so its conjugated forms are tried with the same filter.
        text = TryAllInflection(key, filter);
    } else {
        text = DecodeImiData(true, size, block);
        DisposeHandle(block);
    }
    if (text.empty()) return false;
    finishMeaning(text);
    out = result_;
    return !out.empty();
}

bool TarselDictionaryManager::GetImiJ2(std::string key, unsigned char filter, std::string& out) {
    if (!initialised_ || key.size() > kMaxKey) return false;
    result_.clear();
    out.clear();
    auto b = buffer(key);
    unsigned long size = 0;
    Handle block = nullptr;
    if (SerchImiJ(b.data(), nullptr, filter, &size, &block, kBasic) != kOk) return false;
    // Size 0 decodes to empty text, so a search without hits ends in false below; unlike English
    // there is no retry with other forms.
    std::string text = DecodeImiData(true, size, block);
    if (block) DisposeHandle(block);
    if (text.empty()) return false;
    finishMeaning(text);
    out = result_;
    return !out.empty();
}

// The meaning search of either language into the result text and the result file.
bool TarselDictionaryManager::GetImi(bool japanese, std::string key, unsigned char filter, std::string label) {
    if (!initialised_ || key.size() > kMaxKey) return false;
    // Must run before RebuildResultData, which scores the records against the keys this derives
    // from the label.
    MakeSearchKey(key, label);
    auto k = buffer(key), l = buffer(label);
    unsigned long size = 0;
    Handle block = nullptr;
    auto search = japanese ? SerchImiJ : SerchImiE;
    // An empty label is passed as null rather than as a pointer to empty text.
    if (search(k.data(), label.empty() ? nullptr : l.data(), filter, &size, &block, kBasic) != kOk) return false;
    // The records are kept apart here so that those fitting the label can be picked out.
    DecodeImiData(false, size, block);
    if (block) DisposeHandle(block);
    result_ = OutputResult(RebuildResultData());
    OutputResultFile(&resultFile_, result_);
    return size != 0;
}

bool TarselDictionaryManager::GetImiE(std::string key, unsigned char filter, std::string label) {
    return GetImi(false, std::move(key), filter, std::move(label));
}

bool TarselDictionaryManager::NewGetImiE(std::string key, unsigned char filter, std::string label) {
    return GetImiE(std::move(key), filter, std::move(label));
}

bool TarselDictionaryManager::GetImiJ(std::string key, unsigned char filter, std::string label) {
    return GetImi(true, std::move(key), filter, std::move(label));
}

// Unlike GetImiJ, this joins every record found and does no scoring against the label; the label
// only goes to the library search.
bool TarselDictionaryManager::NewGetImiJ(std::string key, unsigned char filter, std::string label) {
    if (!initialised_ || key.size() > kMaxKey) return false;
    result_.clear();
    auto k = buffer(key), l = buffer(label);
    unsigned long size = 0;
    Handle block = nullptr;
    if (SerchImiJ(k.data(), label.empty() ? nullptr : l.data(), filter, &size, &block, kBasic) != kOk) return false;
    std::string text = DecodeImiData(true, size, block);
    if (block) DisposeHandle(block);
    if (text.empty()) return false;
    finishMeaning(text);
    return true;
}

// Splits the label into search keys, the headword first. "abc [x,y;z]" gives abc, x, y and z. The
// key argument is only checked for length.
void TarselDictionaryManager::MakeSearchKey(std::string key, std::string label) {
    if (!initialised_ || key.size() > kMaxKey) return;
    searchKeys_.clear();
    // "ー" has "[" as its second byte, and the bracket search below goes byte by byte, so it would
    // stop inside the character. The half-width form is a single byte.
    std::string w = ReplaceString(label, sj("ー"), sj("ｰ"));
    try {
        std::size_t open = w.find('['), close = w.rfind(']');
        // Without a full pair of brackets, or with "[" at the very start, the whole label is the
        // only key.
        if (open == std::string::npos || close == std::string::npos || open == 0) {
            if (!w.empty()) searchKeys_.push_back(w);
            return;
        }
        std::string before = w.substr(0, open);
        if (!before.empty()) before.pop_back();  // the blank of " ["
        if (!before.empty()) {
            head_ = withoutBlanks(before);
            searchKeys_.push_back(head_);
        }
        std::string inside = close > open ? w.substr(open + 1, close - open - 1) : std::string();
        while (!inside.empty()) {
            // Separators are ranked, not taken by position: a comma anywhere ahead beats a
            // semicolon, and that beats a blank. "a;b,c" therefore gives "a;b" and "c".
            std::size_t at = inside.find(',');
            if (at == std::string::npos) at = inside.find(';');
            if (at == std::string::npos) at = inside.find(' ');
            if (at == std::string::npos) break;
            std::string piece = inside.substr(0, at);
            if (!piece.empty()) searchKeys_.push_back(piece);
            inside.erase(0, at + 1);
        }
        if (!inside.empty()) searchKeys_.push_back(inside);
    } catch (const std::exception&) {
        searchKeys_.push_back(w);
    }
}

// Returns the records that match the most search keys, joined in their order. Scores of 1, 2, 2
// and 0 give the second and third record. With no keys every record scores 0, so all are returned.
std::string TarselDictionaryManager::RebuildResultData() {
    std::string best, all;
    int bestScore = 0;
    head_.clear();
    try {
        for (const auto& r : meaningRecords_) {
            // The record gets the same treatment as the keys, half-width "ｰ" and no blanks, or
            // equal words would not match. Only this copy is changed; the text returned is the
            // original record.
            std::string cleaned = withoutBlanks(ReplaceString(RemoveMetaKey(r), sj("ー"), sj("ｰ")));
            int score = 0;
            for (std::size_t k = 0; k < searchKeys_.size(); ++k) {
                std::string key = withoutBlanks(searchKeys_[k]);
                if (k == 0) {
                    // The first key, normally the headword, counts only if it is found in what
                    // GetHeadLine returns, so a mere mention elsewhere in the record earns
                    // nothing.
                    if (!key.empty() && GetHeadLine(cleaned).find(key) != std::string::npos) ++score;
                } else if (key.size() >= 2 && cleaned.find(key) != std::string::npos) {
                    ++score;
                }
            }
            if (score > bestScore) {
                // A higher score discards everything gathered so far, including the records that
                // scored 0 before the first match.
                best = r;
                bestScore = score;
            } else if (score == bestScore) {
                best += r;
            }
            all += r;
        }
    } catch (const std::exception&) {
    }
    return best.empty() ? all : best;
}

std::string TarselDictionaryManager::GetImiData() { return initialised_ ? formatted_ : std::string(); }

std::string TarselDictionaryManager::GetDebugResult() { return debugResult_; }

}  // namespace ejdict
