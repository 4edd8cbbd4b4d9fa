// Parsed-node trees written as text for the transfer tests, and trees shown as text again.
//
//   node  := NAME ['\''] ['+'] ['{' RULE '}'] ['=' JAPANESE] ['(' node* ')']
//
// NAME is a category name ("#15003" for an unnamed intermediate category, "_" for category 0,
// a capital letter that names no category for a placeholder);
// "'" sets the primed mark (flag 0x0001), "+" the virtual flag (0x0004), RULE the node's
// pureRule; JAPANESE (up to a blank or parenthesis) makes it a word node (flag 0x0008). Word
// spans are numbered left to right over the leaves, so each node covers its leaves' words.
#pragma once

#include "engine/linguistics/linguistics_e_source.h"
#include "engine/parser/ParsedNode.h"
#include "engine/tokens/StringUtils.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace transfer_test {

// Single capital letters that name no category stand for placeholder categories that belong to
// no category list, with codes of no name below the intermediate ones.
inline constexpr std::uint32_t kFirstPlaceholder = 14000;

inline std::uint32_t CategoryOf(const std::string& name) {
    if (name == "_") return 0;
    if (!name.empty() && name[0] == '#') return static_cast<std::uint32_t>(std::stoul(name.substr(1)));
    std::uint32_t code = FindPOS_E_Source(name.c_str());
    if (code == 0 && name.size() == 1 && std::isupper(static_cast<unsigned char>(name[0])))
        return kFirstPlaceholder + static_cast<std::uint32_t>(name[0] - 'A');
    if (code == 0) throw std::invalid_argument("no category " + name);
    return code;
}

inline std::string NameOf(std::uint32_t category) {
    if (category == 0) return "_";
    if (category >= kFirstPlaceholder && category < kFirstPlaceholder + 26)
        return std::string(1, static_cast<char>('A' + (category - kFirstPlaceholder)));
    if (category >= kFirstIntermediateCategory) return "#" + std::to_string(category);
    const char* name = POS_E_SourceName(category);
    return name ? name : "?";
}

class TreeReader {
public:
    explicit TreeReader(const std::string& text) : fText(text) {}

    PARSED_NODE* Read() {
        PARSED_NODE* root = Node();
        Blanks();
        if (fPos != fText.size()) throw std::invalid_argument("trailing text in " + fText);
        std::uint16_t word = 0;
        Number(root, word);
        return root;
    }

private:
    void Blanks() {
        while (fPos < fText.size() && std::isspace(static_cast<unsigned char>(fText[fPos]))) ++fPos;
    }
    bool Plain(char c) const { return !std::isspace(static_cast<unsigned char>(c)) && std::string("(){}=+'").find(c) == std::string::npos; }

    PARSED_NODE* Node() {
        Blanks();
        std::size_t start = fPos;
        while (fPos < fText.size() && Plain(fText[fPos])) ++fPos;
        if (start == fPos) throw std::invalid_argument("a category name expected at " + std::to_string(start) + " of " + fText);
        auto node = std::make_unique<PARSED_NODE>();
        node->category = CategoryOf(fText.substr(start, fPos - start));
        if (Take('\'')) node->flags |= kNodeTopMarked;
        if (Take('+')) node->flags |= kNodeVirtual;
        if (Take('{')) {
            std::size_t end = fText.find('}', fPos);
            node->pureRule = static_cast<std::uint16_t>(std::stoul(fText.substr(fPos, end - fPos)));
            fPos = end + 1;
        }
        if (Take('=')) {
            std::size_t begin = fPos;
            while (fPos < fText.size() && !std::isspace(static_cast<unsigned char>(fText[fPos])) && fText[fPos] != '(' &&
                   fText[fPos] != ')')
                ++fPos;
            FillOutString(&node->japanese, fText.substr(begin, fPos - begin).c_str());
            node->flags |= kNodeWord;
        }
        Blanks();
        if (Take('(')) {
            PARSED_NODE* last = nullptr;
            for (Blanks(); !Take(')'); Blanks()) {
                PARSED_NODE* child = Node();
                if (last) {
                    last->next = child;
                    child->back = last;
                } else {
                    node->child = child;
                    child->back = node.get();
                }
                last = child;
            }
        }
        return node.release();
    }

    bool Take(char c) {
        if (fPos < fText.size() && fText[fPos] == c) {
            ++fPos;
            return true;
        }
        return false;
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
    std::size_t fPos = 0;
};

inline PARSED_NODE* Tree(const std::string& text) { return TreeReader(text).Read(); }

// Frees a whole tree at the end of a test.
struct TreeHolder {
    PARSED_NODE* root;
    explicit TreeHolder(const std::string& text) : root(Tree(text)) {}
    explicit TreeHolder(PARSED_NODE* node) : root(node) {}
    ~TreeHolder() {
        if (root) FreeSubtree(root);
    }
    TreeHolder(const TreeHolder&) = delete;
    TreeHolder& operator=(const TreeHolder&) = delete;
    PARSED_NODE* operator->() const { return root; }
};

// The tree in the notation above, with back links checked on the way.
inline std::string Show(const PARSED_NODE* node) {
    std::string text = NameOf(node->category);
    if (node->flags & kNodeTopMarked) text += "'";
    if (node->flags & kNodeVirtual) text += "+";
    if (node->japanese) text += std::string("=") + node->japanese;
    if (node->child) {
        EXPECT_EQ(node->child->back, node) << "back link of the first child of " << text;
        text += "(";
        for (const PARSED_NODE* c = node->child; c; c = c->next) {
            if (c->next) {
                EXPECT_EQ(c->next->back, c) << "back link after " << NameOf(c->category);
            }
            text += Show(c);
            if (c->next) text += " ";
        }
        text += ")";
    }
    return text;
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

}  // namespace transfer_test
