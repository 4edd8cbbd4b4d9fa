/*
 * Finds the key and kind of a markup tag in its text and answers questions about tags from a table
 * of known names: which are empty, what may contain what, which start and end belong together. The
 * base class builds its answers on GetKey and TokenCanBeMarkup, for which SGMLMarkupTags gives the
 * rules of "<...>" and "&...". Queries on tokens first fetch the text from the string database,
 * then go the same way as those on text. TagAttributeParser works without the table and splits one
 * tag into a name and attributes.
 */
#include "engine/tokens/MarkupTags.h"

#include "engine/tokens/StringUtils.h"

#include <algorithm>

namespace {

bool isLeadingBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n'; }

// ASCII only, so the result does not depend on the locale; any other character ends a key.
bool isKeyChar(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'-' ||
           c == L'.';
}

std::wstring upper(std::wstring s) {
    ToUpper(&s);
    return s;
}

std::wstring lower(std::wstring s) {
    ToLower(&s);
    return s;
}

std::size_t skipLeadingBlanks(const wchar_t* text) {
    std::size_t i = 0;
    while (text[i] && isLeadingBlank(text[i])) ++i;
    return i;
}

}  // namespace

// ---- MarkupTags ----

MarkupTags::MarkupTags(const MarkupTags& other) { CopyTables(other); }

MarkupTags& MarkupTags::operator=(const MarkupTags& other) {
    // Assigning an object to itself would otherwise clear the tables before they were copied.
    if (this != &other) {
        // The map's keys point into the storage of fNames, so the entries must go before that
        // storage is replaced.
        fTags.clear();
        fNames = std::make_unique<TSDBBlockList>();
        CopyTables(other);
    }
    return *this;
}

void MarkupTags::CopyTables(const MarkupTags& other) {
    // A copy may outlive the chain whose database the original was given.
    fStrings = nullptr;
    // Going through AddTag copies each name into this object's own storage; copying the map itself
    // would leave keys pointing into the other object.
    for (const auto& [name, info] : other.fTags) AddTag(name, info);
    fCharacterMap = other.fCharacterMap;
    fFurtherSet1 = other.fFurtherSet1;
    fFurtherSet2 = other.fFurtherSet2;
}

// Names are kept in upper case, which makes FindTag independent of case. Adding a known name
// replaces its info and keeps the stored key.
void MarkupTags::AddTag(const std::wstring& name, const MarkupTagInfo& info) {
    std::wstring key = upper(name);
    auto found = fTags.find(key.c_str());
    if (found != fTags.end()) {
        found->second = info;
        return;
    }
    // One more character for the terminator, since the map holds bare pointers to the names.
    wchar_t* copy = fNames->GetPointer(key.size() + 1);
    std::copy(key.begin(), key.end(), copy);
    copy[key.size()] = 0;
    fTags.emplace(copy, info);
}

const MarkupTagInfo* MarkupTags::FindTag(const std::wstring& name) const {
    auto found = fTags.find(upper(name).c_str());
    return found == fTags.end() ? nullptr : &found->second;
}

const wchar_t* MarkupTags::TextOf(Token t) const {
    const wchar_t* text = nullptr;
    // Without a database there is no text, so queries on tokens of a fresh copy answer as for a
    // token without text.
    if (!fStrings || !fStrings->Find(t, &text)) return nullptr;
    return text;
}

bool MarkupTags::GetKey(const wchar_t* text, std::wstring* key, TagType* type) const {
    return GetKey(text, std::wcslen(text), key, type);
}

std::wstring MarkupTags::GetMatchingEnd(Token t) const {
    const wchar_t* text = TokenCanBeMarkup(t) ? TextOf(t) : nullptr;
    TagType type = 0;
    // Empty tags have no end to look for, so they give the empty string, as do end tags, entities
    // and tokens that are not markup.
    if (!text || !GetKey(text, nullptr, &type) || type != kStartTag || IsEmpty(text)) return {};
    return GetMatchingEnd(text);
}

