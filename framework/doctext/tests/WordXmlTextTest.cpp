// Word 2007 packages, written here with libzip, read as the format lays them out.
#include "framework/doctext/DocumentText.h"

#include "platform/MacJapanese.h"

#include <gtest/gtest.h>

#include <zip.h>

#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>

namespace {

// The converter compares this namespace address, not the "w" prefix, so it must equal one of those
// it accepts.
constexpr const char* kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// A relationships part with one entry. Its Type ends in "/officeDocument", which is what the
// converter looks for when it picks the document part.
std::string rels(const std::string& target) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
           "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"" +
           target + "\"/></Relationships>";
}

// The body is pasted in as it stands and must be well-formed. The prolog goes between the XML
// declaration and the root element, the place where a document type declaration is allowed.
std::string document(const std::string& body, const std::string& prolog = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>" + prolog + "<w:document xmlns:w=\"" +
           std::string(kW) + "\"><w:body>" + body + "</w:body></w:document>";
}

// Writes a package of the given parts and answers its path.
std::string package(const std::map<std::string, std::string>& parts) {
    // The counter and the process id together give each package its own path, within a run and
    // between parallel runs.
    static int n = 0;
    const std::string path = testing::TempDir() + "wordxml-" + std::to_string(::getpid()) + "-" + std::to_string(++n) + ".docx";
    std::remove(path.c_str());
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(zip, nullptr);
    for (const auto& [name, bytes] : parts) {
        // The final 0 leaves the bytes with the caller: libzip neither copies nor frees them and
        // reads them only in zip_close. They must therefore stay alive until then, which is why
        // the loop binds to the map's own strings and not to copies.
        zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
        zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    }
    // The package is written to disk only here; until then the parts are merely registered.
    EXPECT_EQ(zip_close(zip), 0);
    return path;
}

std::string sjis(const char* utf8) { return platform::macjapanese::fromUtf8(utf8).bytes; }

// Each paragraph ends in a line feed, the last one included, so every expected text does too. A
// line break inside a run gives the same character without ending the paragraph.
TEST(WordXmlText, ParagraphsRunsTabsAndBreaksAsTheFormatLaysThemOut) {
    struct Case {
        const char* name;
        std::string body;
        std::string text;
    };
    const Case cases[] = {
        {"paragraphs written without attributes",
         "<w:p><w:r><w:t>The wound was dressed.</w:t></w:r></w:p><w:p><w:r><w:t>He went home.</w:t></w:r></w:p>",
         "The wound was dressed.\nHe went home.\n"},
        {"runs of one paragraph, spaces kept, properties giving nothing",
         "<w:p w:rsidR=\"00A1\"><w:pPr><w:jc w:val=\"left\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>Take</w:t></w:r>"
         "<w:r><w:t xml:space=\"preserve\"> two tablets</w:t></w:r><w:proofErr w:type=\"spellStart\"/>"
         "<w:hyperlink w:anchor=\"x\"><w:r><w:t xml:space=\"preserve\"> daily.</w:t></w:r></w:hyperlink></w:p>",
         "Take two tablets daily.\n"},
        {"tabs, line breaks and a hyphen that does not break",
         "<w:p><w:r><w:t>Dose</w:t><w:tab/><w:t>5 mg</w:t><w:br/><w:t>non</w:t><w:noBreakHyphen/><w:t>toxic</w:t>"
         "</w:r></w:p>",
         "Dose\t5 mg\nnon-toxic\n"},
        {"tracked changes and fields: what is there now, not the instructions",
         "<w:p><w:del><w:r><w:delText>old </w:delText></w:r></w:del><w:ins><w:r><w:t>new </w:t></w:r></w:ins>"
         "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>"
         "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>3</w:t></w:r>"
         "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>",
         "new 3\n"},
        {"a table's cells in reading order, a content control, and the section's properties",
         "<w:tbl><w:tblPr/><w:tr><w:tc><w:p><w:r><w:t>Drug</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>Dose</w:t>"
         "</w:r></w:p></w:tc></w:tr></w:tbl><w:sdt><w:sdtContent><w:p><w:r><w:t>Signed</w:t></w:r></w:p>"
         "</w:sdtContent></w:sdt><w:sectPr/>",
         "Drug\nDose\nSigned\n"},
        {"Japanese text, in Shift-JIS", "<w:p><w:r><w:t>創部を消毒した。</w:t></w:r></w:p>", sjis("創部を消毒した。\n")},
        {"an empty paragraph is an empty line", "<w:p/><w:p><w:r><w:t>A</w:t></w:r></w:p>", "\nA\n"},
    };
    for (const Case& c : cases) {
        // The relationships name the usual part, so these cases differ in their body alone.
        const std::string path = package({{"_rels/.rels", rels("word/document.xml")}, {"word/document.xml", document(c.body)}});
        EXPECT_EQ(wordXmlToText(path), c.text) << c.name;
        std::remove(path.c_str());
    }
}

