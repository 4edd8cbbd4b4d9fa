// Hand-built parse trees for the matcher and rule tests, written as bracketed text:
//   (S0 (NP (N:{子供}#N@child~human)) (VP (VT01:{読}m-#VCm@reads/read)) (Tns (Present)))
// A node is "(" category ["'"] [":" japanese] ["#" Japanese part of speech] ["@" English word
// ["/" its base form]] ["~" semantic atoms of set 0, separated by commas] ["%" feature letters
// of string 0] children ")". "'" marks the node with flag 0x0001. Japanese may be quoted ("...")
// to hold blanks or brackets; text is UTF-8 and stored as Shift-JIS. English words need a
// dictionary for their entries (TreeReader's second argument).
#pragma once

#include "engine/linguistics/Dictionary_EX_Temporary.h"
#include "engine/linguistics/Semantics_E_Source.h"
#include "engine/linguistics/linguistics_e_source.h"
#include "engine/linguistics/pos_j_target.h"
#include "engine/parser/ParsedNode.h"
#include "engine/tokens/StringUtils.h"
#include "platform/MacJapanese.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace analyzer_test {

// The two conversions are used as a pair: the reader turns a node's Japanese into Shift-JIS on the
// way in, and Show turns it back, so expected strings in the tests can stay in UTF-8.
inline std::string Sjis(const std::string& utf8) { return platform::macjapanese::fromUtf8(utf8).bytes; }
inline std::string Utf8(const std::string& sjis) { return platform::macjapanese::toUtf8(sjis); }

// Code 0 counts as "not found", so a misspelt category throws at once and never becomes a node
// that matches nothing. The text category "0" is handled by the reader before it gets here.
inline std::uint32_t Cat(const std::string& name) {
    const POS_E_Source code = FindPOS_E_Source(name.c_str());
    if (code == 0) throw std::invalid_argument("no category " + name);
    return code;
}

inline std::int32_t JPos(const std::string& name) {
    const POS_J_Target code = FindPOS_J_Target(name.c_str());
    if (code == 0) throw std::invalid_argument("no Japanese part of speech " + name);
    return code;
}

// A recursive-descent reader with one cursor, fAt, which each helper leaves just past what it
// consumed. The parts after the category are tried once each in the fixed order : # @ ~ %, so a
// part out of order is not recognised: in "(N~human#x)" the '#' is taken for the start of a child
// and Node throws.
class TreeReader {
public:
    // The dictionary is borrowed and is never freed here. It may be null as long as no node has an
    // '@' part.
    explicit TreeReader(const std::string& text, Dictionary_EX_Temporary* dictionary = nullptr)
        : fText(text), fDictionary(dictionary) {}

    // The caller owns the returned tree. Text left over is an error, so "(N:a) (N:b)" throws and
    // the second node is not silently lost.
    PARSED_NODE* Read() {
        PARSED_NODE* node = Node();
        Blanks();
        if (fAt != fText.size()) throw std::invalid_argument("text after the tree: " + fText.substr(fAt));
        return node;
    }

private:
    void Blanks() {
        while (fAt < fText.size() && std::isspace(static_cast<unsigned char>(fText[fAt]))) ++fAt;
    }
    // Reads up to a blank or one of the stop characters, leaving that character for the caller.
    // Between quotes neither ends the word, and there is no escape for a quote itself. The result
    // may be empty; judging that is left to the caller.
    std::string Word(const char* stops) {
        Blanks();
        std::string word;
        if (fAt < fText.size() && fText[fAt] == '"') {
            for (++fAt; fAt < fText.size() && fText[fAt] != '"'; ++fAt) word += fText[fAt];
            ++fAt;
            return word;
        }
        while (fAt < fText.size() && !std::isspace(static_cast<unsigned char>(fText[fAt])) &&
               std::string(stops).find(fText[fAt]) == std::string::npos)
            word += fText[fAt++];
        return word;
    }
    PARSED_NODE* Node() {
        Blanks();
        if (fAt >= fText.size() || fText[fAt] != '(') throw std::invalid_argument("expected ( at " + fText.substr(fAt));
        ++fAt;
        auto node = std::make_unique<PARSED_NODE>();
        std::string category = Word(":#@~%()");
        // The apostrophe is not a stop character, so it arrives as the last letter of the category
        // and must come off before the lookup: "NP'" becomes "NP" plus the flag.
        if (!category.empty() && category.back() == '\'') {
            category.pop_back();
            node->flags |= kNodeTopMarked;
        }
        // "0" builds a node without a category, which Cat would reject; Show writes such a node as
        // "0" again.
        node->category = category == "0" ? 0 : Cat(category);
        // The colon is a stop only for the category, so Japanese text and English words may
        // contain one.
        const char* stops = "#@~%()";
        if (At(':')) {
            const std::string japanese = Sjis(Word(stops));
            FillOutString(&node->japanese, japanese.c_str());
        }
        if (At('#')) node->jpos = node->dictJpos = JPos(Word(stops));
        if (At('@')) {
            const std::string words = Word(stops);
            const std::size_t slash = words.find('/');
            // "reads/read" gives the word "reads" and the base "read". Without a slash, substr(0,
            // npos) takes the whole text and the base stays empty. MakeEntry uses the node's
            // category and Japanese, so both must be set by now.
            MakeEntry(node.get(), words.substr(0, slash), slash == std::string::npos ? "" : words.substr(slash + 1));
        }
        if (At('~')) {
            std::string atoms = Word(stops);
            int k = 0;
            // The end position itself is allowed so that the last name is read: for "child,human"
            // the names start at 0 and 6, and then at is 12, past the length 11. Names beyond
            // kAtoms are not stored.
            for (std::size_t at = 0; at <= atoms.size() && k < SemanticSlot::kAtoms;) {
                std::size_t comma = atoms.find(',', at);
                if (comma == std::string::npos) comma = atoms.size();
                const std::string name = atoms.substr(at, comma - at);
                const unsigned short id = FindSemanticAtom(name.c_str());
                if (id == 0) throw std::invalid_argument("no semantic atom " + name);
                node->semantics.slots[0].atoms[k++] = id;
                at = comma + 1;
            }
        }
        if (At('%')) {
            // Only brackets and blanks end the feature letters, so they may include '#', '@' and
            // '~'. Anything longer than kFeatureLetters - 1 is cut off to leave room for the
            // terminating null.
            const std::string letters = Word("()");
            std::snprintf(node->featureLetters[0], PARSED_NODE::kFeatureLetters, "%s", letters.c_str());
        }
        PARSED_NODE* last = nullptr;
        for (;;) {
            Blanks();
            if (fAt >= fText.size()) throw std::invalid_argument("unclosed node");
            if (fText[fAt] == ')') {
                ++fAt;
                break;
            }
            PARSED_NODE* child = Node();
            // The back link has two meanings: a first child points to its parent, a later child to
            // the sibling before it. Code that climbs the tree relies on this difference.
            if (last) {
                last->next = child;
                child->back = last;
            } else {
                node->child = child;
                child->back = node.get();
            }
            last = child;
        }
        return node.release();
    }

