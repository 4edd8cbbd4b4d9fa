// The book body converter: hand-made bodies against the exact pages they give, the page files
// and their counter, the step back over continued entries, the ready-made pages, the book's
// figures and characters, and the bounds of damaged bodies.
#include "framework/bookdict/JapaneseCode.h"
#include "framework/bookdict/ZelkoQkedEngine.h"
#include "framework/bookdict/epwing/Epwing2Html000002bc_Mode.h"
#include "framework/bookdict/epwing/EpwingFuzz.h"
#include "framework/bookdict/tools/BookWriter.h"
#include "platform/MacJapanese.h"
#include "platform/Paths.h"
#include "platform/testing/support/FuzzReplay.h"
#include "platform/testing/support/TempDir.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <regex>

namespace fs = std::filesystem;
using bookdict::writer::bcd;

namespace {

// Body bytes: units, JIS text and BCD parameters.
std::string u(std::initializer_list<unsigned> units) {
    std::string out;
    // Each unit goes out high byte first, as the body format wants: 0x1F04 becomes the bytes 1F
    // 04. The bytes are appended as a counted list, so a parameter such as 0x0000 keeps both of
    // its zero bytes.
    for (unsigned v : units) out += {char(v >> 8), char(v & 0xFF)};
    return out;
}
// J gives body bytes (the input side), S gives Mac Japanese bytes (the page side). Mixing them up
// makes an expectation fail even where both show the same character.
std::string J(std::string_view utf8) { return bookdict::writer::bookText(utf8, true); }
std::string S(std::string_view utf8) { return platform::macjapanese::fromUtf8(utf8).bytes; }

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Deleter for buffers that SDicGetBodyData hands over: they are released with free, so the default
// delete of unique_ptr would be the wrong partner.
struct Freed {
    void operator()(char* p) const { std::free(p); }
};

// Each test gets its own temporary folder and converter, but the page counter belongs to the
// process and carries over from test to test. No test may therefore assume whether its first page
// is body0.html or body1.html.
class Converter : public ::testing::Test {
protected:
    void SetUp() override { converter.setCachesFolder(cache().string()); }
    fs::path cache() const { return dir.path() / "cache"; }
    // Returns the content of the page file, or "(none)" when the converter gives no path, so a
    // missing page cannot pass for an empty one. For a continuation the content includes what the
    // file held before. The default address 0x30:0 is not one of the ready-made pages, and it
    // shows up in the anchors the pages contain.
    std::string convert(const std::string& body, bool continuous = false, uint32_t block = 0x30, uint32_t offset = 0,
                        SDICHANDLE engine = nullptr) {
        const std::string page = converter.epwing2HtmlBodydata(reinterpret_cast<const uint8_t*>(body.data()),
                                                               uint32_t(body.size()), block, offset, continuous,
                                                               engine, nullptr);
        return page.empty() ? std::string("(none)") : readAll(page);
    }

    // Declared before the converter, so it is destroyed after it and the cache folder outlasts its
    // user.
    testsupport::TempDir dir;
    Epwing2Html000002bc_Mode converter{EPWING_RESOURCES};
};

// What the first newline (0x1F0A) of a new entry writes: the end of the heading block and the
// start of the contents. The last case below shows that it is written even when no 0x1F41 opened a
// heading.
const std::string kContents = "</div>\n<div class=\"contents\">";

}  // namespace

