#include "outside/jetextengine/JeTextEngine.h"

#include "framework/ejdict/TarselDictionaryManager.h"
#include "translate/stylecheck/JapaneseSentences.h"
#include "translate/stylecheck/QKMecabEngine.h"

#include "platform/MacJapanese.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"
#include "platform/Unicode.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace jetextengine {

namespace mj = platform::macjapanese;

namespace {

// The path plists of the two editions, as textengine reads them.
constexpr const char* kMedicalPathPlist = "/Library/Application Support/Orvantide/Hesperon/HesperonPath.plist";
constexpr const char* kGeneralPathPlist = "/Library/Application Support/Orvantide/ZelkoEiwa/ZelkoPath.plist";

// The meta key in front of a translation in a dictionary record.
constexpr const char* kTranslationMark = "\xF5\xD4";

std::string trimmed(std::string s) {
    const auto blank = [](unsigned char c) { return c <= 0x20; };
    while (!s.empty() && blank(s.back())) s.pop_back();
    std::size_t at = 0;
    while (at < s.size() && blank(s[at])) ++at;
    return s.substr(at);
}

// English for the Japanese punctuation a rendering keeps; nothing for other words.
const char* punctuation(const std::string& surface) {
    static const std::pair<const char*, const char*> table[] = {
        {"。", "."}, {"．", "."}, {"、", ","}, {"，", ","}, {"！", "!"}, {"？", "?"},
        {"「", "\""}, {"」", "\""}, {"『", "\""}, {"』", "\""}, {"（", "("}, {"）", ")"},
        {"・", "/"}, {"：", ":"}, {"；", ";"},
    };
    for (const auto& [japanese, english] : table)
        if (surface == japanese) return english;
    return nullptr;
}

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    if (in.bad()) return std::nullopt;
    return bytes;
}

void printLine(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);  // the quick-translation panel shows the progress as it comes
}

// UTF-16 units of UTF-8 text: positions in the result count them.
std::size_t units(std::string_view utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) == 0x80) continue;
        n += c >= 0xF0 ? 2 : 1;
    }
    return n;
}

bool isHeadUnit(char16_t c) { return c < u'!' || c == u'\u3000'; }

// The byte after the UTF-8 character that starts at `at`.
std::size_t nextCharacter(const std::string& text, std::size_t at) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    return at;
}

bool startsCharacter(const std::string& text, std::size_t at) {
    return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

// A style of the plist: by "ID", else by position, else the first.
const platform::PlistValue* styleNumbered(const platform::PlistArray& styles, std::int64_t n) {
    for (const platform::PlistValue& style : styles)
        if (style.isDict() && style.integerAt("ID") == n) return &style;
    if (n >= 0 && std::size_t(n) < styles.size() && styles[std::size_t(n)].isDict()) return &styles[std::size_t(n)];
    return styles.empty() || !styles.front().isDict() ? nullptr : &styles.front();
}

}  // namespace

std::optional<Options> parseOptions(const std::vector<std::string>& arguments, std::string& error) {
    Options o;
    char pending = 0;
    for (const std::string& arg : arguments) {
        // "-E" takes the text that follows, whatever it looks like.
        if (pending != 'E' && !arg.empty() && arg[0] == '-') {
            if (pending) break;  // the option before has no value
            // Only the letter counts, as with textengine: -medical is -m.
            switch (const char letter = arg.size() > 1 ? arg[1] : 0) {
            case 'e': case 'E': case 'i': case 'I': case 'r': case 's': case 'Y': case 't': case 'p':
            case 'd':  // the general edition's dictionary list: taken and left alone
                pending = letter;
                break;
            case 'm': o.medical = true; break;
            case 'w': o.lookup = true; break;
            case 'y': o.resultOnly = true; break;
            case 'a': case 'j': break;  // no translation memory, no judging here anyway
            default:
                error = "Parameter error";
                return std::nullopt;
            }
            continue;
        }
        switch (pending) {
        case 'e': o.source = arg; break;
        case 'E': o.sourceText = arg; break;
        case 'i': o.stylePlist = arg; break;
        case 'r': o.result = arg; break;
        case 's': o.style = std::atoi(arg.c_str()); break;
        case 'I': o.appletKey = arg; break;
        case 'Y': case 't': case 'p': case 'd': break;
        default:
            error = "Parameter error";
            return std::nullopt;
        }
        pending = 0;
    }
    if (pending) {
        error = "Parameter error";
        return std::nullopt;
    }
    return o;
}

