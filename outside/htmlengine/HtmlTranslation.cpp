/*
 * Translates the text inside pages, plain text and feeds, while the words themselves go to a
 * Translator passed in by the caller. Each of the three entry points picks out the pieces worth
 * translating, sends them one after another through translateKeepingSpace, and puts the answers
 * back into a page tree, a newly built page or a copy of the feed dictionary. Strings are UTF-8
 * throughout; the pages only declare Shift_JIS, and the caller must encode them so when writing.
 * Nothing is shared between calls.
 */
#include "outside/htmlengine/HtmlTranslation.h"

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/tree.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <regex>
#include <vector>

namespace htmlengine {

namespace {

struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

// Elements whose content is code or must stay as typed. Lower-case names are enough, because
// libxml2's HTML parser turns element names into lower case.
bool skipped(const xmlNode* element) {
    static const char* const kNoText[] = {"script", "style", "noscript", "textarea", "code", "pre"};
    for (const char* name : kNoText)
        if (std::strcmp(reinterpret_cast<const char*>(element->name), name) == 0) return true;
    return false;
}

// Gathers the text nodes in document order, going down into each element that is not skipped.
// Attribute values such as alt texts are not visited. The nodes are collected before any is
// changed, since replacing one during the walk would cut the next pointers it follows.
void collect(xmlNode* node, std::vector<xmlNode*>& texts) {
    for (xmlNode* c = node->children; c; c = c->next) {
        if (c->type == XML_TEXT_NODE) {
            if (c->content && hasEnglish(reinterpret_cast<const char*>(c->content))) texts.push_back(c);
        } else if (c->type == XML_ELEMENT_NODE && !skipped(c)) {
            collect(c, texts);
        }
    }
}

// Translates the text between the run's leading and trailing white space, which stays.
std::string translateKeepingSpace(const std::string& text, const Translator& translate) {
    // For "  Hi there\n" first is 2 and last is 9, so the translator gets the 8 characters "Hi
    // there", and the two spaces and the line end are put back around its answer.
    const auto first = text.find_first_not_of(" \t\r\n");
    const auto last = text.find_last_not_of(" \t\r\n");
    // Text of white space alone goes back untouched; the substr calls below would throw on npos.
    if (first == std::string::npos) return text;
    return text.substr(0, first) + translate(text.substr(first, last - first + 1)) + text.substr(last + 1);
}

// Works character by character in one pass, so the "&" of an entity it has just written is not
// escaped again.
std::string escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace

// One ASCII letter is enough; digits and punctuation alone are not sent to the engine. The
// unsigned char matters, because isalpha is undefined for negative values, which UTF-8 bytes can
// be as plain char.
bool hasEnglish(const std::string& text) {
    for (unsigned char c : text)
        if (std::isalpha(c)) return true;
    return false;
}

bool hasJapanese(const std::string& text) {
    // Japanese text is all beyond ASCII in UTF-8.
    for (unsigned char c : text)
        if (c >= 0x80) return true;
    return false;
}

TextLayout textLayout(long long value) {
    if (value == 1) return TextLayout::SideBySide;
    if (value == 2) return TextLayout::TranslationOnly;
    return TextLayout::SourceAbove;
}

std::string translateText(const std::string& text, const Translator& translate, const Progress& progress,
                          const TextOptions& options) {
    std::vector<std::string> paragraphs;
    std::size_t start = 0;
    // Either line-end character ends a line. "a\r\nb" gives "a", an empty line and "b", and the
    // empty one is dropped below, so all line-end styles work alike. At the end of the text start
    // becomes size + 1, which ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.find_first_not_of(" \t") != std::string::npos) paragraphs.push_back(line);
        start = end + 1;
    }
    // Only a colour the controller wrote: anything else in the tag is dropped, not put in the page.
    std::string colour;
    static const std::regex kColourTag(R"re(<FONT COLOR="([0-9A-Fa-f]{6})">)re", std::regex::icase);
    std::smatch match;
    // The whole tag must match: <FONT COLOR="FF0000"> gives FF0000, while the same tag with one
    // more attribute gives no colour, and the translation then stands without a font tag.
    if (std::regex_match(options.fontColorTag, match, kColourTag)) colour = match[1].str();

