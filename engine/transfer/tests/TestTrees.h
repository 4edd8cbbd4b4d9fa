// Parsed-node trees for the transfer and generation tests, written as bracketed text, and trees
// shown as text again:
//
//   (S0 (NP (N={子供}#N@child~human)) (VP'+{12} (VT01={読}m-#VCm@reads/read)) (Tns (Present)))
//
//   node := "(" NAME ["'"] ["+"] ["{" RULE "}"] [(":" | "=") JAPANESE] ["#" JPOS]
//               ["@" ENGLISH ["/" BASE]] ["~" ATOMS] ["%" LETTERS] node* ")"
//
// NAME is a category name: "0" for category 0, "#15003" for an unnamed intermediate category, a
// capital letter that names no category for a placeholder category. "'" sets the primed mark
// (flag 0x0001), "+" the virtual flag (0x0004), RULE the node's pureRule. JAPANESE is UTF-8,
// stored as Shift-JIS, and may be quoted ("...") to hold blanks or brackets; after "=" the node
// is a word node (flag 0x0008), after ":" not. JPOS is the Japanese part of speech. ENGLISH
// gives a word node a dictionary sense of that word (inflected forms share the paraphrases of
// BASE), for which the reader needs a dictionary. ATOMS are semantic atoms of set 0, separated
// by commas; LETTERS the feature letters of string 0. Word spans are numbered left to right
// over the leaves, so each node covers its leaves' words.
//
// Show writes a tree back in the same notation, but for the rule, the English and the atoms and
// letters, which it leaves out.
#pragma once

#include "engine/linguistics/Dictionary_EX_Temporary.h"
#include "engine/linguistics/PolitenessLevelUserOption.h"
#include "engine/linguistics/Semantics_E_Source.h"
#include "engine/linguistics/linguistics_e_source.h"
#include "engine/linguistics/pos_j_target.h"
#include "engine/parser/ParsedNode.h"
#include "engine/tokens/StringUtils.h"
#include "engine/transfer/TransferTreeEdits.h"
#include "platform/MacJapanese.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace test_trees {

inline std::string Sjis(const std::string& utf8) { return platform::macjapanese::fromUtf8(utf8).bytes; }
inline std::string Utf8(const std::string& sjis) { return platform::macjapanese::toUtf8(sjis); }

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

// Single capital letters that name no category stand for placeholder categories that belong to
// no category list, with codes of no name below the intermediate ones.
inline constexpr std::uint32_t kFirstPlaceholder = 14000;

inline std::uint32_t CategoryOf(const std::string& name) {
    if (name == "0") return 0;
    if (!name.empty() && name[0] == '#') return static_cast<std::uint32_t>(std::stoul(name.substr(1)));
    if (name.size() == 1 && std::isupper(static_cast<unsigned char>(name[0])) && FindPOS_E_Source(name.c_str()) == 0)
        return kFirstPlaceholder + static_cast<std::uint32_t>(name[0] - 'A');
    return Cat(name);
}

inline std::string NameOf(std::uint32_t category) {
    if (category == 0) return "0";
    if (category >= kFirstPlaceholder && category < kFirstPlaceholder + 26)
        return std::string(1, static_cast<char>('A' + (category - kFirstPlaceholder)));
    if (category >= kFirstIntermediateCategory) return "#" + std::to_string(category);
    const char* name = POS_E_SourceName(category);
    return name ? name : "?";
}

class TreeReader {
public:
    explicit TreeReader(const std::string& text, Dictionary_EX_Temporary* dictionary = nullptr)
        : fText(text), fDictionary(dictionary) {}

    PARSED_NODE* Read() {
        PARSED_NODE* root = Node();
        Blanks();
        if (fAt != fText.size()) throw std::invalid_argument("text after the tree: " + fText.substr(fAt));
        std::uint16_t word = 0;
        Number(root, word);
        return root;
    }

private:
    void Blanks() {
        while (fAt < fText.size() && std::isspace(static_cast<unsigned char>(fText[fAt]))) ++fAt;
    }
    bool At(char c) {
        if (fAt < fText.size() && fText[fAt] == c) {
            ++fAt;
            return true;
        }
        return false;
    }
    bool Ends(const char* stops) const {
        return fAt >= fText.size() || std::isspace(static_cast<unsigned char>(fText[fAt])) ||
               std::string(stops).find(fText[fAt]) != std::string::npos;
    }
    // Up to a blank or one of the stops; the whole of a quoted text.
    std::string Word(const char* stops) {
        std::string word;
        if (At('"')) {
            for (; fAt < fText.size() && fText[fAt] != '"'; ++fAt) word += fText[fAt];
            ++fAt;
            return word;
        }
        while (!Ends(stops)) word += fText[fAt++];
        return word;
    }
    // A category name may begin with "@" or "#"; after its first character a mark or a field
    // ends it.
    std::string Name() {
        std::string name;
        if (!Ends("()")) name += fText[fAt++];
        while (!Ends("()'+{:=#@~%")) name += fText[fAt++];
        if (name.empty()) throw std::invalid_argument("a category name expected at " + fText.substr(fAt));
        return name;
    }

