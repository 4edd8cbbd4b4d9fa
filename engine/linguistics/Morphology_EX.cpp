/*
 * Finds other spellings of a word and hands each to the caller's Output; separately, it builds
 * inflected forms from spelling alone. Rewrite answers from the memo if it can. Otherwise it runs
 * three passes: replacements anywhere in the word, suffix rules matched by MakeVCSubst, and the
 * removal of stretched letters, where GetRewrites splits the word into runs and buildRewrites
 * combines them. Each fresh result goes through send, which feeds the memo, the trace and the
 * Output. The run state is shared by the whole program, so GetRewrites must be called with the
 * memo's mutex held, as Rewrite does.
 */
#include "engine/linguistics/Morphology_EX.h"

#include "engine/linguistics/AsciiLetters.h"
#include "engine/linguistics/LinguisticsDiagnostics.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ostream>
#include <strings.h>
#include <vector>

MemoizedRewriteRuler sMemoizer;

namespace {

struct AnywhereRule {
    const char* pattern;
    const char* replacement;  // null: where the pattern stands, no rule applies
    // Characters the word must have besides the pattern, before and after it together. "ise" asks
    // for 3, so "raise" stays as it is while "realise" becomes "realize".
    std::uint16_t minimumRest;
};

// "ourth" keeps fourth's "our" from becoming "or".
const AnywhereRule fpAnywhere[] = {{"ourth", nullptr, 1}, {"ae", "e", 3}, {"our", "or", 2}, {"ise", "ize", 3}};

// Patterns and replacements are in the notation of MakeVCSubst: capitals C and V stand for a
// consonant and a vowel, small letters for themselves. minimumStem counts the characters before
// the pattern.
struct SuffixRule {
    const char* pattern;
    const char* replacement;
    std::uint16_t minimumStem;
};

// Most rules come in pairs so that either spelling leads to the other; those from "ising" on work
// in one direction only. Several rules can fit one word: "appendixes" gives both "appendiges" and
// "appendices".
const SuffixRule fpSuffix[] = {
    {"Vlling", "Vling", 2}, {"Vling", "Vlling", 2}, {"Vlled", "Vled", 2},     {"Vled", "Vlled", 2},
    {"Ci", "Cuses", 6},     {"Cuses", "Ci", 3},     {"os", "oes", 3},        {"oes", "os", 3},
    {"ges", "xes", 6},      {"xes", "ges", 6},      {"ces", "xes", 3},       {"xes", "ces", 3},
    {"og", "ogue", 3},      {"ogue", "og", 3},      {"ogs", "ogues", 3},     {"ogues", "ogs", 3},
    {"eaux", "eaus", 2},    {"eaus", "eaux", 2},    {"ae", "as", 3},         {"as", "ae", 3},
    {"ising", "izing", 2},  {"isation", "ization", 2}, {"isations", "izations", 2},
    {"tre", "ter", 2},      {"tres", "ters", 2},    {"tred", "tered", 2},    {"tring", "tering", 2},
};

constexpr std::size_t kSuffixBufferSize = 91;
constexpr int kMaxRuns = 32;

using ascii_letters::isVowel;
using ascii_letters::isLetter;
// Digits, blanks and hyphens are neither consonant nor vowel.
bool isConsonant(char c) { return isLetter(c) && !isVowel(c); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

bool hasTripledCharacter(const char* word) {
    for (; word[0] && word[1] && word[2]; ++word)
        if (word[0] == word[1] && word[1] == word[2]) return true;
    return false;
}

// Letters English rarely writes twice; their doubled forms are tried only when few variants exist.
bool isCommonDouble(char c) { return std::strchr("ahijkquvwxy", lower(c)) == nullptr; }

// The repeated-letter state, used only under the memoiser's mutex.
char gChars[kMaxRuns];
// Parallel to gChars; only the first gNumlets elements count. "sooo" is stored as the runs s and o
// with lengths 1 and 3.
int gLengths[kMaxRuns];
int gNumlets;
bool gbAvoidUncommonDoubles;
// The spelling built so far. Each level of buildRewrites cuts it back to the length it found.
std::string gRewriteBuffer;

// One call's claim on its memo slot.
class Memo {
public:
    explicit Memo(MemoizedRewriteRuler::Slot* slot) : fSlot(slot) {}
    // The slot must already carry the word with a count of 0. A second rewrite, or one longer than
    // kMaxWord, blanks the stored word, so the next call for it computes everything again.
    void Add(const char* rewrite) {
        if (!fSlot) return;
        std::size_t length = std::strlen(rewrite);
        if (length <= MemoizedRewriteRuler::kMaxWord && fSlot->count == 0) {
            std::memcpy(fSlot->rewrite, rewrite, length + 1);
            fSlot->count = 1;
        } else {
            // Only words with at most one short rewrite are worth keeping.
            fSlot->word[0] = '\0';
            // Later rewrites of this call must not touch the slot any more.
            fSlot = nullptr;
        }
    }

private:
    // Not owned; null when the word is too long for the memo or has been given up.
    MemoizedRewriteRuler::Slot* fSlot;
};

void send(const char* format, const char* key, const char* rewrite, Memo& memo,
          E_Source_Morphology_Rewriter::Output& output) {
    memo.Add(rewrite);
    if (dictlookdump) *dictlookdump << format << "|" << key << "| to |" << rewrite << "|\n";
    // This runs while Rewrite holds the mutex, so a slow Output holds up every other thread that
    // wants to rewrite.
    output.PerformOutputs(rewrite);
}

// Decides run by run, trying the single letter before the double, so the last run varies fastest:
// "sooo" gives "so", then "soo". Results beyond the array's size are dropped.
void buildRewrites(int run, std::array<std::string, kMaxRepeatedLetterRewrites>& rewrites, int* count) {
    if (run == gNumlets) {
        if (*count < kMaxRepeatedLetterRewrites) rewrites[(*count)++] = gRewriteBuffer;
        return;
    }
    std::size_t mark = gRewriteBuffer.size();
    char c = gChars[run];
    int length = gLengths[run];
    // Up to four i's at the end are kept as written: "booo hiii" gives "bo hiii" and "boo hiii".
    if (run == gNumlets - 1 && c == 'i' && length <= 4) {
        gRewriteBuffer.append(length, c);
        buildRewrites(run + 1, rewrites, count);
    } else {
        gRewriteBuffer.push_back(c);
        buildRewrites(run + 1, rewrites, count);
        gRewriteBuffer.resize(mark);
        if (length > 1 && !(gbAvoidUncommonDoubles && !isCommonDouble(c))) {
            gRewriteBuffer.append(2, c);
            buildRewrites(run + 1, rewrites, count);
        }
    }
    gRewriteBuffer.resize(mark);
}

// Drops trailing blanks, then picks the ending by the last letters alone; a `pos` without a case
// returns the word otherwise unchanged.
std::string inflectWord(std::string word, int pos) {
    while (!word.empty() && std::isspace(static_cast<unsigned char>(word.back()))) word.pop_back();
    auto endsWith = [&](const char* suffix) {
        std::size_t n = std::strlen(suffix);
        return word.size() >= n && word.compare(word.size() - n, n, suffix) == 0;
    };
    // Separates "carry", which gives "carries" and "carried", from "play", which gives "plays" and
    // "played".
    bool yAfterConsonant = word.size() >= 2 && word.back() == 'y' && !isVowel(word[word.size() - 2]);
    switch (pos) {
    case 3:
    case 6:
        // One-letter words skip the spelling rules: "x" gives "xs", whereas "box" gives "boxes".
        if (word.size() <= 1) return word + "s";
        if (endsWith("s") || endsWith("sh") || endsWith("ch") || endsWith("o") || endsWith("x") || endsWith("z"))
            return word + "es";
        if (yAfterConsonant) return word.substr(0, word.size() - 1) + "ies";
        return word + "s";
    case 5:
    case 8:
        if (word.size() <= 1) return word + "ed";
        if (endsWith("e")) return word + "d";
        if (yAfterConsonant) return word.substr(0, word.size() - 1) + "ied";
        return word + "ed";
    case 7:
        // A final "e" is dropped, but not a double one: "make" gives "making", "see" gives
        // "seeing".
        if (word.size() <= 1 || !endsWith("e") || endsWith("ee")) return word + "ing";
        return word.substr(0, word.size() - 1) + "ing";
    case 23:
        return "more " + word;
    case 24:
        return "most " + word;
    default:
        return word;
    }
}

}  // namespace

// Words with the same byte sum share a slot, as "stop" and "post" do, and push each other out. The
// caller must therefore compare the stored word. Null means the word is too long to be kept.
MemoizedRewriteRuler::Slot* MemoizedRewriteRuler::SlotFor(const char* word, std::size_t length) {
    if (length > kMaxWord) return nullptr;
    unsigned sum = 0;
    for (std::size_t i = 0; i < length; ++i) sum += static_cast<unsigned char>(word[i]);
    return &fSlots[sum % kSlots];
}

void MemoizedRewriteRuler::Forget() {
    std::lock_guard lock(fMutex);
    fSlots.fill(Slot{});
}

void E_Source_Morphology_Rewriter::Rewrite(const char* key, Output& output, MaybeAnyLongerCallback* callback) {
    if (callback) {
        int speed = callback->GetCoreSpeed();
        // A higher speed means less work: from 80 on nothing is rewritten, and from 30 on keys
        // with two or more blanks are left out. Without a callback there is no such limit.
        if (speed >= 80) return;
        if (speed >= 30 && std::count(key, key + std::strlen(key), ' ') >= 2) return;
    }
    std::lock_guard lock(sMemoizer.Mutex());
    std::size_t length = std::strlen(key);
    MemoizedRewriteRuler::Slot* slot = sMemoizer.SlotFor(key, length);
    if (slot && std::strcmp(slot->word, key) == 0) {
        // A count of 0 is an answer too: the word is known to have no rewrites.
        if (slot->count > 0) output.PerformOutputs(slot->rewrite);
        return;
    }
    // The slot is claimed before the passes, so a word that yields nothing is remembered as such.
    // The copy fits because SlotFor refuses words longer than kMaxWord.
    if (slot) {
        std::memcpy(slot->word, key, length + 1);
        slot->count = 0;
    }
    Memo memo(slot);

    if (length >= 5) {
        // Each match replaces one place only and is sent by itself: "colourise" gives "colorise"
        // and "colourize", never both changes at once.
        for (std::size_t at = 0; at < length; ++at) {
            for (const AnywhereRule& rule : fpAnywhere) {
                // The patterns are small letters: a letter of another kind cannot start one.
                if ((key[at] | 0x20) != rule.pattern[0]) continue;
                std::size_t patternLength = std::strlen(rule.pattern);
                if (patternLength + rule.minimumRest > length || at + patternLength > length) continue;
                if (::strncasecmp(key + at, rule.pattern, patternLength) != 0) continue;
                // Ends the rules for this position only. It works because "ourth" stands before
                // "our" in the table.
                if (!rule.replacement) break;
                std::string rewrite = std::string(key, at) + rule.replacement + (key + at + patternLength);
                send("   Rewriting (word-internal) ", key, rewrite.c_str(), memo, output);
            }
        }
    }

    // The last character of each suffix pattern: a small letter there must end the word.
    static const std::array<char, std::size(fpSuffix)> lastLetters = [] {
        std::array<char, std::size(fpSuffix)> last{};
        for (std::size_t i = 0; i < last.size(); ++i) last[i] = fpSuffix[i].pattern[std::strlen(fpSuffix[i].pattern) - 1];
        return last;
    }();
    for (std::size_t i = 0; i < std::size(fpSuffix); ++i) {
        const SuffixRule& rule = fpSuffix[i];
        const char last = lastLetters[i];
        // Turns down most rules on one letter before the full match, and keeps an empty key from
        // being indexed at length - 1.
        if (length == 0 || (last >= 'a' && last <= 'z' && lower(key[length - 1]) != last)) continue;
        char buffer[kSuffixBufferSize];
        if (MakeVCSubst(buffer, sizeof buffer, key, length, rule.replacement, rule.pattern, rule.minimumStem))
            send("    Rewriting (suffix) ", key, buffer, memo, output);
    }

    // Only a letter written three times or more in a row is a repetition for emphasis.
    if (!hasTripledCharacter(key)) return;
    std::array<std::string, kMaxRepeatedLetterRewrites> rewrites;
    int count = 0;
    GetRewrites(rewrites, &count, key);
    for (int i = 0; i < count && !rewrites[i].empty(); ++i)
        send("    Removing repeated letters from ", key, rewrites[i].c_str(), memo, output);
}

bool MakeVCSubst(char* out, std::size_t size, const char* word, const char* replacement, const char* pattern,
                 unsigned minimumStem) {
    return MakeVCSubst(out, size, word, std::strlen(word), replacement, pattern, minimumStem);
}

// Replaces a suffix matched by letter class. For "travelling", "Vlling" to "Vling" leaves the stem
// "trav", binds V to "e" and writes "traveling". Small letters match in either case. On failure
// `out` is left untouched; it must not overlap `word`.
bool MakeVCSubst(char* out, std::size_t size, const char* word, std::size_t wordLength, const char* replacement,
                 const char* pattern, unsigned minimumStem) {
    std::size_t patternLength = std::strlen(pattern);
    if (wordLength < patternLength) return false;
    std::size_t replacementLength = std::strlen(replacement);
    std::size_t stem = wordLength - patternLength;
    // `size` includes the terminating NUL, hence the 1.
    if (stem < minimumStem || size < stem + replacementLength + 1) return false;

    // The letters bound to C and V. A repeated C or V must be the same letter again, apart from
    // case, whereas D and W accept a different letter at each place.
    char consonant = 0, vowel = 0;
    const char* suffix = word + stem;
    for (std::size_t i = 0; i < patternLength; ++i) {
        char c = suffix[i];
        switch (pattern[i]) {
        case 'C':
            if (!isConsonant(c) || (consonant && lower(c) != lower(consonant))) return false;
            if (!consonant) consonant = c;
            break;
        case 'D':
            if (!isConsonant(c)) return false;
            break;
        case 'V':
            if (!isVowel(c) || (vowel && lower(c) != lower(vowel))) return false;
            if (!vowel) vowel = c;
            break;
        case 'W':
            if (!isVowel(c)) return false;
            break;
        default:
            if (lower(c) != lower(pattern[i])) return false;
        }
    }

    std::memcpy(out, word, stem);
    char* at = out + stem;
    // C and V write back the bound letter, or themselves when the pattern bound none. D and W copy
    // the suffix character at the same index, so they must stand at the same place in both texts,
    // as W does in "VWCing" and "VWC".
    for (std::size_t j = 0; j < replacementLength; ++j) {
        char r = replacement[j];
        if (r == 'C' && consonant) {
            *at++ = consonant;
        } else if (r == 'V' && vowel) {
            *at++ = vowel;
        } else if ((r == 'D' || r == 'W') && j < patternLength) {
            *at++ = suffix[j];
        } else {
            *at++ = r;
        }
    }
    *at = '\0';
    return true;
}

// Overwrites the shared run state. When nothing qualifies the count is 0 and the strings keep
// their old contents, so callers must go by the count.
void GetRewrites(std::array<std::string, kMaxRepeatedLetterRewrites>& rewrites, int* count, const char* word) {
    *count = 0;
    gNumlets = 0;
    bool anyVowel = false;
    for (const char* p = word; *p; ++p) {
        char c = *p;
        if (!isLetter(c) && c != ' ') return;
        // A capital is accepted only as the first character, so "SOOO" gets no rewrites.
        if (p != word && c >= 'A' && c <= 'Z') return;
        anyVowel = anyVowel || isVowel(c);
        if (gNumlets > 0 && gChars[gNumlets - 1] == c) {
            ++gLengths[gNumlets - 1];
            continue;
        }
        if (gNumlets == kMaxRuns) return;
        gChars[gNumlets] = c;
        gLengths[gNumlets++] = 1;
    }
    // Turns down a single run such as "aaaa" and words without a vowel such as "hmmm".
    if (gNumlets < 2 || !anyVowel) return;
    // Runs are split by exact character, so "Oooo" arrives as O and ooo although it is one letter
    // throughout.
    if (gNumlets == 2 && lower(gChars[0]) == lower(gChars[1])) return;

    // One run of three or more makes the word stretched, but then plain doubles vary too: "sooo
    // good" gives "so god", "so good", "soo god" and "soo good".
    bool stretched = false;
    unsigned variants = 1, commonVariants = 1;
    for (int run = 0; run < gNumlets; ++run) {
        bool finalI = run == gNumlets - 1 && gChars[run] == 'i';
        bool variant;
        if (finalI) {
            variant = gLengths[run] > 4;
            stretched = stretched || variant;
        } else {
            stretched = stretched || gLengths[run] >= 3;
            variant = gLengths[run] >= 2;
        }
        if (!variant) continue;
        // Doubling stops above 1024, so up to 32 runs cannot overflow the counter; the tests below
        // only need to know whether it exceeds 64.
        if (variants <= 1024) variants *= 2;
        if (isCommonDouble(gChars[run]) && commonVariants <= 1024) commonVariants *= 2;
    }
    if (!stretched || commonVariants > 64) return;
    // With seven variable runs there are 128 combinations, so rarely doubled letters are then
    // written only once. If the common ones alone exceed 64, the line above has already given up.
    gbAvoidUncommonDoubles = variants > 64;
    gRewriteBuffer.clear();
    // Cleared only here: nearly every word returns above with none, and is asked for no strings.
    for (std::string& rewrite : rewrites) rewrite.clear();
    buildRewrites(0, rewrites, count);
}

// For values 4 to 18 only the first word is inflected and the rest is put back as it was: "carry
// out" with 5 gives "carried out". Other values inflect the text as a whole, so "coffee table"
// with 3 gives "coffee tables".
std::string CreateInflectionWithoutDictionary(const std::string& text, GrossPOS_E_Source pos) {
    int value = static_cast<int>(pos);
    if (value < 4 || value > 18) return inflectWord(text, value);
    std::size_t end = 0;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    return inflectWord(text.substr(0, end), value) + text.substr(end);
}

// The ending goes to the end of the text whatever the value: "hand pick" with 5 gives "hand
// picked", where the function above gives "handed pick".
std::string CreateInflectionWithoutDictionary_LAST_WORD(const std::string& word, GrossPOS_E_Source pos) {
    return inflectWord(word, static_cast<int>(pos));
}