std::wstring MarkupTags::GetMatchingStart(Token t) const {
    const wchar_t* text = TokenCanBeMarkup(t) ? TextOf(t) : nullptr;
    TagType type = 0;
    if (!text || !GetKey(text, nullptr, &type) || type != kEndTag) return {};
    return GetMatchingStart(text);
}

bool MarkupTags::IsMDOorPIO(Token t) const {
    const wchar_t* text = TokenCanBeMarkup(t) ? TextOf(t) : nullptr;
    return text && IsMDOorPIO(text);
}

bool MarkupTags::IsMDOorPIO(const wchar_t* text) const { return IsMDOorPIO(text, std::wcslen(text)); }

bool MarkupTags::IsEmpty(const wchar_t* text) const { return IsEmpty(text, std::wcslen(text)); }

// Entities count as empty and end tags do not, whatever the table says; for the rest the table
// decides, and an unknown name is not empty.
bool MarkupTags::IsEmpty(const wchar_t* text, std::size_t length) const {
    std::wstring key;
    TagType type = 0;
    if (!GetKey(text, length, &key, &type)) return false;
    if (type == kEntity) return true;
    if (type == kEndTag) return false;
    const MarkupTagInfo* info = FindTag(key);
    return info && info->fEmpty;
}

// Answers false only when the outer tag is a known start tag and the inner one is known but not
// among its contents. Anything that cannot be judged is allowed.
bool MarkupTags::CanContain(const wchar_t* outer, const wchar_t* inner) const {
    std::wstring outerKey, innerKey;
    TagType outerType = 0, innerType = 0;
    if (!GetKey(outer, &outerKey, &outerType) || outerType != kStartTag) return true;
    if (!GetKey(inner, &innerKey, &innerType) || innerType == kEntity) return true;
    const MarkupTagInfo* outerInfo = FindTag(outerKey);
    if (!outerInfo) return true;
    // The key carries no slash, so an end tag is judged by the same entry as its start tag.
    if (outerInfo->fContents.count(upper(innerKey))) return true;
    // Tags the table does not know may stand anywhere.
    return FindTag(innerKey) == nullptr;
}

bool MarkupTags::IsThisTag(Token t, const wchar_t* name) const {
    const wchar_t* text = TokenCanBeMarkup(t) ? TextOf(t) : nullptr;
    std::wstring key;
    TagType type = 0;
    return text && GetKey(text, &key, &type) && lower(key) == lower(name);
}

bool MarkupTags::Match(const wchar_t* start, const wchar_t* end) const {
    return Match(start, end, std::wcslen(end));
}

bool MarkupTags::Match(const wchar_t* start, const wchar_t* end, std::size_t endLength) const {
    std::wstring startKey, endKey;
    TagType startType = 0, endType = 0;
    // Compared in lower case, so "<B>" matches "</b>".
    return GetKey(start, &startKey, &startType) && GetKey(end, endLength, &endKey, &endType) &&
           startType == kStartTag && endType == kEndTag && lower(startKey) == lower(endKey);
}

bool MarkupTags::SameKey(const wchar_t* a, const wchar_t* b) const {
    std::wstring keyA, keyB;
    TagType typeA = 0, typeB = 0;
    // The kind must agree as well as the name: "<b>" and "</b>" have the same key but are not the
    // same.
    return GetKey(a, &keyA, &typeA) && GetKey(b, &keyB, &typeB) && typeA == typeB && lower(keyA) == lower(keyB);
}

bool MarkupTags::IsRequiredContainer(const wchar_t* container, const wchar_t* tag) const {
    std::wstring containerKey, tagKey;
    TagType containerType = 0, tagType = 0;
    // An end tag cannot be a container, and an entity needs none. A tag without listed containers
    // also gives false.
    if (!GetKey(container, &containerKey, &containerType) || containerType == kEndTag) return false;
    if (!GetKey(tag, &tagKey, &tagType) || tagType == kEntity) return false;
    const MarkupTagInfo* info = FindTag(tagKey);
    return info && !info->fRequiredContainers.empty() && info->fRequiredContainers.count(containerKey);
}

// ---- SGMLMarkupTags ----

