/*
 * Reads the small pattern language of a transplant string and edits the tree around the word that
 * carries it. The matcher parses the string when it is offered a candidate word and keeps the
 * terms and the word in its members. Later constituents are tested against those terms, and the
 * edits are made from the same terms once the pattern has matched. The stored terms are therefore
 * valid only for the word last parsed, so the test of constituent 0 must come before the other
 * tests and before the actions.
 */
#include "engine/transfer/SynthesisTransplants.h"

#include "engine/linguistics/linguistics_e_source.h"
#include "engine/linguistics/pos_j_target.h"
#include "engine/tokens/StringUtils.h"
#include "engine/transfer/Analyzer.h"
#include "engine/transfer/TransferTreeEdits.h"

#include <cctype>
#include <cstring>

namespace {

// Plain ASCII ranges: the result does not depend on the locale, and the bytes of a Shift-JIS text,
// which may be negative as char, are simply not matched.
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNameChar(char c) { return isUpper(c) || isLower(c) || isDigit(c) || c == '-' || c == '_'; }

void skipBlanks(const char*& p) {
    while (*p == ' ' || *p == '\t') ++p;
}

// A name of letters, digits, '-' and '_'; false when it is longer than the limit.
bool readName(const char*& p, std::string* name) {
    name->clear();
    while (isNameChar(*p)) {
        // A name of exactly 50 characters passes; a 51st makes the term, and with it the whole
        // string, fail.
        if (name->size() == TRANS_TERM::kMaxName) return false;
        *name += *p++;
    }
    return true;
}

// A word up to a blank, ':' or ')'.
std::string readWord(const char*& p) {
    std::string word;
    while (*p && *p != ' ' && *p != '\t' && *p != ':' && *p != ')') word += *p++;
    return word;
}

// Reads one term after its '(' and leaves p on what should be the ')', which the caller checks.
// For "(NP* : +wo:Acc)" it sets a category test with name "NP" and prefix, the action
// kAdjoinAfter, the romaji "wo" and the part of speech found for "Acc".
bool parseTerm(const char*& p, TRANS_TERM* t) {
    skipBlanks(p);
    if (p[0] == '?' && p[1] == '?') {
        t->matchMode = kMatchGap;
        p += 2;
    } else if (*p == '?') {
        t->matchMode = kMatchOptionalRepeat;
        ++p;
    }
    if (*p == ':') {
        t->testKind = TRANS_TERM::kJapanesePOS;
        ++p;
    } else if (*p == '*') {
        // A leading '*' asks for an ending. With no name after it, as in "(*)", the empty ending
        // fits every node.
        t->testKind = TRANS_TERM::kCategoryName;
        t->suffix = true;
        ++p;
    } else if (isUpper(*p) || isDigit(*p)) {
        t->testKind = TRANS_TERM::kCategoryName;
    } else if (isLower(*p)) {
        t->testKind = TRANS_TERM::kEnglishWord;
    }
    if (t->testKind != TRANS_TERM::kNoTest && !readName(p, &t->name)) return false;
    for (; *p == '*' || *p == '\''; ++p) {
        if (*p == '*')
            t->prefix = true;
        else
            t->ignoredMark = true;
    }
    if (*p == '{') {
        const char* close = std::strchr(p, '}');
        if (!close) return false;
        t->featurePattern.assign(p + 1, close);
        p = close + 1;
    }
    skipBlanks(p);
    // A term may end without an action: it must still match, but kNoAction leaves its node alone.
    if (*p != ':') return true;
    ++p;
    skipBlanks(p);
    switch (*p) {
    // The end of the text must be caught here, since the step past the action character below
    // would run over the terminator.
    case '\0':
    case ')': return false;
    case '+': t->action = TRANS_TERM::kAdjoinAfter; break;
    case '-': t->action = TRANS_TERM::kAdjoinBefore; break;
    case '=': t->action = TRANS_TERM::kLastChild; break;
    case '#': t->action = TRANS_TERM::kItself; break;
    default: t->action = TRANS_TERM::kInsertAfter; break;
    }
    ++p;
    skipBlanks(p);
    if (isUpper(*p)) {
        t->category = FindPOS_E_Source(readWord(p).c_str());
    } else {
        // Blanks are taken inside the romaji, so those before '<', ':' or ')' are trimmed
        // afterwards: "wo <" gives "wo".
        while (isLower(*p) || isDigit(*p) || *p == '-' || *p == ' ') {
            if (t->romaji.size() == TRANS_TERM::kMaxJapanese) return false;
            t->romaji += *p++;
        }
        while (!t->romaji.empty() && t->romaji.back() == ' ') t->romaji.pop_back();
        if (*p == '<') {
            // '>' is below the range of Shift-JIS second bytes, so a plain byte search cannot stop
            // in the middle of a character.
            const char* close = std::strchr(p, '>');
            if (!close || static_cast<std::size_t>(close - p - 1) > TRANS_TERM::kMaxJapanese) return false;
            t->shiftJIS.assign(p + 1, close);
            p = close + 1;
        }
    }
    skipBlanks(p);
    if (*p == ':') {
        ++p;
        skipBlanks(p);
        POS_J_Target pos = FindPOS_J_Target(readWord(p).c_str());
        // An unknown name may not stay 0, because 0 tells PerformActions to leave the part of
        // speech as it is.
        t->jpos = pos != 0 ? pos : 1;  // "<<UNKNOWN>>"
    }
    return true;
}

bool compareName(const std::string& value, const TRANS_TERM& term) {
    const std::string& name = term.name;
    if (!term.prefix && !term.suffix) return value == name;
    // Keeps the subtraction for the ending from wrapping below zero. With both marks set, the
    // value must begin and end with the name.
    if (value.size() < name.size()) return false;
    if (term.prefix && value.compare(0, name.size(), name) != 0) return false;
    if (term.suffix && value.compare(value.size() - name.size(), name.size(), name) != 0) return false;
    return true;
}

// Whether the node stands in the word's own phrase: the lowest node over both is no clause. What
// comes before a verb in its clause (the subject, when the verb's object went elsewhere, as in
// the day we met) takes none of the verb's particles.
bool inWordsPhrase(const PARSED_NODE* word, const PARSED_NODE* node) {
    // Walks up from the node, so the first ancestor shared with the word is the lowest one, and it
    // alone decides. Nodes without a shared ancestor count as the same phrase.
    for (const PARSED_NODE* above = ParentOf(node); above; above = ParentOf(above))
        for (const PARSED_NODE* w = ParentOf(word); w; w = ParentOf(w))
            if (w == above) return !IsClauseNode(above);
    return true;
}

}  // namespace

