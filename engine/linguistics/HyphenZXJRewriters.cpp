/*
 * Produces the alternative spellings under which a key is looked up. The hyphen rule set gives the
 * key itself and, if each hyphen stands between letters, a joined and a spaced form; the ZXJ rule
 * set gives one key with its placeholders replaced. Both build their candidates from plain strings
 * through replaceAll, and keep no state between calls. The candidates reach the caller either as
 * an iterator from ApplyRule or through AppendSharedCandidates.
 */
#include "engine/linguistics/HyphenZXJRewriters.h"

#include "engine/linguistics/AsciiLetters.h"
#include "engine/linguistics/LinguisticsDiagnostics.h"
#include "engine/linguistics/SharedCandidates.h"
#include "engine/tokens/StringUtils.h"
#include "engine/tokens/dbcsval.h"

#include <cstring>
#include <ostream>
#include <string>

namespace {

// The placeholder must not be empty, and the replacement must not contain it, or the loop would
// never end. Starting over also catches a placeholder that forms where the two ends meet.
void replaceAll(std::string& text, const char* placeholder, const char* replacement) {
    // The text is built anew at each placeholder (replacing in place made the optimiser warn of
    // overlapping copies it could not rule out); the search starts again from the beginning.
    const std::size_t length = std::strlen(placeholder);
    for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder)) {
        std::string rebuilt;
        rebuilt.reserve(text.size() - length + std::strlen(replacement));
        rebuilt.append(text, 0, at).append(replacement).append(text, at + length, std::string::npos);
        text.swap(rebuilt);
    }
}

std::string withHyphens(std::string text) {
    replaceAll(text, HyphenRewriter_EX_RewriterRuleSet::kNonRewritingHyphenString, "-");
    return text;
}

using ascii_letters::isLetter;

ForwardIterator<RuleApplicationResult<Entry_EX>> single(const std::string& key) {
    return SingleEltForwardIterator<RuleApplicationResult<Entry_EX>>(RuleApplicationResult<Entry_EX>(key.c_str()));
}

}  // namespace

ForwardIterator<RuleApplicationResult<Entry_EX>> HyphenRewriter_EX_RewriterRuleSetRep::ApplyRule(
    const char* key, MaybeAnyLongerCallback* callback) {
    // Hyphens are found by character, so the second byte of a double-byte character is none.
    std::string text(key);
    // The scan runs on the text with its placeholders still in it, so a non-rewriting hyphen is
    // not found as a hyphen. These pointers lead into the buffer of text, which must stay
    // unchanged until the loop is done.
    char* start = text.data();
    std::string plain = withHyphens(text);
    char* first = DBCSstrchr(start, '-');
    if (!first) return single(plain);

    RuleResults results;
    results.emplace_back(plain.c_str());
    // A trailing hyphen may join the next token's word.
    if (callback && first[1] == '\0') callback->FoundOne();

    // For "data-base-system" the first round makes "database" and "data base", the second adds the
    // last word: "databasesystem" and "data base system". The left part is used in the first round
    // only, as later it is the previous right part.
    std::string joined, spaced;
    bool ok = true;
    for (char* segment = start;;) {
        char* hyphen = DBCSstrchr(segment, '-');
        if (!hyphen) break;
        char* next = DBCSstrchr(hyphen + 1, '-');
        char* end = next ? next : start + text.size();
        std::string left = withHyphens(TrimWhitespaceFromRight(std::string_view(segment, hyphen - segment)));
        std::string right = withHyphens(TrimWhitespaceFromLeft(std::string_view(hyphen + 1, end - hyphen - 1)));
        // One hyphen that fails drops both forms, as in "x-5". Placeholders were already made
        // hyphens in left and right, so one beside the hyphen fails the test instead of passing
        // for the letter z.
        if (left.empty() || right.empty() || !isLetter(left.back()) || !isLetter(right.front())) {
            ok = false;
            break;
        }
        if (joined.empty()) joined = left;
        if (spaced.empty()) spaced = left;
        joined += right;
        spaced += " " + right;
        segment = hyphen + 1;
    }
    if (ok) {
        for (const std::string* form : {&joined, &spaced}) {
            results.emplace_back(form->c_str());
            if (dictlookdump) *dictlookdump << " Hyphen rewriter from |" << key << "| to |" << *form << "|\n";
        }
    }
    return RuleResultsIterator(results);
}

void HyphenRewriter_EX_RewriterRuleSetRep::AppendSharedCandidates(const char* key, MaybeAnyLongerCallback* callback,
                                                                   CandidateListBuilder& list) {
    // Most keys hold neither a hyphen nor its placeholder: their one candidate is the key.
    if (!std::strchr(key, '-') && !std::strstr(key, HyphenRewriter_EX_RewriterRuleSet::kNonRewritingHyphenString)) {
        // ApplyRule would give the same single candidate here, since there is nothing to replace
        // and no hyphen to find. A match on a mere byte does no harm: it only leads to the full
        // path.
        list.Add(key, SharedCandidateList::Acceptance::kTrivial);
        return;
    }
    RuleSetRep_::AppendSharedCandidates(key, callback, list);
}

ForwardIterator<RuleApplicationResult<Entry_EX>> ZXJRewriter_EX_RewriterRuleSetRep::ApplyRule(const char* key,
                                                                                             MaybeAnyLongerCallback*) {
    // Each placeholder in ZXJStrings begins with "zxj", so this one search rules them all out. A
    // row with another beginning would not be reached for keys without "zxj".
    if (!std::strstr(key, "zxj")) return single(key);
    std::string rewritten(key);
    for (const ZXJString& row : ZXJStrings) replaceAll(rewritten, row.placeholder, row.replacement);
    if (dictlookdump) *dictlookdump << "ZXJ rewriter from string |" << key << "| to |" << rewritten << "|\n";
    return single(rewritten);
}

// The address is the tag; the value is not read. All instances of this class return the same one.
const void* HyphenRewriter_EX_RewriterRuleSetRep::SharedCandidatesTag() const {
    static const char tag = 0;
    return &tag;
}

// This needs a variable of its own, so that its address differs from the hyphen rule set's tag.
const void* ZXJRewriter_EX_RewriterRuleSetRep::SharedCandidatesTag() const {
    static const char tag = 0;
    return &tag;
}