std::vector<Sentence> splitSentences(const std::string& utf8) {
    const std::u16string text = platform::utf8ToUtf16(utf8);
    const std::u16string_view view(text);
    std::vector<Sentence> sentences;
    std::size_t previousEnd = 0;
    for (const stylecheck::SentenceSpan& span : stylecheck::japaneseSentenceSpans(view)) {
        std::size_t start = span.start;
        while (start < span.end && isHeadUnit(view[start])) ++start;
        // A sentence of white space alone translates to nothing: it is left out.
        if (start < span.end)
            sentences.push_back({platform::utf16ToUtf8(view.substr(previousEnd, start - previousEnd)),
                                 platform::utf16ToUtf8(view.substr(start, span.end - start))});
        previousEnd = span.end;
    }
    return sentences;
}

JapaneseDictionary::JapaneseDictionary(const std::filesystem::path& folder)
    : folder_(folder), manager_(std::make_unique<ejdict::TarselDictionaryManager>()) {
    // The library joins the folder and its file names as they stand.
    std::string path = folder.string();
    if (!path.empty() && path.back() != '/') path += '/';
    manager_->InitializeDictionaries(path, "", "", nullptr);
}

JapaneseDictionary::~JapaneseDictionary() = default;

bool JapaneseDictionary::isOpen() const { return manager_->initialised(); }

std::vector<std::string> JapaneseDictionary::candidates(const std::string& word) {
    std::vector<std::string> found;
    if (!isOpen() || word.empty()) return found;
    const mj::Encoded key = mj::fromUtf8(word);
    if (!key.complete) return found;
    if (!manager_->GetImiJ(key.bytes, 0, "")) return found;
    for (const std::string& record : manager_->meaningRecords()) {
        // Records come with their line feeds turned into carriage returns.
        for (std::size_t at = record.find(kTranslationMark); at != std::string::npos;
             at = record.find(kTranslationMark, at)) {
            at += 2;
            const std::size_t end = std::min(record.find('\r', at), record.size());
            const std::string line = manager_->RemoveMetaKey(record.substr(at, end - at));
            std::size_t from = 0;
            while (from <= line.size()) {
                std::size_t cut = line.find_first_of(";,", from);
                if (cut == std::string::npos) cut = line.size();
                std::string english = trimmed(mj::toUtf8(line.substr(from, cut - from)));
                if (!english.empty() && std::find(found.begin(), found.end(), english) == found.end())
                    found.push_back(std::move(english));
                from = cut + 1;
            }
            at = end;
        }
    }
    return found;
}

void UserDictionaries::load(const std::vector<std::filesystem::path>& files) {
    int id = kFirstUserDictionaryID;
    for (const std::filesystem::path& file : files) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* rows = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT src, trn FROM JEuser;", -1, &rows, nullptr) == SQLITE_OK) {
                while (sqlite3_step(rows) == SQLITE_ROW) {
                    const auto* src = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
                    const auto* trn = reinterpret_cast<const char*>(sqlite3_column_text(rows, 1));
                    std::string headword = trimmed(src ? src : ""), translation = trimmed(trn ? trn : "");
                    if (headword.empty() || translation.empty()) continue;
                    longest_ = std::max(longest_, headword.size());
                    // The first dictionary of the style that has the headword wins.
                    entries_.emplace(std::move(headword), Entry{std::move(translation), id});
                }
                files_.emplace_back(id, file);
            }
            sqlite3_finalize(rows);
        }
        sqlite3_close(db);
        ++id;
    }
}

std::optional<UserDictionaries::Found> UserDictionaries::longestAt(const std::string& text, std::size_t at) const {
    for (std::size_t length = std::min(longest_, text.size() - std::min(at, text.size())); length > 0; --length) {
        if (!startsCharacter(text, at + length)) continue;
        const auto it = entries_.find(text.substr(at, length));
        if (it != entries_.end()) return Found{length, it->second.translation, it->second.dictionaryID};
    }
    return std::nullopt;
}

std::optional<UserDictionaries::Found> UserDictionaries::find(const std::string& word) const {
    const auto it = entries_.find(word);
    if (it == entries_.end()) return std::nullopt;
    return Found{word.size(), it->second.translation, it->second.dictionaryID};
}