TEST_F(Converter, HandMadeBodiesGiveTheirPages) {
    struct Case {
        const char* name;
        std::string body;
        // Compared byte for byte. The closing <br> needs no newline code in the body: the first
        // case has none and its page still ends with one. Blocks still open are closed behind it.
        std::string page;
    };
    // Link addresses are BCD in the body and hexadecimal in the page: bcd(26, 4) and bcd(4, 2)
    // become 0000001a:0004. In the last case the anchor 00000030000a is block 0x30 and offset
    // 0x0a, because the second 0x1F09 stands 10 bytes into a body that starts at offset 0.
    const std::vector<Case> cases = {
        {"narrow ampersand is escaped, wide stays the character", u({0x1F04, 0x2175, 0x1F05, 0x2175}),
         "&amp;" + S("＆") + "<br>"},
        {"less, greater and yen", u({0x1F04, 0x2163, 0x2164, 0x216F, 0x1F05, 0x2163, 0x216F}),
         "&lt;&gt;&yen;" + S("＜") + "&yen;<br>"},
        {"narrow letters take their single-byte form", u({0x1F04}) + J("Ａｂ１") + u({0x1F05}) + J("Ａ"),
         "Ab1" + S("Ａ") + "<br>"},
        {"the three link classes with their addresses",
         u({0x1F41, 0x0100}) + J("心") + u({0x1F42}) + J("甲") + u({0x1F62}) + bcd(26, 4) + bcd(4, 2) +
             u({0x1F0A, 0x224D, 0x1F42}) + J("乙") + u({0x1F63}) + bcd(27, 4) + bcd(5, 2) + u({0x1F42}) + J("丙") +
             u({0x1F62}) + bcd(28, 4) + bcd(6, 2),
         "<div class=\"midashi\">" + S("心") + "<a href=\"qked.addr=0000001a:0004\" class=\"lineLink3\">" + S("甲") +
             "</a>" + kContents + S("⇒") + "<a href=\"qked.addr=0000001b:0005\" class=\"lineLink\">" + S("乙") +
             "</a><a href=\"qked.addr=0000001c:0006\" class=\"lineLink2\">" + S("丙") + "</a><br></div>\n"},
        {"0x1F43 always opens a lineLink", u({0x1F43}) + J("丁") + u({0x1F62}) + bcd(1, 4) + bcd(2047, 2),
         "<a href=\"qked.addr=00000001:07ff\" class=\"lineLink\">" + S("丁") + "</a><br>"},
        {"a body of control codes only",
         u({0x1F41, 0x0100, 0x1F0A, 0x1F09, 0x0003, 0x1F04, 0x1F05, 0x1F12, 0x1F13, 0x1FE2, 0x0001, 0x1FE3}),
         "<div class=\"midashi\">" + kContents + "<div><br></div>\n</div>\n"},
        {"bold and italic decorations open before text and close at their ends",
         u({0x1FE0, 0x0001}) + J("斜") + u({0x1FE1, 0x1FE0, 0x0003}) + J("太") + u({0x1FE1}) + J("並") +
             u({0x1F12}) + J("強") + u({0x1F13}),
         "<i>" + S("斜") + "</i><b>" + S("太") + "</b>" + S("並") + "<b>" + S("強") + "</b><br>"},
        {"hidden text is left out", J("見") + u({0x1FE2, 0x0001}) + J("隠") + u({0x1FE3}) + J("見"),
         S("見") + S("見") + "<br>"},
        {"special book codes", u({0xA145, 0xB121}) + J("青") + u({0xB125, 0xB13C, 0xB13A, 0xB12B}),
         "&#x0051;&#x0307;<span class=\"blue\">" + S("青") + "</span><br>&#x0056;&#x0307;<sub>A</sub><br>"},
        {"a double newline closes the grey bracket span",
         u({0x1F41, 0x0100, 0x1F0A, 0x1F09, 0x0004, 0x1F04, 0x2121, 0x214E, 0x1F05, 0x1F0A, 0x1F0A}),
         "<div class=\"midashi\">" + kContents + "<div> <span style=\"color:#666666;\">[</span><br><br></div>\n</div>\n"},
        {"a newline before indent 13 writes no break; indents add anchors once a level is set",
         u({0x1F0A, 0x1F09, 0x0003}) + J("一") + u({0x1F0A, 0x1F09, 0x0013}) + J("二"),
         kContents + "<div>" + S("一") + "\n<a name=\"00000030000a\"></a>" + S("二") + "<br></div>\n</div>\n"},
    };
    // All cases run through one converter, one after the other, so a span, link or indent level
    // left over from one body would show up in the page of the next.
    for (const Case& c : cases) EXPECT_EQ(convert(c.body), c.page) << c.name;
}

