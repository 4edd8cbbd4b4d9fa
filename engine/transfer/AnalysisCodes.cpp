#include "engine/transfer/AnalysisCodes.h"

#include "engine/linguistics/CategoryTables.h"
#include "engine/linguistics/LinguisticsDiagnostics.h"
#include "engine/linguistics/linguistics_e_source.h"
#include "engine/linguistics/pos_j_target.h"
#include "engine/parser/SemanticHierarchy.h"
#include "engine/tokens/StringUtils.h"
#include "engine/transfer/Analyzer.h"
#include "engine/transfer/JapaneseWordForms.h"
#include "engine/transfer/TransferTreeEdits.h"
#include "engine/transfer/WildcardMatch.h"
#include "engine/tokens/dbcsval.h"
#include "platform/ThreadTable.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <unordered_map>
#include <string_view>

namespace {

constexpr char kBarMarkText[] = "\x81\x61";  // ∥

// Whether byte `at` of the text begins a character.
bool IsCharBoundary(std::string_view text, std::size_t at) {
    std::size_t i = 0;
    while (i < at) i += IsSJISLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    return i == at;
}

bool EqualBytes(std::string_view a, std::string_view b, bool ignoreCase) {
    if (a.size() != b.size()) return false;
    if (!ignoreCase) return a == b;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// A term against a value: "*" anything; "*X" a value ending with X at a character boundary; a
// term holding "*" elsewhere a value beginning with what stands before it; else equality.
bool CompareTerm(const char* term, const char* value, bool ignoreCase = false) {
    if (term[0] == '*') {
        if (term[1] == '\0') return true;
        const std::string_view tail(term + 1), whole(value);
        if (whole.size() < tail.size()) return false;
        const std::size_t at = whole.size() - tail.size();
        return EqualBytes(whole.substr(at), tail, ignoreCase) && IsCharBoundary(whole, at);
    }
    // One walk over both: the term's "*" ends a matching head, its end asks for the value's end.
    for (std::size_t i = 0;; ++i) {
        const char t = term[i];
        if (t == '*') return true;
        if (t == '\0') return value[i] == '\0';
        const char v = value[i];
        if (ignoreCase ? std::tolower(static_cast<unsigned char>(t)) != std::tolower(static_cast<unsigned char>(v)) : t != v)
            return false;
    }
}

// The same, settling at once the common case of a plain term whose first byte differs.
inline bool TermMatches(const char* term, const char* value, bool ignoreCase = false) {
    if (!ignoreCase && term[0] != '*' && term[0] != '\0' && term[0] != value[0]) return false;
    return CompareTerm(term, value, ignoreCase);
}

const char* CategoryName(std::uint32_t category) {
    if (category >= kFirstIntermediateCategory) return "";
    const char* name = POS_E_SourceName(category);
    return name ? name : "";
}

const char* JPOSName(std::int32_t jpos) {
    const char* name = jpos >= 0 ? POS_J_TargetName(static_cast<unsigned>(jpos)) : nullptr;
    return name ? name : "";
}

// A name term of the engine's own rules (kind 1 against a category, kind 11 against a Japanese
// part of speech) on a code, remembered by term text and code: the rules ask the few codes of a
// tree the same questions again and again. A slot holds the question shifted left and its answer
// in bit 0; another question sharing the slot pushes it out.
bool NameTermMatches(std::uint32_t textOffset, bool jpos, std::int64_t code) {
    constexpr unsigned kSlotBits = 12;
    thread_local std::uint64_t* const slots = platform::threadTable<std::uint64_t, std::size_t{1} << kSlotBits>();
    const std::uint64_t question = std::uint64_t{textOffset} << 33 | std::uint64_t{jpos} << 32 | static_cast<std::uint32_t>(code);
    std::uint64_t& slot = slots[(question * 0x9e3779b97f4a7c15ULL) >> (64 - kSlotBits)];
    if (slot != 0 && slot >> 1 == question) return slot & 1;
    const char* text = kAnalysisText + textOffset;
    const bool answer = TermMatches(text, jpos ? JPOSName(static_cast<std::int32_t>(code)) : CategoryName(static_cast<std::uint32_t>(code)));
    slot = question << 1 | std::uint64_t{answer};
    return answer;
}

// The English source text of the node's sense, or of its base form; the entry's own text when
// its representation can hand it out, else a copy in `buffer`. Null without a sense.
const char* EntryText(const PARSED_NODE* node, std::string& buffer) {
    if (node->entry.IsNull()) return nullptr;
    const FinePOS_EX& finePOS = node->entry->finePOS;
    if (const char* text = finePOS.GetOwningEntry().GetRep()->SrcTextInPlace()) return text;
    buffer = finePOS.GetOwningEntry().GetSrcText();
    return buffer.c_str();
}

const char* BaseText(const PARSED_NODE* node, std::string& buffer) {
    if (node->entry.IsNull()) return nullptr;
    const FinePOS_EX& finePOS = node->entry->finePOS;
    if (const char* text = finePOS.BaseFormSrcTextInPlace()) return text;
    const Entry_EX entry = finePOS.GetBaseForm().GetOwningEntry();
    if (const char* text = entry.GetRep()->SrcTextInPlace()) return text;
    buffer = entry.GetSrcText();
    return buffer.c_str();
}

// A parent as the terms of kinds 17, 24, 25 and 26 accept it: "*" every parent; a name ending
// in "'" a parent with flag 0x0001 of that name, any other name one without the flag; a name
// ending in "*" compares as a prefix.
bool ParentAccepted(const PARSED_NODE* parent, std::string_view term) {
    if (term == "*") return true;
    const bool marked = !term.empty() && term.back() == '\'';
    if (marked) term.remove_suffix(1);
    if (((parent->flags & kNodeTopMarked) != 0) != marked) return false;
    std::string_view name = CategoryName(parent->category);
    if (!term.empty() && term.back() == '*') {
        term.remove_suffix(1);
        return name.substr(0, term.size()) == term;
    }
    return name == term;
}

// The white space of the rule texts, which are plain ASCII (the engine keeps the C locale).
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Kind 12: each name of the list in turn is the next parent up; a parent of the same category
// as the current node and marked with flag 0x0001 is passed over.
bool AncestorPath(const PARSED_NODE* node, const char* list) {
    const PARSED_NODE* current = node;
    const char* p = list;
    for (;;) {
        while (*p && IsBlank(*p)) ++p;
        if (!*p) return true;
        const char* end = p;
        while (*end && !IsBlank(*end)) ++end;
        std::string_view name(p, static_cast<std::size_t>(end - p));
        p = end;
        const PARSED_NODE* parent = ParentOf(current);
        while (parent && parent->category == current->category && (parent->flags & kNodeTopMarked)) {
            current = parent;
            parent = ParentOf(current);
        }
        if (!parent) return false;
        std::string_view parentName = CategoryName(parent->category);
        if (!name.empty() && name.back() == '*') {
            name.remove_suffix(1);
            if (parentName.substr(0, name.size()) != name) return false;
        } else if (parentName != name) {
            return false;
        }
        current = parent;
    }
}

// Kind 17: the node is the leftmost descendant, GONE nodes apart, of an accepted ancestor.
bool LeftmostOf(const PARSED_NODE* node, std::string_view term) {
    const PARSED_NODE* current = node;
    for (;;) {
        for (const PARSED_NODE* before = PreviousSibling(current); before; before = PreviousSibling(before))
            if (before->category != kCatGONE) return false;
        const PARSED_NODE* parent = ParentOf(current);
        if (!parent) return term.empty();
        if (ParentAccepted(parent, term)) return true;
        current = parent;
    }
}

// Kind 24: the node ends an accepted ancestor.
bool LastOf(const PARSED_NODE* node, std::string_view term) {
    if (node->next) return false;
    const PARSED_NODE* current = node;
    for (;;) {
        const PARSED_NODE* parent = ParentOf(current);
        if (!parent) return term.empty();
        if (ParentAccepted(parent, term)) return true;
        if (parent->next) return false;
        current = parent;
    }
}

bool DominatesRealLeaf(const PARSED_NODE* node) {
    if (!node->child) return node->category != kCatGONE;
    for (const PARSED_NODE* child = node->child; child; child = child->next)
        if (DominatesRealLeaf(child)) return true;
    return false;
}

// Kind 22: "N", "N+" (at least) or "N-" (at most) children that dominate a real leaf.
bool ChildCountMatches(const PARSED_NODE* node, const char* term) {
    int count = 0;
    for (const PARSED_NODE* child = node->child; child; child = child->next)
        if (DominatesRealLeaf(child)) ++count;
    char* end = nullptr;
    const long wanted = std::strtol(term, &end, 10);
    if (end == term) return false;
    if (*end == '+') return count >= wanted;
    if (*end == '-') return count <= wanted;
    return count == wanted;
}

bool IsFeatureSeparator(char c) { return c == ' ' || c == ',' || c == '-' || c == '\t'; }

// Kind 2: letter-by-letter feature comparison, or, when either begins with a lower-case letter,
// a list of words one of which (none of which, for a list beginning with "-") is the features.
bool FeatureTerm(const char* term, const char* features) {
    if (!std::islower(static_cast<unsigned char>(*term)) && !std::islower(static_cast<unsigned char>(*features)))
        return FeatureCharsMatch(term, features);
    const bool negated = *term == '-';
    bool found = false;
    for (const char* p = term; *p && !found;) {
        while (*p && IsFeatureSeparator(*p)) ++p;
        const char* end = p;
        while (*end && !IsFeatureSeparator(*end)) ++end;
        if (end > p && std::string_view(p, static_cast<std::size_t>(end - p)) == features) found = true;
        p = end;
    }
    return negated ? !found : found;
}

void SetBit(AnalysisBitmap& bitmap, unsigned bit) {
    if (bit < bitmap.size() * 32) bitmap[bit / 32] |= 1u << (bit % 32);
}

// One walk down a trie: the child of `entry` with the character, or null.
const AnalTrieEntry* Child(const AnalTrieEntry* entries, const AnalTrieEntry& entry, unsigned char c) {
    // The children go by descending character: the first not above c is the one, if any is.
    const AnalTrieEntry* first = entries + entry.firstChild;
    const AnalTrieEntry* last = first + entry.childCount;
    const AnalTrieEntry* at =
        std::partition_point(first, last, [c](const AnalTrieEntry& child) { return child.character > c; });
    return at != last && at->character == c ? at : nullptr;
}

// Frees the node's children and makes it an empty node of category GONE in the same place.
void MakeGone(PARSED_NODE* node) {
    transfer_tree::FreeChildren(node);
    *node = PARSED_NODE();
    node->category = kCatGONE;
}

PARSED_NODE* SelectNode(PARSED_NODE* node, const AnalTerm& term, PARSED_NODE* found) {
    const int mode = term.selection & 7;
    int count = term.selection >> 3;
    if (count & 0x10) count -= 0x20;
    switch (mode) {
    case kSelectByClimbing:
        for (; node && count > 0; --count) node = ParentOf(node);
        return node;
    case kSelectBySiblings:
        for (; node && count > 0; --count) node = node->next;
        for (; node && count < 0; ++count) node = PreviousSibling(node);
        return node;
    case kSelectFoundNode: return found;
    default: return nullptr;
    }
}

void ReplaceJapanese(PARSED_NODE* node, const std::string& text) { FillOutString(&node->japanese, text.c_str()); }

}  // namespace

void MaybeSetInBitmap(const ANALOPT& analopt, const char* text, AnalysisBitmap& bitmap) {
    MaybeSetInBitmap(kAnalysisTables, analopt, text, bitmap);
}

namespace {

// Walks the option's two tries over the text (forward from its first byte, backward from its
// last) and hands each bit the text sets to `set`.
template <typename Set>
void WalkBits(const AnalysisTables& tables, const ANALOPT& analopt, const char* text, Set set) {
    const std::size_t length = text ? std::strlen(text) : 0;
    if (length == 0) return;
    const unsigned forward = analopt.forwardFirstWord * 32u;
    const AnalTrieEntry* entry = &analopt.forwardRoot;
    for (std::size_t i = 0; i < length; ++i) {
        entry = Child(tables.trieEntries + analopt.forwardEntries, *entry, static_cast<unsigned char>(text[i]));
        if (!entry) break;
        if (entry->partBit) set(forward + entry->partBit);
        if (i + 1 == length && entry->wholeBit) set(forward + entry->wholeBit);
    }
    const unsigned backward = analopt.backwardFirstWord * 32u;
    entry = &analopt.backwardRoot;
    for (std::size_t i = length; i-- > 0;) {
        entry = Child(tables.trieEntries + analopt.backwardEntries, *entry, static_cast<unsigned char>(text[i]));
        if (!entry) break;
        if (entry->partBit) set(backward + entry->partBit);
        if (i == 0 && entry->wholeBit) set(backward + entry->wholeBit);
    }
}

// The bits of the engine's own tables that a category, a Japanese part of speech or a semantic
// atom (with the parents it passes its name to) sets, by its code: these names are few and
// constant, and every node of every tree asks for them.
class CodeBits {
public:
    enum Kind { kCategory, kJPOS, kSemantics, kKinds };

