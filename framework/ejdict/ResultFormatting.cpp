// The front's text operations: record tags into plain text or named markers, the indented
// layout of a meaning text with its coloured and bold style runs, and the result file.
#include "framework/ejdict/TarselDictionaryManager.h"

#include "framework/ejdict/ByteOrder.h"
#include "framework/ejdict/UserDictionary.h"

#include "platform/MacJapanese.h"

#include <cstring>
#include <map>
#include <unistd.h>

namespace ejdict {

namespace {

constexpr char kCR = '\r';
constexpr unsigned char kEsc = 0x1B;

// The tables below are UTF-8 literals, while record text is Mac Japanese bytes, so each literal
// has to pass through here before it is searched for or inserted.
std::string sj(const char* utf8) { return platform::macjapanese::fromUtf8(utf8).bytes; }

// Reads the two bytes at i as one number, high byte first: F5 D4 gives 0xF5D4. The result is 0
// when the lead byte is neither F4 nor F5, or when fewer than two bytes are left, so callers can
// switch on it without a bounds check.
unsigned tagAt(const std::string& t, std::size_t i) {
    if (i + 1 >= t.size()) return 0;
    auto a = static_cast<unsigned char>(t[i]), b = static_cast<unsigned char>(t[i + 1]);
    return a == 0xF4 || a == 0xF5 ? a << 8 | b : 0;
}

struct Named {
    const char* plain;
    const char* named;
};

const std::map<unsigned, Named>& metaKeys() {
    static const std::map<unsigned, Named> m = {
        {0xF4A4, {"", "【添え字下付き】"}},
        {0xF4B5, {"(", "【添え字上付き】"}},
        {0xF4D0, {")", "【添え字なし】"}},
        {0xF5A7, {"", "【無視】"}},
        {0xF5B1, {"", "【ボールド】"}},
        {0xF5B6, {"", "【日本語ボールド指定開始】"}},
        {0xF5B7, {"", "【日本語ボールド指定終了】"}},
        {0xF5B8, {"", "【イタリック】"}},
        {0xF5B9, {"", "【ボールド・イタリック】"}},
        {0xF5BC, {"", "【書体指定終了】"}},
        {0xF5BD, {"", "【ニュースゴシック】"}},
        {0xF5C1, {"", "【ローマン(標準書体)】"}},
        {0xF5C2, {"", "【スモールキャピタル】"}},
        {0xF5C5, {"", "【不明１：指定終了】"}},
        {0xF5C6, {"", "【不明１：指定開始】"}},
        {0xF5CA, {"", "【不明２：指定終了】"}},
        {0xF5CB, {"", "【不明２：指定開始】"}},
        {0xF5D0, {"", "【複合語の英訳で語義番号を伴うもの】"}},
        {0xF5D1, {"", "【見出し】"}},
        {0xF5D2, {"", "【語源】"}},
        {0xF5D3, {"", "【品詞】"}},
        {0xF5D4, {"", "【訳語】"}},
        {0xF5D5, {"", "【用例･句例】"}},
        {0xF5D6, {"", "【成句･文例】"}},
        {0xF5D7, {"", "【囲み、表、その他の解説・注記】"}},
        {0xF5D8, {"", "【和訳：用例】"}},
        {0xF5D9, {"", "【追い込み派生語、発音】"}},
        {0xF5E3, {"", "【品詞：成句】"}},
        {0xF5E4, {"", "【訳語：成句】"}},
        {0xF5E5, {"", "【用例：成句】"}},
        {0xF5E7, {"", "【解説：成句】"}},
        {0xF5E8, {"", "【句例：英文】"}},
        {0xF5E9, {"", "【文例：英文】"}},
    };
    return m;
}

// Goes through the text once and continues behind each replacement, so a replacement is not
// searched again. ReplaceString differs: it starts from the front every time.
void replaceAll(std::string& t, const std::string& from, const std::string& to) {
    for (std::size_t at = t.find(from); at != std::string::npos; at = t.find(from, at + to.size())) t.replace(at, from.size(), to);
}

}  // namespace

// "out.txt" gives "out.txt.styl".
std::string styleSidecarPath(const std::string& resultFile) { return resultFile + ".styl"; }

// Mode 0 puts in the plain form of a tag, any other mode its named marker. Tags missing from the
// table stay in the text.
std::string TarselDictionaryManager::ConvertMetaKey(std::string text, int mode) {
    if (text.size() <= 1) return text;
    for (std::size_t i = 0; i + 1 < text.size();) {
        auto it = metaKeys().find(tagAt(text, i));
        if (it != metaKeys().end()) {
            std::string by = mode == 0 ? it->second.plain : sj(it->second.named);
            text.replace(i, 2, by);
            // After an empty replacement the next tag may have slid to i, so it must be looked at
            // before moving on. An inserted "(" or marker does not start with F4 or F5 and is
            // passed on the next round, so this cannot loop.
            if (by.size() != 2) continue;  // a changed length: the same position again
        }
        if (static_cast<unsigned char>(text[i]) == kEsc) text[i] = ' ';
        ++i;
    }
    return text;
}

// Works through the plain forms: F4 B5 and F4 D0 become "(" and ")", and the range between them is
// then cut. "x", F4 B5, "2", F4 D0 turns into "x(2)" and ends as "x". Parentheses that were
// already in the text are cut with their contents too.
std::string TarselDictionaryManager::RemoveMetaKey(std::string text) {
    text = ConvertMetaKey(std::move(text), 0);
    RemoveWordByRange(text, "(", ")");
    return text;
}

// Cuts from the first opening text to the nearest closing text behind it, both included, until no
// pair is left. An opening text without a closing one stays. Two empty texts would match at 0 and
// erase nothing forever, hence the check.
void TarselDictionaryManager::RemoveWordByRange(std::string& text, const std::string& open, const std::string& close) {
    if (open.empty() || close.empty()) return;
    for (;;) {
        std::size_t a = text.find(open);
        if (a == std::string::npos) return;
        std::size_t b = text.find(close, a + open.size());
        if (b == std::string::npos) return;
        text.erase(a, b + close.size() - a);
    }
}

std::string TarselDictionaryManager::ReplaceString(std::string text, const std::string& from, const std::string& to) {
    // Every search starts again from the start; an empty pattern, or a replacement that holds
    // the pattern, would never end and is left alone.
    if (from.empty() || to.find(from) != std::string::npos) return text;
    try {
        // Restarting at the front also catches matches that a replacement creates: removing "ab"
        // from "aabb" leaves "ab", which goes in the next round.
        for (std::size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
    } catch (const std::exception&) {
    }
    return text;
}

std::string TarselDictionaryManager::GetHeadLine(std::string text) {
    std::size_t cr = text.find(kCR);
    return cr == std::string::npos ? text : text.substr(0, cr);
}

// Runs differ only in start, face and colour; the font metrics are the manager's own. The start is
// a byte offset into the text, and the face is a bit set: 1 is bold, 3 is bold with italic.
ScrpSTElement TarselDictionaryManager::run(std::int32_t start, std::uint8_t face, RGBColor color) const {
    return ScrpSTElement{start,
                         static_cast<std::int16_t>(lineHeight_),
                         static_cast<std::int16_t>(ascent_),
                         static_cast<std::int16_t>(fontNumber_),
                         face,
                         0,
                         static_cast<std::int16_t>(fontSize_),
                         color};
}

// Works in two passes whose order matters. The first turns layout tags into line breaks and
// indents, which shifts everything behind them. The second removes the style tags and notes a run
// at each place, so its offsets already fit the returned text. The runs stay in styleRuns_, where
// OutputResultFile picks them up.
std::string TarselDictionaryManager::OutputResult(std::string t) {
    if (t.empty()) return {};
    replaceAll(t, sj("さし絵)"), ")");
    replaceAll(t, sj("さし絵》"), sj("》"));
    replaceAll(t, sj("さし絵."), ".");
    replaceAll(t, sj("[表]"), "");

    // Layout: tags into line breaks and indents.
    const std::string b8(8, ' '), b14(14, ' '), b4(4, ' ');
    bool afterIgnore = false;  // the next F5 D3 after an F5 A7 adds no line
    // A line break for position i, left out when one already stands directly before it, so that no
    // blank line arises.
    auto brk = [&](std::size_t i) { return i == 0 || t[i - 1] != kCR ? std::string(1, kCR) : std::string(); };
    if (t.size() > 1) {
        for (std::size_t i = 0; i + 1 < t.size();) {
            unsigned tag = tagAt(t, i);
            std::string by;
            bool replace = true;
            switch (tag) {
            case 0xF4A4:
            case 0xF4B5: by = "("; break;
            case 0xF4D0: by = ")"; break;
            // Drops the tag and the next line break, wherever that is, which joins the two lines.
            // The flag keeps a following F5 D3 from splitting them again.
            case 0xF5A7: {
                t.erase(i, 2);
                std::size_t cr = t.find(kCR, i);
                if (cr != std::string::npos) t.erase(cr, 1);
                afterIgnore = true;
                continue;  // the same position again
            }
            case 0xF5C5:
            case 0xF5CA:
            case 0xF5CB: break;
            // Takes the two-byte spaces (81 40) out of the text up to the next ")", or up to the
            // end if there is none. The tag itself is then replaced by nothing.
            case 0xF5C6: {
                std::size_t close = t.find(')', i + 2);
                std::string span = t.substr(i + 2, close == std::string::npos ? std::string::npos : close - i - 2);
                replaceAll(span, "\x81\x40", "");
                t.replace(i + 2, close == std::string::npos ? std::string::npos : close - i - 2, span);
                break;
            }
            case 0xF5D0:
            case 0xF5D2:
            case 0xF5E3:
            case 0xF5E8:
            case 0xF5E9: by = b8; break;
            case 0xF5D3:
                if (!afterIgnore) by = std::string(1, kCR);
                afterIgnore = false;
                break;
            // The layout depends on what follows: the tag at i + 2 and the byte behind that tag.
            // Before F5 B1 a capital letter gets another line break, anything else an indent of 8.
            // Before F5 BD a "1" follows directly, while other text is set off by one more break.
            // The F5 C9 inserted there matches no case of this pass and waits for the style pass,
            // which turns it into a colour.
            case 0xF5D4: {
                by = brk(i);
                unsigned next = tagAt(t, i + 2);
                unsigned char after = i + 4 < t.size() ? static_cast<unsigned char>(t[i + 4]) : 0;
                if (next == 0xF5B1) by += after >= 'A' && after <= 'Z' ? std::string(1, kCR) : b8;
                else if (next == 0xF5BD) by += (after == '1' ? std::string() : std::string(1, kCR)) + "\xF5\xC9" + b4;
                break;
            }
            case 0xF5D5:
            case 0xF5E4: by = brk(i) + b14; break;
            case 0xF5D6: by = brk(i) + b8; break;
            // Indents at the start of a line only; in the middle of a line the tag just
            // disappears.
            case 0xF5D7: by = i > 0 && t[i - 1] == kCR ? b14 : std::string(); break;
            case 0xF5D8: by = b4; break;
            case 0xF5D9:
            case 0xF5E5:
            case 0xF5E7: by = b14; break;
            default: replace = false; break;
            }
            if (replace) t.replace(i, 2, by);
            if (i < t.size() && static_cast<unsigned char>(t[i]) == kEsc) t[i] = ' ';
            ++i;
        }
    }

    // Styles: runs of face and colour, the tags that set them removed.
    styleRuns_.clear();
    RGBColor color = contentsColor_;
    bool newLine = true;
    if (t.size() > 1) {
        for (std::size_t i = 0; i + 1 < t.size();) {
            auto at = static_cast<std::int32_t>(i);
            // Each line starts with a plain run in the contents colour, so colours and faces do
            // not carry over from the line before. A tag at the line start adds its own run with
            // the same offset behind this one.
            if (newLine) {
                color = contentsColor_;
                styleRuns_.push_back(run(at, 0, color));
            }
            unsigned tag = tagAt(t, i);
            bool stay = false, clearsLine = false;
            switch (tag) {
            case 0xF5B1:
            case 0xF5B6:
            case 0xF5BD:
            case 0xF5C2:
                t.erase(i, 2);
                // A directly following F5 B1 would ask for the same face. It goes here because the
                // step after the switch would land inside it and leave it in the text.
                if (tagAt(t, i) == 0xF5B1) t.erase(i, 2);
                styleRuns_.push_back(run(at, 1, color));
                break;
            case 0xF5B7:
            case 0xF5BC:
            case 0xF5C1:
                t.erase(i, 2);
                styleRuns_.push_back(run(at, 0, color));
                // Another tag can follow an end tag directly, so the same position is examined
                // again.
                stay = true;
                break;
            case 0xF5B8:
                t.erase(i, 2);
                styleRuns_.push_back(run(at, 3, color));
                break;
            case 0xF5B9:
                t.erase(i, std::min<std::size_t>(4, t.size() - i));
                styleRuns_.push_back(run(at, 3, color));
                break;
            // The mark the layout pass set before an F5 BD translation. The colour is kept for the
            // bold run that follows and lasts until the next line resets it.
            case 0xF5C9:
                color = subIndexColor_;
                t.erase(i, 2);
                styleRuns_.push_back(run(at, 0, color));
                clearsLine = true;
                break;
            case 0xF5D1:
                color = indexColor_;
                t.erase(i, 2);
                styleRuns_.push_back(run(at, 1, color));
                stay = clearsLine = true;
                break;
            default: break;
            }
            // True when a line break is at i, so that the next round begins a line. The two colour
            // tags suppress this, as otherwise the plain run of a new line could follow theirs at
            // once.
            newLine = !clearsLine && i < t.size() && t[i] == kCR;
            if (!stay) ++i;
        }
    }
    formatted_ = t;
    return t;
}

// Call it after OutputResult with the text that returned, since the runs written beside the file
// are those of the last formatting.
bool TarselDictionaryManager::OutputResultFile(const FSSpec* file, std::string text) {
    if (!file || !file->path[0]) return false;
    const std::string path = file->path;
    DeleteFile(path.c_str());
    if (!CreateFile(file, 0x74747874 /* 'ttxt' */, 0x54455854 /* 'TEXT' */)) return false;
    bool ok = false;
    // This mode opens an existing file without creating one, so the text goes into the file
    // CreateFile has just made.
    if (std::FILE* f = std::fopen(path.c_str(), "r+b")) {
        ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        // Closing flushes the buffer and can fail even after a full write. It comes first in the
        // expression so that the file is closed in either case.
        ok = std::fclose(f) == 0 && ok;
    }
    // The styles beside it, in the layout of the 'styl' resource (see the header).
    std::string styl;
    auto count = static_cast<std::uint16_t>(styleRuns_.size());
    styl.append(reinterpret_cast<const char*>(&count), 2);
    for (const auto& r : styleRuns_) styl.append(reinterpret_cast<const char*>(&r), sizeof r);
    replaceFileContents(styleSidecarPath(path), styl);
    return ok;
}

}  // namespace ejdict
