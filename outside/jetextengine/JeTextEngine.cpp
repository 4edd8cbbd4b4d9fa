#include "outside/jetextengine/JeTextEngine.h"

#include "framework/ejdict/TarselDictionaryManager.h"
#include "translate/stylecheck/QKMecabEngine.h"

#include "platform/MacJapanese.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"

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

std::string toUtf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u32string toUtf32(const std::string& utf8) { return mj::decode(mj::fromUtf8(utf8, mj::OnError::Replace).bytes).text; }

bool isBlank(char32_t c) { return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n' || c == U'\u3000'; }
bool isLineBreak(char32_t c) { return c == U'\r' || c == U'\n'; }
bool endsSentence(char32_t c) {
    return c == U'。' || c == U'．' || c == U'！' || c == U'？' || c == U'!' || c == U'?';
}
bool closesBracket(char32_t c) { return c == U'」' || c == U'』' || c == U'）' || c == U')' || c == U'】'; }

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
}

}  // namespace

std::optional<Options> parseOptions(const std::vector<std::string>& arguments, std::string& error) {
    Options o;
    char pending = 0;
    for (const std::string& arg : arguments) {
        if (!arg.empty() && arg[0] == '-') {
            // Only the letter counts, as with textengine: -medical is -m.
            const char letter = arg.size() > 1 ? arg[1] : 0;
            switch (letter) {
            case 'e': case 'i': case 'r': case 's': case 'I':
            case 'd':  // the applications' dictionary list: taken and left alone
                pending = letter;
                break;
            case 'm': o.medical = true; break;
            case 'w': o.lookup = true; break;
            default:
                error = "Parameter error";
                return std::nullopt;
            }
            continue;
        }
        switch (pending) {
        case 'e': o.source = arg; break;
        case 'i': o.stylePlist = arg; break;
        case 'r': o.result = arg; break;
        case 's': o.style = std::atoi(arg.c_str()); break;
        case 'I': o.appletKey = arg; break;
        case 'd': break;
        default:
            error = "Parameter error";
            return std::nullopt;
        }
        pending = 0;
    }
    return o;
}

std::vector<Sentence> splitSentences(const std::string& utf8) {
    const std::u32string text = toUtf32(utf8);
    std::vector<Sentence> sentences;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t headStart = at;
        while (at < text.size() && isBlank(text[at])) ++at;
        if (at == text.size()) break;
        const std::size_t start = at;
        while (at < text.size() && !isLineBreak(text[at])) {
            const char32_t c = text[at++];
            if (endsSentence(c)) {
                while (at < text.size() && (endsSentence(text[at]) || closesBracket(text[at]))) ++at;
                break;
            }
        }
        std::size_t end = at;
        while (end > start && isBlank(text[end - 1])) --end;
        sentences.push_back({toUtf8(text.substr(headStart, start - headStart)), toUtf8(text.substr(start, end - start))});
    }
    return sentences;
}

JapaneseDictionary::JapaneseDictionary(const std::filesystem::path& folder)
    : manager_(std::make_unique<ejdict::TarselDictionaryManager>()) {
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

std::string WordByWord::render(const std::string& sentence) {
    const auto nodes = mecab_.parseToNodeWithString(sentence);
    if (!nodes) return sentence;
    std::string out;
    bool glue = true;  // no blank before the next word
    for (const QKMecabNode& node : *nodes) {
        const std::string& surface = node.surface();
        if (trimmed(surface).empty()) continue;
        if (const char* english = punctuation(surface)) {
            const bool opening = surface == "「" || surface == "『" || surface == "（";
            if (opening && !out.empty()) out += ' ';
            out += english;
            glue = opening;
            continue;
        }
        std::vector<std::string> words = dictionary_.candidates(surface);
        if (words.empty()) {
            const auto base = node.originalForm();
            if (base && *base != "*" && *base != surface) words = dictionary_.candidates(*base);
        }
        if (!glue) out += ' ';
        out += words.empty() ? surface : words.front();
        glue = false;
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

int run(const std::vector<std::string>& arguments) {
    std::string error;
    const auto options = parseOptions(arguments, error);
    if (!options) {
        printLine(error);
        return kExitUsage;
    }
    std::string source;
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
            found.emplace_back(std::move(english));
        }
        result["Search"] = platform::PlistValue(std::move(found));
    } else {
        platform::PlistArray sentences;
        for (const Sentence& s : splitSentences(text)) {
            std::string english = engine.render(s.text);
            if (!options->result) printLine(english);
            platform::PlistValue sentence(platform::PlistDict{});
            sentence["Src"] = platform::PlistValue(s.text);
            sentence["Rst"] = platform::PlistValue(std::move(english));
            sentence["Hd"] = platform::PlistValue(s.head);
            sentence["Sts"] = platform::PlistValue(false);
            sentences.push_back(std::move(sentence));
        }
        result["Sentence"] = platform::PlistValue(std::move(sentences));
    }
    if (options->result) {
        try {
            platform::writePlistFile(*options->result, result);
        } catch (const std::exception&) {
            printLine("Result plist error");
            return kExitResultFile;
        }
    }
    return kExitDone;
}

}  // namespace jetextengine
