/*
 * Builds one small set of word records over a Shift-JIS source and translation, then writes it to
 * a property list file by two routes. One route lays the words out as text and hands that to the
 * stream writer; the other builds a value tree for the writer to serialise. Both files are read
 * back raw and compared byte for byte.
 */
#include "engine/driver/ResultOutput.h"

#include "platform/MacJapanese.h"
#include "platform/PlistStreamWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::PlistLayout;
using platform::PlistStreamWriter;
using platform::PlistValue;

namespace {

// EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void.
std::string resultSjis(std::u32string_view text) {
    auto encoded = platform::macjapanese::encode(text);
    EXPECT_TRUE(encoded.complete);
    return encoded.bytes;
}

std::string resultFileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The word dictionaries laid out straight into the document and those made as values and then
// written must be the same bytes: the translate job writes the one, the alternate job the other.
TEST(ResultOutput, LaidOutWordsAreTheWordsWritten) {
    // Both texts mix two-byte characters with & and angle brackets, which XML must escape.
    const std::string source = resultSjis(U"The \u51A0\u72B6 artery & <LAD> branches.");
    const std::string translation = resultSjis(U"\u51A0\u72B6\u52D5\u8108 <LAD> & \u679D\u3002");
    std::vector<PostIF> records(4);
    // Offsets count bytes: "The " fills 0 to 3, so 4 with length 4 covers the two kanji.
    records[0].sPtr = 4, records[0].sLen = 4, records[0].sPOS = 211, records[0].sGPOS = 1;
    records[0].rPtr = 0, records[0].rLen = 8, records[0].rPOS = 12, records[0].dID = 30002, records[0].bLen = 6;
    records[0].count = 3;
    records[0].alternatives = {{resultSjis(U"\u51A0\u72B6\u52D5\u8108"), 1}, {"a & <b>", -32768}, {"", 0}};
    records[1].sPtr = 9, records[1].sLen = 6, records[1].rPtr = 9, records[1].rLen = 5, records[1].dID = -1;
    records[2].sPtr = 200, records[2].sLen = 7, records[2].rPtr = 300;  // past the end of both texts
    records[3].sPtr = 5, records[3].sLen = 3, records[3].count = 1;      // starts on a second byte
    records[3].alternatives = {{"x", 7}};

    const fs::path dir = fs::temp_directory_path() / ("result-output-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Four comparisons: with and without the length, each for no words and for all four.
    for (bool withLength : {true, false})
        for (std::size_t n : {std::size_t{0}, records.size()}) {
            const std::vector<PostIF> words(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(n));
            auto write = [&](const fs::path& file, bool laidOut) {
                PlistStreamWriter writer(file);
                writer.beginDict();
                writer.key("PosInf");
                if (laidOut) {
                    std::string xml;
                    // The fragment is built outside the writer, so it has to be told the current
                    // nesting depth.
                    PlistLayout out(xml, writer.depth());
                    layOutPostInfo(out, words, source, translation, withLength);
                    writer.laidOutValue(xml);
                } else {
                    writer.value(PlistValue(postInfoToPlist(words, source, translation, withLength)));
                }
                writer.endDict();
                // Must come before the read below, as the writer is still alive there.
                writer.finish();
                return resultFileBytes(file);
            };
            EXPECT_EQ(write(dir / "laid.plist", true), write(dir / "tree.plist", false))
                << n << " words, dictionary word length " << withLength;
        }
    fs::remove_all(dir);
}

}  // namespace