    // Sets the bits of the code in the bitmap; false when the code is not kept here.
    static bool Apply(const AnalysisTables& tables, Kind kind, std::uint32_t code, AnalysisBitmap& bitmap) {
        static constexpr std::uint32_t kCodes[kKinds] = {kNumSourcePOS, kNumTargetPOS, kNumSemanticAtoms};
        if (&tables != &kAnalysisTables || code >= kCodes[kind]) return false;
        thread_local CodeBits memo;
        std::vector<std::uint32_t>& at = memo.fAt[kind];
        if (at.empty()) at.resize(kCodes[kind]);
        if (at[code] == 0) {
            // The code's bits go to the end of the pool after their count.
            at[code] = static_cast<std::uint32_t>(memo.fPool.size()) + 1;
            const std::vector<std::uint16_t> bits = Gather(tables, kind, code);
            memo.fPool.push_back(static_cast<std::uint16_t>(bits.size()));
            memo.fPool.insert(memo.fPool.end(), bits.begin(), bits.end());
        }
        const std::uint16_t* bits = memo.fPool.data() + at[code];
        for (std::uint16_t k = 0, count = bits[-1]; k < count; ++k) SetBit(bitmap, bits[k]);
        return true;
    }

private:
    static std::vector<std::uint16_t> Gather(const AnalysisTables& tables, Kind kind, std::uint32_t code) {
        std::vector<std::uint16_t> bits;
        auto add = [&bits](unsigned bit) { bits.push_back(static_cast<std::uint16_t>(bit)); };
        switch (kind) {
        case kCategory: WalkBits(tables, *tables.aoConstit, CategoryName(code), add); break;
        case kJPOS: WalkBits(tables, *tables.aoJPOS, JPOSName(static_cast<std::int32_t>(code)), add); break;
        default: {
            const auto atom = static_cast<std::uint16_t>(code);
            if (const char* name = SemanticAtomName(atom)) WalkBits(tables, *tables.aoSemant, name, add);
            const SemanticIndexRecord& index = kSemanticsIndex[atom];
            for (std::uint16_t p = 0; p < index.parentCount; ++p) {
                const ParentListRecord& parent = kParentList[index.firstParent + p];
                if (parent.notInherited) continue;
                if (const char* name = SemanticAtomName(parent.atom)) WalkBits(tables, *tables.aoSemant, name, add);
            }
            break;
        }
        }
        return bits;
    }