bool SGMLMarkupTags::GetKey(const wchar_t* text, std::size_t length, std::wstring* key, TagType* type) const {
    // Skips leading blanks, lets the opening characters decide the kind and where the key starts,
    // then takes key characters from there. "</b>" gives "b" as an end tag, "&amp;" gives "amp" as
    // an entity, and "<!--" gives "!--" as a start tag. Key and type are written only on success.
    std::size_t i = 0;
    while (i < length && isLeadingBlank(text[i])) ++i;
    if (i >= length) return false;

    TagType found = kStartTag;
    std::size_t start = 0;
    bool firstTakenAsIs = false;  // "<!", "<?" and "&#" keys begin with whatever comes next
    if (text[i] == L'<') {
        if (i + 1 >= length) return false;
        wchar_t next = text[i + 1];
        if (next == L'!' || next == L'?') {
            start = i + 1;
            firstTakenAsIs = true;
        } else if (next == L'/') {
            found = kEndTag;
            start = i + 2;
            if (start >= length) return false;
        } else {
            start = i + 1;
        }
    } else if (text[i] == L'&') {
        if (i + 1 >= length) return false;
        found = kEntity;
        // The "#" is left out of the key: "&#160;" gives "160".
        if (text[i + 1] == L'#') {
            start = i + 2;
            if (start >= length) return false;
            firstTakenAsIs = true;
        } else {
            start = i + 1;
        }
    } else {
        return false;
    }

    // The character taken as it is lies inside the text, because the branches above have checked
    // the length.
    std::size_t end = start + (firstTakenAsIs ? 1 : 0);
    // One place beyond the longest key is examined, so that a key that is too long is seen and
    // refused below instead of being cut to a wrong name.
    const std::size_t limit = std::min(length, start + kMaxKeyLength + 1);
    while (end < limit && isKeyChar(text[end])) ++end;
    // A start with no key character behind it, such as "<>" or "< b", is not a tag.
    if (end == start || end - start > kMaxKeyLength) return false;
    if (key) key->assign(text + start, end - start);
    if (type) *type = found;
    return true;
}

std::wstring SGMLMarkupTags::GetMatchingEnd(const wchar_t* text) const {
    const wchar_t* s = text + skipLeadingBlanks(text);
    if (!*s) return {};
    // Starts behind the "<" and stops at the first character that is no key character, which drops
    // the attributes: "<b class=x>" is cut to "<b", closed to "<b>" and becomes "</b>".
    std::size_t end = 1;
    while (s[end] && end <= kMaxKeyLength && isKeyChar(s[end])) ++end;
    std::wstring result(s, end);
    result += L'>';
    result.insert(1, 1, L'/');
    return result;
}

std::wstring SGMLMarkupTags::GetMatchingStart(const wchar_t* text) const {
    std::wstring result(text + skipLeadingBlanks(text));
    // Takes out the second character, which must be the slash: "</b>" becomes "<b>". The caller
    // has to pass the text of an end tag, as the version for tokens checks.
    if (result.size() > 1) result.erase(1, 1);
    return result;
}

bool SGMLMarkupTags::TokenCanBeMarkup(Token t) const {
    TokenTypeID type = TokenType(t);
    return type == kMarkupEndTag || type == kMarkupStartTag || type == kMarkupOther;
}

std::unique_ptr<MarkupTags> SGMLMarkupTags::Clone() const { return std::make_unique<SGMLMarkupTags>(*this); }

bool SGMLMarkupTags::IsMDOorPIO(const wchar_t* text, std::size_t length) const {
    std::wstring key;
    TagType type = 0;
    // key[0] exists, because GetKey refuses an empty key.
    return GetKey(text, length, &key, &type) && type == kStartTag && (key[0] == L'!' || key[0] == L'?');
}

bool SGMLMarkupTags::IsEmpty(const wchar_t* text, std::size_t length) const {
    // Declarations and processing instructions have no end tag, so they are empty without an entry
    // in the table.
    return IsMDOorPIO(text, length) || MarkupTags::IsEmpty(text, length);
}

bool SGMLMarkupTags::CanContain(const wchar_t* outer, const wchar_t* inner) const {
    // Declarations and processing instructions may stand inside any tag.
    return IsMDOorPIO(inner) || MarkupTags::CanContain(outer, inner);
}

