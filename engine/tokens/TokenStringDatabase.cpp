/*
 * Stores what a chain knows about its tokens, filed by serial; the type bits of a token play no
 * part in the lookup. Texts are copied into pooled character blocks and reached through a vector
 * indexed by serial, while token lists, dictionary sources and part-of-speech records sit in maps.
 * A text lookup hands out a pointer into the pool, whereas the map lookups copy the records to the
 * caller.
 */
#include "engine/tokens/TokenStringDatabase.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

// First fit: takes the n characters from the first free run that is long enough, else from a new
// block. Handed-out space never returns to the free list, so a pointer stays valid until the pool
// is destroyed, even after its token is erased or given a new text.
wchar_t* TSDBBlockList::GetPointer(unsigned long n) {
    for (auto it = fFree.begin(); it != fFree.end(); ++it) {
        if (it->fCount < n) continue;
        // Read before the run is changed or erased, since erasing invalidates the iterator. From a
        // run of 10, a request for 7 leaves 3 and keeps the run; a request for 8 drops it.
        wchar_t* p = it->fPtr;
        if (it->fCount - n >= 3) {
            it->fPtr += n;
            it->fCount -= n;
        } else {
            // Two or fewer spare characters are not worth keeping track of.
            fFree.erase(it);
        }
        return p;
    }
    // Requests of 16382 characters or more get a block of exactly their size, so a new free run
    // has at least 3 characters, the same limit as above.
    unsigned long size = n >= kBlockChars - 2 ? n : kBlockChars;
    fBlocks.push_back(std::make_unique_for_overwrite<wchar_t[]>(size));  // pages taken as texts fill them
    wchar_t* block = fBlocks.back().get();
    if (size > n) fFree.push_back({block + n, size - n});
    return block;
}

void TokenStringDatabase::Insert(Token t, const wchar_t* text, unsigned long length) {
    wchar_t* copy = fPool.GetPointer(length + 1);
    // With length 0 the text pointer is not touched, so it may be null.
    if (length) std::memcpy(copy, text, length * sizeof(wchar_t));
    copy[length] = 0;
    uint32_t serial = TokenSerial(t);
    // Doubling keeps growth rare as serials climb: with 100 slots, serial 100 grows the vector to
    // 200. Skipped serials hold null, which Find reports as having no text.
    if (serial >= fTexts.size()) fTexts.resize(std::max<std::size_t>(serial + 1, fTexts.size() * 2), nullptr);
    fTexts[serial] = copy;
}

bool TokenStringDatabase::Find(Token t, const wchar_t** text) const {
    uint32_t serial = TokenSerial(t);
    *text = serial < fTexts.size() ? fTexts[serial] : nullptr;
    return *text != nullptr;
}

// Counts up to the first zero character, so a text stored with one inside measures shorter than
// the length given to Insert.
bool TokenStringDatabase::FindLength(Token t, unsigned long* length) const {
    const wchar_t* text = nullptr;
    if (!Find(t, &text)) return false;
    if (length) *length = std::wcslen(text);
    return true;
}

bool TokenStringDatabase::FindMatching(Token t, const wchar_t* text, bool* matches) const {
    const wchar_t* stored = nullptr;
    if (!Find(t, &stored)) return false;
    if (matches) *matches = std::wcscmp(stored, text) == 0;
    return true;
}

std::wstring TokenStringDatabase::Text(Token t) const {
    const wchar_t* text = nullptr;
    return Find(t, &text) ? std::wstring(text) : std::wstring();
}

// A list already filed under the serial is kept and the new one ignored.
void CompoundTokenDatabase::Add(Token t, const TokenList& tokens) { fMap.emplace(TokenSerial(t), tokens); }

void CompoundTokenDatabase::AppendToTokenList(Token key, Token t) { fMap[TokenSerial(key)].push_back(t); }

bool CompoundTokenDatabase::Find(Token t, TokenList* tokens) const {
    auto it = fMap.find(TokenSerial(t));
    if (it == fMap.end()) return false;
    *tokens = it->second;
    return true;
}

// Creates the entry if needed, even for empty records, after which Find succeeds with an empty
// list.
void DictSourceDatabase::Append(uint32_t serial, const TokenDictSourceList& records) {
    auto& list = fMap[serial];
    list.insert(list.end(), records.begin(), records.end());
}

bool DictSourceDatabase::Find(uint32_t serial, TokenDictSourceList* records) const {
    auto it = fMap.find(serial);
    if (it == fMap.end()) return false;
    *records = it->second;
    return true;
}

namespace {

// Compares types and texts rather than token values, because equal words carry different serials.
// Two tokens without text match if their types do; with a null db only types count.
bool tokenListsMatch(const TokenStringDatabase* db, const TokenList& a, const TokenList& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (TokenType(a[i]) != TokenType(b[i])) return false;
        const wchar_t *ta = nullptr, *tb = nullptr;
        bool ha = db && db->Find(a[i], &ta), hb = db && db->Find(b[i], &tb);
        if (ha != hb || (ha && std::wcscmp(ta, tb) != 0)) return false;
    }
    return true;
}

}  // namespace

// Order matters: records are compared position by position, so the same records in another order
// do not match.
bool DictSourceDatabase::TokenDictSourceVectorsMatch(const TokenStringDatabase* db, const TokenDictSourceList& a,
                                                     const TokenDictSourceList& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto &x = a[i], &y = b[i];
        if (x.fDictID != y.fDictID || x.fJPOSID != y.fJPOSID || x.fDictWordLength != y.fDictWordLength ||
            x.fEPOSN != y.fEPOSN || x.fExtra != y.fExtra)
            return false;
        if (!tokenListsMatch(db, x.fSourceTokens, y.fSourceTokens) ||
            !tokenListsMatch(db, x.fOutputTokens, y.fOutputTokens))
            return false;
    }
    return true;
}

// On a miss the caller's list keeps its old contents, so the result must be checked.
bool POSDatabase::Find(uint32_t serial, TokenPOSList* records) const {
    auto it = fMap.find(serial);
    if (it == fMap.end()) return false;
    *records = it->second;
    return true;
}