    std::vector<std::uint32_t> fAt[kKinds];  // by code: where its bits begin in the pool, 0 if not yet known
    std::vector<std::uint16_t> fPool;
};

}  // namespace

namespace {

// The bits of the engine's own tables that a text (an English entry text or a Japanese string)
// sets, by the text: the same words come back sentence after sentence, and a look-up costs less
// than the two walks down the tries. Forgotten whole when it holds too many.
class TextBits {
public:
    // Hands the text's bits to `set`; false when the text is not kept here.
    template <class Set>
    static bool Apply(const AnalysisTables& tables, const ANALOPT& analopt, const char* text, Set set) {
        if (&tables != &kAnalysisTables || !text) return false;
        const ANALOPT* const options[] = {tables.aoConstit, tables.aoJPOS, tables.aoJStr,
                                          tables.aoSemant,  tables.aoESurface, tables.aoEBase};
        const auto which = static_cast<std::size_t>(std::find(std::begin(options), std::end(options), &analopt) - std::begin(options));
        if (which == std::size(options)) return false;
        thread_local TextBits memo;
        const Probe probe{static_cast<char>(which), text};
        auto at = memo.fAt.find(probe);
        if (at == memo.fAt.end()) {
            if (memo.fAt.size() >= kMostTexts) {
                memo.fAt.clear();
                memo.fPool.clear();
            }
            const auto first = static_cast<std::uint32_t>(memo.fPool.size());
            memo.fPool.push_back(0);
            std::vector<std::uint16_t>& pool = memo.fPool;
            WalkBits(tables, analopt, text, [&pool](unsigned bit) { pool.push_back(static_cast<std::uint16_t>(bit)); });
            memo.fPool[first] = static_cast<std::uint16_t>(memo.fPool.size() - first - 1);
            std::string key(1, probe.which);
            key.append(probe.text);
            at = memo.fAt.emplace(std::move(key), first).first;
        }
        const std::uint16_t* bits = memo.fPool.data() + at->second;
        for (std::uint16_t k = 1; k <= bits[0]; ++k) set(bits[k]);
        return true;
    }

private:
    static constexpr std::size_t kMostTexts = 16384;

    // A text is kept under its option's number followed by the text; a look-up asks with the
    // two apart, so that nothing is copied to ask.
    struct Probe {
        char which;
        std::string_view text;
    };
    struct KeyHash {
        using is_transparent = void;
        static std::size_t Of(char which, std::string_view text) {
            return std::hash<std::string_view>{}(text) * 31 + static_cast<unsigned char>(which);
        }
        std::size_t operator()(const std::string& key) const { return Of(key[0], std::string_view(key).substr(1)); }
        std::size_t operator()(const Probe& probe) const { return Of(probe.which, probe.text); }
    };
    struct KeyEqual {
        using is_transparent = void;
        bool operator()(const std::string& a, const std::string& b) const { return a == b; }
        bool operator()(const Probe& p, const std::string& key) const {
            return key[0] == p.which && std::string_view(key).substr(1) == p.text;
        }
        bool operator()(const std::string& key, const Probe& p) const { return (*this)(p, key); }
    };