bool SGMLMarkupTags::CanContain(Token outer, Token inner) const {
    // A token that is not markup may stand anywhere, but a markup token whose text cannot be found
    // gives false.
    if (!TokenCanBeMarkup(outer) || !TokenCanBeMarkup(inner)) return true;
    const wchar_t* outerText = TextOf(outer);
    const wchar_t* innerText = TextOf(inner);
    return outerText && innerText && CanContain(outerText, innerText);
}

bool SGMLMarkupTags::CanContain(Token outer, const wchar_t* inner) const {
    if (!TokenCanBeMarkup(outer)) return true;
    const wchar_t* outerText = TextOf(outer);
    return outerText && CanContain(outerText, inner);
}

bool SGMLMarkupTags::CanContain(const wchar_t* outer, Token inner) const {
    if (!TokenCanBeMarkup(inner)) return true;
    const wchar_t* innerText = TextOf(inner);
    return innerText && CanContain(outer, innerText);
}

// ---- TagAttributeParser ----

namespace {

template <class C>
bool isSpace(C c) {
    return c == C(' ') || c == C('\t') || c == C('\n') || c == C('\r') || c == C('\f') || c == C('\v');
}

}  // namespace

template <class S>
TagAttributeParser<S>::TagAttributeParser(const S& text) {
    using C = typename S::value_type;
    // Bounds the work on a very long tag; what lies beyond the limit is ignored.
    const S t = text.substr(0, kMaxTagLength);
    const std::size_t n = t.size();
    std::size_t p = 0;
    auto skipSpace = [&] {
        while (p < n && isSpace(t[p])) ++p;
    };

    skipSpace();
    if (p < n && t[p] == C('<')) ++p;
    const std::size_t nameStart = p;
    // The name also ends at the closing ">" of a tag without attributes ("<br>").
    while (p < n && !isSpace(t[p]) && t[p] != C('>')) ++p;
    fName = t.substr(nameStart, p - nameStart);
    ToUpper(&fName);
    skipSpace();

    while (p < n && fAttributes.size() < kMaxAttributes) {
        std::size_t q = p;
        while (q < n && t[q] != C('=') && !isSpace(t[q])) ++q;
        if (q == n) {
            // A last attribute without a value: the rest, without the tag's closing ">".
            std::size_t end = t[n - 1] == C('>') ? n - 1 : n;
            // After a last value, the ">" alone is left over and must not become an attribute.
            if (p < end && t[p] != C('>')) {
                S name = t.substr(p, end - p);
                ToUpper(&name);
                fAttributes.emplace(std::move(name), S());
            }
            break;
        }
        S name = t.substr(p, q - p);
        ToUpper(&name);
        p = q;
        // White space may stand on both sides of the "=".
        skipSpace();
        S value;
        // An attribute without "=" has no value; the next attribute starts right here.
        if (p < n && t[p] == C('=')) {
            ++p;
            skipSpace();
            if (p < n) {
                std::size_t end = p;
                if (t[p] == C('"') || t[p] == C('\'')) {
                    std::size_t close = t.find(t[p], p + 1);
                    // A quote that is not closed takes the rest of the text as its value, which
                    // ends the loop.
                    end = close == S::npos ? n : close + 1;
                } else {
                    while (end < n && !isSpace(t[end]) && t[end] != C('>')) ++end;
                }
                value = t.substr(p, end - p);
                p = end;
            }
        }
        fAttributes.emplace(std::move(name), std::move(value));
        skipSpace();
    }
}

template <class S>
S TagAttributeParser<S>::Print() const {
    using C = typename S::value_type;
    // Names come out in upper case and values as they were read, quotes included. An attribute
    // without a value prints as "CHECKED=", which the constructor reads back as an empty value.
    S out(1, C('<'));
    out += fName;
    for (const auto& [name, value] : fAttributes) {
        out += C(' ');
        out += name;
        out += C('=');
        out += value;
    }
    out += C('>');
    return out;
}

// The member definitions are in this source file, so the string types other files use must be
// instantiated here.
template class TagAttributeParser<std::string>;
template class TagAttributeParser<std::wstring>;
