/*
 * Hands the text of upstream tokens to the scanner as characters and wraps what the scanner
 * recognises in new tokens. Two running counts tie the sides together: fDelivered counts
 * characters given to the scanner, fTokenized those already covered by finished tokens. Tokens
 * that carry no scannable text wait with the fDelivered value of their arrival and are released
 * once fTokenized reaches it. Compound tokens are remembered the same way, so that a scanned token
 * can be recorded with its components.
 */
#include "engine/tokens/LexTokenizer.h"

#include <algorithm>

LexTokenizer::LexTokenizer(Producer* upstream, TokenCreator* creator, TokenStringDatabase* strings,
                           CompoundTokenDatabase* compounds)
    : fCompounds(compounds) {
    SetUpstreamProducer(upstream);
    SetTokenCreator(creator);
    SetTokenStringDatabase(strings);
}

bool LexTokenizer::MoveSavedNonLexTokens() {
    bool moved = false;
    // Positions are saved in rising order, since fDelivered does not go down, so looking at the
    // front is enough.
    while (!fNonLex.empty() && fNonLex.front().first <= fTokenized) {
        fQueue.push_back(fNonLex.front().second);
        fNonLex.pop_front();
        moved = true;
    }
    return moved;
}

Token LexTokenizer::Produce() {
    while (fQueue.empty()) {
        if (MoveSavedNonLexTokens()) break;
        Token token;
        const wchar_t* text = nullptr;
        unsigned long length = 0;
        CreateToken(&token, &text, &length);
        // A break only separates tokens; it has no place in the output and does not count as text.
        if (TokenType(token) == kTokenBreak) continue;
        // The scan may have read past saved tokens. Those at or before the start of this token go
        // out ahead of it, so this must run before fTokenized grows. One saved at 3 inside a token
        // covering 0 to 5 comes out after it.
        MoveSavedNonLexTokens();
        if (length != 0) {
            fTokenStringDatabase->Insert(token, text, length);
            fTokenized += length;
        }
        // Needs fTokenized already advanced, because it takes that count as the end of the token.
        Substitute(token);
        fQueue.push_back(token);
    }
    Token t = fQueue.front();
    fQueue.pop_front();
    return t;
}

void LexTokenizer::CreateToken(Token* token, const wchar_t** text, unsigned long* length) {
    Scanned s = Scan();
    *token = fTokenCreator->NewToken(s.type);
    *text = s.text;
    *length = s.length;
}

Token LexTokenizer::ConsumeToken() { return GetUpstreamProducer()->Produce(); }

void LexTokenizer::SaveNonLexToken(Token token, unsigned long position) { fNonLex.emplace_back(position, token); }

void LexTokenizer::SaveSubstToken(Token token, unsigned long position) { fSubst.emplace_back(position, token); }

int LexTokenizer::LexerInput(wchar_t* buffer, int max) {
    // U+0001 inside a text stands for a blank; as a character of its own it breaks a token.
    auto deliver = [&](const wchar_t* chars, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) buffer[i] = chars[i] == 1 ? L' ' : chars[i];
    };
    // The rest of a text longer than the last buffer goes out before another token is read, or
    // characters would change order.
    if (!fPending.empty()) {
        std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(max), fPending.size());
        deliver(fPending.data(), n);
        fPending.erase(0, n);
        fDelivered += n;
        return static_cast<int>(n);
    }
    for (;;) {
        Token t;
        if (fHavePeeked) {
            t = fPeeked;
            fHavePeeked = false;
        } else {
            t = ConsumeToken();
        }
        TokenTypeID type = TokenType(t);
        if (type == kEOF) return 0;
        if ((type >= 3 && type <= 25) || type == 30 || (type >= 32 && type <= 34)) {
            const wchar_t* text = nullptr;
            unsigned long length = 0;
            if (!fTokenStringDatabase->Find(t, &text)) continue;
            fTokenStringDatabase->FindLength(t, &length);
            // Recorded before fDelivered advances, so the position is where the compound's text
            // begins.
            if (fCompounds && fCompounds->Contains(t)) SaveSubstToken(t, fDelivered);
            std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(max), length);
            deliver(text, n);
            if (length > n) fPending.assign(text + n, length - n);
            fDelivered += n;
            if (n != 0) return static_cast<int>(n);
            // An empty text must not return 0, which the scanner would take for the end of the
            // input.
            continue;
        }
        if (type == kTokenBreak) {
            // Not added to fDelivered: the break is no part of the text, and counting it would
            // shift the saved positions.
            buffer[0] = 1;
            return 1;
        }
        SaveNonLexToken(t, fDelivered);
    }
}

int LexTokenizer::LexerInputUpTo(wchar_t* buffer, int max, int wanted) {
    // A source that hands out its characters in runs saves a token for each of them. Taking no
    // more than the scanner wants keeps its reads, and so the serials of the tokens it makes,
    // what they were one character at a time.
    if (fPending.empty() && !fHavePeeked && !fCompounds && wanted > 0) {
        const std::size_t n =
            GetUpstreamProducer()->ProduceCharacters(buffer, static_cast<std::size_t>(std::min(max, wanted)));
        if (n) {
            for (std::size_t i = 0; i < n; ++i)
                if (buffer[i] == 1) buffer[i] = L' ';
            fDelivered += n;
            return static_cast<int>(n);
        }
    }
    return LexerInput(buffer, max);
}

// Splits a scanned token at the compounds inside it. For a token covering 10 to 16 with a compound
// of length 2 at 12, the list becomes a word for 10 to 12, the compound's own parts, and a word
// for 14 to 16.
void LexTokenizer::Substitute(Token token) {
    if (!fCompounds || fSubst.empty()) return;
    const unsigned long end = fTokenized;
    const std::wstring text = fTokenStringDatabase->Text(token);
    const unsigned long begin = end - static_cast<unsigned long>(text.size());
    unsigned long d = begin;
    bool walked = false;
    TokenList components;
    auto addWord = [&](unsigned long from, unsigned long to) {
        Token w = fTokenCreator->NewToken(kWord);
        fTokenStringDatabase->Insert(w, text.data() + (from - begin), to - from);
        components.push_back(w);
    };
    while (!fSubst.empty() && fSubst.front().first < end) {
        auto [p, s] = fSubst.front();
        fSubst.pop_front();
        walked = true;
        if (d < p) addWord(d, p);
        TokenList parts;
        if (fCompounds->Find(s, &parts)) components.insert(components.end(), parts.begin(), parts.end());
        unsigned long sLength = 0;
        fTokenStringDatabase->FindLength(s, &sLength);
        // d marks how far the text is covered; the next gap is measured from here.
        d = std::max(d, p) + sLength;
    }
    if (walked && d < end) addWord(d, end);
    if (walked) fCompounds->Add(token, components);
}
