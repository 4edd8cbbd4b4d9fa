// Query strings: terms joined by AND and OR with bracketed groups, run term by term and
// combined into the book's hit set.
#include "framework/bookdict/CSSingleDicObject.h"

#include "framework/bookdict/KeyFormat.h"

#include <cstdlib>
#include <cstring>

namespace bookdict {
namespace {

// The parser tests 0x2221 to 0x2225 as one range, so each of those five values starts a term. kEnd
// is not read from the query: unitAt returns it once fewer than two bytes remain.
enum Token : unsigned {
    kEnd = 0x0000,
    kExactT = 0x2221,
    kKeywordT = 0x2225,
    kSelectBlock = 0x2226,
    kMultiT = 0x2227,
    kAnd = 0x217E,
    kOr = 0x2822,
    kOpen = 0x223E,
    kClose = 0x223F,
};

// A term can reach 126 bytes. At 124 bytes the check gives 124 + 2 + 1 = 127 and one more unit
// fits; at 126 it gives 129 and the query is refused.
constexpr std::size_t kTermBuffer = 128;  // marker, key and terminating NUL
// The outermost level is depth 0, so 32 nested brackets parse and the 33rd is a syntax error. This
// bounds the recursion.
constexpr int kMaxGroupDepth = 32;

// The copy comes from malloc, so whoever receives it must release it with free(). Null means the
// allocation failed.
char* heapCopy(const std::string& s) {
    char* p = static_cast<char*>(std::malloc(s.size() + 1));
    if (!p) return nullptr;
    std::memcpy(p, s.data(), s.size());
    p[s.size()] = 0;
    return p;
}

}  // namespace

// For AND, each hit of b is looked up in a and a's record is the one kept, so the argument order
// matters. For OR, a's hits are added before b's. Two hits count as the same when
// GFnCompareBodyAddress says so.
HitTree CSSingleDicObject::Fp_CompositeTree(const HitTree& a, const HitTree& b, bool conjunction) {
    HitTree out;
    if (conjunction) {
        if (a.empty() || b.empty()) return out;
        b.forEach([&](const _SDICITEMADDRESS& hit) {
            if (const auto* match = a.find(&hit, GFnCompareBodyAddress)) out.add(*match, GFnCompareBodyAddress);
        });
    } else {
        a.forEach([&](const _SDICITEMADDRESS& hit) { out.add(hit, GFnCompareBodyAddress); });
        b.forEach([&](const _SDICITEMADDRESS& hit) { out.add(hit, GFnCompareBodyAddress); });
    }
    return out;
}

const _EPMULTISEARCHBLOCK* CSSingleDicObject::multiBlock(uint16_t index) const {
    return m_multiBlocks.find(&index, Fp_CompareMultiBlockIdx);
}

// Works strictly left to right with no precedence between AND and OR: each finished term is merged
// at once using the last operator seen, so A OR B AND C means (A OR B) AND C. A bracket recurses
// with its own result and leaves pos after the closing unit. The return value reports errors only;
// stop reports separately that a merge came out empty, and callers must test both.
uint32_t CSSingleDicObject::Fp_ParseAndSearch(const std::string& q, std::size_t& pos, HitTree& result,
                                              _SDICITEMADDRESS& firstHit, bool& haveFirst, int depth, bool& stop) {
    if (depth > kMaxGroupDepth) return SDIC_ERR_SYNTAX;
    bool termOpen = false;
    std::string term;  // empty while a group stands as the open term
    bool conjunction = false;
    bool haveResult = false;
    int multiTerms = 0;
    _SDICITEMADDRESS groupFirst;
    bool groupHasFirst = false;
    result.clear();
    haveFirst = false;

    // A single leftover byte also reads as kEnd. At the top level pos then stays short of the
    // query's size, and Fn_ExecIndexSearch rejects the query.
    auto unitAt = [&](std::size_t p) -> unsigned { return p + 1 < q.size() ? jisUnit(q, p) : kEnd; };
    // Combines one term's (or group's) hits into the result; false when the whole parse stops.
    auto merge = [&](HitTree&& hits, bool hasFirst, const _SDICITEMADDRESS& first, bool replace) {
        if (replace || !haveResult) {
            result = std::move(hits);
            haveResult = true;
            if (hasFirst) {
                firstHit = first;
                haveFirst = true;
            }
            return true;
        }
        result = Fp_CompositeTree(result, hits, conjunction);
        // An empty merge ends the parse on every level, because each caller returns as soon as it
        // sees stop.
        if (result.empty()) {
            stop = true;
            return false;
        }
        // The earlier first hit is kept while it survives the merge. Otherwise the new term's
        // first hit takes over if it survived, and failing that there is no first hit.
        if (!(haveFirst && containsBody(result, firstHit))) {
            haveFirst = hasFirst && containsBody(result, first);
            if (haveFirst) firstHit = first;
        }
        return true;
    };
    auto runTerm = [&]() -> uint32_t {
        HitTree hits;
        _SDICITEMADDRESS first;
        std::string t = term;
        t.push_back('\0');
        // An error from the search leaves result untouched and is passed up through every level of
        // the parse.
        if (uint32_t rc = Fp_SearchSingleKey(t.c_str(), &hits, &first)) return rc;
        bool hasFirst = !hits.empty();
        bool multi = jisUnit(term, 0) == kMultiT;
        bool replace = multi && multiTerms == 0;
        if (multi) ++multiTerms;
        merge(std::move(hits), hasFirst, first, replace);
        return SDIC_OK;
    };

    for (;;) {
        unsigned u = unitAt(pos);
        pos += 2;
        if (u >= kExactT && u <= kKeywordT) {
            if (termOpen) return SDIC_ERR_SYNTAX;
            termOpen = true;
            term.assign(q, pos - 2, 2);
        } else if (u == kSelectBlock) {
            // A block can be selected only between terms. The digit unit 0x2332 selects block 2
            // and so needs at least three blocks. Terms that follow are joined by AND until an
            // operator changes that.
            if (termOpen) return SDIC_ERR_SYNTAX;
            unsigned digit = unitAt(pos);
            pos += 2;
            if (digit < 0x2330 || digit > 0x2339 || digit - 0x2330 >= m_multiBlockCount) return SDIC_ERR_SYNTAX;
            m_selectedMulti = uint16_t(digit - 0x2330);
            conjunction = true;
        } else if (u == kMultiT) {
            if (!termOpen) {
                unsigned digit = unitAt(pos);
                if (digit == kEnd) return SDIC_ERR_SYNTAX;
                // A multi-search term starts with four bytes, the marker and the unit after it,
                // and the key follows them.
                term.assign(q, pos - 2, 4);
                pos += 2;
                termOpen = true;
            } else {
                // A multi marker also ends the term before it, so such terms may follow each other
                // without an operator. After a bracketed group it is an error, since there is no
                // term text to run.
                if (term.empty()) return SDIC_ERR_SYNTAX;
                if (uint32_t rc = runTerm()) return rc;
                if (stop) return SDIC_OK;
                termOpen = false;
                term.clear();
                // Steps back so that the next pass reads the same marker again, this time as the
                // start of a new term.
                pos -= 2;
            }
        } else if (u == kOpen) {
            if (termOpen) return SDIC_ERR_SYNTAX;
            HitTree group;
            bool groupHave = false;
            // The nested call advances pos itself, and its clear() affects only the local group
            // tree.
            if (uint32_t rc = Fp_ParseAndSearch(q, pos, group, groupFirst, groupHave, depth + 1, stop)) return rc;
            if (stop) return SDIC_OK;
            groupHasFirst = groupHave;
            bool firstTerm = !haveResult;
            HitTree none;
            // The group is merged here, before its following operator is read. It then stands as
            // an open term with empty text, so the operator branch does not search for it again.
            result = Fp_CompositeTree(haveResult ? result : none, group, conjunction);
            haveResult = true;
            if (firstTerm && groupHave && containsBody(result, groupFirst)) {
                firstHit = groupFirst;
                haveFirst = true;
            }
            termOpen = true;
            term.clear();
        } else if (u == kAnd || u == kOr || u == kClose || u == kEnd) {
            // Rejects an operator, closing bracket or end with nothing before it, which covers an
            // empty query level, "()" and a trailing AND.
            if (!termOpen) return SDIC_ERR_SYNTAX;
            if (!term.empty()) {
                if (uint32_t rc = runTerm()) return rc;
                if (stop) return SDIC_OK;
            } else if (haveResult) {
                // The group's hits are already in result, so only the first hit needs settling:
                // the group's own is used when the earlier one is missing or did not survive.
                if (!(haveFirst && containsBody(result, firstHit)) && groupHasFirst && containsBody(result, groupFirst)) {
                    firstHit = groupFirst;
                    haveFirst = true;
                }
            }
            if (u == kClose || u == kEnd) {
                // Every enclosing level then reads kEnd too and finishes in turn.
                if (u == kEnd) pos -= 2;  // stay on the terminator
                return SDIC_OK;
            }
            conjunction = u == kAnd;
            termOpen = false;
            term.clear();
        } else {
            if (!termOpen || term.empty()) return SDIC_ERR_SYNTAX;
            if (term.size() + 2 + 1 > kTermBuffer) return SDIC_ERR_SYNTAX;
            term.append(q, pos - 2, 2);
        }
    }
}

// Runs a query and stores its hits in m_hits, where Fn_GetSearchResult reads them by index.
// Without keepPrevious the old hits are dropped even if the query then fails; with it, a failed
// query leaves them as they were.
uint32_t CSSingleDicObject::Fn_ExecIndexSearch(const char* query, int, bool keepPrevious, long* hitCount,
                                               long* firstIndex) {
    if (hitCount) *hitCount = 0;
    if (firstIndex) *firstIndex = 0;
    if (!m_open) return SDIC_ERR_NOT_OPEN;
    if (!keepPrevious) m_hits.clear();
    if (!query || !*query || !hitCount || !firstIndex) return SDIC_ERR_BAD_ARGUMENT;

    std::string q(query);
    std::size_t pos = 0;
    HitTree found;
    _SDICITEMADDRESS first;
    bool haveFirst = false, stop = false;
    if (uint32_t rc = Fp_ParseAndSearch(q, pos, found, first, haveFirst, 0, stop)) return rc;
    if (stop) {
        found.clear();
        haveFirst = false;
    } else if (pos < q.size()) {
        return SDIC_ERR_SYNTAX;  // a closing bracket with more text after it
    }

    // Narrowing applies only when earlier hits exist; with none, the new hits become the set.
    // Passing m_hits first keeps its records.
    if (keepPrevious && !m_hits.empty()) m_hits = Fp_CompositeTree(m_hits, found, true);
    else m_hits = std::move(found);

    // Node numbers must be refreshed after the final set is in place, because the first hit's
    // index is read from its node below.
    avlt_renumber(m_hits.root);
    *hitCount = m_hits.count();
    if (haveFirst) {
        // A first hit that was narrowed away is not found here, and firstIndex stays 0.
        if (_avltree* n = avlt_find(m_hits.root, &first, GFnCompareBodyAddress)) *firstIndex = n->number;
    }
    return SDIC_OK;
}

uint32_t CSSingleDicObject::Fn_GetSearchResult(uint32_t index, _SDICITEMADDRESS* item) {
    if (!m_open) return SDIC_ERR_NOT_OPEN;
    // The index is cast to int below, so larger values would turn negative.
    if (!item || index > uint32_t(INT32_MAX)) return SDIC_ERR_BAD_ARGUMENT;
    _avltree* n = avlt_get_item(m_hits.root, int(index));
    if (!n) return SDIC_ERR_BAD_ARGUMENT;
    *item = *static_cast<_SDICITEMADDRESS*>(n->item);
    return SDIC_OK;
}

uint32_t CSSingleDicObject::Fn_GetMultiSearchCount(uint16_t* count) {
    if (!count) return SDIC_ERR_BAD_ARGUMENT;
    if (!m_open) return SDIC_ERR_NOT_OPEN;
    *count = m_multiBlockCount;
    return SDIC_OK;
}

uint32_t CSSingleDicObject::Fn_GetMultiSearchName(uint16_t block, char** name) {
    if (!m_open) return SDIC_ERR_NOT_OPEN;
    // Block details need bit 0x80 in m_methods, whereas Fn_GetMultiSearchCount answers without it.
    if (!(m_methods & 0x80)) return SDIC_ERR_NOT_AVAILABLE;
    const auto* b = multiBlock(block);
    if (!b || !name) return SDIC_ERR_BAD_ARGUMENT;
    *name = heapCopy(b->name);
    return *name ? SDIC_OK : SDIC_ERR_NO_MEMORY;
}

uint32_t CSSingleDicObject::Fn_GetMultiSearchEntryCount(uint16_t block, uint8_t* count) {
    if (!m_open) return SDIC_ERR_NOT_OPEN;
    if (!(m_methods & 0x80)) return SDIC_ERR_NOT_AVAILABLE;
    const auto* b = multiBlock(block);
    if (!b || !count) return SDIC_ERR_BAD_ARGUMENT;
    *count = uint8_t(b->entries.size());
    return SDIC_OK;
}

// On success the caller owns the label. If its allocation fails, hasCandidates is left unwritten.
uint32_t CSSingleDicObject::Fn_GetMultiSearchEntryInfo(uint16_t block, uint8_t entry, char** label,
                                                       bool* hasCandidates) {
    if (!m_open) return SDIC_ERR_NOT_OPEN;
    if (!(m_methods & 0x80)) return SDIC_ERR_NOT_AVAILABLE;
    const auto* b = multiBlock(block);
    if (!b || entry >= b->entries.size() || !label || !hasCandidates) return SDIC_ERR_BAD_ARGUMENT;
    *label = heapCopy(b->entries[entry].label);
    if (!*label) return SDIC_ERR_NO_MEMORY;
    *hasCandidates = b->entries[entry].hasCandidates;
    return SDIC_OK;
}

// Needs no open book. Both outputs are reset before the lookup, so they are null and 0 on
// SDIC_ERR_ABSENT. The length leaves out the terminating NUL.
uint32_t CSSingleDicObject::Fn_GetPublisherInfo(char** text, uint32_t* length) {
    if (!text || !length) return SDIC_ERR_BAD_ARGUMENT;
    *text = nullptr;
    *length = 0;
    if (!m_hasPublisherInfo) return SDIC_ERR_ABSENT;
    *text = heapCopy(m_publisherInfo);
    if (!*text) return SDIC_ERR_NO_MEMORY;
    *length = uint32_t(m_publisherInfo.size());
    return SDIC_OK;
}

uint32_t CSSingleDicObject::Fn_GetContentType(uint32_t* type) {
    if (!type) return SDIC_ERR_BAD_ARGUMENT;
    *type = m_contentType;
    return SDIC_OK;
}

uint32_t CSSingleDicObject::Fn_GetDataSpecVersion(uint32_t* major, uint32_t* minor) {
    if (!major || !minor) return SDIC_ERR_BAD_ARGUMENT;
    *major = m_specMajor;
    *minor = m_specMinor;
    return SDIC_OK;
}

}  // namespace bookdict