    // The test depends on the source language. A paragraph that fails it, such as a line of
    // digits, is shown unchanged in the place of its translation.
    const auto worth = options.japaneseSource ? hasJapanese : hasEnglish;
    std::string body;
    const char* const table = options.layout == TextLayout::SideBySide ? "<table class=\"side-by-side\">\n"
                                                                          : "<table class=\"source-above\">\n";
    if (options.layout != TextLayout::TranslationOnly) body += table;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        const std::string& source = paragraphs[i];
        // Escaping comes after translation, so the engine sees the plain characters, and before
        // the font tag is added, so that this tag remains markup.
        std::string translation = escaped(worth(source) ? translateKeepingSpace(source, translate) : source);
        if (!colour.empty()) translation = "<font color=\"" + colour + "\">" + translation + "</font>";
        const std::string sourceCell = "<td class=\"source\">" + escaped(source) + "</td>";
        const std::string translationCell = "<td class=\"translation\">" + translation + "</td>";
        switch (options.layout) {
        case TextLayout::SourceAbove:
            body += "<tr>" + sourceCell + "</tr>\n<tr>" + translationCell + "</tr>\n";
            break;
        case TextLayout::SideBySide:
            body += "<tr>" + sourceCell + translationCell + "</tr>\n";
            break;
        case TextLayout::TranslationOnly:
            body += "<p class=\"translation\">" + translation + "</p>\n";
            break;
        }
        // Four paragraphs report 0.25, 0.5, 0.75 and 1. The check is needed because calling an
        // empty std::function throws.
        if (progress) progress(double(i + 1) / double(paragraphs.size()));
    }
    if (options.layout != TextLayout::TranslationOnly) body += "</table>\n";
    if (paragraphs.empty() && progress) progress(1.0);
    return "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\"></head>\n<body>\n" +
           body + "</body></html>\n";
}

