#include "engine/transfer/ConversionCodes.h"

#include "engine/linguistics/LinguisticsDiagnostics.h"
#include "engine/linguistics/linguistics_e_source.h"
#include "engine/parser/sentence.h"
#include "engine/tokens/StringUtils.h"
#include "engine/tokens/dbcsval.h"
#include "engine/transfer/TransferTreeEdits.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace transfer_tree;

namespace {

constexpr std::size_t kOrderEntries = 21;
constexpr std::size_t kMaxDigits = 9;
constexpr char kSpecialPrefix[] = "CCspecial";
constexpr std::uint16_t N = kCCodeNewNode;

// The special codes, as the grammar writers' code interpreter has always had them.
constexpr CONVERSION_CODE kSpecialCodes[] = {
    {19, 2, 0, 0, 0, 0, "", {1, 2}},
    {193, 3, 0, 0, 0, 0, "", {1, 2, 3}},
    {900, kCCodeReplaceByEnglish, 0, 0, 0, 0, "", {1, 2}},
    {42, 2, 0, 0, 1, 0, "", {1, 2}},
    {41, 3, 0, 0, 1, 0, "", {1, 2, 3}},
    {60, 1, 1, 1, 1, 0, "Nom_ga", {1, N}},
    {61, 1, 1, 1, 1, 0, "Nom_ha", {1, N}},
    {62, 1, 1, 1, 1, 0, "Nom", {1, N}},
    {64, 2, 1, 1, 1, 1, "Nom_ga", {1, 2, N}},
    {65, 2, 1, 1, 1, 1, "Nom_ha", {1, 2, N}},
    {66, 1, 1, 1, 1, 0, "Hodo", {1, N}},
    {67, 1, 1, 1, 1, 0, "Dat_ni", {1, N}},
};

void Complain(const char* format, const CONVERSION_CODE& code, const char* text, std::size_t children) {
    std::snprintf(gErrBuf, sizeof gErrBuf, format, static_cast<int>(code.codeNumber));
    std::snprintf(gErrDataBuf, sizeof gErrDataBuf, "%s, %zu", text, children);
}

constexpr char kLacksTerms[] = "Data lacks enough terms for conv code %d";
constexpr char kTooManyTerms[] = "Too many data terms for conv code %d";

// The order up to its terminating 0.
void OrderOf(const CONVERSION_CODE& code, std::vector<std::uint16_t>& entries) {
    entries.clear();
    for (std::size_t i = 0; i < kOrderEntries && code.order[i] != 0; ++i) entries.push_back(code.order[i]);
}

// Every entry names a child the code has, or a new node; none twice.
bool OrderFits(const std::vector<std::uint16_t>& entries, unsigned childCount) {
    // The entries are few: each is checked against those before it.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::uint16_t e = entries[i];
        if (e == kCCodeNewNode) continue;
        if (e > childCount || std::find(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(i), e) != entries.begin() + static_cast<std::ptrdiff_t>(i))
            return false;
    }
    return true;
}

// The node an order entry places: term k, whose slot is emptied, or the next new node.
PARSED_NODE* GetThenZero(std::vector<PARSED_NODE*>& terms, std::uint16_t entry, std::vector<PARSED_NODE*>& made,
                         std::size_t& nextMade) {
    if (entry == kCCodeNewNode) return made[nextMade++];
    PARSED_NODE* node = terms[entry - 1];
    terms[entry - 1] = nullptr;
    return node;
}

// The constituent is carried over as its English text.
bool ReplaceByEnglish(PARSED_NODE* node, Sentence* sentence, const CONVERSION_CODE& code, const char* text) {
    if (!sentence) {
        Complain("No sentence for conv code %d", code, text, ChildCount(node));
        return false;
    }
    const std::uint16_t last = node->lastWord;
    const std::uint16_t first = node->spanMinusOne <= last ? static_cast<std::uint16_t>(last - node->spanMinusOne) : 0;
    const std::string english = WideToSJIS(sentence->MakeETrans(first, last));
    FillOutString(&node->japanese, english.c_str());
    FreeChildren(node);
    return true;
}