    std::unordered_map<std::string, std::uint32_t, KeyHash, KeyEqual> fAt;  // where each text's count and bits begin in the pool
    std::vector<std::uint16_t> fPool;
};

// Hands each bit the text sets to `set`.
template <class Set>
void EachBitOf(const AnalysisTables& tables, const ANALOPT& analopt, const char* text, Set set) {
    if (!TextBits::Apply(tables, analopt, text, set)) WalkBits(tables, analopt, text, set);
}

}  // namespace

void MaybeSetInBitmap(const AnalysisTables& tables, const ANALOPT& analopt, const char* text, AnalysisBitmap& bitmap) {
    EachBitOf(tables, analopt, text, [&bitmap](unsigned bit) { SetBit(bitmap, bit); });
}

bool HasNumber(const PARSED_NODE* node) {
    for (; node; node = node->next) {
        if (node->category < kFirstIntermediateCategory && std::strstr(CategoryName(node->category), "NUMBER"))
            return true;
        if (HasNumber(node->child)) return true;
    }
    return false;
}

void ConstructBitmap_(const PARSED_NODE* node, AnalysisBitmap& bitmap) { ConstructBitmap_(kAnalysisTables, node, bitmap); }

void ConstructBitmap_(const AnalysisTables& tables, const PARSED_NODE* node, AnalysisBitmap& bitmap) {
    for (; node; node = node->next) {
        const SemanticSlot& set = node->semantics.slots[0];
        for (int k = 0; k < SemanticSlot::kAtoms && set.atoms[k] != 0; ++k) {
            const std::uint16_t atom = set.atoms[k];
            if (CodeBits::Apply(tables, CodeBits::kSemantics, atom, bitmap)) continue;
            if (const char* name = SemanticAtomName(atom)) MaybeSetInBitmap(tables, *tables.aoSemant, name, bitmap);
            if (atom >= kNumSemanticAtoms) continue;
            const SemanticIndexRecord& index = kSemanticsIndex[atom];
            for (std::uint16_t p = 0; p < index.parentCount; ++p) {
                const ParentListRecord& parent = kParentList[index.firstParent + p];
                if (parent.notInherited) continue;
                if (const char* name = SemanticAtomName(parent.atom)) MaybeSetInBitmap(tables, *tables.aoSemant, name, bitmap);
            }
        }
        if (!CodeBits::Apply(tables, CodeBits::kCategory, node->category, bitmap))
            MaybeSetInBitmap(tables, *tables.aoConstit, CategoryName(node->category), bitmap);
        if (!node->entry.IsNull()) {
            std::string buffer;
            MaybeSetInBitmap(tables, *tables.aoESurface, EntryText(node, buffer), bitmap);
            MaybeSetInBitmap(tables, *tables.aoEBase, BaseText(node, buffer), bitmap);
        }
        if (node->jpos < 0 || !CodeBits::Apply(tables, CodeBits::kJPOS, static_cast<std::uint32_t>(node->jpos), bitmap))
            MaybeSetInBitmap(tables, *tables.aoJPOS, JPOSName(node->jpos), bitmap);
        if (node->japanese) MaybeSetInBitmap(tables, *tables.aoJStr, node->japanese, bitmap);
        ConstructBitmap_(tables, node->child, bitmap);
    }
}

AnalyzeCodesMatcherActor::AnalyzeCodesMatcherActor(const AnalysisTables& tables, const AnalysisRule& rule,
                                                   AnalysisBitmap* bitmap, bool barMark)
    : fTables(&tables),
      fFirstConstit(rule.firstConstit), fCount(rule.constitCount), fBitmap(bitmap), fBarMark(barMark) {}

void AnalyzeCodesMatcherActor::StartRule(const AnalysisRule& rule) {
    fFirstConstit = rule.firstConstit;
    fCount = rule.constitCount;
    fSkip = true;
    fRecorded = false;
    fActed = false;
    fCollected.clear();
    fRemembered.clear();
    fFound = nullptr;
    fAnchor = nullptr;
}

int AnalyzeCodesMatcherActor::GetMatchMode(unsigned index) const { return index < fCount ? Constit(index).MatchMode() : 0; }

int AnalyzeCodesMatcherActor::GetAdvanceMode(unsigned index) const {
    return index < fCount ? Constit(index).AdvanceMode() : 0;
}

int AnalyzeCodesMatcherActor::Match(PARSED_NODE* node, unsigned index) {
    fSkip = true;
    if (index >= fCount) return 0;
    const AnalConstit& constit = Constit(index);
    for (std::uint32_t k = 0; k < constit.termCount; ++k) {
        const AnalTerm& term = Term(constit, k);
        if (term.flags & kTermAction) continue;
        if (!TermMatch(node, term)) return 0;
    }
    return 1;
}

bool AnalyzeCodesMatcherActor::TermMatch(PARSED_NODE* node, const AnalTerm& term) {
    const char* text = Text(term.text);
    switch (term.kind) {
    case 1:
        if (fTables == &kAnalysisTables && term.text < (1u << 30)) return NameTermMatches(term.text, false, node->category);
        return TermMatches(text, CategoryName(node->category));
    case 2: return term.operand < 3 && FeatureTerm(text, node->featureLetters[term.operand]);
    case 11:
        if (fTables == &kAnalysisTables && term.text < (1u << 30)) return NameTermMatches(term.text, true, node->jpos);
        return TermMatches(text, JPOSName(node->jpos));
    case 12:
    case 18: return AncestorPath(node, text);
    case 13: return node->japanese ? TermMatches(text, node->japanese) : text[0] == '*' && text[1] == '\0';
    case 14: {
        std::string buffer;
        const char* english = EntryText(node, buffer);
        return english && TermMatches(text, english);
    }
    case 15: {
        std::string buffer;
        const char* english = BaseText(node, buffer);
        return english && TermMatches(text, english);
    }
    case 16: {
        const bool negated = *text == '-';
        const std::uint16_t atom = FindSemanticAtom(negated ? text + 1 : text);
        if (atom == 0) return false;
        return SemAtomMatch(node, negated ? static_cast<std::uint16_t>(-atom) : atom);
    }
    case 17: return LeftmostOf(node, text);
    case 20:
    case 21:
    case 53: return true;
    case 22: return ChildCountMatches(node, text);
    case 23: fSkip = false; return true;
    case 24: return LastOf(node, text);
    case 25: {
        fRemembered = text;
        fCollected.clear();
        fFound = nullptr;
        for (PARSED_NODE* current = node;;) {
            PARSED_NODE* parent = ParentOf(current);
            if (!parent || parent->child != current) break;
            if (ParentAccepted(parent, fRemembered)) fCollected.push_back(parent);
            current = parent;
        }
        return !fCollected.empty();
    }
    case 26: {
        if (node->next) return false;
        std::vector<PARSED_NODE*> closing;
        for (PARSED_NODE* current = node;;) {
            PARSED_NODE* parent = ParentOf(current);
            if (!parent) break;
            if (ParentAccepted(parent, fRemembered)) closing.push_back(parent);
            if (parent->next) break;
            current = parent;
        }
        fFound = nullptr;
        for (PARSED_NODE* opening : fCollected) {
            for (PARSED_NODE* candidate : closing)
                if (candidate == opening) fFound = opening;
            if (fFound) break;
        }
        return fFound != nullptr;
    }
    case 27: return node->japanese && FancyWildcardMatch(text, node->japanese);
    case 28: {
        std::string buffer;
        const char* english = BaseText(node, buffer);
        return english && TermMatches(text, english, true);
    }
    case 50:
    case 51:
    case 52: return SemExactSlotMatch(node, static_cast<std::uint16_t>(term.kind - 50), text);
    default: return false;
    }
}

void AnalyzeCodesMatcherActor::Record(const ANALOPT& analopt, const char* text) {
    if (!fBitmap) return;
    AnalysisBitmap& bitmap = *fBitmap;
    EachBitOf(*fTables, analopt, text, [&](unsigned bit) {
        if (bit >= bitmap.size() * 32) return;
        std::uint32_t& word = bitmap[bit / 32];
        const std::uint32_t mask = 1u << (bit % 32);
        if (word & mask) return;
        word |= mask;
        if (fChangedWords) fChangedWords->push_back(static_cast<std::uint16_t>(bit / 32));
    });
    fRecorded = true;
}

void AnalyzeCodesMatcherActor::PerformActions(PARSED_NODE** slots) {
    fActed = true;
    fAnchor = slots[0];
    // Copies first: every kind-20 term copies its constituent's node as it was matched.
    CopyList copies;
    for (unsigned i = 0; i < fCount; ++i) {
        const AnalConstit& constit = Constit(i);
        for (std::uint32_t k = 0; k < constit.termCount; ++k) {
            const AnalTerm& term = Term(constit, k);
            if (!(term.flags & kTermAction) && term.kind == 20 && slots[i])
                copies.Store(std::atoi(Text(term.text)), slots[i]);
        }
    }
    for (unsigned i = 0; i < fCount; ++i) {
        const AnalConstit& constit = Constit(i);
        for (std::uint32_t k = 0; k < constit.termCount; ++k) {
            const AnalTerm& term = Term(constit, k);
            if (!(term.flags & kTermAction) || !slots[i]) continue;
            PARSED_NODE* selected = SelectNode(slots[i], term, fFound);
            if (!selected) continue;
            if (term.flags & (kTermInsertAfter | kTermInsertBefore)) {
                PARSED_NODE* fresh = copies.GetAdjoinableNode(term.kind, Text(term.text));
                if (!fresh) continue;
                if (term.flags & kTermInsertAfter) {
                    transfer_tree::InsertAfter(selected, fresh);
                } else if (!transfer_tree::InsertBefore(selected, fresh)) {
                    FreeSubtree(fresh);
                    continue;
                }
                selected = fresh;
            }
            PerformAction(selected, term);
            slots[i] = selected;
        }
    }
}

void AnalyzeCodesMatcherActor::PerformAction(PARSED_NODE* node, const AnalTerm& term) {
    const char* text = Text(term.text);
    switch (term.kind) {
    case 1: {
        const POS_E_Source category = FindPOS_E_Source(text);
        if (category == 0) return;
        if (category == kCatGONE) {
            // The walk goes on from constituent 0's node; emptying one of its ancestors would
            // free the node under the walk's feet, so such a deletion is not made.
            for (const PARSED_NODE* above = ParentOf(fAnchor); above; above = ParentOf(above))
                if (above == node) return;
            MakeGone(node);
            return;
        }
        node->category = category;
        Record(*fTables->aoConstit, text);
        return;
    }
    case 2: {
        if (term.operand >= 3) return;
        char* letters = node->featureLetters[term.operand];
        for (std::size_t j = 0; text[j] && letters[j] && j + 1 < PARSED_NODE::kFeatureLetters; ++j)
            if (!std::strchr("&*@XYZ", text[j])) letters[j] = text[j];
        return;
    }
    case 11: {
        const POS_J_Target jpos = FindPOS_J_Target(text);
        if (jpos == 0) return;
        node->jpos = jpos;
        Record(*fTables->aoJPOS, text);
        return;
    }
    case 12: {
        // The ending is replaced in a new string: the new one may well be longer.
        const char* second = Text(term.operand);
        std::string word = node->japanese ? node->japanese : "";
        unsigned short count = 0;
        const char* at = WherePinTail(word.data(), text, &count, node);
        std::string result(word.data(), static_cast<std::size_t>(at - word.data()));
        if (count <= std::strlen(second)) result += second + count;
        ReplaceJapanese(node, result);
        Record(*fTables->aoJStr, node->japanese);
        return;
    }
    case 13:
        if (std::strcmp(text, kBarMarkText) == 0 && !fBarMark) return;
        FillOutString(&node->japanese, text);
        Record(*fTables->aoJStr, node->japanese);
        return;
    case 14:
    case 15:
    case 17:
    case 18:
    case 24:
    case 25:
    case 26:
    case 28:
    case 53: {
        const int n = std::atoi(text);
        if (n >= 1 && n <= 6) node->analysisMarks = static_cast<std::uint16_t>(node->analysisMarks | 1u << (16 - n));
        return;
    }
    case 19: {
        const char* second = Text(term.operand);
        const std::string word = node->japanese ? node->japanese : "";
        const std::size_t n = std::strlen(text);
        if (word.compare(0, n, text) == 0) {
            ReplaceJapanese(node, second + word.substr(n));
        } else {
            std::snprintf(gErrBuf, sizeof gErrBuf, "In synthesis, word %s should start with %s but does not", word.c_str(),
                          text);
            std::snprintf(gErrDataBuf, sizeof gErrDataBuf, "%s, %s", word.c_str(), text);
            if (!node->japanese) return;
        }
        Record(*fTables->aoJStr, node->japanese);
        return;
    }
    case 27: {
        const std::string word = node->japanese ? node->japanese : "";
        ReplaceJapanese(node, DoWildcardReplacement(text, Text(term.operand), word.c_str()));
        Record(*fTables->aoJStr, node->japanese);
        return;
    }
    default: return;
    }
}

namespace {

bool SelectionAllows(std::uint8_t selection, PolitenessLevelUserOption politeness, TranslationOfYouUserOption you) {
    const std::uint8_t levels = selection & (kSelectPolite | kSelectInformal | kSelectFormal);
    if (levels) {
        const int level = politeness.GetPolitenessLevel();
        const bool ok = ((levels & kSelectPolite) && level == PolitenessLevelUserOption::kPolite) ||
                        ((levels & kSelectInformal) && level == PolitenessLevelUserOption::kInformal) ||
                        ((levels & kSelectFormal) && level == PolitenessLevelUserOption::kFormal);
        if (!ok) return false;
    }
    const std::uint8_t yous = selection & (kSelectYou0 | kSelectYou1);
    if (yous) {
        const bool ok = ((yous & kSelectYou0) && you.Get() == 0) || ((yous & kSelectYou1) && you.Get() == 1);
        if (!ok) return false;
    }
    return true;
}

// The option masks a rule may not have a bit of under the given options, and the flag bytes
// that are zero: gathered once per pass, so a rule's check is a few word tests.
struct OptionVeto {
    std::array<std::uint16_t, 10> maskWords{};
    std::uint32_t zeroFlags = 0;

