/*
 * Checks how markup text is recognised, paired with its counterpart and looked up in a tag table,
 * and how a tag is cut into a name and attributes. The tag tests start from plain strings on an
 * empty model, go on to the small table built by HtmlModel, and then to Token arguments. Tokens
 * carry no text themselves, so those calls depend on a TokenStringDatabase attached with
 * SetTokenStringDatabase beforehand. The copy test checks which state goes along with a model. The
 * attribute parser is separate and needs neither table nor database.
 */
#include "engine/tokens/MarkupTags.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A small HTML-like table: BR is empty, UL holds LI, LI must stand in UL or OL, P holds B.
SGMLMarkupTags HtmlModel() {
    // The keys are added in mixed case because the table is looked up without regard to case: the
    // row added as "br" answers for <BR>. The names inside fContents and fRequiredContainers are
    // in upper case, and the required-container test depends on that spelling. OL is named as a
    // container but has no row of its own.
    SGMLMarkupTags tags;
    MarkupTagInfo br;
    br.fEmpty = 1;
    tags.AddTag(L"br", br);
    MarkupTagInfo ul;
    ul.fContents = {L"LI"};
    tags.AddTag(L"UL", ul);
    MarkupTagInfo li;
    li.fRequiredContainers = {L"UL", L"OL"};
    tags.AddTag(L"li", li);
    MarkupTagInfo p;
    p.fContents = {L"B"};
    tags.AddTag(L"P", p);
    // B has a row with nothing set, so it is a known tag, and it counts towards the five that
    // CopiesAreIndependent expects.
    tags.AddTag(L"B", MarkupTagInfo{});
    return tags;
}

}  // namespace

// In the rows below, type 1 is a start tag, a declaration or a processing instruction, 2 is an end
// tag and 0 an entity. The key keeps a leading ! or ? but loses the # of a numeric entity, so
// "&#x26;" gives "x26". White space may stand before the < but not after it.
TEST(MarkupTags, ReadsKeysOfTagsAndEntities) {
    const SGMLMarkupTags tags;
    struct Case {
        std::wstring text;
        bool ok;
        MarkupTags::TagType type;
        std::wstring key;
    } cases[] = {
        {L"<P ALIGN=left>", true, 1, L"P"},
        {L"</p>", true, 2, L"p"},
        {L"<!DOCTYPE html>", true, 1, L"!DOCTYPE"},
        {L"<?xml version=\"1.0\"?>", true, 1, L"?xml"},
        {L"<!-- note -->", true, 1, L"!--"},
        {L"&amp;", true, 0, L"amp"},
        {L"&#38;", true, 0, L"38"},
        {L"&#x26;", true, 0, L"x26"},
        {L" \t\n<h1.x-y>", true, 1, L"h1.x-y"},
        {L"<", false, 0, L""},
        {L"hello", false, 0, L""},
        {L"< p>", false, 0, L""},
        {L"</", false, 0, L""},
        {L"&", false, 0, L""},
        {L"&#", false, 0, L""},
        {L"", false, 0, L""},
        {L"   ", false, 0, L""},
        {L"<" + std::wstring(MarkupTags::kMaxKeyLength, L'a') + L">", true, 1,
         std::wstring(MarkupTags::kMaxKeyLength, L'a')},
        // An overlong name is text, not markup.
        {L"<" + std::wstring(MarkupTags::kMaxKeyLength + 1, L'a') + L">", false, 0, L""},
    };
    for (const auto& c : cases) {
        std::wstring key;
        // No row expects -1, so a successful call that forgot to set the type would be caught.
        MarkupTags::TagType type = -1;
        EXPECT_EQ(tags.GetKey(c.text.c_str(), &key, &type), c.ok) << std::string(c.text.begin(), c.text.end());
        // After a failed read neither the key nor the type is checked, so these rows promise
        // nothing about their values.
        if (c.ok) {
            EXPECT_EQ(type, c.type);
            EXPECT_EQ(key, c.key);
        }
    }
    // The length bounds the reading.
    std::wstring key;
    MarkupTags::TagType type = -1;
    // Three characters leave "<pr", which gives the key "pr": a tag needs no closing > to be read.
    // With a length of 1 only "<" is seen, and there is no name.
    EXPECT_TRUE(tags.GetKey(L"<pre>", 3, &key, &type));
    EXPECT_EQ(key, L"pr");
    EXPECT_FALSE(tags.GetKey(L"<pre>", 1, nullptr, nullptr));
}