std::optional<StyleSettings> readStyle(const std::string& stylePlist, std::optional<int> style,
                                       const std::optional<std::string>& appletKey) {
    const auto plist = platform::tryReadPlistFile(stylePlist);
    const platform::PlistArray* styles = plist ? plist->arrayAt("Style") : nullptr;
    if (!styles) return std::nullopt;
    std::int64_t n = 0;
    if (style) {
        n = *style;
    } else if (const platform::PlistDict* selection = plist->dictAt("Selection")) {
        const auto it = selection->find(appletKey.value_or("QM"));
        if (it != selection->end() && it->second.isNumber()) n = it->second.integer();
    }
    StyleSettings settings;
    const platform::PlistValue* chosen = styleNumbered(*styles, n);
    const platform::PlistValue* je = chosen ? chosen->find("JE") : nullptr;
    if (!je || !je->isDict()) return settings;
    if (const platform::PlistArray* names = je->arrayAt("UD"))
        for (const platform::PlistValue& name : *names)
            if (name.isString() && !name.string().empty()) settings.userDictionaries.push_back(name.string());
    settings.options.katakanaAsRomaji = je->stringAt("KATA_ROMAN").value_or("OFF") == "ON";
    const std::string capitals = je->stringAt("ENGM_TITLE_CAP").value_or("head");
    settings.options.titleCapitals = capitals == "all" || capitals == "top" ? capitals : "head";
    return settings;
}

std::optional<std::string> katakanaToRomaji(const std::string& katakana) {
    // Hepburn syllables from U+30A1 (small a) to U+30F6 (small ke).
    static const char* const kSyllables[] = {
        "a",  "a",  "i",  "i",   "u",  "u",  "e",  "e",  "o",  "o",  "ka", "ga", "ki", "gi", "ku", "gu",
        "ke", "ge", "ko", "go",  "sa", "za", "shi", "ji", "su", "zu", "se", "ze", "so", "zo", "ta", "da",
        "chi", "ji", "",  "tsu", "zu", "te", "de", "to", "do", "na", "ni", "nu", "ne", "no", "ha", "ba",
        "pa", "hi", "bi", "pi",  "fu", "bu", "pu", "he", "be", "pe", "ho", "bo", "po", "ma", "mi", "mu",
        "me", "mo", "ya", "ya",  "yu", "yu", "yo", "yo", "ra", "ri", "ru", "re", "ro", "wa", "wa", "i",
        "e",  "o",  "n",  "vu",  "ka", "ke"};
    const std::u16string text = platform::utf8ToUtf16(katakana);
    if (text.empty()) return std::nullopt;
    const auto isVowel = [](char c) { return c == 'a' || c == 'i' || c == 'u' || c == 'e' || c == 'o'; };
    std::string out;
    bool doubleNext = false;
    for (const char16_t c : text) {
        if (c == u'\u30FC') {  // the long mark repeats the vowel before it
            if (!out.empty() && isVowel(out.back())) out += out.back();
            continue;
        }
        if (c < u'\u30A1' || c > u'\u30F6') return std::nullopt;
        if (c == u'\u30C3') {  // small tsu: the next consonant is doubled
            doubleNext = true;
            continue;
        }
        std::string syllable = kSyllables[c - u'\u30A1'];
        const bool smallVowel = c == u'\u30A1' || c == u'\u30A3' || c == u'\u30A5' || c == u'\u30A7' || c == u'\u30A9';
        const bool smallY = c == u'\u30E3' || c == u'\u30E5' || c == u'\u30E7';
        if ((smallVowel || smallY) && out.size() >= 2 && isVowel(out.back())) {
            // Joined to the syllable before: fa, ti, kya, sha, chu, jo.
            out.pop_back();
            const bool palatal = !out.empty() && (out.back() == 'h' || out.back() == 'j');
            if (smallY && palatal) syllable = syllable.substr(1);
            out += syllable;
            continue;
        }
        if (doubleNext && !syllable.empty() && !isVowel(syllable[0])) out += syllable[0] == 'c' ? 't' : syllable[0];
        doubleNext = false;
        out += syllable;
    }
    return out;
}

