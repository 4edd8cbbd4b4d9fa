// The sample corpus (data/corpus/corpus.tsv) translated on the library road the translator
// takes: words split as the preparser splits them, the chart over the sample dictionaries,
// the parse and its best tree, structure conversion and conversion codes, synthesis and the
// Japanese read out. Every sentence must come out as the corpus says.
//
// CORPUS_ONLY=<text> runs only the sentences whose English holds the text; CORPUS_SHOW=1 shows
// the trees of every sentence run, not only of those that fail.
#include "engine/linguistics/RewritingDictionary_EX.h"
#include "engine/linguistics/pos_j_target.h"
#include "engine/transfer/tests/SamplePipeline.h"
#include "engine/transfer/tests/TestTrees.h"
#include "platform/MacJapanese.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace {

using namespace sample_pipeline;
using test_trees::Show;
using test_trees::Tree;

// The dictionaries of the medical edition's sample installation, composed and rewritten as the
// translator composes them, with their priorities; the options textengine starts with (speed
// 50, names in Japanese only).
struct SampleInstallation {
    std::vector<Dictionary_EX> dictionaries{openSample("MedicalEJ.dic"), openSample("ProperNounEJ.dic"),
                                            openSample("SystemEJ2.dic"), openSample("SystemEJ.dic")};
    Dictionary_EX lookup = mkRewritingCompositeDictionary(dictionaries);
    SentenceUserOptions options;
    SampleInstallation() {
        for (const Dictionary_EX& d : dictionaries) options.fPriorityMap.Set(d.GetID(), 2.0);
        options.fPriorityMap.Normalize();
        options.fSpeedLevel = 50;
        options.fStyleCode = 12;
    }
};

SampleInstallation& Installation() {
    static SampleInstallation installation;
    return installation;
}

// A node and everything under it, one line a node: category, feature letters, Japanese part of
// speech, semantic atoms of the first slot and Japanese; for looking at a sentence that fails.
void Dump(const PARSED_NODE* node, int depth, std::string& out) {
    for (; node; node = node->next) {
        out += std::string(2 * depth + 4, ' ') + test_trees::NameOf(node->category);
        if (node->flags & kNodeTopMarked) out += "'";
        if (node->flags & kNodeVirtual) out += "+";
        for (const auto& letters : node->featureLetters)
            if (letters[0]) out += std::string(" [") + letters + "]";
        if (node->jpos) out += std::string(" jpos=") + POS_J_TargetName(static_cast<unsigned>(node->jpos));
        if (node->semantics.slots[0].atoms[0]) {
            out += " sem=";
            for (auto atom : node->semantics.slots[0].atoms) {
                if (!atom) break;
                out += std::to_string(atom) + ",";
            }
        }
        if (node->japanese) out += " j=" + platform::macjapanese::toUtf8(node->japanese);
        out += "\n";
        Dump(node->child, depth + 1, out);
    }
}

bool IsAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }

// The sentence split into words as the preparser does it: at blanks; quotes, brackets and the
// punctuation marks , ; : ? ! stand alone, and so does the period that ends the sentence; a
// period inside the sentence stays with its word ("Dr.", "e.g.", "2.5").
std::vector<PreparsedWord> SplitWords(const std::string& text) {
    std::vector<PreparsedWord> words;
    auto add = [&](std::size_t start, std::size_t end, std::string piece) {
        PreparsedWord w;
        if (piece == "\"") {
            const bool opens = words.empty() || words.back().text == "zxjOPENQ" || text[start - 1] == ' ';
            piece = opens ? "zxjOPENQ" : "zxjCLOSEQ";
        }
        w.text = piece;
        w.start = static_cast<std::uint16_t>(start);
        w.end = static_cast<std::uint16_t>(end);
        w.whiteSpaceFollows = end < text.size() && text[end] == ' ';
        words.push_back(std::move(w));
    };
    const std::string alone = ",;:?!()\"";
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        std::size_t end = text.find(' ', i);
        if (end == std::string::npos) end = text.size();
        // A colon between digits stands alone too ("9:30").
        for (std::size_t colon = text.find(':', i); colon != std::string::npos && colon + 1 < end;
             colon = text.find(':', colon + 1))
            if (colon > i && std::isdigit(static_cast<unsigned char>(text[colon - 1])) &&
                std::isdigit(static_cast<unsigned char>(text[colon + 1]))) {
                end = colon;
                break;
            }
        if (end == i) end = i + 1;
        std::size_t b = i, e = end;
        while (b < e && alone.find(text[b]) != std::string::npos) {
            add(b, b + 1, text.substr(b, 1));
            ++b;
        }
        std::vector<std::pair<std::size_t, std::string>> tail;
        while (e > b && (alone.find(text[e - 1]) != std::string::npos || (text[e - 1] == '.' && end == text.size()))) {
            --e;
            tail.emplace_back(e, text.substr(e, 1));
        }
        // A hyphen between letters or digits is a word of its own, and the words it joins make
        // a hyphenated sequence.
        const std::size_t first = words.size();
        bool hyphenated = false;
        for (std::size_t k = b; k < e;) {
            std::size_t h = k;
            auto joins = [&](std::size_t at) {
                return text[at] == '-' && at > b && at + 1 < e && std::isalnum(static_cast<unsigned char>(text[at - 1])) &&
                       std::isalnum(static_cast<unsigned char>(text[at + 1]));
            };
            // An apostrophe inside a word begins a word of its own ("patient" "'s").
            while (h < e && !joins(h) && !(text[h] == '\'' && h > k)) ++h;
            add(k, h, text.substr(k, h - k));
            if (h < e && text[h] == '\'') {
                words.back().whiteSpaceFollows = false;
                k = h;
                continue;
            }
            if (h < e) {
                words.back().whiteSpaceFollows = false;
                add(h, h + 1, "-");
                hyphenated = true;
                words.back().whiteSpaceFollows = false;
                ++h;
            }
            k = h;
        }
        if (hyphenated) {
            words[first].hyphenSeqStart = 1;
            words.back().hyphenSeqEnd = 1;
        }
        for (auto it = tail.rbegin(); it != tail.rend(); ++it) add(it->first, it->first + 1, it->second);
        i = end;
    }
    // A period, question or exclamation mark before the closing quote that ends the sentence
    // stands for the quote's end and the sentence's; the sentence's own mark follows the quote.
    if (words.size() >= 3 && words.back().text == "zxjCLOSEQ") {
        PreparsedWord& mark = words[words.size() - 2];
        const char* after = nullptr;
        if (mark.text == ".") mark.text = "zxjPRDor0", after = ".";
        else if (mark.text == "?") mark.text = "zxjQMARKor0", after = "zxjQMARKorPRD";
        else if (mark.text == "!") mark.text = "zxjEXMRKor0", after = "zxjEXMRKorPRD";
        if (after) {
            mark.whiteSpaceFollows = false;
            PreparsedWord extra;
            extra.text = after;
            extra.start = extra.end = words.back().end;
            words.push_back(std::move(extra));
        }
    }
    // A capital that does not begin the sentence or a quoted phrase is a true capital.
    for (std::size_t k = 1; k < words.size(); ++k)
        if (!words[k].text.empty() && IsAsciiUpper(words[k].text[0]) && words[k - 1].text != "zxjOPENQ" &&
            words[k - 1].text != ":")
            words[k].flags |= PreparsedWord::kTrueCapital;
    for (PreparsedWord& w : words) {
        bool allUpper = w.text.size() > 1;
        for (char c : w.text)
            if (!IsAsciiUpper(c)) allUpper = false;
        if (allUpper) w.flags |= PreparsedWord::kAllCapitals;
    }
    return words;
}

struct Translation {
    std::string japanese;  // UTF-8
    int parse = -1;        // the parser's answer
    std::string extracted, synthesised;
};

Translation Translate(const std::string& english, PolitenessLevelUserOption::CPVAL_POLITE level) {
    Translation t;
    SampleInstallation& installation = Installation();
    SentenceUserOptions options = installation.options;
    options.fPoliteness.SetPolitenessLevel(level);
    Sentence sentence(options);
    std::vector<PreparsedWord> words = SplitWords(english);
    for (PreparsedWord& w : words) w.text = platform::macjapanese::fromUtf8(w.text).bytes;
    t.parse = parseWords(sentence, words, installation.lookup);
    if (t.parse != Parser::kParsed && t.parse != Parser::kPartialParse) return t;
    sentence.fChoicePlatform.CMakeChoicePlatform();
    Tree tree(ParseTreeCreator(&sentence).ExtractForTrans());
    PARSED_NODE* root = tree.root;
    if (!root) return t;
    t.extracted = Show(root);
    if (sentence.fParseFlags & Sentence::kQuickTranslationDone) {
        QuickSynthesis(root, true);
    } else {
        Transfer(root, &sentence);
        Synthesise(root, Generation::Of(sentence));
    }
    t.synthesised = Show(root);
    if (std::getenv("CORPUS_SHOW")) {
        t.synthesised += "\n";
        Dump(root, 0, t.synthesised);
    }
    t.japanese = platform::macjapanese::toUtf8(ReadOut(root, sentence, Generation::Of(sentence)));
    return t;
}