TEST(MarkupTags, MatchesAndComparesTags) {
    const SGMLMarkupTags tags;
    // Match wants the start tag first and the end tag second, with keys equal apart from case. Two
    // start tags fail, and so does the right pair in the wrong order.
    EXPECT_TRUE(tags.Match(L"<b>", L"</B>"));
    EXPECT_TRUE(tags.Match(L"<b class=x>", L"</b>xyz", 4));
    EXPECT_FALSE(tags.Match(L"<b>", L"<b>"));
    EXPECT_FALSE(tags.Match(L"</b>", L"<b>"));
    EXPECT_FALSE(tags.Match(L"<b>", L"</i>"));
    // SameKey also ignores case and attributes, but both sides must be of the same kind, so <b>
    // and </b> differ. Plain text has no key to compare.
    EXPECT_TRUE(tags.SameKey(L"<B>", L"<b class=x>"));
    EXPECT_FALSE(tags.SameKey(L"<b>", L"</b>"));
    EXPECT_FALSE(tags.SameKey(L"<b>", L"b"));
    // The counterpart is built from the key alone: attributes and leading white space go, while
    // the case stays as written. Text without a key gives an empty string.
    EXPECT_EQ(tags.GetMatchingEnd(L"<td class=x>"), L"</td>");
    EXPECT_EQ(tags.GetMatchingEnd(L"\n <TD>"), L"</TD>");
    EXPECT_EQ(tags.GetMatchingEnd(L""), L"");
    EXPECT_EQ(tags.GetMatchingStart(L"</td>"), L"<td>");
    EXPECT_EQ(tags.GetMatchingStart(L"  </td>"), L"<td>");
    EXPECT_TRUE(tags.IsMDOorPIO(L"<!DOCTYPE html>"));
    // The character after the < decides, so an unclosed "<?php" is enough. The last row is the
    // numeric entity for an exclamation mark, which does not count as a declaration.
    EXPECT_TRUE(tags.IsMDOorPIO(L"<?php"));
    EXPECT_FALSE(tags.IsMDOorPIO(L"<p>"));
    EXPECT_FALSE(tags.IsMDOorPIO(L"&#33;"));
}

TEST(MarkupTags, AnswersFromTheTagTable) {
    const SGMLMarkupTags tags = HtmlModel();
    EXPECT_TRUE(tags.IsEmpty(L"&amp;"));
    EXPECT_TRUE(tags.IsEmpty(L"<BR>"));
    EXPECT_TRUE(tags.IsEmpty(L"<!DOCTYPE html>"));
    // The BR row is marked empty, yet its end tag is not: the mark applies to the start tag only.
    EXPECT_FALSE(tags.IsEmpty(L"</br>"));
    EXPECT_FALSE(tags.IsEmpty(L"<ul>"));
    EXPECT_FALSE(tags.IsEmpty(L"<blink>"));
    EXPECT_FALSE(tags.IsEmpty(L"hello"));

    // The answer is false only if both tags are known start tags and the container's fContents
    // lacks the inner one. UL lists just LI and P has a row, so <ul> refuses <p>; the rows below
    // each break one of these conditions and get true.
    EXPECT_TRUE(tags.CanContain(L"<ul>", L"<li>"));
    EXPECT_FALSE(tags.CanContain(L"<ul>", L"<p>"));
    EXPECT_TRUE(tags.CanContain(L"<ul>", L"<blink>"));  // unknown tags stand anywhere
    EXPECT_TRUE(tags.CanContain(L"<blink>", L"<p>"));   // an unknown container holds anything
    EXPECT_TRUE(tags.CanContain(L"</ul>", L"<p>"));
    EXPECT_TRUE(tags.CanContain(L"<ul>", L"&amp;"));
    EXPECT_TRUE(tags.CanContain(L"<ul>", L"<!-- x -->"));
    EXPECT_TRUE(tags.CanContain(L"text", L"<p>"));
    EXPECT_TRUE(tags.CanContain(L"<ul>", L"text"));

    // The inner tag is found in either case and may be an end tag, so </LI> works. The container
    // must be a start tag whose key equals an entry of fRequiredContainers exactly; OL passes
    // without a row of its own.
    EXPECT_TRUE(tags.IsRequiredContainer(L"<UL>", L"<li>"));
    EXPECT_TRUE(tags.IsRequiredContainer(L"<OL type=1>", L"</LI>"));
    EXPECT_FALSE(tags.IsRequiredContainer(L"<ul>", L"<li>"));  // the container's key as written
    EXPECT_FALSE(tags.IsRequiredContainer(L"</UL>", L"<li>"));
    EXPECT_FALSE(tags.IsRequiredContainer(L"<UL>", L"<p>"));
    EXPECT_FALSE(tags.IsRequiredContainer(L"<UL>", L"<blink>"));
}

