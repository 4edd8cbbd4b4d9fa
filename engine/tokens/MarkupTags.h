// What the sentence stages need to know about a markup language: how to read a tag or an
// entity out of a token's text, which tags are empty, which tag may contain which, and how an
// end tag is formed from a start tag. SGMLMarkupTags is the form for SGML and HTML syntax.
//
// Tag names and attribute values come from the text being translated: they are only ever
// compared, copied and printed, and every reading of them is bounded.
#pragma once

#include "engine/tokens/TokenStringDatabase.h"

#include <cstdint>
#include <cwchar>
#include <map>
#include <memory>
#include <set>
#include <string>

// The markup token types. No tokenizer of the engine makes them; a stage that recognises markup
// in its input files the tag's text under the token.
enum : TokenTypeID {
    kMarkupEndTag = 69,    // "</name>"
    kMarkupStartTag = 70,  // "<name ...>"
    kMarkupOther = 71,     // entities, declarations, processing instructions
};

struct wchar_tLess {
    bool operator()(const wchar_t* a, const wchar_t* b) const { return std::wcscmp(a, b) < 0; }
};

// What the model knows about one tag.
struct MarkupTagInfo {
    int32_t fEmpty = 0;  // no content and no end tag
    int32_t fSecondValue = 0;
    std::set<std::wstring> fContents;            // upper-case names of the tags it may contain
    std::set<std::wstring> fRequiredContainers;  // tags inside which it must stand
    std::set<std::wstring> fFurtherSet1;
    std::set<std::wstring> fFurtherSet2;
};

class MarkupTags {
public:
    // 0 entity or character reference, 1 start tag (also declarations and processing
    // instructions), 2 end tag.
    using TagType = int;
    static constexpr TagType kEntity = 0;
    static constexpr TagType kStartTag = 1;
    static constexpr TagType kEndTag = 2;

    // Longest tag name or entity key that is read as markup; longer runs are plain text.
    static constexpr std::size_t kMaxKeyLength = 256;

    MarkupTags() = default;
    MarkupTags(const MarkupTags& other);
    MarkupTags& operator=(const MarkupTags& other);
    virtual ~MarkupTags() = default;

    virtual bool GetKey(const wchar_t* text, std::size_t length, std::wstring* key, TagType* type) const = 0;
    virtual bool GetKey(const wchar_t* text, std::wstring* key, TagType* type) const;
    virtual std::wstring GetMatchingEnd(const wchar_t* text) const = 0;
    virtual std::wstring GetMatchingEnd(Token t) const;
    virtual std::wstring GetMatchingStart(const wchar_t* text) const = 0;
    virtual std::wstring GetMatchingStart(Token t) const;
    virtual bool TokenCanBeMarkup(Token t) const = 0;
    virtual std::unique_ptr<MarkupTags> Clone() const = 0;
    virtual bool IsMDOorPIO(Token t) const;
    virtual bool IsMDOorPIO(const wchar_t* text) const;
    virtual bool IsMDOorPIO(const wchar_t* text, std::size_t length) const = 0;
    virtual bool IsEmpty(const wchar_t* text) const;
    virtual bool IsEmpty(const wchar_t* text, std::size_t length) const;
    virtual bool CanContain(const wchar_t* outer, const wchar_t* inner) const;

    bool IsThisTag(Token t, const wchar_t* name) const;
    bool Match(const wchar_t* start, const wchar_t* end) const;
    bool Match(const wchar_t* start, const wchar_t* end, std::size_t endLength) const;
    bool SameKey(const wchar_t* a, const wchar_t* b) const;
    bool IsRequiredContainer(const wchar_t* container, const wchar_t* tag) const;

    // Filling the model is left to whoever attaches one; the name is stored in upper case.
    void AddTag(const std::wstring& name, const MarkupTagInfo& info);
    const MarkupTagInfo* FindTag(const std::wstring& name) const;
    std::size_t TagCount() const { return fTags.size(); }

    // A model must be given the chain's database before any token form is asked; copies start
    // without one.
    void SetTokenStringDatabase(const TokenStringDatabase* db) { fStrings = db; }
    const TokenStringDatabase* GetTokenStringDatabase() const { return fStrings; }

protected:
    // The token's text, or null when there is no database or no text.
    const wchar_t* TextOf(Token t) const;

private:
    void CopyTables(const MarkupTags& other);

    const TokenStringDatabase* fStrings = nullptr;
    std::map<const wchar_t*, MarkupTagInfo, wchar_tLess> fTags;
    std::unique_ptr<TSDBBlockList> fNames = std::make_unique<TSDBBlockList>();
    // Carried with the model for whoever fills it; no operation reads them.
    std::map<wchar_t, std::wstring> fCharacterMap;
    std::set<std::wstring> fFurtherSet1;
    std::set<std::wstring> fFurtherSet2;
};

class SGMLMarkupTags : public MarkupTags {
public:
    using MarkupTags::CanContain;
    using MarkupTags::GetKey;
    using MarkupTags::GetMatchingEnd;
    using MarkupTags::GetMatchingStart;
    using MarkupTags::IsEmpty;
    using MarkupTags::IsMDOorPIO;

    bool GetKey(const wchar_t* text, std::size_t length, std::wstring* key, TagType* type) const override;
    std::wstring GetMatchingEnd(const wchar_t* text) const override;
    std::wstring GetMatchingStart(const wchar_t* text) const override;
    bool TokenCanBeMarkup(Token t) const override;
    std::unique_ptr<MarkupTags> Clone() const override;
    bool IsMDOorPIO(const wchar_t* text, std::size_t length) const override;
    bool IsEmpty(const wchar_t* text, std::size_t length) const override;
    bool CanContain(const wchar_t* outer, const wchar_t* inner) const override;
    virtual bool CanContain(Token outer, Token inner) const;
    virtual bool CanContain(Token outer, const wchar_t* inner) const;
    virtual bool CanContain(const wchar_t* outer, Token inner) const;
};

// Splits a tag's text into its upper-cased name and its attributes (upper-cased names, values
// as written, quotation marks kept).
template <class S>
class TagAttributeParser {
public:
    // Longest stretch of a tag's text that is parsed, and most attributes kept from one tag.
    static constexpr std::size_t kMaxTagLength = 65536;
    static constexpr std::size_t kMaxAttributes = 1024;

    explicit TagAttributeParser(const S& text);

    const S& Name() const { return fName; }
    const std::map<S, S>& Attributes() const { return fAttributes; }
    S Print() const;

private:
    S fName;
    std::map<S, S> fAttributes;
};

extern template class TagAttributeParser<std::string>;
extern template class TagAttributeParser<std::wstring>;
