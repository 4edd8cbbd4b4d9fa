/*
 * Checks reading, writing and typed access of property lists, in XML and binary form. Values are
 * written to scratch files and read back, or parsed straight from text in memory, and malformed or
 * oversized input must end in a PlistError. The last test compares parsePlist with
 * detail::parsePlistWithLibrary, first on small bodies chosen for their edge cases and then on the
 * lists found under a root folder, so that both readers agree on values and on refusals.
 */
#include "platform/PropertyList.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <unistd.h>

using namespace platform;

namespace {

// All tests of one process share this folder, so each needs file names of its own. Creating a
// folder that already exists is not an error.
std::filesystem::path scratch(const char* name) {
    auto dir = std::filesystem::temp_directory_path() / ("plist-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir / name;
}

}  // namespace

TEST(PropertyList, RoundTripsEveryTypeWithJapaneseText) {
    // A default-constructed value takes keys at once and so becomes a dictionary.
    PlistValue root;
    root["Src"] = "The patient is stable.";
    root["Rst"] = "患者は安定している。";
    root["Number"] = std::int64_t{-42};
    // Five billion does not fit in 32 bits, so a reader or writer that narrowed integers would
    // fail the comparison.
    root["Big"] = std::int64_t{5'000'000'000};
    // A quarter is exact in binary, so the equality check does not depend on how decimals are
    // rounded.
    root["Ratio"] = 0.25;
    root["On"] = true;
    root["When"] = PlistDate{1'700'000'000};
    root["Bytes"] = PlistData{0x00, 0xFF, 0x81, 0x40};
    root["List"] = PlistArray{PlistValue("a"), PlistValue(1), PlistValue(PlistDict{{"k", PlistValue("v")}})};

    auto file = scratch("roundtrip.plist");
    writePlistFile(file, root);
    PlistValue back = readPlistFile(file);
    EXPECT_EQ(back, root);
    EXPECT_EQ(back.stringAt("Rst"), "患者は安定している。");
    EXPECT_EQ(back.integerAt("Number"), -42);
    EXPECT_EQ(back.find("List")->array()[2].stringAt("k"), "v");
}

TEST(PropertyList, ReadsBinaryPropertyLists) {
    // A binary plist of {"a": 1} written by hand: header, objects, offset table, trailer.
    const unsigned char bin[] = {
        'b', 'p', 'l', 'i', 's', 't', '0', '0',
        0xD1, 0x01, 0x02,  // dict of one: key ref 1, value ref 2
        0x51, 'a',         // ASCII string "a"
        0x10, 0x01,        // int 1
        0x08, 0x0B, 0x0D,  // offsets
        0, 0, 0, 0, 0, 0, 1, 1,  // trailer: offset size 1, ref size 1
        0, 0, 0, 0, 0, 0, 0, 3,  // three objects
        0, 0, 0, 0, 0, 0, 0, 0,  // top object 0
        0, 0, 0, 0, 0, 0, 0, 15, // offset table at 15
    };
    // The length is passed because the data contains zero bytes. The offsets can be checked by
    // counting: the header takes bytes 0 to 7, the dictionary starts at 8, the string at 11, the
    // integer at 13, and the offset table at 15.
    PlistValue v = parsePlist(std::string_view(reinterpret_cast<const char*>(bin), sizeof bin));
    EXPECT_EQ(v.integerAt("a"), 1);
}

namespace {
// Two digits make one byte, so "62" becomes the letter b. An odd digit at the end is ignored, and
// a pair that does not start with a hex digit makes std::stoi throw.
std::string FromHex(std::string_view hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}
}  // namespace

// A NUL character inside a string made the library abort the whole program: such a list is
// refused like any other bad list.
TEST(PropertyList, AStringHoldingANulIsRefused) {
    // The bytes are kept as std::string because they contain zeros. The XML case needs its length
    // of 95 spelled out, as the literal would otherwise end at the NUL after x; that number has to
    // change with the text.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"binary UTF-16 value", FromHex("62706c6973743030d1010251616300e900000079080b0d00000000000001010000000000000003"
                                        "00000000000000000000000000000014")},
        {"binary UTF-16 key", FromHex("62706c6973743030d101026300e900000062527879080b1200000000000001010000000000000003"
                                      "00000000000000000000000000000015")},
        {"binary ASCII value", FromHex("62706c6973743030d10102516153780079080b0d000000000000010100000000000000030000"
                                       "0000000000000000000000000011")},
        {"XML value", std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><string>x\0y"
                                  "</string></dict></plist>",
                                  95)},
    };
    for (const auto& c : cases) EXPECT_THROW(parsePlist(c.bytes), PlistError) << c.what;
}

TEST(PropertyList, OnlyRegularFilesWithinTheLimitAreRead) {
    // This device never reaches an end, so it has to be refused for not being a regular file, not
    // by reading it through.
    EXPECT_THROW(readPlistFile("/dev/zero"), PlistError);
    EXPECT_THROW(readPlistFile(std::filesystem::temp_directory_path()), PlistError);
    auto big = scratch("big.plist");
    // The text alone is 4000 bytes and the markup adds a little, so the file is over a limit of
    // 1000 and within one of 8000.
    writePlistFile(big, PlistValue(std::string(4000, 'x')));
    EXPECT_THROW(readPlistFile(big, 1000), PlistError);
    // The try form gives an empty optional where readPlistFile throws.
    EXPECT_FALSE(tryReadPlistFile(big, 1000).has_value());
    EXPECT_EQ(readPlistFile(big, 8000).string().size(), 4000u);
}