void WordByWord::capitaliseTitle(const std::string& sentence, Rendering& out) const {
    if (options_.titleCapitals.empty()) return;
    // A title is a sentence without an end mark.
    static const char* const kEndMarks[] = {"。", "．", "！", "？", "!", "?", "."};
    const std::string text = trimmed(sentence);
    for (const char* mark : kEndMarks) {
        const std::string m(mark);
        if (text.size() >= m.size() && text.compare(text.size() - m.size(), m.size(), m) == 0) return;
    }
    // A word alone is a term (a heading of one word, a look-up), not a title: it stays as the
    // dictionary has it.
    if (out.words.size() < 2) return;
    static const char* const kSmallWords[] = {"a",  "an", "and", "as",   "at", "but", "by", "for",
                                              "from", "in", "of",  "on", "or", "the", "to", "with"};
    bool first = true;
    for (std::size_t at = 0; at < out.text.size();) {
        const unsigned char c = static_cast<unsigned char>(out.text[at]);
        if (!std::isalpha(c)) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < out.text.size() && std::isalpha(static_cast<unsigned char>(out.text[end]))) ++end;
        const std::string word = out.text.substr(at, end - at);
        bool upper = first || options_.titleCapitals == "all";
        if (!first && options_.titleCapitals == "head")
            upper = std::find_if(std::begin(kSmallWords), std::end(kSmallWords),
                                 [&](const char* small) { return word == small; }) == std::end(kSmallWords);
        if (upper) out.text[at] = static_cast<char>(std::toupper(c));
        first = false;
        at = end;
    }
}

Rendering WordByWord::render(const std::string& sentence) {
    Rendering out;
    bool glue = true;  // no blank before the next word
    std::size_t pending = 0;  // where the text not yet rendered starts
    if (user_ && !user_->empty()) {
        // The user's headwords first, longest first, wherever they start: MeCab might cut a
        // user's compound into words of its own.
        for (std::size_t at = 0; at < sentence.size();) {
            const auto found = user_->longestAt(sentence, at);
            if (!found) {
                at = nextCharacter(sentence, at);
                continue;
            }
            renderPiece(sentence, pending, at, out, glue);
            RenderedWord word;
            word.sourceStart = units(std::string_view(sentence).substr(0, at));
            word.sourceLength = units(std::string_view(sentence).substr(at, found->length));
            if (!glue) out.text += ' ';
            glue = false;
            word.resultStart = units(out.text);
            out.text += found->translation;
            word.resultLength = units(found->translation);
            word.dictionaryID = found->dictionaryID;
            word.alternatives = {found->translation};
            out.words.push_back(std::move(word));
            at += found->length;
            pending = at;
        }
    }
    renderPiece(sentence, pending, sentence.size(), out, glue);
    capitaliseTitle(sentence, out);
    return out;
}

void WordByWord::renderPiece(const std::string& sentence, std::size_t from, std::size_t to, Rendering& out,
                             bool& glue) {
    if (from >= to) return;
    const std::string piece = sentence.substr(from, to - from);
    const auto nodes = mecab_.parseToNodeWithString(piece);
    if (!nodes) {
        if (!glue) out.text += ' ';
        glue = false;
        RenderedWord word;
        word.sourceStart = units(std::string_view(sentence).substr(0, from));
        word.sourceLength = units(piece);
        word.resultStart = units(out.text);
        out.text += piece;
        word.resultLength = units(piece);
        out.words.push_back(std::move(word));
        return;
    }
    std::size_t at = from;  // bytes of the sentence passed so far
    for (const QKMecabNode& node : *nodes) {
        const std::string& surface = node.surface();
        if (trimmed(surface).empty()) continue;
        const std::size_t found = sentence.find(surface, at);
        if (found == std::string::npos || found + surface.size() > to) continue;  // not the sentence's own text
        RenderedWord word;
        word.sourceStart = units(std::string_view(sentence).substr(0, found));
        word.sourceLength = units(surface);
        at = found + surface.size();

        std::string english;
        if (const char* mark = punctuation(surface)) {
            const bool opening = surface == "「" || surface == "『" || surface == "（";
            if (opening && !out.text.empty()) out.text += ' ';
            english = mark;
            word.dictionaryID = 0;
            word.resultStart = units(out.text);
            glue = opening;
        } else {
            const auto base = node.originalForm();
            const bool hasBase = base && *base != "*" && *base != surface;
            std::optional<UserDictionaries::Found> mine = user_ ? user_->find(surface) : std::nullopt;
            if (!mine && user_ && hasBase) mine = user_->find(*base);
            std::vector<std::string> words;
            if (mine) {
                words = {mine->translation};
            } else {
                words = dictionary_.candidates(surface);
                if (words.empty() && hasBase) words = dictionary_.candidates(*base);
            }
            if (!glue) out.text += ' ';
            glue = false;
            word.resultStart = units(out.text);
            if (words.empty()) {
                const auto romaji = options_.katakanaAsRomaji ? katakanaToRomaji(surface) : std::nullopt;
                english = romaji.value_or(surface);
            } else {
                english = words.front();
                word.dictionaryID = mine ? mine->dictionaryID : kJapaneseSideID;
                if (words.size() > kMaxAlternatives) words.resize(kMaxAlternatives);
                word.alternatives = std::move(words);
            }
        }
        out.text += english;
        word.resultLength = units(english);
        out.words.push_back(std::move(word));
    }
}

