/*
 * Finds the headwords that begin with a typed key and returns them as one label list. A search
 * clears its outputs, opens its SearchFrame, checks and normalises the key, collects block entries
 * from the basic and user dictionaries, turns them into labels, then orders and merges these. The
 * English and Japanese searches share this path and differ in key checks, mode filter and
 * ordering. A step that fails before finish ends the search with the count at 0 and the list null.
 */
#include "framework/ejdict/HeadwordSearch.h"

#include "framework/ejdict/DictionaryRecords.h"
#include "framework/ejdict/HeadwordKeys.h"
#include "framework/ejdict/IndexLevels.h"
#include "framework/ejdict/LibraryLayout.h"
#include "framework/ejdict/LibraryState.h"
#include "framework/ejdict/MbcClass.h"
#include "framework/ejdict/ResultLists.h"
#include "framework/ejdict/SearchFrame.h"

#include <algorithm>
#include <cstring>

namespace ejdict {

namespace {

std::string upper(std::string s) {
    // Works on a copy and changes ASCII letters alone, so compare_N can ignore case while the
    // labels keep theirs.
    for (auto& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    return s;
}

int sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// The block entries of one dictionary that the key begins, or an error status.
int blockHits(int kind, int selector, const std::string& key, std::vector<std::uint32_t>& offsets) {
    offsets.clear();
    std::uint32_t block = 0;
    int status = FindIndex3Block(kind, selector, key, &block);
    // A key without a block is a normal outcome: it gives kOk with no offsets, so the other
    // dictionary can still supply hits.
    if (status != kOk) return status == kAbsentBlock ? kOk : status;
    std::uint16_t count = 0;
    status = GetIndex3(kind, selector, key, block, &count, offsets);
    if (status != kOk) return status;
    // GetIndex3 limits whole-block answers from the basic dictionary, but not prefix matches or
    // user blocks. The trim here bounds those as well.
    if (offsets.size() > kMaxBlockHits) offsets.resize(kMaxBlockHits);
    return kOk;
}

// Labels keep the order of the offsets. An entry without a label is skipped, so there can be fewer
// labels than offsets.
int labelsOf(int kind, int selector, const std::vector<std::uint32_t>& offsets, std::vector<std::string>& labels) {
    for (auto off : offsets) {
        std::string label;
        std::uint32_t len = 0;
        int status = GetIndexWord(kind, off, selector, label, &len);
        if (status != kOk) return status;
        if (len == kNoLabel) continue;
        if (kind != kKindEJ) InformMidasiJ(label, kind);
        labels.push_back(std::move(label));
    }
    return kOk;
}

// Ordered without duplicates, as both label lists that get sorted are.
void sortUnique(std::vector<std::string>& labels, int (*order)(const std::string&, const std::string&)) {
    if (labels.size() < 2) return;
    // std::unique drops neighbours only, so a plain byte order first brings identical labels
    // together.
    std::sort(labels.begin(), labels.end(), [](const auto& a, const auto& b) { return compare_ONLY(a, b) < 0; });
    labels.erase(std::unique(labels.begin(), labels.end()), labels.end());
    // The stable sort leaves labels that tie under `order` in the byte order made above, which
    // keeps the result repeatable.
    std::stable_sort(labels.begin(), labels.end(), [order](const auto& a, const auto& b) { return order(a, b) < 0; });
}

// Mode 1 keeps labels with at least three leading asterisks, mode 2 those with exactly two:
// "***go" passes mode 1, "**make" mode 2. Other modes keep everything.
bool keptByMode(const std::string& label, unsigned char mode) {
    if (mode == 1) return label.rfind("***", 0) == 0;
    if (mode == 2) return label.rfind("**", 0) == 0 && label.rfind("***", 0) != 0;
    return true;
}

// Both lists must already be in order, because only their front items are compared, by what `form`
// makes of them. With plain forms, basic a, c and user b, c give a, b, c, c: a label found in both
// lists stays twice.
template <typename Form>
std::vector<std::string> merge(const std::vector<std::string>& basic, const std::vector<std::string>& user, Form form) {
    std::vector<std::string> out;
    std::size_t b = 0, u = 0;
    while (out.size() < kMaxLabels && (b < basic.size() || u < user.size())) {
        if (b < basic.size() && u < user.size()) {
            if (form(user[u]) < form(basic[b])) out.push_back(user[u++]);
            else out.push_back(basic[b++]);
        } else if (b < basic.size()) {
            out.push_back(basic[b++]);
        } else {
            out.push_back(user[u++]);
        }
    }
    return out;
}

// Sets no limit of its own: a merged list was cut by merge, a single one by the trim in blockHits.
int finish(std::vector<std::string> labels, unsigned long* count, Handle* list) {
    bool ok;
    *list = makeLabelList(labels, *count, ok);
    return ok ? kOk : kNoMemory;
}

}  // namespace

int compare_ONLY(const std::string& a, const std::string& b) { return sign(std::strcmp(a.c_str(), b.c_str())); }

std::string KaniFilter(const std::string& label) {
    // For "abc [x]" the match is at 3 and the result starts at 5, giving "x]": the closing bracket
    // stays.
    std::size_t at = label.find(" [");
    if (at == std::string::npos || at > 65535) return {};
    return label.substr(at + 2, 65535);
}

std::string KaniFilterJ(const std::string& label) { return KaniFilter(label); }

// Words are compared without regard to ASCII case. Only when they tie does the bracket text
// decide, and there case counts.
int compare_N(const std::string& a, const std::string& b) {
    int c = sign(upper(WordFilter(a)).compare(upper(WordFilter(b))));
    return c ? c : sign(KaniFilter(a).compare(KaniFilter(b)));
}

int compare_NJ(const std::string& a, const std::string& b) {
    int c = sign(WordFilterJ(a).compare(WordFilterJ(b)));
    return c ? c : sign(KaniFilterJ(a).compare(KaniFilterJ(b)));
}

std::vector<std::string> IncludingUser(const std::vector<std::string>& basic, const std::vector<std::string>& user) {
    return merge(basic, user, WordFilter);
}

std::vector<std::string> IncludingUserJ(const std::vector<std::string>& basic, const std::vector<std::string>& user) {
    return merge(basic, user, WordFilterJ);
}

// One level 1 or level 2 kanji anywhere makes the whole key a kanji key, even among kana. The
// conversion to hiragana stays in the caller's buffer even when the final check fails.
int ClassifyJapaneseKey(char* key) {
    bool kanji = false;
    std::size_t n = std::strlen(key);
    for (std::size_t i = 0; i < n;) {
        auto lead = static_cast<unsigned char>(key[i]);
        // Single bytes, and a lead byte with nothing behind it, are passed over so that key[i + 1]
        // stays inside the text.
        if (!_ismbblead(lead) || i + 1 >= n) {
            ++i;
            continue;
        }
        unsigned c = lead << 8 | static_cast<unsigned char>(key[i + 1]);
        if (_ismbckata(c)) {
            c = _mbctohira(c);
            key[i] = static_cast<char>(HIBYTE(c));
            key[i + 1] = static_cast<char>(LOBYTE(c));
        }
        if (_ismbcl1(c) || _ismbcl2(c)) kanji = true;
        i += 2;
    }
    if (kanji) return ChkMidasiStrK(key) ? kKindKJI : 0;
    return ChkMidasiStrJ(key) ? kKindKNA : 0;
}

int _SerchMidasiE(char* key, unsigned char mode, unsigned long* count, Handle* list, unsigned char selector) {
    // The outputs are cleared before any check, so a caller sees an empty result on early failure
    // too.
    if (count) *count = 0;
    if (list) *list = nullptr;
    SearchFrame frame(3, true);
    int status = frame.begin(key && count && list, selector);
    if (status != kOk) return status;
    if (!ChkMidasiStrE(key) || mode > 2 || (selector == kUser && mode != 0)) return kBadArgument;
    std::string normal;
    status = ChangeMidasi(key, kKindEJ, normal);
    if (status != kOk) return status;

    const bool useBasic = selector != kUser;
    // Modes 1 and 2 filter by asterisks in basic labels, so with kBoth they leave the user
    // dictionary out. With kUser alone such a mode was refused above.
    const bool useUser = selector == kUser || (selector == kBoth && mode == 0);
    std::vector<std::uint32_t> basicHits, userHits;
    if (useBasic && (status = blockHits(kKindEJ, kBasic, normal, basicHits)) != kOk) return status;
    if (useUser && (status = blockHits(kKindEJ, kUser, normal, userHits)) != kOk) return status;

    std::vector<std::string> basic, user;
    if ((status = labelsOf(kKindEJ, kBasic, basicHits, basic)) != kOk) return status;
    std::erase_if(basic, [mode](const std::string& l) { return !keptByMode(l, mode); });
    sortUnique(basic, compare_N);
    if ((status = labelsOf(kKindEJ, kUser, userHits, user)) != kOk) return status;
    sortUnique(user, compare_N);

    if (!basic.empty() && !user.empty()) return finish(IncludingUser(basic, user), count, list);
    return finish(basic.empty() ? user : basic, count, list);
}

int _SerchMidasiJ(char* key, unsigned long* count, Handle* list, unsigned char selector) {
    if (count) *count = 0;
    if (list) *list = nullptr;
    SearchFrame frame(4, false);
    int status = frame.begin(key && count && list, selector);
    if (status != kOk) return status;
    // Classification comes before ChangeMidasi because it picks the index kind and leaves hiragana
    // in the key.
    const int kind = ClassifyJapaneseKey(key);
    if (kind == 0) return kBadArgument;
    std::string normal;
    status = ChangeMidasi(key, kind, normal);
    if (status != kOk) return status;

    std::vector<std::uint32_t> basicHits, userHits;
    if (selector != kUser && (status = blockHits(kind, kBasic, normal, basicHits)) != kOk) return status;
    if (selector != kBasic && (status = blockHits(kind, kUser, normal, userHits)) != kOk) return status;

    std::vector<std::string> basic, user;
    if ((status = labelsOf(kind, kBasic, basicHits, basic)) != kOk) return status;
    if ((status = labelsOf(kind, kUser, userHits, user)) != kOk) return status;
    // The basic labels stay in block order; only the user's are sorted and freed of duplicates.
    sortUnique(user, compare_NJ);

    if (!basic.empty() && !user.empty()) return finish(IncludingUserJ(basic, user), count, list);
    return finish(basic.empty() ? user : basic, count, list);
}

int SerchMidasiE(char* key, unsigned char mode, unsigned long* size, Handle* list, unsigned char selector) {
    return _SerchMidasiE(key, mode, size, list, selector);
}

int SerchMidasiJ(char* key, unsigned long* size, Handle* list, unsigned char selector) {
    return _SerchMidasiJ(key, size, list, selector);
}

}  // namespace ejdict