    OptionVeto(const AnalysisTables& tables, const AuxiliaryVerbsUserOption_J& options) {
        for (std::uint32_t k = 0; k < tables.numOptionBits; ++k) {
            const AnalysisOptionBit& bit = tables.optionBits[k];
            if (bit.maskWord < maskWords.size() && bit.bit < 16 && options.Field(bit.field) != bit.value)
                maskWords[bit.maskWord] = static_cast<std::uint16_t>(maskWords[bit.maskWord] | 1u << bit.bit);
        }
        for (int b = 0; b < 20; ++b)
            if (options.FlagByte(AuxiliaryVerbsUserOption_J::kFirstFlagField + b / 4, b % 4) == 0) zeroFlags |= 1u << b;
    }

    bool operator==(const OptionVeto&) const = default;

    bool Allows(const AnalysisRule& rule) const {
        for (std::size_t w = 0; w < maskWords.size(); ++w)
            if (rule.optionMasks[w] & maskWords[w]) return false;
        return (rule.flagMask & zeroFlags) == 0;
    }
};

bool BitmapAllows(const AnalysisRule& rule, const AnalysisBitmap& bitmap) {
    for (std::uint16_t id : rule.bitmapIds) {
        if (id == 0) break;
        if (!((bitmap[id / 32] >> (id % 32)) & 1u)) return false;
    }
    return true;
}

// What constituent 0 of a rule asks of its node that the walk can look up, compiled with the
// rules.
using FirstFilter = AnalFirstFilter;

// The rules by one bitmap bit each asks for (its key). Most rules ask for bits the tree's bitmap
// does not have, so a pass visits only the rules whose key is set (and those that ask for none)
// instead of testing every rule. The tables hold one; another is gathered once per set of rules
// when enough trees have shown which bits are rare (the sets are the program's constant tables).
class RuleIndex {
public:
    static constexpr std::uint32_t kBits = std::tuple_size_v<AnalysisBitmap> * 32;
    // How many of some trees' bitmaps had each bit: a rule is filed under the bit it asks for
    // that trees have least often (any of its bits would do, as a rule runs only with all of
    // them), so that few rules wait on a common bit only to fail on a rarer one.
    using BitCounts = std::array<std::uint32_t, kBits>;

    // The index the tables hold: each rule under its last id, the rarest text it asks for.
    // Null when the tables have none.
    static std::unique_ptr<const RuleIndex> Compiled(const AnalysisTables& tables) {
        if (!tables.indexStart || !tables.firstFilters) return nullptr;
        std::unique_ptr<RuleIndex> index(new RuleIndex(tables));
        index->fBitStart = {tables.indexStart, tables.indexStarts};
        index->fRulesByBit = {tables.indexRules, tables.indexStarts ? tables.indexStart[tables.indexStarts - 1] : 0};
        index->fSecond = {tables.indexSecond, tables.numRules};
        index->fAlways = {tables.indexAlways, (tables.numRules + 63) / 64};
        index->GatherAlwaysWords();
        return index;
    }