TEST(PropertyList, BadFilesGiveErrorsNamingTheFile) {
    auto missing = scratch("missing.plist");
    // A file left by an earlier run with the same process id would spoil the test; removing one
    // that is absent does no harm.
    std::filesystem::remove(missing);
    try {
        readPlistFile(missing);
        FAIL() << "no error for a missing file";
    } catch (const PlistError& e) {
        EXPECT_NE(std::string(e.what()).find("missing.plist"), std::string::npos);
    }
    // The inputs fail at different points: nothing at all, XML that breaks off, text that is no
    // list, and a binary header followed by too few bytes for a trailer.
    for (const char* junk : {"", "<plist><dict><key>a</key>", "not a plist at all, really", "bplist00\xff\xff\xff"}) {
        auto bad = scratch("bad.plist");
        // The unnamed stream closes at the end of this statement, so the junk is on disk before
        // the file is read.
        std::ofstream(bad) << junk;
        EXPECT_THROW(readPlistFile(bad), PlistError) << junk;
        EXPECT_FALSE(tryReadPlistFile(bad).has_value());
    }
}

TEST(PropertyList, TypedAccessRefusesOtherTypes) {
    PlistValue v("text");
    // Asking a value directly for the wrong type throws, whereas looking up by key reports a
    // mismatch without an error: find gives null on a value that is no dictionary, and stringAt
    // gives nullopt for a member that holds an integer.
    EXPECT_THROW(v.integer(), PlistError);
    EXPECT_EQ(v.find("x"), nullptr);
    PlistValue d;
    d["n"] = 3;
    EXPECT_EQ(d.stringAt("n"), std::nullopt);
    EXPECT_EQ(d.integerAt("n"), 3);
}

TEST(PropertyList, WriteKeepsTheModeOfTheFileItReplaces) {
    auto file = scratch("mode.plist");
    std::ofstream(file) << "x";
    // This is mode 0660. The usual umask of 022 takes group write away from a new file, so the
    // mode survives only if the writer carries it over.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read | std::filesystem::perms::group_write);
    writePlistFile(file, PlistValue("y"));
    auto perms = std::filesystem::status(file).permissions();
    EXPECT_EQ(perms & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read | std::filesystem::perms::group_write);
    EXPECT_EQ(readPlistFile(file).string(), "y");
}

// Plain XML lists are read without the library; whatever they hold, the values are the ones the
// library reads, and a list beyond the plain form still reads as the library reads it.
TEST(PropertyList, PlainXmlReadsAsTheLibraryReads) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                             "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n";
    const char* bodies[] = {
        "<dict>\n\t<key>A</key>\n\t<string>x y</string>\n\t<key>B</key>\n\t<integer>-42</integer>\n</dict>",
        "<dict><key>T</key><true/><key>F</key><false/><key>E</key><array/><key>D</key><dict/></dict>",
        "<array><string></string><string/><string>  padded  \n text </string><integer>007</integer><integer>09</integer></array>",
        "<dict><key>a &amp; b</key><string>&lt;&gt;&quot;&apos;&amp;amp;</string></dict>",
        "<dict><key>日本語</key><string>訳語</string><key></key><integer>0</integer></dict>",
        "<array><integer>999999999999999999</integer><integer>-0</integer></array>",
        "<array><array><array><dict><key>k</key><array/></dict></array></array></array>",
        // Beyond the plain form: left to the library.
        "<array><integer>18446744073709551615</integer><integer>0x10</integer></array>",
        "<array><real>1.5</real><date>2020-01-02T03:04:05Z</date><data>AAEC</data></array>",
        "<dict><key>k</key><string>&#x41;&#66;</string></dict>",
        "<dict><key>k</key><string><![CDATA[<raw>]]></string></dict>",
        "<dict><key>k</key><string>1</string><key>k</key><string>2</string></dict>",
        "<dict><!-- note --><key>k</key><string>a\r\nb</string></dict>",
        "<dict><key>k</key><string>unclosed</dict>",
        "<dict><key>k</key></dict>",
        "<string>a > b</string>",
    };
    for (const char* body : bodies) {
        // Each body is tried with the full prologue and inside a bare plist element. Both list
        // entries are std::string, so the loop variable refers to strings that live as long as the
        // loop.
        for (const std::string& text : {head + body + "\n</plist>\n", std::string("<plist>") + body + "</plist>"}) {
            // An empty optional afterwards means the library refused the text. The expectation is
            // taken from the library at run time, so a body needs no hand-written result and
            // malformed ones can stand in the same list.
            std::optional<PlistValue> expected;
            try {
                expected = detail::parsePlistWithLibrary(text);
            } catch (const PlistError&) {
            }
            if (expected) {
                EXPECT_EQ(parsePlist(text), *expected) << text;
            } else {
                // Refusing is part of the agreement: a text the library rejects, such as a key
                // without a value, must not be accepted by the plain reader.
                EXPECT_THROW(parsePlist(text), PlistError) << text;
            }
        }
    }
    // The installed lists, which the plain reading is for.
    const std::filesystem::path root = ORVANTIDE_TEST_ROOT;
    // The count keeps the loop from passing without comparing anything, for instance when the root
    // holds no lists.
    int read = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".plist" || !entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // No error is caught here, so a list that either reader refuses fails the test.
        EXPECT_EQ(parsePlist(text), detail::parsePlistWithLibrary(text)) << entry.path();
        ++read;
    }
    EXPECT_GT(read, 10);
}
