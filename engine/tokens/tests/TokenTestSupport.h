// A chain front for the tests: one Word token per character, markers where asked, then EOF.
#pragma once

#include "engine/tokens/TokenStringDatabase.h"

#include <map>
#include <string>
#include <vector>

class TestCharSource : public Producer {
public:
    explicit TestCharSource(std::wstring text) : fText(std::move(text)) {}
    // A token of `type` (no text) delivered before character `position`.
    void AddMarker(std::size_t position, TokenTypeID type) { fMarkers[position].push_back(type); }

    // Markers waiting at fPos go out first, one per call, and leave fPos where it is. With the
    // text "ab" and one marker at 1, the calls yield a, the marker, b, then EOF. A marker at the
    // text's length comes just before EOF; one placed further on is not reached.
    Token Produce() override {
        auto m = fMarkers.find(fPos);
        // The emptied list stays in the map, so it is the test for an empty list that lets the
        // character through afterwards.
        if (m != fMarkers.end() && !m->second.empty()) {
            TokenTypeID type = m->second.front();
            m->second.erase(m->second.begin());
            return fTokenCreator->NewToken(type);
        }
        if (fPos >= fText.size()) return fTokenCreator->NewToken(kEOF);
        Token t = fTokenCreator->NewToken(kWord);
        fTokenStringDatabase->Insert(t, &fText[fPos], 1);
        ++fPos;
        return t;
    }

private:
    std::wstring fText;
    std::size_t fPos = 0;
    std::map<std::size_t, std::vector<TokenTypeID>> fMarkers;
};

// A source that hands out prepared tokens with texts.
class TestTokenSource : public Producer {
public:
    TestTokenSource() = default;
    // Produce needs the creator on each call and the string database for each item with text;
    // after the default constructor both have to be set separately.
    TestTokenSource(TokenCreator* creator, TokenStringDatabase* strings) {
        SetTokenCreator(creator);
        SetTokenStringDatabase(strings);
    }
    void Add(TokenTypeID type, const std::wstring& text = {}) { fItems.push_back({type, text}); }
    Token Produce() override {
        // fNext stays at the end, so further calls keep yielding EOF.
        if (fNext >= fItems.size()) return fTokenCreator->NewToken(kEOF);
        const auto& item = fItems[fNext++];
        Token t = fTokenCreator->NewToken(item.type);
        if (!item.text.empty()) fTokenStringDatabase->Insert(t, item.text.data(), item.text.size());
        return t;
    }

private:
    struct Item {
        TokenTypeID type;
        std::wstring text;
    };
    std::vector<Item> fItems;
    std::size_t fNext = 0;
};

struct TestToken {
    TokenTypeID type;
    std::wstring text;
    bool operator==(const TestToken&) const = default;
};

// Expected tokens written short: a word, a token of a given type, a space.
inline TestToken W(const wchar_t* t) { return {kWord, t}; }
inline TestToken T(TokenTypeID type, const wchar_t* t) { return {type, t}; }
inline const TestToken Sp{kSpace, L" "};

// The limit ends the loop for a chain that never yields EOF; the result then holds exactly limit
// tokens. The EOF token itself is not in the result.
inline std::vector<TestToken> PullAll(Producer& last, const TokenStringDatabase& db, std::size_t limit = 100000) {
    std::vector<TestToken> out;
    for (std::size_t i = 0; i < limit; ++i) {
        Token t = last.Produce();
        if (TokenType(t) == kEOF) break;
        out.push_back({TokenType(t), db.Text(t)});
    }
    return out;
}

inline std::string Describe(const std::vector<TestToken>& tokens) {
    std::string s;
    for (const auto& t : tokens) {
        std::string name;
        TokenTypeRegistry::GetName(t.type, &name);
        s += name + "<";
        // A character from 0x80 up prints as '?', so texts that differ only in such characters
        // look alike in the output.
        for (wchar_t c : t.text) s += c < 0x80 ? static_cast<char>(c) : '?';
        s += "> ";
    }
    return s;
}