std::vector<std::string> WordByWord::lookup(const std::string& query) {
    const std::string word = trimmed(query);
    std::vector<std::string> found = dictionary_.candidates(word);
    if (!found.empty()) return found;
    const auto nodes = mecab_.parseToNodeWithString(word);
    if (nodes && nodes->size() == 1) {
        const auto base = nodes->front().originalForm();
        if (base && *base != "*" && *base != word) found = dictionary_.candidates(*base);
    }
    return found;
}

std::optional<std::filesystem::path> dictionaryFolder(bool medical) {
    const auto paths = platform::tryReadPlistFile(platform::resolveInstallPath(medical ? kMedicalPathPlist : kGeneralPathPlist));
    if (!paths) return std::nullopt;
    const platform::PlistDict* dictionaries = paths->dictAt("DictionaryPath");
    if (!dictionaries) return std::nullopt;
    const auto it = dictionaries->find("OstrelDictionaryFolder");
    if (it == dictionaries->end() || !it->second.isString()) return std::nullopt;
    return platform::resolveInstallPath(it->second.string());
}

std::optional<std::filesystem::path> userDictionaryFolder(bool medical) {
    const auto paths = platform::tryReadPlistFile(platform::resolveInstallPath(medical ? kMedicalPathPlist : kGeneralPathPlist));
    const platform::PlistDict* dictionaries = paths ? paths->dictAt("DictionaryPath") : nullptr;
    if (!dictionaries) return std::nullopt;
    const auto it = dictionaries->find("UserDictionaryFolder");
    if (it == dictionaries->end() || !it->second.isString()) return std::nullopt;
    return platform::resolveInstallPath(it->second.string());
}

namespace {

platform::PlistValue sentenceRecord(const Sentence& s, const Rendering& rendering, bool resultOnly) {
    platform::PlistValue record(platform::PlistDict{});
    record["Rst"] = rendering.text;
    if (resultOnly) return record;
    record["Hd"] = s.head;
    record["Src"] = s.text;
    platform::PlistArray words;
    for (const RenderedWord& w : rendering.words) {
        platform::PlistValue word(platform::PlistDict{});
        word["sPtr"] = static_cast<std::int64_t>(w.sourceStart);
        word["sLen"] = static_cast<std::int64_t>(w.sourceLength);
        word["sPOS"] = 0;
        word["sGPOS"] = 0;
        word["rPtr"] = static_cast<std::int64_t>(w.resultStart);
        word["rLen"] = static_cast<std::int64_t>(w.resultLength);
        word["rPOS"] = 0;
        word["dID"] = w.dictionaryID;
        word["bLen"] = static_cast<std::int64_t>(w.sourceLength);
        platform::PlistArray alternatives;
        for (const std::string& english : w.alternatives) {
            platform::PlistValue alternative(platform::PlistDict{});
            alternative["Wd"] = english;
            alternative["mID"] = w.dictionaryID;
            alternatives.push_back(std::move(alternative));
        }
        word["AltInf"] = std::move(alternatives);
        words.push_back(std::move(word));
    }
    record["PosInf"] = std::move(words);
    // Word by word is no translation: the sentence is marked so.
    record["Sts"] = false;
    record["Dir"] = false;
    record["Jge"] = true;
    return record;
}

// A file's path as the suite names its files, so that it means the same on another machine
// (the information travels with the user's documents): under the installation, from its root
// ("/Library/..."); under the user's home, from "~/"; any other as it stands.
std::string portablePath(const std::filesystem::path& file) {
    const std::filesystem::path absolute = file.lexically_normal();
    for (const auto& [base, prefix] : {std::pair{platform::installationRoot(), std::string("/")},
                                       std::pair{platform::homeDirectory(), std::string("~/")}}) {
        const std::filesystem::path relative = absolute.lexically_relative(base.lexically_normal());
        if (!base.empty() && !relative.empty() && *relative.begin() != "..") return prefix + relative.generic_string();
    }
    return absolute.generic_string();
}

platform::PlistValue dictionaryInfo(const JapaneseDictionary&, const UserDictionaries& user) {
    platform::PlistValue info(platform::PlistDict{});
    // The library's own dictionary is named as the service names its built-in ones.
    info[std::to_string(kJapaneseSideID)] = std::string(kJapaneseSideName);
    for (const auto& [id, file] : user.files()) info[std::to_string(id)] = portablePath(file);
    return info;
}

}  // namespace

