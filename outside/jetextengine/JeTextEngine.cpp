/*
 * Translates Japanese text into English, or looks one word up, as a command-line run that reports
 * on stdout and can write a property list. run() reads options and source, opens the dictionaries,
 * then calls Translator::lookup() once or splits the text and calls render() for each sentence.
 * Source text comes in as MacJapanese and is handled as UTF-8; positions are byte offsets while
 * working and UTF-16 units in the result. A user dictionary goes before the compiled lexicon, and
 * the lexicon before the library's dictionary.
 */
#include "outside/jetextengine/JeTextEngine.h"

#include "outside/jetextengine/EnglishWriter.h"
#include "outside/jetextengine/JapaneseReader.h"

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

// Strips bytes up to 0x20 from both ends. The lambda takes unsigned char because the bytes of
// UTF-8 characters would be negative as signed ones and count as blank. The ideographic space is
// three such bytes and stays.
std::string trimmed(std::string s) {
    const auto blank = [](unsigned char c) { return c <= 0x20; };
    while (!s.empty() && blank(s.back())) s.pop_back();
    std::size_t at = 0;
    while (at < s.size() && blank(s[at])) ++at;
    return s.substr(at);
}

// An empty file gives an empty string; nullopt means that it could not be opened or read.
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
    // Continuation bytes add nothing, and a four-byte character adds two, for its surrogate pair:
    // "aあ" is 4 bytes and 2 units.
    std::size_t n = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) == 0x80) continue;
        n += c >= 0xF0 ? 2 : 1;
    }
    return n;
}

// Everything below "!" is a control character or the blank; the ideographic space is the one wide
// character counted with them.
bool isHeadUnit(char16_t c) { return c < u'!' || c == u'\u3000'; }

// The byte after the UTF-8 character that starts at `at`.
std::size_t nextCharacter(const std::string& text, std::size_t at) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    return at;
}

// The end of the text counts as a boundary, so a match may run up to it.
bool startsCharacter(const std::string& text, std::size_t at) {
    return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

// A style of the plist: by "ID", else by position, else the first.
const platform::PlistValue* styleNumbered(const platform::PlistArray& styles, std::int64_t n) {
    // An "ID" match anywhere in the list goes before the position: with IDs 5 and 0, number 0
    // picks the second style. A negative number without a matching ID falls to the first style.
    for (const platform::PlistValue& style : styles)
        if (style.isDict() && style.integerAt("ID") == n) return &style;
    if (n >= 0 && std::size_t(n) < styles.size() && styles[std::size_t(n)].isDict()) return &styles[std::size_t(n)];
    return styles.empty() || !styles.front().isDict() ? nullptr : &styles.front();
}

}  // namespace