TEST_F(Converter, NewEntriesAlternateBetweenTwoFilesAndAContinuationIsAppended) {
    const std::string first = converter.epwing2HtmlBodydata(
        reinterpret_cast<const uint8_t*>(J("一").data()), 2, 0x30, 0, false, nullptr, nullptr);
    // Read after the first page instead of being assumed, since earlier tests in the same process
    // have moved it. Only the change to 1 - counter is fixed.
    const int counter = Epwing2Html000002bc_Mode::fileCounter();
    const std::string second = converter.epwing2HtmlBodydata(
        reinterpret_cast<const uint8_t*>(J("二").data()), 2, 0x30, 0, false, nullptr, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(Epwing2Html000002bc_Mode::fileCounter(), 1 - counter);
    EXPECT_EQ(fs::path(second).filename(), "body" + std::to_string(1 - counter) + ".html");
    EXPECT_EQ(fs::path(first).parent_path(), cache());

    // A continuation starts in body mode: an indent 2 opens its block, with the icon an
    // indent 0 asked for.
    const std::string more = u({0x1F09, 0x0000, 0x1F09, 0x0002}) + J("三");
    // The same path comes back: a continuation does not advance the counter, so the first file
    // keeps its page, as the next check shows.
    EXPECT_EQ(converter.epwing2HtmlBodydata(reinterpret_cast<const uint8_t*>(more.data()), uint32_t(more.size()), 0x30,
                                            0, true, nullptr, nullptr),
              second);
    EXPECT_EQ(readAll(first), S("一") + "<br>");
    EXPECT_EQ(readAll(second), S("二") + "<br><div><div class=\"indent2\">"
                                         "<img src=\"fukumidashi.png\" class=\"img_gaiji\"><br>\n" +
                                   S("三") + "<br></div>\n");

    // A null body gives no page even with a length of 4, and a real pointer gives none with a
    // length of 0.
    EXPECT_EQ(converter.epwing2HtmlBodydata(nullptr, 4, 1, 0, false, nullptr, nullptr), "");
    EXPECT_EQ(converter.epwing2HtmlBodydata(reinterpret_cast<const uint8_t*>("x"), 0, 1, 0, false, nullptr, nullptr), "");
}

TEST_F(Converter, CachePreparationCopiesTheResourcesAndEmptiesTheImageFolders) {
    // SetUp has already prepared this folder, so the second call meets existing content. Each
    // temporary stream closes at the end of its statement, which puts the bytes on disk before the
    // folder is prepared again.
    std::ofstream(cache() / "img" / "old.png") << "x";
    std::ofstream(cache() / "epwing2html.css") << "mine";
    converter.setCachesFolder(cache().string());
    EXPECT_FALSE(fs::exists(cache() / "img" / "old.png"));
    for (const char* folder : {"img", "gai", "snd"}) EXPECT_TRUE(fs::is_directory(cache() / folder)) << folder;
    EXPECT_EQ(readAll(cache() / "epwing2html.css"), "mine") << "an existing copy is kept";
    for (const char* name : {"notfound.html", "wait.html", "arrow.gif", "bullet.gif", "2-2.html", "2-4.html"})
        EXPECT_TRUE(fs::is_regular_file(cache() / name)) << name;
    // The items of "MetaH" land directly in the cache folder with .html added, as 2-2.html above;
    // the folder itself is not copied.
    EXPECT_FALSE(fs::exists(cache() / "MetaH"));
    // The pictures are real images.
    for (const char* name : {"dummy.gif", "fukumidashi.png", "arrow.gif"})
        EXPECT_FALSE(QImage(QString::fromStdString((cache() / name).string())).isNull()) << name;
    // One GIF and one PNG, so both header layouts are read for the width.
    EXPECT_EQ(imageFileWidth(cache() / "arrow.gif"), 11);
    EXPECT_EQ(imageFileWidth(cache() / "fukumidashi.png"), 12);
}

TEST_F(Converter, ReadyMadePagesTakeTheDictionaryFolder) {
    // A folder name outside ASCII, so the test also covers its conversion: the page must hold the
    // path in its own encoding, not in UTF-8.
    converter.setDictFolder("/Books/薬理");
    for (uint32_t offset : {2u, 4u}) {
        // The staged page has its placeholder; the body is not converted.
        const std::string staged = readAll(cache() / ("2-" + std::to_string(offset) + ".html"));
        // Without this the next check would prove nothing: a staged page that never had the
        // placeholder would also pass as one where it was replaced.
        ASSERT_NE(staged.find("&QKDICTITLE_DIC_PATH;"), std::string::npos);
        const std::string page = convert(J("無視"), false, 2, offset);
        EXPECT_EQ(page.find("&QKDICTITLE_DIC_PATH;"), std::string::npos);
        EXPECT_NE(page.find("file://" + S("/Books/薬理")), std::string::npos);
        EXPECT_EQ(page.find(S("無視")), std::string::npos);
    }
    // Without the file the body is converted.
    fs::remove(cache() / "2-2.html");
    // The same address 2:2 as before, so the file in the cache folder decides, not the address
    // alone.
    EXPECT_EQ(convert(J("本"), false, 2, 2), S("本") + "<br>");
}

TEST_F(Converter, DamagedBodiesStayInsideTheirBytesAndPagesStopAtTheMargin) {
    // Codes whose parameters run past the end, an odd last byte, a figure code without its end.
    for (const std::string& body : {u({0x1F62, 0x0000}), u({0x1F09}), u({0x1F4F, 0x1F6F}), u({0x1F44, 0x0001, 0x0002}),
                                    u({0x1F3C}) + "\x01", J("一") + "\x1F"})
        EXPECT_NO_THROW(convert(body));
    // The link end 0x1F62 takes six bytes of address but only two are there. No link is written,
    // just the closing <br>.
    EXPECT_EQ(convert(u({0x1F62, 0x0000})), "<br>");
    // The odd last byte is half a unit and is dropped, though 0x1F would be the first half of a
    // control code.
    EXPECT_EQ(convert(J("一") + "\x1F"), S("一") + "<br>");

    std::string huge;
    // 300000 characters of two bytes make 600000 bytes, more than the 524288 of the whole buffer,
    // so the page has to be cut.
    for (int i = 0; i < 300000; ++i) huge += J("長");
    // The indent in front opens a block, so a closing tag is still due after the cut.
    const std::string page = convert(u({0x1F09, 0x0003}) + huge);
    EXPECT_LE(page.size(), std::size_t(Epwing2Html000002bc_Mode::kLenSJIS));
    // The lower bound shows that the text runs up to the margin: 523264 less 64 leaves room only
    // for a few bytes of slack, not for an early stop.
    EXPECT_GE(page.size(), std::size_t(Epwing2Html000002bc_Mode::kLenSJISMargin) - 64);
    // The 11 characters are <br> (4), </div> (6) and the newline (1), which must fit into the 1024
    // bytes behind the margin.
    EXPECT_EQ(page.substr(page.size() - 11), "<br></div>\n");
}

// A book whose second entry continues the first (indent 9999), and the sample medical book.
class ConverterWithBooks : public Converter {
protected:
    void SetUp() override {
        // The base part comes first, because it prepares the cache folder that the conversions
        // write to.
        Converter::SetUp();
        using namespace bookdict::writer;
        BookWriter w(dir.path() / "book");
        w.bookID = 0x2BC;
        BodyText body(w.nextBlock());
        body.unit(0x1F02);
        first = body.entry(keyText("第一"), {keyText("本文")});
        // Taken before the indent 9999 is written, so the second address points at the code that
        // marks the entry as continued.
        second = body.here();
        body.unit(0x1F09);
        body.unit(0x9999);
        body.entry(keyText("続き"), {keyText("続きの本文")});
        body.unit(0x1F03);
        w.addSection(0x0000, "HONMON", body.bytes());
        ASSERT_EQ(SDicOpenDictionary(w.finish().c_str(), &book, nullptr, false, false, nullptr, false, nullptr), 0u);
    }
    // Runs even when an assertion in SetUp has failed, and only some tests open the medical book,
    // so either handle may still be null.
    void TearDown() override {
        if (book) SDicCloseDictionary(book);
        if (medical) SDicCloseDictionary(medical);
    }
    std::string bodyAt(SDICHANDLE h, SDICADDRESS at) {
        char* data = nullptr;
        uint32_t length = 0;
        EXPECT_EQ(SDicGetBodyData(h, &at, &data, &length), 0u);
        // Owns the buffer from here on, so it is freed once the copy is made. The copy uses the
        // length, since a body may contain zero bytes.
        std::unique_ptr<char, Freed> owned(data);
        return std::string(data, length);
    }

    SDICHANDLE book = nullptr, medical = nullptr;
    SDICADDRESS first{}, second{};
};

TEST_F(ConverterWithBooks, AContinuedEntryIsShownFromTheOneBefore) {
    const std::string continued = bodyAt(book, second);
    // Makes sure the address really leads to the mark; otherwise the step back would not be tested
    // at all.
    ASSERT_EQ(continued.substr(0, 4), u({0x1F09, 0x9999}));
    const std::string page = convert(continued, false, second.dwBlock, second.dwOffset, book);
    EXPECT_NE(page.find(S("第一")), std::string::npos) << page;
    // A search backwards from position 0 can only match at the start, so this asks whether the
    // page begins with a heading.
    EXPECT_EQ(page.rfind("<div class=\"midashi\">", 0), 0u);

    // Not for a continuation (appended to that page), nor for a body that starts with indent 1.
    const std::string appended = convert(continued, true, second.dwBlock, second.dwOffset, book).substr(page.size());
    // The file now holds the earlier page too, which does contain the first entry; cutting off
    // page.size() bytes leaves only what the continuation added.
    EXPECT_EQ(appended.find(S("第一")), std::string::npos);
    EXPECT_NE(appended.find(S("続き")), std::string::npos);
    // The mark 9999 is still in the body but no longer its first code, and that is enough to
    // prevent the step back.
    const std::string one = u({0x1F09, 0x0001}) + continued;
    EXPECT_EQ(convert(one, false, second.dwBlock, second.dwOffset, book).find(S("第一")), std::string::npos);
}

TEST_F(ConverterWithBooks, TheMedicalEntryWritesItsFigureAndDrawsItsCharacterOnce) {
    const fs::path catalog = platform::resolveInstallPath("/Library/Application Support/Orvantide/Books/MEDICAL/CATALOGS");
    ASSERT_EQ(SDicOpenDictionary(catalog.c_str(), &medical, nullptr, false, false, nullptr, false, nullptr), 0u);
    std::string key;
    ASSERT_TRUE(bookdict::ZelkoQkedEngine::makeKeywordQuery(S("心筋梗塞"), key, 2));
    long hits = 0, firstHit = 0;
    ASSERT_EQ(SDicExecIndexSearch(medical, key.c_str(), 0, false, &hits, &firstHit), 0u);
    ASSERT_GE(hits, 1);
    SDICITEMADDRESS item{};
    ASSERT_EQ(SDicGetSearchResult(medical, 0, &item), 0u);
    const std::string body = bodyAt(medical, item.body);

    // The address of the hit is passed along with the book, as a caller showing a search result
    // would do.
    const std::string page = convert(body, false, item.body.dwBlock, item.body.dwOffset, medical);
    // The character 0xA121 is drawn into "gai", the figure written into "img" with its width.
    EXPECT_NE(page.find("<img src=\"dummy.gif\" class=\"img_dummy\"><img src=\"gai/1102a121.png\""), std::string::npos)
        << page;
    EXPECT_FALSE(QImage(QString::fromStdString((cache() / "gai/1102a121.png").string())).isNull());
    std::smatch figure;
    // The name has 16 digits: 1102 exceeds the three-digit minimum of %03x and takes four, and
    // three groups of four follow. The width is printed as a decimal fraction, so the number of
    // zeros is left open.
    ASSERT_TRUE(std::regex_search(page, figure, std::regex("<img src=\"(img/1102[0-9a-f]{12}\\.png)\"( border=\"0\")? width=\"20\\.0+px\">")))
        << page;
    EXPECT_FALSE(QImage(QString::fromStdString((cache() / figure[1].str()).string())).isNull());
    EXPECT_EQ(converter.imageWidth(), 20);

    // A picture of the character's own name in the cache folder is used as it is.
    fs::remove(cache() / "gai/1102a121.png");
    std::ofstream(cache() / "A121.png") << "mine";
    const std::string again = convert(body, false, item.body.dwBlock, item.body.dwOffset, medical);
    EXPECT_NE(again.find("<img src=\"A121.png\""), std::string::npos);
    EXPECT_FALSE(fs::exists(cache() / "gai/1102a121.png"));
}

TEST_F(ConverterWithBooks, FuzzFindingsReplay) {
    const fs::path catalog = platform::resolveInstallPath("/Library/Application Support/Orvantide/Books/MEDICAL/CATALOGS");
    ASSERT_EQ(SDicOpenDictionary(catalog.c_str(), &medical, nullptr, false, false, nullptr, false, nullptr), 0u);
    // No page is compared here; the inputs only have to run through. They share one converter, so
    // state passes from one to the next. A first byte of 0x06, for example, means a new entry,
    // with the book, at address 2:4, which is a ready-made page.
    testsupport::replayFuzzInputs(fs::path(ORVANTIDE_TEST_DATA) / "fuzz", [&](const uint8_t* data, std::size_t size) {
        epwingfuzz::exercise(data, size, converter, medical);
    });
}