int run(const std::vector<std::string>& arguments) {
    std::string error;
    const auto options = parseOptions(arguments, error);
    if (!options) {
        printLine(error);
        return kExitUsage;
    }
    std::string source = options->sourceText.value_or("");
    if (options->source) {
        auto bytes = readFile(*options->source);
        if (!bytes) {
            printLine("Source file error");
            return kExitSourceFile;
        }
        source = std::move(*bytes);
    }
    const auto folder = dictionaryFolder(options->medical);
    if (!folder) {
        printLine(options->medical ? "Hesperon path plist error" : "ZelkoEiwa path plist error");
        return kExitConfiguration;
    }
    JapaneseDictionary dictionary(*folder);
    if (!dictionary.isOpen()) {
        printLine("Dictionary error [" + folder->string() + "]");
        return kExitConfiguration;
    }
    // The style's user dictionaries and options; a style that cannot be read leaves both out.
    UserDictionaries user;
    RenderOptions renderOptions;
    if (options->stylePlist) {
        if (const auto style = readStyle(*options->stylePlist, options->style, options->appletKey)) {
            renderOptions = style->options;
            const auto folder = userDictionaryFolder(options->medical);
            std::vector<std::filesystem::path> files;
            for (const std::string& name : style->userDictionaries)
                // A name, never a path: the list names files of the user-dictionary folder.
                if (folder && name.find('/') == std::string::npos && name != "." && name != "..")
                    files.push_back(*folder / name);
            user.load(files);
        }
    }
    QKMecabEngine mecab(kDefaultMecabDictionary);
    WordByWord engine(dictionary, mecab, &user, renderOptions);
    const std::string text = mj::toUtf8(source);

    platform::PlistValue result(platform::PlistDict{});
    if (options->lookup) {
        platform::PlistArray found;
        // Each dictionary's number, then its candidates: the user's first.
        const auto mine = user.find(trimmed(text));
        if (mine) {
            if (!options->result) printLine(">" + mine->translation + "<");
            found.emplace_back(mine->dictionaryID);
            found.emplace_back(mine->translation);
        }
        bool numbered = false;
        for (std::string& english : engine.lookup(text)) {
            if (mine && english == mine->translation) continue;
            if (!options->result) printLine(">" + english + "<");
            if (!numbered) found.emplace_back(kJapaneseSideID);
            numbered = true;
            found.emplace_back(std::move(english));
        }
        result["Search"] = platform::PlistValue(std::move(found));
        result["DictInfoJE"] = dictionaryInfo(dictionary, user);
    } else {
        const std::vector<Sentence> split = splitSentences(text);
        printLine(std::to_string(split.size()));
        platform::PlistArray sentences;
        for (const Sentence& s : split) {
            const Rendering rendering = engine.render(s.text);
            if (!options->result) printLine(rendering.text);
            sentences.push_back(sentenceRecord(s, rendering, options->resultOnly));
            printLine("C");
        }
        result["Sentence"] = platform::PlistValue(std::move(sentences));
        result["DictInfoJE"] = dictionaryInfo(dictionary, user);
    }
    if (options->result) {
        try {
            platform::writePlistFile(*options->result, result);
        } catch (const std::exception&) {
            printLine("Result plist error");
            return kExitResultFile;
        }
    }
    printLine("1[" + source + "]\n2[]");
    return kExitDone;
}

}  // namespace jetextengine
