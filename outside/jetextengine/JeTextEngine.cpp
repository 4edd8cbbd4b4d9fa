#include "outside/jetextengine/JeTextEngine.h"

#include "framework/ejdict/TarselDictionaryManager.h"
#include "translate/stylecheck/JapaneseSentences.h"
#include "translate/stylecheck/QKMecabEngine.h"

#include "platform/MacJapanese.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"
#include "platform/Unicode.h"

#include <algorithm>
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

Rendering WordByWord::render(const std::string& sentence) {
    Rendering out;
    const auto nodes = mecab_.parseToNodeWithString(sentence);
    if (!nodes) {
        out.text = sentence;
        return out;
    }
    std::size_t at = 0;  // bytes of the sentence passed so far
    bool glue = true;    // no blank before the next word
    for (const QKMecabNode& node : *nodes) {
        const std::string& surface = node.surface();
        if (trimmed(surface).empty()) continue;
        const std::size_t found = sentence.find(surface, at);
        if (found == std::string::npos) continue;  // not the sentence's own text: nothing to point at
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
            std::vector<std::string> words = dictionary_.candidates(surface);
            if (words.empty()) {
                const auto base = node.originalForm();
                if (base && *base != "*" && *base != surface) words = dictionary_.candidates(*base);
            }
            if (!glue) out.text += ' ';
            glue = false;
            word.resultStart = units(out.text);
            if (words.empty()) {
                english = surface;
            } else {
                english = words.front();
                word.dictionaryID = kJapaneseSideID;
                if (words.size() > kMaxAlternatives) words.resize(kMaxAlternatives);
                word.alternatives = std::move(words);
            }
        }
        out.text += english;
        word.resultLength = units(english);
        out.words.push_back(std::move(word));
    }
    return out;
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

platform::PlistValue dictionaryInfo(const JapaneseDictionary& dictionary) {
    platform::PlistValue info(platform::PlistDict{});
    info[std::to_string(kJapaneseSideID)] = dictionary.file().string();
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
    QKMecabEngine mecab(kDefaultMecabDictionary);
    WordByWord engine(dictionary, mecab);
    const std::string text = mj::toUtf8(source);

    platform::PlistValue result(platform::PlistDict{});
    if (options->lookup) {
        platform::PlistArray found;
        for (std::string& english : engine.lookup(text)) {
            if (!options->result) printLine(">" + english + "<");
            if (found.empty()) found.emplace_back(kJapaneseSideID);
            found.emplace_back(std::move(english));
        }
        result["Search"] = platform::PlistValue(std::move(found));
        result["DictInfoJE"] = dictionaryInfo(dictionary);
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
        result["DictInfoJE"] = dictionaryInfo(dictionary);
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