    // An index of the tables' rules under the bits trees have had least often.
    RuleIndex(const AnalysisTables& tables, const BitCounts& counts) : RuleIndex(tables) {
        fOwnAlways.assign((fNumRules + 63) / 64, 0);
        std::vector<std::uint16_t> keys(fNumRules);
        fOwnSecond.assign(fNumRules, 0);
        std::uint32_t top = 0;
        for (std::uint32_t r = 0; r < fNumRules; ++r) {
            keys[r] = Key(fRules[r], counts);
            if (const std::uint16_t second = Key(fRules[r], counts, keys[r]); second < kBits) fOwnSecond[r] = second;
            if (keys[r] == 0)
                fOwnAlways[r / 64] |= std::uint64_t{1} << (r % 64);
            else if (keys[r] < kBits)
                top = std::max<std::uint32_t>(top, keys[r] + 1u);
        }
        // Rules whose key lies past the bitmap never run: their key is never set.
        fOwnBitStart.assign(top + 1, 0);
        for (std::uint16_t key : keys)
            if (key != 0 && key < top) ++fOwnBitStart[key + 1u];
        for (std::uint32_t b = 0; b < top; ++b) fOwnBitStart[b + 1] += fOwnBitStart[b];
        fOwnRulesByBit.resize(fOwnBitStart[top]);
        std::vector<std::uint32_t> next(fOwnBitStart.begin(), fOwnBitStart.end() - 1);
        for (std::uint32_t r = 0; r < fNumRules; ++r)
            if (keys[r] != 0 && keys[r] < top) fOwnRulesByBit[next[keys[r]]++] = r;
        fAlways = fOwnAlways;
        fSecond = fOwnSecond;
        fBitStart = fOwnBitStart;
        fRulesByBit = fOwnRulesByBit;
        GatherAlwaysWords();
    }

    RuleIndex(const RuleIndex&) = delete;
    RuleIndex& operator=(const RuleIndex&) = delete;

    bool Indexes(const AnalysisTables& tables) const { return tables.rules == fRules && tables.numRules == fNumRules; }

    // The rules with no bitmap bit, one bit a rule.
    std::span<const std::uint64_t> Always() const { return fAlways; }

    // The words of Always() that hold a rule, one bit a word.
    const std::vector<std::uint64_t>& AlwaysWords() const { return fAlwaysWords; }

    // Marks in `pending` the rules from `first` on whose key is one of `bits` of bitmap word
    // `word`, and their words of pending in `live`.
    void Mark(std::size_t word, std::uint32_t bits, std::uint32_t first, std::vector<std::uint64_t>& pending,
              std::vector<std::uint64_t>& live) const {
        for (; bits; bits &= bits - 1) {
            const std::size_t bit = word * 32 + static_cast<unsigned>(std::countr_zero(bits));
            if (bit + 1 >= fBitStart.size()) return;
            for (std::uint32_t k = fBitStart[bit]; k < fBitStart[bit + 1]; ++k) {
                const std::uint32_t rule = fRulesByBit[k];
                if (rule < first) continue;
                pending[rule / 64] |= std::uint64_t{1} << (rule % 64);
                live[rule / 4096] |= std::uint64_t{1} << (rule / 64 % 64);
            }
        }
    }

    // Another bit rule r asks for besides its key, the rarest of the others (0: none): most
    // rules woken by their key fail on it, and a test of one bit settles them before the rule
    // itself is read.
    std::uint16_t Second(std::uint32_t r) const { return fSecond[r]; }

    // The bitmap words that hold a key.
    std::size_t Words() const { return fBitStart.empty() ? 0 : (fBitStart.size() - 1 + 31) / 32; }

    // What constituent 0 of rule r asks of its node that the walk can look up: one of some
    // categories or Japanese parts of speech, or an English entry or base-form text.
    const FirstFilter& First(std::uint32_t r) const { return fFirstFilters[r]; }
    std::span<const std::uint16_t> Values(const FirstFilter& filter) const {
        return {fFirstValues + filter.first, filter.count};
    }
    // The text of a text filter: the `count` bytes it compares.
    std::string_view Text(const FirstFilter& filter) const { return {fText + filter.first, filter.count}; }
    // Whether a wide filter's set holds the code.
    bool InSet(const FirstFilter& filter, std::int32_t code) const {
        const auto c = static_cast<std::uint32_t>(code);
        return code >= 0 && c / 64 < filter.count && ((fFirstSets[filter.first + c / 64] >> (c % 64)) & 1u);
    }

private:
    // The tables' filters; the rest is for Compiled() or the counting constructor to fill in.
    explicit RuleIndex(const AnalysisTables& tables)
        : fRules(tables.rules), fNumRules(tables.numRules), fText(tables.text), fFirstFilters(tables.firstFilters),
          fFirstValues(tables.firstValues), fFirstSets(tables.firstSets) {}

    void GatherAlwaysWords() {
        fAlwaysWords.assign((fAlways.size() + 63) / 64, 0);
        for (std::size_t w = 0; w < fAlways.size(); ++w)
            if (fAlways[w]) fAlwaysWords[w / 64] |= std::uint64_t{1} << (w % 64);
    }

    static std::uint16_t Key(const AnalysisRule& rule, const BitCounts& counts, std::uint16_t besides = 0) {
        std::uint16_t key = 0;
        for (std::uint16_t id : rule.bitmapIds) {
            if (id == 0) break;
            if (id == besides) continue;
            if (key == 0 || id >= kBits || key >= kBits || counts[id] <= counts[key]) key = id;
        }
        return key;
    }

    const AnalysisRule* fRules;
    std::uint32_t fNumRules;
    std::span<const std::uint64_t> fAlways;
    std::vector<std::uint64_t> fAlwaysWords;  // the words of fAlways that hold a rule
    std::span<const std::uint32_t> fBitStart;    // where each key bit's rules begin
    std::span<const std::uint32_t> fRulesByBit;  // the rules of each key bit, in rule order
    std::span<const std::uint16_t> fSecond;      // one a rule
    // What the spans above show of an index made here rather than read from the tables.
    std::vector<std::uint64_t> fOwnAlways;
    std::vector<std::uint32_t> fOwnBitStart, fOwnRulesByBit;
    std::vector<std::uint16_t> fOwnSecond;
    const char* fText;
    const FirstFilter* fFirstFilters;  // one a rule
    const std::uint16_t* fFirstValues;
    const std::uint64_t* fFirstSets;  // the bit sets of the wide filters
};

// The nodes of a tree (the root and everything under it) in preorder, with their categories and
// Japanese parts of speech, and by English entry and base-form texts; gathered again whenever an
// action may have changed the tree. Constituent 0 of a rule can match only the nodes its filter
// admits, so the walk tries those alone, in the order the full walk would reach them.
class TreeNodes {
public:
    explicit TreeNodes(PARSED_NODE* root) : fRoot(root) {}

    // Whether the filter admits the node: always for the English text filters, whose texts
    // cost more to read than the match that follows.
    static bool Admits(const RuleIndex& index, const FirstFilter& filter, const PARSED_NODE* node) {
        if (filter.kind == 1) return HasValue(index, filter, static_cast<std::int32_t>(node->category));
        if (filter.kind == 11) return HasValue(index, filter, static_cast<std::int32_t>(node->jpos));
        if (filter.kind == 13) return node->japanese && node->japanese[0] == index.Text(filter)[0];
        return true;
    }