TEST(MarkupTags, TokenFormsNeedTheChainsTexts) {
    SGMLMarkupTags tags = HtmlModel();
    TokenCreator creator;
    TokenStringDatabase strings;
    // A null text leaves the token out of the database, which is how bare becomes a start tag
    // whose text cannot be found.
    auto make = [&](TokenTypeID type, const wchar_t* text) {
        Token t = creator.NewToken(type);
        if (text) strings.Insert(t, text, std::wcslen(text));
        return t;
    };
    const Token td = make(kMarkupStartTag, L"<td class=x>");
    const Token br = make(kMarkupStartTag, L"<br>");
    const Token endTd = make(kMarkupEndTag, L"</TD>");
    const Token doctype = make(kMarkupOther, L"<!DOCTYPE html>");
    // The text looks like a tag but the type is a word. The checks on it below show that the token
    // type is tested and not just the text.
    const Token word = make(kWord, L"<td>");
    const Token bare = make(kMarkupStartTag, nullptr);
    const Token ul = make(kMarkupStartTag, L"<ul>");
    const Token p = make(kMarkupStartTag, L"<p>");

    // Without the database the model sees no texts.
    EXPECT_EQ(tags.GetMatchingEnd(td), L"");
    EXPECT_FALSE(tags.IsThisTag(td, L"TD"));
    tags.SetTokenStringDatabase(&strings);

    EXPECT_EQ(tags.GetMatchingEnd(td), L"</td>");
    // BR is marked empty in the table, so it has no end tag to offer. The next two give nothing
    // because an end tag and a word are not start tags.
    EXPECT_EQ(tags.GetMatchingEnd(br), L"");
    EXPECT_EQ(tags.GetMatchingEnd(endTd), L"");
    EXPECT_EQ(tags.GetMatchingEnd(word), L"");
    EXPECT_EQ(tags.GetMatchingStart(endTd), L"<TD>");
    EXPECT_EQ(tags.GetMatchingStart(td), L"");
    EXPECT_TRUE(tags.IsThisTag(td, L"TD"));
    EXPECT_TRUE(tags.IsThisTag(endTd, L"td"));
    EXPECT_FALSE(tags.IsThisTag(word, L"td"));
    EXPECT_TRUE(tags.IsMDOorPIO(doctype));
    EXPECT_FALSE(tags.IsMDOorPIO(td));
    EXPECT_TRUE(tags.TokenCanBeMarkup(doctype));
    EXPECT_FALSE(tags.TokenCanBeMarkup(word));

    // A word as container holds anything, but a start tag without a stored text holds nothing,
    // unlike an unknown tag given as a string. The remaining lines mix tokens and strings and must
    // agree with the string form.
    EXPECT_TRUE(tags.CanContain(word, p));
    EXPECT_FALSE(tags.CanContain(bare, p));
    EXPECT_FALSE(tags.CanContain(ul, p));
    EXPECT_TRUE(tags.CanContain(ul, L"<li>"));
    EXPECT_FALSE(tags.CanContain(L"<ul>", p));
    EXPECT_TRUE(tags.CanContain(L"<ul>", word));
}