PARSED_NODE* FindVNode(PARSED_NODE* start, std::uint32_t category, std::vector<const PARSED_NODE*>& used) {
    for (PARSED_NODE* n = start; n; n = n->next) {
        if (!IsVirtual(n)) continue;
        if (n->category == category && std::find(used.begin(), used.end(), n) == used.end()) {
            used.push_back(n);
            return n;
        }
        if (PARSED_NODE* found = FindVNode(n->child, category, used)) return found;
    }
    return nullptr;
}

void RecursiveUseConvCodes(PARSED_NODE* node, bool japanesePass, Sentence* sentence, const PureRuleTables& tables) {
    for (PARSED_NODE* c = node->child; c; c = c->next) RecursiveUseConvCodes(c, japanesePass, sentence, tables);
    const PureRule* rule = tables.Rule(node->pureRule);
    if (!rule) return;
    std::span<const PureCCode> codes = tables.Codes(*rule);
    if (codes.empty()) return;
    auto textOf = [](const PureCCode& code) {
        return std::string_view(code.codeText, strnlen(code.codeText, sizeof code.codeText));
    };
    std::size_t separator = 0;
    while (separator < codes.size() && textOf(codes[separator]) != std::string_view(kTargetLangStart)) ++separator;
    std::span<const PureCCode> taken = japanesePass
        ? (separator < codes.size() ? codes.subspan(separator + 1) : std::span<const PureCCode>())
        : codes.first(separator);
    std::vector<const PARSED_NODE*> used;
    for (const PureCCode& code : taken) {
        if (!node->child) break;
        PARSED_NODE* target = node;
        if (code.vcat != 0) {
            target = FindVNode(node->child, code.vcat, used);
            if (!target) break;
        }
        ReorderTerms(target, std::string(textOf(code)).c_str(), sentence);
    }
}

}  // namespace

const CONVERSION_CODE* SpecialConversionCode(unsigned number) {
    for (const CONVERSION_CODE& code : kSpecialCodes)
        if (code.codeNumber == number) return &code;
    return nullptr;
}