    // The nodes the filter admits, in preorder, into `out`.
    void Among(const RuleIndex& index, const FirstFilter& filter, std::vector<PARSED_NODE*>& out) {
        if (fStale) Gather();
        out.clear();
        if (filter.Wide() || filter.kind == 13) {
            // A set of codes or a first byte is tested node by node.
            const std::vector<std::int32_t>& codes = filter.kind == 1 ? fCategories : fJPOS;
            for (std::uint32_t at = 0; at < fPreorder.size(); ++at)
                if (filter.kind == 13 ? Admits(index, filter, fPreorder[at]) : index.InSet(filter, codes[at]))
                    out.push_back(fPreorder[at]);
            return;
        }
        if (filter.kind == 1 || filter.kind == 11) {
            const Chains& chains = filter.kind == 1 ? fByCategory : fByJPOS;
            const std::span<const std::uint16_t> values = index.Values(filter);
            if (values.size() == 1) {
                chains.Each(values[0], [&](std::uint32_t at) { out.push_back(fPreorder[at]); });
                return;
            }
            // A node has one code: no position comes twice.
            fPositions.clear();
            for (std::uint16_t v : values) chains.Each(v, [&](std::uint32_t at) { fPositions.push_back(at); });
            std::sort(fPositions.begin(), fPositions.end());
            for (std::uint32_t at : fPositions) out.push_back(fPreorder[at]);
            return;
        }
        if (filter.kind == 14 ? fEntryTextsStale : fBaseTextsStale) GatherTexts(filter.kind);
        const auto& byText = filter.kind == 14 ? fByEntryText : fByBaseText;
        const std::string_view wanted = index.Text(filter);
        auto from = std::lower_bound(byText.begin(), byText.end(), wanted,
                                     [](const auto& e, std::string_view t) { return std::string_view(e.first) < t; });
        fPositions.clear();
        for (; from != byText.end(); ++from) {
            const std::string_view text(from->first);
            if (filter.Prefix() ? text.substr(0, wanted.size()) != wanted : text != wanted) break;
            fPositions.push_back(from->second);
        }
        std::sort(fPositions.begin(), fPositions.end());
        for (std::uint32_t at : fPositions) out.push_back(fPreorder[at]);
    }
    void TreeChanged() { fStale = fEntryTextsStale = fBaseTextsStale = true; }

private:
    static bool HasValue(const RuleIndex& index, const FirstFilter& filter, std::int32_t code) {
        if (filter.Wide()) return index.InSet(filter, code);
        if (code < 0 || !((filter.mask >> (code % 64)) & 1u)) return false;
        for (std::uint16_t v : index.Values(filter))
            if (v == code) return true;
        return false;
    }

    // The positions of the nodes by code, in chains of the codes that share a bucket, each chain
    // in preorder.
    class Chains {
    public:
        void Gather(const std::vector<std::int32_t>& codes) {
            fCodes = &codes;
            fHead.fill(0);
            fNext.resize(codes.size());
            for (std::size_t at = codes.size(); at-- > 0;) {
                std::uint32_t& head = fHead[Bucket(codes[at])];
                fNext[at] = head;
                head = static_cast<std::uint32_t>(at + 1);
            }
        }
        // Hands the positions of the nodes with the code to `f`, in preorder.
        template <class F>
        void Each(std::int32_t code, F f) const {
            for (std::uint32_t p = fHead[Bucket(code)]; p; p = fNext[p - 1])
                if ((*fCodes)[p - 1] == code) f(p - 1);
        }

    private:
        static std::size_t Bucket(std::int32_t code) { return static_cast<std::uint32_t>(code) % kBuckets; }
        static constexpr std::size_t kBuckets = 256;

        const std::vector<std::int32_t>* fCodes = nullptr;
        std::array<std::uint32_t, kBuckets> fHead{};  // the first position of each bucket, plus one; 0 none
        std::vector<std::uint32_t> fNext;             // the next position in the same bucket, plus one
    };

    void Gather() {
        fPreorder.clear();
        fCategories.clear();
        fJPOS.clear();
        for (PARSED_NODE* node = fRoot; node; node = Analyzer<AnalyzeCodesMatcherActor>::NextInPreorder(node, fRoot)) {
            fPreorder.push_back(node);
            fCategories.push_back(static_cast<std::int32_t>(node->category));
            fJPOS.push_back(static_cast<std::int32_t>(node->jpos));
        }
        fByCategory.Gather(fCategories);
        fByJPOS.Gather(fJPOS);
        fStale = false;
    }
    // The texts cost more to read, so each kind is read only when a rule asks for it.
    void GatherTexts(std::uint8_t kind) {
        auto& byText = kind == 14 ? fByEntryText : fByBaseText;
        byText.clear();
        std::string buffer;
        for (std::uint32_t at = 0; at < fPreorder.size(); ++at)
            if (const char* text = kind == 14 ? EntryText(fPreorder[at], buffer) : BaseText(fPreorder[at], buffer))
                byText.emplace_back(text, at);
        std::sort(byText.begin(), byText.end());
        (kind == 14 ? fEntryTextsStale : fBaseTextsStale) = false;
    }