TEST(MarkupTags, CopiesAreIndependent) {
    TokenStringDatabase strings;
    SGMLMarkupTags tags = HtmlModel();
    tags.SetTokenStringDatabase(&strings);
    std::unique_ptr<MarkupTags> clone = tags.Clone();
    // Clone returns a base pointer, so the cast checks that the derived type survived. The table
    // is copied but the database pointer is not; a clone needs SetTokenStringDatabase again before
    // it can see token texts.
    ASSERT_TRUE(dynamic_cast<SGMLMarkupTags*>(clone.get()));
    EXPECT_EQ(clone->GetTokenStringDatabase(), nullptr);
    EXPECT_EQ(clone->TagCount(), 5u);
    MarkupTagInfo hr;
    hr.fEmpty = 1;
    // This sixth row is added after cloning, so the clone must still hold five and not know HR.
    tags.AddTag(L"HR", hr);
    EXPECT_TRUE(tags.IsEmpty(L"<hr>"));
    EXPECT_FALSE(clone->IsEmpty(L"<hr>"));
    EXPECT_TRUE(clone->IsEmpty(L"<br>"));

    SGMLMarkupTags assigned;
    assigned = tags;
    // Emptying the source shows that the assigned model owns its rows, including the container
    // lists within them.
    tags = SGMLMarkupTags();
    EXPECT_EQ(tags.TagCount(), 0u);
    EXPECT_EQ(assigned.TagCount(), 6u);
    EXPECT_TRUE(assigned.IsEmpty(L"<HR>"));
    EXPECT_TRUE(assigned.IsRequiredContainer(L"<UL>", L"<li>"));
}

TEST(TagAttributeParser, SplitsNameAndAttributes) {
    // Names are put in upper case, while values keep their case and their quotes, which lets Print
    // write them back unchanged.
    TagAttributeParser<std::wstring> a(L"<a href='x' target=_top>");
    EXPECT_EQ(a.Name(), L"A");
    EXPECT_EQ(a.Attributes(), (std::map<std::wstring, std::wstring>{{L"HREF", L"'x'"}, {L"TARGET", L"_top"}}));
    EXPECT_EQ(a.Print(), L"<A HREF='x' TARGET=_top>");

    // Some rules shown by the rows: an attribute without = has an empty value, the first of two
    // equal names wins (x=1 X=2 gives 1), an unclosed quote runs to the end of the text, and "=y"
    // is filed under an empty name.
    struct Case {
        std::string text;
        std::string name;
        std::map<std::string, std::string> attributes;
    } cases[] = {
        {"<br>", "BR", {}},
        {"<input checked>", "INPUT", {{"CHECKED", ""}}},
        {"<a nowrap href=x>", "A", {{"NOWRAP", ""}, {"HREF", "x"}}},
        {"<img alt=\"a b\" src = pic.png>", "IMG", {{"ALT", "\"a b\""}, {"SRC", "pic.png"}}},
        {"<a x=1 X=2>", "A", {{"X", "1"}}},
        {"<a title='abc", "A", {{"TITLE", "'abc"}}},
        {"<a x=>", "A", {{"X", ""}}},
        {"<a =y z>", "A", {{"", "y"}, {"Z", ""}}},
        {"  <p\n\talign=left\n>", "P", {{"ALIGN", "left"}}},
        {"", "", {}},
    };
    for (const auto& c : cases) {
        TagAttributeParser<std::string> parser(c.text);
        EXPECT_EQ(parser.Name(), c.name) << c.text;
        EXPECT_EQ(parser.Attributes(), c.attributes) << c.text;
    }
}

TEST(TagAttributeParser, StaysWithinItsBounds) {
    std::wstring many = L"<a";
    // The names k0 to k4999 are all different, so the size of the map shows where the parser
    // stopped and not how many duplicates fell together.
    for (int i = 0; i < 5000; ++i) many += L" k" + std::to_wstring(i) + L"=v";
    many += L">";
    TagAttributeParser<std::wstring> parser(many);
    EXPECT_EQ(parser.Attributes().size(), TagAttributeParser<std::wstring>::kMaxAttributes);

    std::string huge = "<a title='" + std::string(1000000, 'x') + "'>";
    TagAttributeParser<std::string> big(huge);
    ASSERT_EQ(big.Attributes().size(), 1u);
    // "<a title=" takes 9 characters. Cutting the tag at kMaxTagLength therefore leaves that many
    // less 9 for the value, its opening quote included.
    EXPECT_EQ(big.Attributes().at("TITLE").size(), TagAttributeParser<std::string>::kMaxTagLength - 9);
}