std::string translatePage(const std::string& html, const Translator& translate, const Progress& progress,
                          const PageOptions& options) {
    // The encoding passed here takes precedence over the one the page declares. The caller has
    // already converted the bytes to UTF-8, so a Shift_JIS declaration left in the page would
    // misread them.
    std::unique_ptr<xmlDoc, DocFree> doc(htmlReadMemory(html.data(), int(html.size()), nullptr, "UTF-8",
                                                        HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING));
    xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!root) throw EngineError("the page has no HTML document in it");

    std::vector<xmlNode*> texts;
    collect(root, texts);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        xmlNode* text = texts[i];
        const std::string translated = translateKeepingSpace(reinterpret_cast<const char*>(text->content), translate);
        if (options.fontColorTag.empty()) {
            // The translation is added as raw text, so it needs no escaping here; "&" and "<" are
            // escaped when the tree is written out.
            xmlNodeSetContent(text, nullptr);
            xmlNodeAddContent(text, reinterpret_cast<const xmlChar*>(translated.c_str()));
        } else {
            // The colour tag is the caller's markup: it is parsed, not inserted as text.
            const std::string fragment = options.fontColorTag + "</FONT>";
            // Without HTML_PARSE_NOIMPLIED the parser would put html and body elements around the
            // tag, and the root would not be the font element.
            std::unique_ptr<xmlDoc, DocFree> tagDoc(htmlReadMemory(fragment.data(), int(fragment.size()), nullptr,
                                                                   "UTF-8", HTML_PARSE_NONET | HTML_PARSE_NOERROR |
                                                                                HTML_PARSE_NOWARNING | HTML_PARSE_NOIMPLIED));
            xmlNode* font = tagDoc ? xmlDocGetRootElement(tagDoc.get()) : nullptr;
            if (font && font->type == XML_ELEMENT_NODE) {
                // The value 2 copies the element with its attributes but without children. The
                // copy belongs to the page's document, so it outlives tagDoc, which is freed at
                // the end of this block.
                xmlNode* copy = xmlDocCopyNode(font, doc.get(), 2);
                xmlNodeAddContent(copy, reinterpret_cast<const xmlChar*>(translated.c_str()));
                xmlReplaceNode(text, copy);
                // xmlReplaceNode only unlinks the old node, so it must be freed here. Its pointer
                // in texts is not used again.
                xmlFreeNode(text);
            } else {
                xmlNodeSetContent(text, nullptr);
                xmlNodeAddContent(text, reinterpret_cast<const xmlChar*>(translated.c_str()));
            }
        }
        if (progress) progress(double(i + 1) / double(texts.size()));
    }
    if (texts.empty() && progress) progress(1.0);

    // Changes only the declaration in the tree and so must come before the dump. The output buffer
    // has no encoder, so the bytes stay UTF-8.
    htmlSetMetaEncoding(doc.get(), reinterpret_cast<const xmlChar*>("Shift_JIS"));
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlOutputBufferPtr out = xmlOutputBufferCreateBuffer(buffer, nullptr);
    htmlDocContentDumpFormatOutput(out, doc.get(), nullptr, 0);
    // Closing flushes the output into buffer, which must happen before its content is read. The
    // buffer itself stays ours and is freed once result holds a copy.
    xmlOutputBufferClose(out);
    std::string result(reinterpret_cast<const char*>(xmlBufferContent(buffer)), std::size_t(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    return result;
}

platform::PlistValue translateFeed(const platform::PlistValue& site, const Translator& translate,
                                   const Progress& progress, bool force, bool japaneseSource) {
    const auto worth = japaneseSource ? hasJapanese : hasEnglish;
    if (!site.isDict()) throw EngineError("the feed file holds no site");
    // Works on a copy, so site stays as it was and every key not handled here is carried over.
    platform::PlistValue result = site;
    platform::PlistValue* items = result.find("rssItems");
    if (!items || !items->isArray()) {
        if (progress) progress(1.0);
        return result;
    }
    const std::size_t count = items->array().size();
    for (std::size_t i = 0; i < count; ++i) {
        platform::PlistValue& item = items->array()[i];
        if (!item.isDict()) continue;
        // The panels' news stores keep "rssTitle_S" and mark translated items "rssIsTranslate";
        // the launcher's feed files keep "rssTitle" and "rssTranslated".
        const bool newsStore = item.find("rssTitle_S") != nullptr;
        const char* flag = newsStore ? "rssIsTranslate" : "rssTranslated";
        // An item without the flag counts as not yet translated.
        if (force || !item.booleanAt(flag).value_or(false)) {
            const std::pair<const char*, const char*> storeKeys[] = {{"rssTitle_S", "rssTitle_D"},
                                                                      {"rssDescription_S", "rssDescription_D"}};
            const std::pair<const char*, const char*> feedKeys[] = {{"rssTitle", "rssTransTitle"},
                                                                     {"rssDescription", "rssTransDescription"}};
            for (const auto& [from, to] : newsStore ? storeKeys : feedKeys) {
                // A news item without a description gets no translated one, while a feed item
                // without one gets an empty "rssTransDescription".
                if (newsStore && !item.find(from)) continue;
                const std::string text = item.stringAt(from).value_or("");
                // Text with nothing to translate is copied, so a title "2024" appears under both
                // keys.
                item[to] = worth(text) ? translateKeepingSpace(text, translate) : text;
            }
            // Set even if the texts were only copied, so that a later run without force passes
            // over the item.
            item[flag] = true;
        }
        if (progress) progress(double(i + 1) / double(count));
    }
    if (count == 0 && progress) progress(1.0);
    return result;
}

}  // namespace htmlengine