    PARSED_NODE* fRoot;
    bool fStale = true, fEntryTextsStale = true, fBaseTextsStale = true;
    std::vector<PARSED_NODE*> fPreorder;
    std::vector<std::int32_t> fCategories, fJPOS;  // of the nodes in preorder
    Chains fByCategory, fByJPOS;
    std::vector<std::pair<std::string, std::uint32_t>> fByEntryText, fByBaseText;
    std::vector<std::uint32_t> fPositions;
};

// The index of the rule set for a pass. The tables' own index serves the first passes, which
// count the bits of their bitmaps; after them an index under the bits the trees have had least
// often takes over. Making it costs about what a few hundred passes gain by it, so a short job
// never makes one. Null when the tables have no index of their own: every rule is then tried in
// turn.
const RuleIndex* RuleIndexOf(const AnalysisTables& tables, const AnalysisBitmap& bitmap) {
    constexpr int kPassesCounted = 512;
    struct Counting {
        const AnalysisRule* rules;
        std::unique_ptr<const RuleIndex> compiled;
        int passes = 0;
        RuleIndex::BitCounts counts{};
    };
    auto count = [&bitmap](Counting& counting) {
        ++counting.passes;
        for (std::size_t w = 0; w < bitmap.size(); ++w)
            for (std::uint32_t bits = bitmap[w]; bits; bits &= bits - 1)
                ++counting.counts[w * 32 + static_cast<unsigned>(std::countr_zero(bits))];
    };
    static std::mutex mutex;
    if (&tables == &kAnalysisTables) {
        static std::atomic<const RuleIndex*> own{nullptr};
        if (const RuleIndex* index = own.load(std::memory_order_acquire)) return index;
        std::lock_guard lock(mutex);
        if (const RuleIndex* index = own.load(std::memory_order_relaxed)) return index;
        // On the heap's first pages: its 64 KB of counts in static storage would fault page by
        // page as the first trees' bits are counted.
        static Counting& counting = *new Counting{kAnalysisTables.rules, RuleIndex::Compiled(kAnalysisTables)};
        if (!counting.compiled) return nullptr;
        if (counting.passes < kPassesCounted) {
            count(counting);
            return counting.compiled.get();
        }
        static const RuleIndex index(kAnalysisTables, counting.counts);
        own.store(&index, std::memory_order_release);
        return &index;
    }
    static std::list<RuleIndex> others;
    static std::list<Counting> passes;
    std::lock_guard lock(mutex);
    for (const RuleIndex& index : others)
        if (index.Indexes(tables)) return &index;
    auto counted = std::find_if(passes.begin(), passes.end(), [&](const Counting& c) { return c.rules == tables.rules; });
    if (counted == passes.end())
        counted = passes.insert(passes.end(), Counting{tables.rules, RuleIndex::Compiled(tables)});
    if (!counted->compiled) return nullptr;
    if (counted->passes < kPassesCounted) {
        count(*counted);
        return counted->compiled.get();
    }
    return &others.emplace_back(tables, counted->counts);
}

// The rules the options of a pass allow, one bit a rule. A job keeps its options, and the
// rules are many, so the answer is kept for the last few sets of options.
template <class Allows>
const std::vector<std::uint64_t>& AllowedRules(const RuleIndex& index, const AnalysisTables& tables, int level, int you,
                                               const OptionVeto& veto, bool singleNode, Allows allows) {
    struct Allowed {
        const RuleIndex* index;
        int level, you;
        OptionVeto veto;
        bool singleNode;
        std::vector<std::uint64_t> rules;
    };
    constexpr std::size_t kMostKept = 16;
    thread_local std::vector<std::unique_ptr<Allowed>> kept;
    for (const auto& a : kept)
        if (a->index == &index && a->level == level && a->you == you && a->singleNode == singleNode && a->veto == veto)
            return a->rules;
    if (kept.size() >= kMostKept) kept.clear();
    auto fresh = std::make_unique<Allowed>(Allowed{&index, level, you, veto, singleNode, {}});
    fresh->rules.assign(index.Always().size(), 0);
    for (std::uint32_t r = 0; r < tables.numRules && r / 64 < fresh->rules.size(); ++r)
        if (allows(tables.rules[r])) fresh->rules[r / 64] |= std::uint64_t{1} << (r % 64);
    return kept.emplace_back(std::move(fresh))->rules;
}

}  // namespace

void AnalyzeCodes(PARSED_NODE* root, PolitenessLevelUserOption politeness, TranslationOfYouUserOption you,
                  AuxiliaryVerbsUserOption_J auxiliaryVerbs, bool barMark, bool singleNode) {
    AnalyzeCodes(kAnalysisTables, root, politeness, you, auxiliaryVerbs, barMark, singleNode);
}

void AnalyzeCodes(const AnalysisTables& tables, PARSED_NODE* root, PolitenessLevelUserOption politeness,
                  TranslationOfYouUserOption you, AuxiliaryVerbsUserOption_J auxiliaryVerbs, bool barMark,
                  bool singleNode) {
    // Without a tree no rule can match, and the checks change nothing.
    if (!root) return;
    const bool hasNumber = HasNumber(root);
    // The bitmap lives on the stack and is filled afresh for every call.
    AnalysisBitmap bitmap{};
    ConstructBitmap_(tables, root, bitmap);
    // A job's sentences share their options: the veto of the last ones is kept.
    thread_local struct {
        const AnalysisOptionBit* bits = nullptr;
        std::uint32_t numBits = 0;
        std::array<std::uint8_t, AuxiliaryVerbsUserOption_J::kBytes> options{};
        std::optional<OptionVeto> veto;
    } lastVeto;
    if (!lastVeto.veto || lastVeto.bits != tables.optionBits || lastVeto.numBits != tables.numOptionBits ||
        lastVeto.options != auxiliaryVerbs.Bytes()) {
        lastVeto.veto.emplace(tables, auxiliaryVerbs);
        lastVeto.bits = tables.optionBits;
        lastVeto.numBits = tables.numOptionBits;
        lastVeto.options = auxiliaryVerbs.Bytes();
    }
    const OptionVeto veto = *lastVeto.veto;
    const std::uint32_t end = hasNumber ? tables.numRules : std::min(tables.numRules, tables.firstNumberOnlyRule);
    const RuleIndex* index = RuleIndexOf(tables, bitmap);
    TreeNodes nodes(root);
    std::vector<PARSED_NODE*> candidates;
    std::vector<std::uint16_t> changed;  // the bitmap words the last rule's actions added bits to
    // One matcher serves every rule of the pass, each rule starting it afresh.
    std::optional<Analyzer<AnalyzeCodesMatcherActor>> matcher;
    // What a rule asks of the pass apart from the tree: the options and, for a pass over single
    // nodes, a pattern of one constituent.
    auto optionsAllow = [&](const AnalysisRule& rule) {
        return !(singleNode && rule.constitCount > 1) && SelectionAllows(rule.selection, politeness, you) &&
               veto.Allows(rule);
    };
    // Runs rule r, which has passed its checks; true when its actions recorded strings in the bitmap.
    auto run = [&](std::uint32_t r) {
        const AnalysisRule& rule = tables.rules[r];
        const bool among = index && index->First(r).kind != 0 && !(rule.selection & kSelectPostorder);
        if (among) {
            nodes.Among(*index, index->First(r), candidates);
            if (candidates.empty()) return false;
        }
        if (matcher) {
            matcher->GetActor().StartRule(rule);
        } else {
            matcher.emplace(AnalyzeCodesMatcherActor(tables, rule, &bitmap, barMark));
            matcher->GetActor().NoteChangedWordsIn(index ? &changed : nullptr);
        }
        Analyzer<AnalyzeCodesMatcherActor>& analyzer = *matcher;
        if (among)
            analyzer.MatchFirstConstitAmong(root, candidates, [&](const PARSED_NODE* node) {
                return TreeNodes::Admits(*index, index->First(r), node);
            });
        else if (rule.selection & kSelectPostorder)
            analyzer.MatchFirstConstit_DepthFirst(root);
        else
            analyzer.MatchFirstConstit(root);
        if (analyzer.GetActor().Acted()) nodes.TreeChanged();
        return analyzer.GetActor().Recorded();
    };
    if (!index) {
        for (std::uint32_t r = 0; r < end; ++r) {
            const AnalysisRule& rule = tables.rules[r];
            if (BitmapAllows(rule, bitmap) && optionsAllow(rule)) run(r);
        }
        return;
    }
    // The rules to check, in order: those whose key bit the bitmap has, and those asking for
    // none, among the rules the options allow. A rule whose actions add bits marks the later
    // rules those bits stand for, so every rule is checked against the bitmap as it stands at
    // its turn.
    const std::vector<std::uint64_t>& allowed = AllowedRules(*index, tables, politeness.GetPolitenessLevel(), you.Get(), veto, singleNode, optionsAllow);
    std::vector<std::uint64_t> pending(index->Always().begin(), index->Always().end());
    // Which words of pending may hold a rule, one bit a word: the walk skips the rest whole.
    std::vector<std::uint64_t> live = index->AlwaysWords();
    const std::size_t keyWords = index->Words();
    for (std::size_t w = 0; w < keyWords; ++w)
        if (bitmap[w]) index->Mark(w, bitmap[w], 0, pending, live);
    AnalysisBitmap seen = bitmap;
    for (std::size_t l = 0; l < live.size(); ++l) {
        while (live[l]) {
            const std::size_t w = l * 64 + static_cast<unsigned>(std::countr_zero(live[l]));
            live[l] &= live[l] - 1;
            // Marks made by a rule's actions land in pending (and live); the options' mask is
            // applied as the word is read.
            while (const std::uint64_t bits = pending[w] & allowed[w]) {
                const std::uint32_t r = static_cast<std::uint32_t>(w * 64 + static_cast<unsigned>(std::countr_zero(bits)));
                pending[w] = bits & (bits - 1);
                if (r >= end) return;
                if (const std::uint16_t second = index->Second(r); second && !IsSetInBitmap(second, bitmap)) continue;
                if (!BitmapAllows(tables.rules[r], bitmap) || !run(r)) continue;
                for (const std::uint16_t k : changed) {
                    if (k >= keyWords || bitmap[k] == seen[k]) continue;
                    index->Mark(k, bitmap[k] & ~seen[k], r + 1, pending, live);
                    seen[k] = bitmap[k];
                }
                changed.clear();
            }
        }
    }
}
