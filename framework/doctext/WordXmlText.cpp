// The text of a Word 2007 document: a ZIP package whose main document part (named by the
// package's relationships, "word/document.xml" as a rule) is WordprocessingML. The body's
// paragraphs become lines; within a paragraph the runs give their text, tabs and breaks, while
// deleted text, field instructions, drawings and properties give nothing. A table's cells give
// their paragraphs in reading order.
#include "framework/doctext/DocumentText.h"

#include "platform/MacJapanese.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

// A document part larger than this is no document the editor would make rows of.
constexpr zip_uint64_t kMaxPartBytes = 256u << 20;

constexpr const char* kRelationshipsPart = "_rels/.rels";
constexpr const char* kDefaultDocumentPart = "word/document.xml";
constexpr std::string_view kOfficeDocumentType = "/officeDocument";
// The transitional and the strict namespace of WordprocessingML.
constexpr const char* kWordNamespaces[] = {"http://schemas.openxmlformats.org/wordprocessingml/2006/main",
                                           "http://purl.oclc.org/ooxml/wordprocessingml/main"};

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
struct XmlDocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using XmlDoc = std::unique_ptr<xmlDoc, XmlDocFree>;

[[noreturn]] void refuse(const std::string& path, const std::string& why) {
    throw std::runtime_error(path + ": not a readable Word 2007 document (" + why + ")");
}

// The bytes of a part of the package; nothing when the package has no such part.
std::optional<std::string> readPart(zip_t* zip, const std::string& name, const std::string& path) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(zip, name.c_str(), 0, &st) != 0) return std::nullopt;
    if ((st.valid & ZIP_STAT_SIZE) && st.size > kMaxPartBytes) refuse(path, name + " is too large");
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen(zip, name.c_str(), 0));
    if (!file) refuse(path, name + " cannot be read");
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
        if (n < 0) refuse(path, name + " is damaged");
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        // The size in the directory may lie; the bytes themselves are counted too.
        if (bytes.size() > kMaxPartBytes) refuse(path, name + " is too large");
    }
    return bytes;
}

// Parses a part as XML without loading or expanding anything from outside it: no network, no
// external entities or DTDs. A part with a document type declaration is refused: the format has
// none, and internal entities could make a small part huge.
XmlDoc parsePart(const std::string& bytes, const std::string& name, const std::string& path) {
    static const bool initialized = [] {
        xmlInitParser();
        return true;
    }();
    (void)initialized;
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) refuse(path, name + " is too large");
    XmlDoc doc(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), name.c_str(), nullptr,
                             XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc || !xmlDocGetRootElement(doc.get())) refuse(path, name + " is no XML");
    if (doc->intSubset || doc->extSubset) refuse(path, name + " declares a document type");
    return doc;
}

std::string_view nameOf(const xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

bool isWord(const xmlNode* node, std::string_view local) {
    if (node->type != XML_ELEMENT_NODE || !node->ns || !node->ns->href || nameOf(node) != local) return false;
    const char* href = reinterpret_cast<const char*>(node->ns->href);
    for (const char* ns : kWordNamespaces)
        if (std::strcmp(href, ns) == 0) return true;
    return false;
}

std::string attribute(const xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value) return {};
    std::string s(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return s;
}

// The main document part: the target of the package's office-document relationship.
std::string documentPartName(zip_t* zip, const std::string& path) {
    const std::optional<std::string> rels = readPart(zip, kRelationshipsPart, path);
    if (!rels) return kDefaultDocumentPart;
    const XmlDoc doc = parsePart(*rels, kRelationshipsPart, path);
    for (const xmlNode* r = xmlDocGetRootElement(doc.get())->children; r; r = r->next) {
        if (r->type != XML_ELEMENT_NODE || nameOf(r) != "Relationship") continue;
        const std::string type = attribute(r, "Type");
        if (type.size() < kOfficeDocumentType.size() || !type.ends_with(kOfficeDocumentType)) continue;
        if (attribute(r, "TargetMode") == "External") continue;
        std::string target = attribute(r, "Target");
        // Targets are relative to the package's root here; "/" makes that explicit.
        while (!target.empty() && target.front() == '/') target.erase(0, 1);
        if (!target.empty()) return target;
    }
    return kDefaultDocumentPart;
}

// Walks the body and writes its text as UTF-8 lines.
class BodyText {
public:
    std::string text(const xmlNode* body) {
        blocks(body);
        return out_;
    }

private:
    // Block-level content: paragraphs, tables, and the containers that hold them.
    void blocks(const xmlNode* parent) {
        for (const xmlNode* n = parent->children; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE) continue;
            if (isWord(n, "p")) {
                paragraph(n);
            } else if (isWord(n, "tbl") || isWord(n, "tr") || isWord(n, "tc") || isWord(n, "sdt") ||
                       isWord(n, "sdtContent") || isWord(n, "customXml") || isWord(n, "ins") ||
                       isWord(n, "smartTag")) {
                blocks(n);
            }
            // Properties, section breaks, deleted paragraphs and anything else: no text.
        }
    }

    void paragraph(const xmlNode* p) {
        inlines(p);
        out_ += '\n';
    }

    // Run-level content of a paragraph.
    void inlines(const xmlNode* parent) {
        for (const xmlNode* n = parent->children; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE) continue;
            if (isWord(n, "r")) {
                run(n);
            } else if (isWord(n, "hyperlink") || isWord(n, "ins") || isWord(n, "smartTag") || isWord(n, "sdt") ||
                       isWord(n, "sdtContent") || isWord(n, "customXml") || isWord(n, "fldSimple") ||
                       isWord(n, "moveTo") || isWord(n, "dir") || isWord(n, "bdo")) {
                inlines(n);
            }
            // w:del and w:moveFrom hold text that is no longer there; w:pPr holds properties.
        }
    }

    void run(const xmlNode* r) {
        for (const xmlNode* n = r->children; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE) continue;
            if (isWord(n, "t")) {
                xmlChar* content = xmlNodeGetContent(n);
                if (content) {
                    out_ += reinterpret_cast<const char*>(content);
                    xmlFree(content);
                }
            } else if (isWord(n, "tab") || isWord(n, "ptab")) {
                out_ += '\t';
            } else if (isWord(n, "br") || isWord(n, "cr")) {
                out_ += '\n';
            } else if (isWord(n, "noBreakHyphen")) {
                out_ += '-';
            }
            // w:delText, w:instrText, w:drawing, w:pict, w:fldChar, w:rPr ...: no text.
        }
    }

    std::string out_;
};

}  // namespace

std::string wordXmlToText(const std::string& path) {
    int error = 0;
    std::unique_ptr<zip_t, ZipCloser> zip(zip_open(path.c_str(), ZIP_RDONLY, &error));
    if (!zip) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        const std::string why = zip_error_strerror(&e);
        zip_error_fini(&e);
        refuse(path, why);
    }
    const std::string part = documentPartName(zip.get(), path);
    const std::optional<std::string> bytes = readPart(zip.get(), part, path);
    if (!bytes) refuse(path, "it has no " + part);
    const XmlDoc doc = parsePart(*bytes, part, path);
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!isWord(root, "document")) refuse(path, part + " is no WordprocessingML document");
    const xmlNode* body = nullptr;
    for (const xmlNode* n = root->children; n && !body; n = n->next)
        if (isWord(n, "body")) body = n;
    if (!body) return {};
    const std::string utf8 = BodyText().text(body);
    return platform::macjapanese::fromUtf8(utf8, platform::macjapanese::OnError::Replace).bytes;
}