    PARSED_NODE* Node() {
        Blanks();
        if (!At('(')) throw std::invalid_argument("expected ( at " + fText.substr(fAt));
        Blanks();
        auto node = std::make_unique<PARSED_NODE>();
        node->category = CategoryOf(Name());
        if (At('\'')) node->flags |= kNodeTopMarked;
        if (At('+')) node->flags |= kNodeVirtual;
        if (At('{')) {
            const std::size_t end = fText.find('}', fAt);
            node->pureRule = static_cast<std::uint16_t>(std::stoul(fText.substr(fAt, end - fAt)));
            fAt = end + 1;
        }
        const char* stops = "#@~%()";
        const bool word = At('=');
        if (word || At(':')) {
            const std::string japanese = Sjis(Word(stops));
            FillOutString(&node->japanese, japanese.c_str());
            if (word) node->flags |= kNodeWord;
        }
        if (At('#')) node->jpos = node->dictJpos = JPos(Word(stops));
        if (At('@')) {
            const std::string words = Word(stops);
            const std::size_t slash = words.find('/');
            MakeEntry(node.get(), words.substr(0, slash), slash == std::string::npos ? "" : words.substr(slash + 1));
        }
        if (At('~')) {
            std::string atoms = Word(stops);
            int k = 0;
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
            const std::string letters = Word("()");
            std::snprintf(node->featureLetters[0], PARSED_NODE::kFeatureLetters, "%s", letters.c_str());
        }
        for (Blanks(); !At(')'); Blanks()) {
            if (fAt >= fText.size()) throw std::invalid_argument("unclosed node in " + fText);
            transfer_tree::AppendChild(node.get(), Node());
        }
        return node.release();
    }

    FinePOS_EX FinePOSOf(const std::string& word, std::uint32_t category) {
        FinePOS_EX finePOS = fDictionary->CreateNewEntry(word.c_str()).CreateNewFinePOS();
        finePOS.SetFinePOS(POS_E_Source(category));
        return finePOS;
    }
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

    // Leaves take one word each; a phrase spans its leaves.
    static void Number(PARSED_NODE* node, std::uint16_t& word) {
        const std::uint16_t first = word;
        if (!node->child) {
            ++word;
        } else {
            for (PARSED_NODE* c = node->child; c; c = c->next) Number(c, word);
        }
        node->lastWord = static_cast<std::uint16_t>(word - 1);
        node->spanMinusOne = static_cast<std::uint16_t>(word - 1 - first);
    }

    std::string fText;
    std::size_t fAt = 0;
    Dictionary_EX_Temporary* fDictionary;
};

// Owns a tree, read from text or built otherwise, and frees it at the end of a test.
class Tree {
public:
    explicit Tree(const std::string& text, Dictionary_EX_Temporary* dictionary = nullptr)
        : root(TreeReader(text, dictionary).Read()) {}
    explicit Tree(PARSED_NODE* node) : root(node) {}
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
    ~Tree() {
        if (root) FreeSubtree(root);
    }

    // The n-th node (from 0) in preorder whose category has the name.
    PARSED_NODE* Find(const std::string& category, int n = 0) const { return FindIn(root, CategoryOf(category), n); }

    PARSED_NODE* root;

private:
    static PARSED_NODE* FindIn(PARSED_NODE* node, std::uint32_t category, int& n) {
        for (; node; node = node->next) {
            if (node->category == category && n-- == 0) return node;
            if (PARSED_NODE* found = FindIn(node->child, category, n)) return found;
        }
        return nullptr;
    }
};

// The node and the siblings after it in the notation above, with back links checked on the way.
inline std::string Show(const PARSED_NODE* node) {
    std::string out;
    for (; node; node = node->next) {
        if (!out.empty()) out += ' ';
        out += '(' + NameOf(node->category);
        if (node->flags & kNodeTopMarked) out += '\'';
        if (node->flags & kNodeVirtual) out += '+';
        if (node->japanese) out += ((node->flags & kNodeWord) ? "=" : ":") + Utf8(node->japanese);
        if (node->jpos) {
            const char* jname = POS_J_TargetName(node->jpos);
            out += std::string("#") + (jname ? jname : "?");
        }
        if (node->child) {
            EXPECT_EQ(node->child->back, node) << "back link of the first child of " << out;
            for (const PARSED_NODE* c = node->child; c->next; c = c->next)
                EXPECT_EQ(c->next->back, c) << "back link after " << NameOf(c->category);
            out += ' ' + Show(node->child);
        }
        out += ')';
    }
    return out;
}

// The leaves in order: each one's Japanese, or its category name when it has none.
inline std::string Leaves(const PARSED_NODE* node) {
    if (!node->child) return node->japanese ? node->japanese : NameOf(node->category);
    std::string text;
    for (const PARSED_NODE* c = node->child; c; c = c->next) {
        if (!text.empty()) text += " ";
        text += Leaves(c);
    }
    return text;
}

// The Japanese of the tree in preorder, joined: what extraction would feed to the kana converter.
inline std::string JapaneseOf(const PARSED_NODE* node) {
    std::string out;
    for (; node; node = node->next) {
        if (node->japanese) out += node->japanese;
        out += JapaneseOf(node->child);
    }
    return out;
}

// The politeness option of a register (0 plain, 1 polite, 2 formal).
inline PolitenessLevelUserOption Level(int level) {
    PolitenessLevelUserOption option;
    option.SetPolitenessLevel(static_cast<PolitenessLevelUserOption::CPVAL_POLITE>(level));
    return option;
}

}  // namespace test_trees