std::optional<Options> parseOptions(const std::vector<std::string>& arguments, std::string& error) {
    Options o;
    // The letter of an option that still waits for its value, or 0. Each argument either sets it,
    // as an option that takes a value, or is that value and clears it.
    char pending = 0;
    for (const std::string& arg : arguments) {
        // "-E" takes the text that follows, whatever it looks like.
        if (pending != 'E' && !arg.empty() && arg[0] == '-') {
            // Leaves the loop with pending still set, so the check after the loop reports the
            // error: "-e -m" fails here and does not take "-m" as a file name.
            if (pending) break;  // the option before has no value
            // Only the letter counts, as with textengine: -medical is -m.
            switch (const char letter = arg.size() > 1 ? arg[1] : 0) {
            // These letters take a value; which option it belongs to is settled when the next
            // argument arrives.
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
        // atoi() gives 0 for text that is no number, so such a value asks for style 0.
        case 's': o.style = std::atoi(arg.c_str()); break;
        case 'I': o.appletKey = arg; break;
        // The values of these options are consumed and dropped, so that they are not taken for
        // stray arguments.
        case 'Y': case 't': case 'p': case 'd': break;
        default:
            // A value with no option in front of it: pending is 0 here.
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
    // The sentence finder works on UTF-16 units, so the text is converted once and each piece is
    // turned back into UTF-8.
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
    // The library is searched in MacJapanese. A word whose conversion is not complete is given up,
    // since its key would not be the word that was asked for.
    const mj::Encoded key = mj::fromUtf8(word);
    if (!key.complete) return found;
    if (!manager_->GetImiJ(key.bytes, 0, "")) return found;
    for (const std::string& record : manager_->meaningRecords()) {
        // Records come with their line feeds turned into carriage returns.
        for (std::size_t at = record.find(kTranslationMark); at != std::string::npos;
             at = record.find(kTranslationMark, at)) {
            // Steps over the two bytes of the mark, so the text starts right behind it and the
            // next search cannot find the same mark again.
            at += 2;
            // A translation ends at the carriage return or, without one, at the end of the record:
            // npos is the largest value, so min() picks the size.
            const std::size_t end = std::min(record.find('\r', at), record.size());
            const std::string line = manager_->RemoveMetaKey(record.substr(at, end - at));
            std::size_t from = 0;
            while (from <= line.size()) {
                // Searching bytes is enough here, because the second byte of a two-byte character
                // in this encoding is 0x40 or higher and cannot be ";" or ",". "dog, hound;dog"
                // gives "dog" and "hound", in the order found.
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
    // Numbers follow the position in the list, and a file that does not open still uses one up. If
    // the second of three fails, the third keeps first + 2.
    int id = kFirstUserDictionaryID;
    for (const std::filesystem::path& file : files) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* rows = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT src, trn FROM JEuser;", -1, &rows, nullptr) == SQLITE_OK) {
                while (sqlite3_step(rows) == SQLITE_ROW) {
                    // SQLite's column text is good until the next step, so trimmed() copies it at
                    // once. A NULL column comes as a null pointer and is read as empty, which
                    // skips the row.
                    const auto* src = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
                    const auto* trn = reinterpret_cast<const char*>(sqlite3_column_text(rows, 1));
                    std::string headword = trimmed(src ? src : ""), translation = trimmed(trn ? trn : "");
                    if (headword.empty() || translation.empty()) continue;
                    // In bytes, and it bounds the work of longestAt(). It has to be taken before
                    // the headword is moved into the map.
                    longest_ = std::max(longest_, headword.size());
                    // The first dictionary of the style that has the headword wins.
                    entries_.emplace(std::move(headword), Entry{std::move(translation), id});
                }
                // Listed once its query could be prepared, so the result names just the
                // dictionaries that could be asked.
                files_.emplace_back(id, file);
            }
            sqlite3_finalize(rows);
        }
        // SQLite hands out a handle even when opening fails, so it is closed on both paths.
        // Finalizing a null statement does nothing.
        sqlite3_close(db);
        ++id;
    }
}

std::optional<UserDictionaries::Found> UserDictionaries::longestAt(const std::string& text, std::size_t at) const {
    // Lengths are bytes and go down from the longest headword, so the first hit is the longest.
    // With 東京 and 東京都 as entries, 東京都庁 is tried at 9 bytes first and matches 東京都. The inner min()
    // keeps the subtraction from wrapping when `at` lies behind the end.
    for (std::size_t length = std::min(longest_, text.size() - std::min(at, text.size())); length > 0; --length) {
        // Skips lengths that would cut a character in two. `at` itself must be the start of a
        // character; the callers see to that.
        if (!startsCharacter(text, at + length)) continue;
        const auto it = entries_.find(text.substr(at, length));
        if (it != entries_.end()) return Found{length, it->second.translation, it->second.dictionaryID};
    }
    return std::nullopt;
}

// Matches the whole word, unlike longestAt(), so the length returned is the word's own.
std::optional<UserDictionaries::Found> UserDictionaries::find(const std::string& word) const {
    const auto it = entries_.find(word);
    if (it == entries_.end()) return std::nullopt;
    return Found{word.size(), it->second.translation, it->second.dictionaryID};
}

// The style number comes from the caller, else from the plist's "Selection" under the applet's
// key, else it is 0. Without a "Style" list there is no result at all, whereas a style without a
// "JE" part gives default settings, so the caller can tell the two apart.
std::optional<StyleSettings> readStyle(const std::string& stylePlist, std::optional<int> style,
                                       const std::optional<std::string>& appletKey) {
    const auto plist = platform::tryReadPlistFile(stylePlist);
    const platform::PlistArray* styles = plist ? plist->arrayAt("Style") : nullptr;
    if (!styles) return std::nullopt;
    std::int64_t n = 0;
    if (style) {
        n = *style;
    } else if (const platform::PlistDict* selection = plist->dictAt("Selection")) {
        // "QM" is the key when the caller names none. An entry that is no number is passed over
        // and leaves style 0.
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
    // Just "all" and "top" are taken over; any other value becomes "head", so capitaliseTitle()
    // has three modes to deal with.
    settings.options.titleCapitals = capitals == "all" || capitals == "top" ? capitals : "head";
    return settings;
}

std::optional<std::string> katakanaToRomaji(const std::string& katakana) {
    const std::u16string text = platform::utf8ToUtf16(katakana);
    // One character outside the katakana letters and the long-vowel mark refuses the whole text:
    // スミス goes on to the conversion, ジョン・スミス does not because of its middle dot.
    for (const char16_t c : text)
        if (!((c >= u'\u30A1' && c <= u'\u30F6') || c == u'\u30FC')) return std::nullopt;
    return kanaToRomaji(katakana);
}

// Works on the finished rendering and changes letters in place. An ASCII capital takes as many
// bytes as the small letter, so the word positions already worked out stay right.
void Translator::capitaliseTitle(const std::string& sentence, Rendering& out) const {
    if (options_.titleCapitals.empty()) return;
    // A title is a sentence without an end mark.
    static const char* const kEndMarks[] = {"。", "．", "！", "？", "!", "?", "."};
    const std::string text = trimmed(sentence);
    for (const char* mark : kEndMarks) {
        const std::string m(mark);
        // compare() on the tail of the text; the size test before it keeps the subtraction from
        // wrapping for a text shorter than the mark.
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
            // A first word that is no English word (a name kept as it stands) is the first all
            // the same.
            if (c > 0x20) first = first && at == 0 ? false : first;
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < out.text.size() && std::isalpha(static_cast<unsigned char>(out.text[end]))) ++end;
        const std::string word = out.text.substr(at, end - at);
        bool upper = first || options_.titleCapitals == "all";
        // For "treatment of the disease", "head" gives "Treatment of the Disease", "all" gives
        // "Treatment Of The Disease", and "top" raises just the first word. The list is compared
        // as written, so a small word that already has a capital does not match it.
        if (!first && options_.titleCapitals == "head")
            upper = std::find_if(std::begin(kSmallWords), std::end(kSmallWords),
                                 [&](const char* small) { return word == small; }) == std::end(kSmallWords);
        if (upper) out.text[at] = static_cast<char>(std::toupper(c));
        first = false;
        at = end;
    }
}

namespace {

// What the style's user dictionaries say of a headword, as a sense: a noun, whatever the
// dictionary's part of speech, since the user gives one translation.
LexSense userSense(const std::string& translation) {
    LexSense sense;
    sense.wordClass = WordClass::Noun;
    // The text is put in twice, so that form(0) and form(1) both give the user's wording
    // unchanged.
    sense.english = translation + "|" + translation;
    return sense;
}

// The library's translations of a headword, as noun senses.
std::vector<LexSense> librarySenses(const std::vector<std::string>& english) {
    std::vector<LexSense> senses;
    for (const std::string& e : english) {
        LexSense sense;
        sense.wordClass = WordClass::Noun;
        sense.english = e + "|" + e;
        senses.push_back(std::move(sense));
    }
    return senses;
}

}  // namespace

// Reads the sentence into words, writes English tokens from them, joins the tokens and then works
// out which stretch of English belongs to which source word. The steps depend on each other's
// order: romaji must be in place before the join, positions are counted on the joined text, and
// capitals come last.
Rendering Translator::render(const std::string& sentence) {
    // The first source with an answer wins and the others are not asked, so all senses of a word
    // share one dictionary number. When none has the word, the senses stay empty and the reader
    // has to deal with an unknown word.
    const auto lookUp = [this](const std::string& japanese) {
        Found found;
        if (user_ && !user_->empty()) {
            if (const auto mine = user_->find(japanese)) {
                found.senses.push_back(userSense(mine->translation));
                found.dictionaryID = mine->dictionaryID;
                return found;
            }
        }
        if (lexicon_ && lexicon_->isOpen()) {
            found.senses = lexicon_->find(japanese);
            if (!found.senses.empty()) {
                found.dictionaryID = kSystemJEID;
                return found;
            }
        }
        found.senses = librarySenses(dictionary_.candidates(japanese));
        if (!found.senses.empty()) found.dictionaryID = kJapaneseSideID;
        return found;
    };
    // Marks the stretches covered by user headwords, as byte offset and length. It goes from left
    // to right and takes the longest match at each place, so spans do not overlap. After a miss it
    // moves on by a whole character, which longestAt() needs.
    const auto userSpans = [this](const std::string& text) {
        std::vector<std::pair<std::size_t, std::size_t>> spans;
        if (!user_ || user_->empty()) return spans;
        for (std::size_t at = 0; at < text.size();) {
            const auto found = user_->longestAt(text, at);
            if (!found) {
                at = nextCharacter(text, at);
                continue;
            }
            spans.emplace_back(at, found->length);
            at += found->length;
        }
        return spans;
    };
    JapaneseReader reader(mecab_, lookUp, userSpans, medical_);
    const Reading reading = reader.read(sentence);
    std::vector<Token> tokens = EnglishWriter().write(reading);
    // Unknown katakana in romaji, when the style asks for it.
    for (Token& t : tokens) {
        // Tokens without a source word, and words that are known, keep their text. If the
        // conversion refuses, the katakana stays.
        if (!t.source || t.source->known()) continue;
        if (options_.katakanaAsRomaji)
            if (const auto romaji = katakanaToRomaji(t.text)) t.text = *romaji;
    }
    Rendering out;
    out.text = joinTokens(tokens, !reading.endMark.empty());
    // Each source word once, over the span of the English it became (the blanks as joinTokens
    // puts them).
    std::size_t at = 0;
    // Words are compared by their place in the sentence, since the same word may occur twice in
    // it.
    const auto sameWord = [](const Word& x, const Word& y) { return x.start == y.start && x.length == y.length; };
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        if (t.text.empty()) continue;
        if (at > 0 && !t.glued) ++at;
        const std::size_t begin = at;
        at += t.text.size();
        if (!t.source) continue;
        const Word& w = *t.source;
        // Held to the sentence's size, because substr() throws when the start lies behind the end.
        const std::size_t sourceStart = std::min(w.start, sentence.size());
        // Byte offsets become UTF-16 units by counting what precedes them: a word at byte 6,
        // behind two kanji, starts at unit 2.
        const std::size_t sourceStartUnits = units(std::string_view(sentence).substr(0, sourceStart));
        const std::size_t sourceUnits = units(std::string_view(sentence).substr(sourceStart, w.length));
        // Neighbouring tokens from one source word share one entry. If "is" and "tired" come from
        // the same word at the start, the first gives start 0 and length 2, and the second
        // stretches the length to 8, the blank included.
        if (k > 0 && tokens[k - 1].source && sameWord(*tokens[k - 1].source, w) && !out.words.empty()) {
            RenderedWord& last = out.words.back();
            last.resultLength = units(std::string_view(out.text).substr(0, at)) - last.resultStart;
            continue;
        }
        RenderedWord word;
        word.sourceStart = sourceStartUnits;
        word.sourceLength = sourceUnits;
        word.resultStart = units(std::string_view(out.text).substr(0, begin));
        word.resultLength = units(std::string_view(out.text).substr(begin, t.text.size()));
        // A word with a sense carries the number of its dictionary, a word known without one gets
        // 0, and the rest are marked as missing.
        word.dictionaryID = w.sense ? w.dictionaryID : w.known() ? 0 : kMissingWordID;
        if (w.sense) word.alternatives = w.alternatives;
        out.words.push_back(std::move(word));
    }
    // A word's first alternative is its English here.
    const std::u16string text16 = platform::utf8ToUtf16(out.text);
    for (RenderedWord& w : out.words) {
        if (w.dictionaryID == kMissingWordID || w.dictionaryID == 0) continue;
        const std::string whole = platform::utf16ToUtf8(text16.substr(w.resultStart, w.resultLength));
        // The English as it stands in the result goes first, and the same wording is not repeated
        // behind it. Because the list is cut at the end, that first entry survives the limit. It
        // is taken before capitaliseTitle() runs, so it keeps the dictionary's spelling.
        std::vector<std::string> alternatives{whole};
        for (const std::string& a : w.alternatives)
            if (std::find(alternatives.begin(), alternatives.end(), a) == alternatives.end()) alternatives.push_back(a);
        if (alternatives.size() > kMaxAlternatives) alternatives.resize(kMaxAlternatives);
        w.alternatives = std::move(alternatives);
    }
    capitaliseTitle(sentence, out);
    return out;
}

// Collects candidates by dictionary, for one word. Unlike render(), it asks the lexicon and the
// library both and lists each that has something. The user dictionaries are not asked here; run()
// puts them in front itself.
std::vector<std::pair<int, std::vector<std::string>>> Translator::lookup(const std::string& query) {
    std::vector<std::pair<int, std::vector<std::string>>> found;
    std::string word = trimmed(query);
    // Adds up to two entries to found for a key. Each sense gives its first form and then its
    // alternatives, without repeats and in the lexicon's order of preference.
    const auto gather = [&](const std::string& key) {
        if (lexicon_ && lexicon_->isOpen()) {
            std::vector<std::string> english;
            for (const LexSense& s : lexicon_->find(key)) {
                const std::string e = s.form(0);
                if (!e.empty() && std::find(english.begin(), english.end(), e) == english.end()) english.push_back(e);
                for (const std::string& a : s.alternatives)
                    if (std::find(english.begin(), english.end(), a) == english.end()) english.push_back(a);
            }
            if (!english.empty()) found.emplace_back(kSystemJEID, std::move(english));
        }
        std::vector<std::string> library = dictionary_.candidates(key);
        if (!library.empty()) found.emplace_back(kJapaneseSideID, std::move(library));
    };
    gather(word);
    // The word as typed goes first; the morphemes are examined when neither dictionary has it.
    if (!found.empty()) return found;
    // An inflected word (行った, 痛くない): the dictionary form of its first morpheme, when what
    // follows it is grammar only.
    const auto nodes = mecab_.parseToNodeWithString(word);
    if (nodes && !nodes->empty()) {
        bool grammar = true;
        for (std::size_t k = 1; k < nodes->size(); ++k) {
            const std::string pos = (*nodes)[k].partOfSpeech().value_or("");
            // Auxiliaries, particles and dependent words count as grammar. 痛くない is 痛く and the
            // auxiliary ない, so 痛い is looked up; a second content word turns the step off, since
            // the first morpheme alone would not be what was asked.
            if (pos != "助動詞" && pos != "助詞" && !((*nodes)[k].partOfSpeechSubtype1().value_or("") == "非自立")) grammar = false;
        }
        const auto base = nodes->front().originalForm();
        // MeCab writes "*" where it has no dictionary form. A form equal to the word itself was
        // searched already.
        if (grammar && base && *base != "*" && *base != word) gather(*base);
        // A verbal noun with する: the noun.
        if (found.empty() && word.size() > std::string("する").size() &&
            word.compare(word.size() - std::string("する").size(), std::string::npos, "する") == 0)
            gather(word.substr(0, word.size() - std::string("する").size()));
    }
    return found;
}

// Gives the path the edition's plist names, without a look at whether the file is there; nullopt
// means an unreadable plist or a missing or non-string entry. The caller goes on without the
// lexicon in that case.
std::optional<std::filesystem::path> systemDictionaryJE(bool medical) {
    const auto paths = platform::tryReadPlistFile(platform::resolveInstallPath(medical ? kMedicalPathPlist : kGeneralPathPlist));
    const platform::PlistDict* dictionaries = paths ? paths->dictAt("DictionaryPath") : nullptr;
    if (!dictionaries) return std::nullopt;
    const auto it = dictionaries->find("SystemDictionaryJEName");
    if (it == dictionaries->end() || !it->second.isString()) return std::nullopt;
    return platform::resolveInstallPath(it->second.string());
}

// The one folder a run cannot do without: run() ends with a configuration error when this gives
// nothing.
std::optional<std::filesystem::path> dictionaryFolder(bool medical) {
    const auto paths = platform::tryReadPlistFile(platform::resolveInstallPath(medical ? kMedicalPathPlist : kGeneralPathPlist));
    if (!paths) return std::nullopt;
    const platform::PlistDict* dictionaries = paths->dictAt("DictionaryPath");
    if (!dictionaries) return std::nullopt;
    const auto it = dictionaries->find("OstrelDictionaryFolder");
    if (it == dictionaries->end() || !it->second.isString()) return std::nullopt;
    return platform::resolveInstallPath(it->second.string());
}

// Without this folder the style's user dictionaries are left out and the run goes on.
std::optional<std::filesystem::path> userDictionaryFolder(bool medical) {
    const auto paths = platform::tryReadPlistFile(platform::resolveInstallPath(medical ? kMedicalPathPlist : kGeneralPathPlist));
    const platform::PlistDict* dictionaries = paths ? paths->dictAt("DictionaryPath") : nullptr;
    if (!dictionaries) return std::nullopt;
    const auto it = dictionaries->find("UserDictionaryFolder");
    if (it == dictionaries->end() || !it->second.isString()) return std::nullopt;
    return platform::resolveInstallPath(it->second.string());
}

namespace {

// Builds the property-list entry of one sentence. With resultOnly it holds the English alone;
// otherwise it adds the source, its head and one entry per word, whose positions are UTF-16 units
// within this sentence.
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
        // The same value as "sLen"; a change to one belongs in the other too.
        word["bLen"] = static_cast<std::int64_t>(w.sourceLength);
        platform::PlistArray alternatives;
        for (const std::string& english : w.alternatives) {
            platform::PlistValue alternative(platform::PlistDict{});
            alternative["Wd"] = english;
            // Each alternative repeats the number of its word's dictionary, which is a key of the
            // "DictInfoJE" table.
            alternative["mID"] = w.dictionaryID;
            alternatives.push_back(std::move(alternative));
        }
        word["AltInf"] = std::move(alternatives);
        words.push_back(std::move(word));
    }
    record["PosInf"] = std::move(words);
    record["Sts"] = true;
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
        // Compares the paths as text, without touching the disk. A relative path that starts with
        // ".." leaves the base, and an empty one means that the two cannot be related; both go on
        // to the next base.
        const std::filesystem::path relative = absolute.lexically_relative(base.lexically_normal());
        if (!base.empty() && !relative.empty() && *relative.begin() != "..") return prefix + relative.generic_string();
    }
    return absolute.generic_string();
}