struct CorpusSentence {
    int line = 0;
    std::string english, japanese;
    PolitenessLevelUserOption::CPVAL_POLITE level = PolitenessLevelUserOption::kPolite;
};

std::vector<CorpusSentence> ReadCorpus() {
    std::ifstream in(ORVANTIDE_CORPUS);
    if (!in) throw std::runtime_error("cannot read " ORVANTIDE_CORPUS);
    std::vector<CorpusSentence> corpus;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');)
            if (!field.empty()) fields.push_back(field);
        if (fields.size() != 3)
            throw std::runtime_error("corpus line " + std::to_string(number) + ": three fields expected");
        CorpusSentence s;
        s.line = number;
        s.english = fields[0];
        s.japanese = fields[2];
        if (fields[1] == "polite") s.level = PolitenessLevelUserOption::kPolite;
        else if (fields[1] == "informal") s.level = PolitenessLevelUserOption::kInformal;
        else if (fields[1] == "formal") s.level = PolitenessLevelUserOption::kFormal;
        else throw std::runtime_error("corpus line " + std::to_string(number) + ": unknown register " + fields[1]);
        corpus.push_back(s);
    }
    return corpus;
}

}  // namespace

TEST(CorpusTranslation, SplitsWordsAsThePreparserDoes) {
    auto texts = [](const std::string& sentence) {
        std::vector<std::string> out;
        for (const PreparsedWord& w : SplitWords(sentence)) out.push_back(w.text);
        return out;
    };
    EXPECT_EQ(texts("Dr. Smith saw it, e.g. twice."),
              (std::vector<std::string>{"Dr.", "Smith", "saw", "it", ",", "e.g.", "twice", "."}));
    EXPECT_EQ(texts("He said \"stop.\""),
              (std::vector<std::string>{"He", "said", "zxjOPENQ", "stop", "zxjPRDor0", "zxjCLOSEQ", "."}));
    EXPECT_EQ(texts("Take 2.5 mg (twice)?"), (std::vector<std::string>{"Take", "2.5", "mg", "(", "twice", ")", "?"}));
    EXPECT_EQ(texts("at 9:30 a.m."), (std::vector<std::string>{"at", "9", ":", "30", "a.m", "."}));
    EXPECT_EQ(texts("the patient's pain"), (std::vector<std::string>{"the", "patient", "'s", "pain"}));
    const std::vector<PreparsedWord> hyphenated = SplitWords("a 64-year-old man");
    ASSERT_EQ(hyphenated.size(), 7u);
    EXPECT_EQ(hyphenated[2].text, "-");
    EXPECT_FALSE(hyphenated[1].whiteSpaceFollows);
    EXPECT_TRUE(hyphenated[5].whiteSpaceFollows);
    EXPECT_EQ(hyphenated[1].hyphenSeqStart, 1);
    EXPECT_EQ(hyphenated[5].hyphenSeqEnd, 1);
}

TEST(CorpusTranslation, EverySentenceComesOutAsTheCorpusSays) {
    const std::vector<CorpusSentence> corpus = ReadCorpus();
    ASSERT_FALSE(corpus.empty());
    const char* only = std::getenv("CORPUS_ONLY");
    const bool show = std::getenv("CORPUS_SHOW") != nullptr;
    int run = 0, passed = 0;
    double seconds = 0;
    for (const CorpusSentence& s : corpus) {
        if (only && s.english.find(only) == std::string::npos) continue;
        ++run;
        const auto start = std::chrono::steady_clock::now();
        Translation t = Translate(s.english, s.level);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const bool ok = t.parse == Parser::kParsed && t.japanese == s.japanese;
        if (ok) ++passed;
        EXPECT_TRUE(ok) << "line " << s.line << ": " << s.english << "\n  expected " << s.japanese << "\n  got      "
                        << t.japanese << " (parse " << t.parse << ")\n  extracted   " << t.extracted
                        << "\n  synthesised " << t.synthesised;
        if (ok && show)
            std::cout << s.english << "\n  " << t.japanese << "\n  " << t.extracted << "\n  " << t.synthesised << "\n";
    }
    std::cout << "corpus: " << passed << " of " << run << " sentences as expected; " << (run ? seconds * 1000 / run : 0)
              << " ms a sentence\n";
}