bool InterpretConversionCode(const char* codeText, CONVERSION_CODE* code) {
    const std::size_t prefix = sizeof kSpecialPrefix - 1;
    if (std::strncmp(codeText, kSpecialPrefix, prefix) == 0) {
        const char* digits = codeText + prefix;
        std::size_t n = std::strlen(digits);
        if (n == 0 || n > 5 || !std::all_of(digits, digits + n, [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            return false;
        const CONVERSION_CODE* special = SpecialConversionCode(static_cast<unsigned>(std::atoi(digits)));
        if (!special) return false;
        *code = *special;
        return true;
    }
    std::size_t n = std::strlen(codeText);
    if (n == 0 || n > kMaxDigits) return false;
    CONVERSION_CODE digitCode{};
    digitCode.childCount = static_cast<std::uint16_t>(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(codeText[i]))) return false;
        digitCode.order[i] = static_cast<std::uint16_t>(codeText[i] - '0');
    }
    *code = digitCode;
    return true;
}

bool ReorderTerms(PARSED_NODE* node, const char* codeText, Sentence* sentence) {
    CONVERSION_CODE code;
    if (!InterpretConversionCode(codeText, &code)) {
        // A special number without a record does nothing; anything else is no code at all.
        if (std::strncmp(codeText, kSpecialPrefix, sizeof kSpecialPrefix - 1) != 0)
            std::snprintf(gErrBuf, sizeof gErrBuf, "Not a conv code: %.60s", codeText);
        return false;
    }
    if (code.childCount == kCCodeReplaceByEnglish) return ReplaceByEnglish(node, sentence, code, codeText);

    // Reordering runs for most phrase nodes of every sentence: its lists are kept from call to
    // call. Nothing it calls reorders again.
    thread_local struct {
        std::vector<PARSED_NODE*> terms, extras, level, lowered;
        std::vector<std::uint16_t> entries;
    } scratch;
    std::vector<PARSED_NODE*>& terms = scratch.terms;
    terms.clear();
    for (PARSED_NODE* c = node->child; c; c = c->next) terms.push_back(c);
    const std::size_t have = terms.size();
    if (have < code.childCount) {
        Complain(kLacksTerms, code, codeText, have);
        return false;
    }
    if (have > code.childCount && !code.allowExtra) {
        Complain(kTooManyTerms, code, codeText, have);
        return false;
    }
    // An order that names a child twice or one past the count would lose or invent a child.
    std::vector<std::uint16_t>& entries = scratch.entries;
    OrderOf(code, entries);
    if (!OrderFits(entries, code.childCount)) {
        Complain(kLacksTerms, code, codeText, have);
        return false;
    }

    // Everything that can fail comes first, so a failure leaves the node as it was.
    std::vector<std::unique_ptr<PARSED_NODE>> owned;
    std::vector<PARSED_NODE*> made;
    for (std::uint16_t e : entries) {
        if (e != kCCodeNewNode) continue;
        auto fresh = std::make_unique<PARSED_NODE>();
        fresh->flags = kNodeVirtual;
        if (code.newNodeText[0] >= 'a' && code.newNodeText[0] <= 'z') {
            FillOutString(&fresh->japanese, code.newNodeText);
        } else {
            // "Hodo" and "Dat_ni" name no category: such a code is left out rather than
            // adding a node nothing can read.
            fresh->category = FindPOS_E_Source(code.newNodeText);
            if (fresh->category == 0) {
                Complain("No category for the new node of conv code %d", code, code.newNodeText, have);
                return false;
            }
        }
        made.push_back(fresh.get());
        owned.push_back(std::move(fresh));
    }
    std::vector<PARSED_NODE*>& extras = scratch.extras;
    extras.assign(terms.begin() + code.childCount, terms.end());
    terms.resize(code.childCount);
    std::vector<PARSED_NODE*>& level = scratch.level;
    std::vector<PARSED_NODE*>& lowered = scratch.lowered;
    level.clear();
    lowered.clear();
    std::size_t nextMade = 0;

    // Without lowering every entry is a child of the node. With it, the first group comes first;
    // its last node L (adjoined when the code says so) takes the next lowerCount entries as its
    // last children, and the remaining entries follow L.
    PARSED_NODE* lowerUnder = nullptr;
    if (code.lowerCount <= 0) {
        for (std::uint16_t e : entries) level.push_back(GetThenZero(terms, e, made, nextMade));
    } else {
        std::size_t k = 0;
        for (; k < entries.size() && k <= code.firstGroup; ++k) level.push_back(GetThenZero(terms, entries[k], made, nextMade));
        if (!level.empty()) {
            lowerUnder = level.back();
            for (std::size_t n = 0; k < entries.size() && n < static_cast<std::size_t>(code.lowerCount); ++k, ++n)
                lowered.push_back(GetThenZero(terms, entries[k], made, nextMade));
        }
        for (; k < entries.size(); ++k) level.push_back(GetThenZero(terms, entries[k], made, nextMade));
    }
    // The adjunction copies L, the last step that can fail; L's own links are not touched.
    if (lowerUnder && code.adjoin) ChomskyAdjoin(lowerUnder, nullptr, false);
    for (auto& n : owned) n.release();

    UnlinkChildren(node);
    for (PARSED_NODE* n : lowered) AppendChild(lowerUnder, n);
    for (PARSED_NODE* n : level) AppendChild(node, n);
    for (PARSED_NODE* n : extras) AppendChild(node, n);
    for (PARSED_NODE* n : terms)
        if (n) FreeSubtree(n);
    return true;
}

bool UseConvCodes(PARSED_NODE* root, bool japanesePass, Sentence* sentence, const PureRuleTables& tables) {
    if (root) RecursiveUseConvCodes(root, japanesePass, sentence, tables);
    return true;
}

bool UseGenericCCodes(PARSED_NODE* root, Sentence* sentence, const PureRuleTables& tables) {
    return UseConvCodes(root, false, sentence, tables);
}

bool UseJapaneseCCodes(PARSED_NODE* root, Sentence* sentence, const PureRuleTables& tables) {
    return UseConvCodes(root, true, sentence, tables);
}