// The keys are the dictionary numbers as text, the same numbers that the words and candidates
// carry. A lexicon that did not open is left out.
platform::PlistValue dictionaryInfo(const JeLexicon& lexicon, const UserDictionaries& user) {
    platform::PlistValue info(platform::PlistDict{});
    // The library's own dictionary is named as the service names its built-in ones.
    info[std::to_string(kJapaneseSideID)] = std::string(kJapaneseSideName);
    if (lexicon.isOpen()) info[std::to_string(kSystemJEID)] = portablePath(lexicon.file());
    for (const auto& [id, file] : user.files()) info[std::to_string(id)] = portablePath(file);
    return info;
}

}  // namespace

// The exit code tells which stage failed: options, source file, configuration or result file. Each
// of these returns prints a line first. The closing "1[...]" line is printed on success alone,
// after the property list has been written.
int run(const std::vector<std::string>& arguments) {
    std::string error;
    const auto options = parseOptions(arguments, error);
    if (!options) {
        printLine(error);
        return kExitUsage;
    }
    std::string source = options->sourceText.value_or("");
    // A source file replaces text given with -E. With neither, the source is empty and the run
    // goes through with no sentences.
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
        // Style and applet key are passed on unresolved; readStyle() settles which one counts.
        if (const auto style = readStyle(*options->stylePlist, options->style, options->appletKey)) {
            renderOptions = style->options;
            const auto folder = userDictionaryFolder(options->medical);
            // Filled in the style's order, which decides both the numbers of the dictionaries and
            // which one wins a shared headword.
            std::vector<std::filesystem::path> files;
            for (const std::string& name : style->userDictionaries)
                // A name, never a path: the list names files of the user-dictionary folder.
                if (folder && name.find('/') == std::string::npos && name != "." && name != "..")
                    files.push_back(*folder / name);
            user.load(files);
        }
    }
    QKMecabEngine mecab(kDefaultMecabDictionary);
    // The lexicon: an installation without one (or with a damaged one) reads with the library.
    JeLexicon lexicon;
    if (const auto file = systemDictionaryJE(options->medical)) {
        try {
            // If the constructor throws, the assignment does not happen and the default lexicon
            // stays closed; render() and lookup() test isOpen() for that. The message goes to
            // stderr, because stdout carries the lines that the caller reads.
            lexicon = JeLexicon(*file);
        } catch (const LexiconError& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
    }
    // The engine gets pointers to user and lexicon, which are declared before it and so outlive
    // it.
    Translator engine(dictionary, mecab, &user, renderOptions, &lexicon, options->medical);
    // The source is MacJapanese. The original bytes are kept as well, for the closing line echoes
    // them unconverted.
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
        for (auto& [id, english] : engine.lookup(text)) {
            bool numbered = false;
            for (std::string& e : english) {
                // The user's translation already heads the list, so the same wording from another
                // dictionary is not shown twice.
                if (mine && e == mine->translation) continue;
                if (!options->result) printLine(">" + e + "<");
                // The number is put in just before a dictionary's first kept candidate, so one
                // whose candidates were all skipped leaves no bare number. The array is flat:
                // number, texts, next number, texts.
                if (!numbered) found.emplace_back(id);
                numbered = true;
                found.emplace_back(std::move(e));
            }
        }
        result["Search"] = platform::PlistValue(std::move(found));
        result["DictInfoJE"] = dictionaryInfo(lexicon, user);
    } else {
        const std::vector<Sentence> split = splitSentences(text);
        // The number of sentences goes out before the first is translated; together with the "C"
        // after each one it lets a reader of stdout follow the progress.
        printLine(std::to_string(split.size()));
        platform::PlistArray sentences;
        for (std::size_t n = 0; n < split.size(); ++n) {
            const Sentence& s = split[n];
            Rendering rendering = engine.render(s.text);
            // Japanese runs sentences together; English puts a blank between them. It goes in
            // front of the English, not into the head, which is the source's own.
            if (n > 0 && s.head.empty() && !rendering.text.empty()) {
                rendering.text.insert(0, " ");
                // The blank pushes the English along by one UTF-16 unit, so each word's start
                // moves with it; the lengths stay.
                for (RenderedWord& w : rendering.words) ++w.resultStart;
            }
            // With a result file the English goes there and is not printed, but the count and the
            // "C" lines still are.
            if (!options->result) printLine(rendering.text);
            sentences.push_back(sentenceRecord(s, rendering, options->resultOnly));
            printLine("C");
        }
        result["Sentence"] = platform::PlistValue(std::move(sentences));
        result["DictInfoJE"] = dictionaryInfo(lexicon, user);
    }
    if (options->result) {
        try {
            // Written once, after all sentences are done, so a failure here costs the whole result
            // and is reported with its own exit code.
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