bool TransplantMatcherActor::ParseTransplantString(const char* text) {
    for (TRANS_TERM& t : fTerms) t = TRANS_TERM();
    fCount = 0;
    const char* p = text ? text : "";
    std::size_t count = 0;
    skipBlanks(p);
    while (*p) {
        // More than ten terms: the whole string is left alone rather than cut.
        if (*p != '(' || count == kMaxTerms) return false;
        ++p;
        if (!parseTerm(p, &fTerms[count])) return false;
        skipBlanks(p);
        if (*p != ')') return false;
        ++p;
        ++count;
        skipBlanks(p);
    }
    // Set only after the whole string has parsed: after a failure the count stays 0, though some
    // terms may already be filled.
    fCount = count;
    return true;
}

bool TransplantMatcherActor::TransMatchConstit(const PARSED_NODE* node, const TRANS_TERM& term) const {
    std::string value;
    switch (term.testKind) {
    case TRANS_TERM::kNoTest: return true;
    case TRANS_TERM::kJapanesePOS: {
        const char* name = POS_J_TargetName(static_cast<unsigned>(node->jpos));
        value = name ? name : "";
        break;
    }
    case TRANS_TERM::kEnglishWord: {
        if (node->entry.IsNull()) return false;
        value = node->entry->finePOS.GetOwningEntry().GetSrcText();
        // A name cannot hold a blank, so '_' stands for one: "a_lot" is compared as "a lot". The
        // change is made on a copy because the term is const.
        std::string name = term.name;
        for (char& c : name)
            if (c == '_') c = ' ';
        TRANS_TERM spaced = term;
        spaced.name = name;
        return compareName(value, spaced);
    }
    case TRANS_TERM::kCategoryName: {
        // Intermediate categories get the empty text, which no term with a name can match.
        const char* name = node->category < kFirstIntermediateCategory ? POS_E_SourceName(node->category) : nullptr;
        value = name ? name : "";
        break;
    }
    }
    return compareName(value, term);
}

int TransplantMatcherActor::Match(PARSED_NODE* node, unsigned index) {
    if (index == 0) {
        // Parsing overwrites the terms of the previous candidate. The result counts the word
        // itself, so a string with one term gives 2 and an empty string gives 1.
        if (!node->transplant || !ParseTransplantString(node->transplant)) return 0;
        fWord = node;
        return static_cast<int>(fCount + 1);
    }
    if (index > fCount || !inWordsPhrase(fWord, node)) return 0;
    return TransMatchConstit(node, fTerms[index - 1]) ? 1 : 0;
}

int TransplantMatcherActor::GetMatchMode(unsigned index) const {
    if (index == 0 || index > fCount) return 0;
    return fTerms[index - 1].matchMode;
}

void TransplantMatcherActor::PerformActions(PARSED_NODE** slots) {
    // Slot 1 holds the node of the last term: the slots follow the search, leftwards.
    for (std::size_t m = fCount; m-- > 0;) {
        const TRANS_TERM& term = fTerms[m];
        PARSED_NODE* matched = slots[fCount - m];
        // An optional term that stood for nothing has no node to act on.
        if (!matched || term.action == TRANS_TERM::kNoAction) continue;
        PARSED_NODE* acted = nullptr;
        switch (term.action) {
        case TRANS_TERM::kAdjoinAfter:
        case TRANS_TERM::kAdjoinBefore:
            acted = MakeEmptyNode();
            ChomskyAdjoin(matched, acted, term.action == TRANS_TERM::kAdjoinBefore);
            break;
        // This action and kItself change a node already in the tree, so its old Japanese is
        // replaced; the others fill a new empty node.
        case TRANS_TERM::kLastChild: acted = matched->child ? LastChild(matched) : matched; break;
        case TRANS_TERM::kItself: acted = matched; break;
        default:
            acted = MakeEmptyNode();
            transfer_tree::InsertAfter(matched, acted);
            break;
        }
        if (term.category) acted->category = term.category;
        if (term.jpos) acted->jpos = term.jpos;
        // Shift-JIS text wins over romaji when a term gives both; with neither, the node's
        // Japanese is left untouched.
        if (!term.shiftJIS.empty())
            FillOutString(&acted->japanese, term.shiftJIS.c_str());
        else if (!term.romaji.empty())
            FillOutString(&acted->japanese, term.romaji.c_str());
    }
}

void ApplyTransplants(PARSED_NODE* root) {
    Analyzer<TransplantMatcherActor, true> analyzer{TransplantMatcherActor()};
    analyzer.MatchFirstConstit(root);
}