// The package also holds a part under the default name, with other text. Reading "Other" would
// show that the relationship had been ignored. The target's leading slash has to be dropped, since
// the part's name in the package has none.
TEST(WordXmlText, TheDocumentPartIsTheOneThePackageNames) {
    const std::string path = package({{"_rels/.rels", rels("/content/main.xml")},
                                      {"content/main.xml", document("<w:p><w:r><w:t>Named</w:t></w:r></w:p>")},
                                      {"word/document.xml", document("<w:p><w:r><w:t>Other</w:t></w:r></w:p>")}});
    EXPECT_EQ(wordXmlToText(path), "Named\n");
    std::remove(path.c_str());
}

TEST(WordXmlText, PackagesThatAreNoDocumentAreRefusedNamingTheFile) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> parts;
    };
    // Only the first case has a relationships part; the others are found through the default name.
    // They fail at successive checks: no such part, XML that does not parse, a root that is not a
    // WordprocessingML document, and a document type declaration. The last two are refused for the
    // declaration itself, so the size of the expansion, here 4 * 10 = 40 characters, does not
    // matter.
    const Case cases[] = {
        {"no document part", {{"_rels/.rels", rels("word/document.xml")}}},
        {"a document part that is no XML", {{"word/document.xml", "<w:document"}}},
        {"another kind of XML", {{"word/document.xml", "<?xml version=\"1.0\"?><sheet/>"}}},
        // Nothing outside the package is read, and no entity is expanded.
        {"an external entity",
         {{"word/document.xml", document("<w:p><w:r><w:t>&secret;</w:t></w:r></w:p>",
                                         "<!DOCTYPE w:document [<!ENTITY secret SYSTEM \"file:///etc/hostname\">]>")}}},
        {"entities that grow",
         {{"word/document.xml", document("<w:p><w:r><w:t>&b;</w:t></w:r></w:p>",
                                         "<!DOCTYPE w:document [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>")}}},
    };
    for (const Case& c : cases) {
        const std::string path = package(c.parts);
        try {
            const std::string text = wordXmlToText(path);
            // Records the failure without leaving the test, so the file is still removed and the
            // remaining cases run.
            ADD_FAILURE() << c.name << ": read as \"" << text << "\"";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << c.name << ": " << e.what();
        }
        std::remove(path.c_str());
    }
    // The suffix keeps this name apart from the numbered ones that package() makes.
    const std::string notZip = testing::TempDir() + "wordxml-" + std::to_string(::getpid()) + "-plain.docx";
    std::FILE* f = std::fopen(notZip.c_str(), "wb");
    // Starts with the signature that documentKind takes for a ZIP package but has no directory of
    // parts, so zip_open itself fails and its reason goes into the exception.
    std::fputs("PK\x03\x04 but nothing more", f);
    std::fclose(f);
    EXPECT_THROW(wordXmlToText(notZip), std::runtime_error);
    std::remove(notZip.c_str());
}

}  // namespace