    // Does not skip blanks, so a part must touch what precedes it: "(N :a)" fails because the
    // colon is then read as the start of a child.
    bool At(char c) {
        if (fAt < fText.size() && fText[fAt] == c) {
            ++fAt;
            return true;
        }
        return false;
    }
    FinePOS_EX FinePOSOf(const std::string& word, std::uint32_t category) {
        FinePOS_EX finePOS = fDictionary->CreateNewEntry(word.c_str()).CreateNewFinePOS();
        finePOS.SetFinePOS(POS_E_Source(category));
        return finePOS;
    }
    // With a base form, the node's entry pairs the inflected word's part of speech with a
    // paraphrase created on the base; without one, both belong to the word itself. Only this path
    // sets kNodeWord, so a node without an '@' part is not flagged as a word.
    void MakeEntry(PARSED_NODE* node, const std::string& word, const std::string& base) {
        if (!fDictionary) throw std::invalid_argument("English words need a dictionary");
        FinePOS_EX finePOS = FinePOSOf(word, node->category);
        FinePOS_EX owner = finePOS;
        if (!base.empty()) {
            owner = FinePOSOf(base, node->category);
            finePOS.SetBaseForm(owner);
        }
        // Inflected forms share the paraphrases of their base form.
        Paraphrase_EX paraphrase = owner.CreateNewParaphrase();
        if (node->japanese) paraphrase.SetCookedTranslation(node->japanese);
        node->entry = CanBeNull<POSAndParaphrase>(POSAndParaphrase{finePOS, paraphrase});
        node->flags |= kNodeWord;
    }

    std::string fText;
    std::size_t fAt = 0;
    Dictionary_EX_Temporary* fDictionary;
};

// Owns a tree built from text and frees it.
class Tree {
public:
    explicit Tree(const std::string& text, Dictionary_EX_Temporary* dictionary = nullptr)
        : fRoot(TreeReader(text, dictionary).Read()) {}
    // Copying is disabled because two owners would free the same nodes.
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
    ~Tree() {
        if (fRoot) FreeSubtree(fRoot);
    }
    PARSED_NODE* Root() const { return fRoot; }

    // The n-th node (from 0) in preorder whose category has the name.
    PARSED_NODE* Find(const std::string& category, int n = 0) const { return FindIn(fRoot, Cat(category), n); }

private:
    // n is a reference, so the count carries over between branches of the recursion. It goes down
    // only at a node of the right category: with n = 1 the first match lowers it to 0 and the
    // second is returned.
    static PARSED_NODE* FindIn(PARSED_NODE* node, std::uint32_t category, int& n) {
        for (; node; node = node->next) {
            if (node->category == category && n-- == 0) return node;
            if (PARSED_NODE* found = FindIn(node->child, category, n)) return found;
        }
        return nullptr;
    }

    PARSED_NODE* fRoot;
};

// The tree written back as bracketed text (UTF-8), for comparisons.
inline std::string Show(const PARSED_NODE* node) {
    // Following siblings are written too, separated by blanks. English entries, semantic atoms and
    // feature letters are left out, so a comparison of this text does not cover them.
    std::string out;
    for (; node; node = node->next) {
        if (!out.empty()) out += ' ';
        const char* name = node->category ? POS_E_SourceName(node->category) : "0";
        out += '(';
        out += name ? name : "?";
        if (node->flags & kNodeTopMarked) out += '\'';
        if (node->japanese) out += ":" + Utf8(node->japanese);
        if (node->jpos) {
            const char* jname = POS_J_TargetName(node->jpos);
            out += std::string("#") + (jname ? jname : "?");
        }
        if (node->child) out += ' ' + Show(node->child);
        out += ')';
    }
    return out;
}

// The Japanese of the tree in preorder, joined: what extraction would feed to the kana converter.
inline std::string JapaneseOf(const PARSED_NODE* node) {
    // The result stays in Shift-JIS; pass it through Utf8 before comparing it with a literal. A
    // node's own text comes before that of its children.
    std::string out;
    for (; node; node = node->next) {
        if (node->japanese) out += node->japanese;
        out += JapaneseOf(node->child);
    }
    return out;
}

}  // namespace analyzer_test
