/*
 * Checks the converters from outside, through the functions of DocumentText.h. RTF cases are
 * strings compared with the exact bytes expected, while PDF and Word go through files in the
 * test's temporary folder, because those converters take a path. The PDF is built in memory by
 * tinyPdf, so no sample file is needed. The process id in the file names keeps parallel runs
 * apart.
 */
#include "framework/doctext/DocumentText.h"

#include "platform/MacJapanese.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Encodes directly, without the folding that the converter applies, so the expected bytes do not
// depend on it.
std::string sjis(std::u32string_view text) { return platform::macjapanese::encode(text).bytes; }

TEST(DocumentText, KindIsTakenFromTheContentNotTheName) {
    EXPECT_EQ(documentKind("{\\rtf1\\ansi hello}"), DocumentKind::Rtf);
    EXPECT_EQ(documentKind("%PDF-1.4\n"), DocumentKind::Pdf);
    // The length is given because the literal holds zero bytes, at which a plain C string would
    // end: 8 signature bytes and 2 more make 10.
    EXPECT_EQ(documentKind(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0", 10)), DocumentKind::Word);
    EXPECT_EQ(documentKind(std::string("PK\x03\x04\x14\0\0\0", 8)), DocumentKind::WordXml);
    EXPECT_EQ(documentKind("Plain words."), DocumentKind::PlainText);
}

TEST(DocumentText, RtfKeepsTheBodyTextOnly) {
    struct Case {
        const char* name;
        std::string rtf;
        std::string text;
    } cases[] = {
        {"tables and info left out",
         "{\\rtf1\\ansi{\\fonttbl{\\f0 Helvetica;}}{\\colortbl;\\red0\\green0\\blue0;}"
         "{\\info{\\title Secret}}\\f0\\fs24 Take two tablets.\\par Rest.}",
         "Take two tablets.\nRest."},
        {"escaped braces and backslash", "{\\rtf1 a\\{b\\}c\\\\d}", "a{b}c\\d"},
        {"ignorable destinations", "{\\rtf1 x{\\*\\generator Word;}y}", "xy"},
        {"field instruction dropped, result kept",
         "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt link}}}", "link"},
        {"quotes, dashes and tabs", "{\\rtf1 \\ldblquote a\\rdblquote\\tab b\\emdash c\\lquote}", "\"a\"\tb-c'"},
        {"unicode with its fallback skipped", "{\\rtf1 \\uc1\\u-31316?\\u21092?}", sjis(U"\u85AC\u5264")},
        {"Latin-1 escape", "{\\rtf1\\ansi\\ansicpg1252 caf\\'e9}", "cafe"},  // no Mac Japanese e-acute: folded
        {"Shift-JIS escapes pass through", "{\\rtf1\\ansi\\ansicpg932 \\'96\\'f2}", "\x96\xf2"},
        {"source line breaks are not text", "{\\rtf1 one\ntwo\r\nthree}", "onetwothree"},
        // A damaged escape ended the converter (found by the fuzz target).
        {"an escape without hex digits", "{\\rtf1 a\\'zb\\'}", "azb"},
        {"an escape with one hex digit", "{\\rtf1 a\\'4 b}", "a\x04 b"},
    };
    for (auto& c : cases) EXPECT_EQ(rtfToText(c.rtf), c.text) << c.name;
}

// A one-page PDF with the text "Hello clinic" in a standard font, offsets computed here.
std::string tinyPdf() {
    std::string stream = "BT /F1 24 Tf 72 700 Td (Hello clinic) Tj ET";
    std::string objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    // Object numbers start at 1, so objects[0] becomes "1 0 obj"; the references inside the
    // objects rely on this order.
    for (std::size_t i = 0; i < 5; ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    std::size_t xref = pdf.size();
    // Six entries: the free entry for object 0, then the five objects.
    pdf += "xref\n0 6\n0000000000 65535 f \n";
    for (auto o : offsets) {
        char line[32];
        // A cross-reference entry must be exactly 20 bytes: 10 + 1 + 5 + 1 + 1, then a space and a
        // line feed.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        pdf += line;
    }
    pdf += "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

TEST(DocumentText, PdfTextIsExtracted) {
    std::string path = testing::TempDir() + "nxv2text-tiny-" + std::to_string(::getpid()) + ".pdf";
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is read.
    std::ofstream(path, std::ios::binary) << tinyPdf();
    std::string text = pdfToText(path);
    // Searches for the words only, as the spacing and line ends around them are poppler's choice.
    EXPECT_NE(text.find("Hello clinic"), std::string::npos) << text;
    std::remove(path.c_str());
}

TEST(DocumentText, DamagedDocumentsFailNamingTheFile) {
    std::string path = testing::TempDir() + "nxv2text-bad-" + std::to_string(::getpid()) + ".pdf";
    std::ofstream(path, std::ios::binary) << "%PDF-1.4\ngarbage";
    try {
        pdfToText(path);
        FAIL() << "a damaged PDF was read";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
    }
    std::ofstream(path, std::ios::binary) << "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 not really a document";
    // Holds whether or not antiword is installed: a tool that cannot be run throws the same type
    // as one that refuses the file.
    EXPECT_THROW(wordToText(path), std::runtime_error);
    std::remove(path.c_str());
}

}  // namespace
