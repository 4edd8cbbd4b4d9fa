// The exported book functions, each called through the handle the way every caller uses them.
#include "TestBooks.h"
#include "framework/bookdict/SDicAPI.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <fstream>
#include <atomic>

using namespace bookdict;
using namespace bookdict::test;

namespace {

// Opens a book for the length of a scope. The destructor closes the handle even after a failed
// assertion leaves the test; closing a null handle is accepted. Pass it by reference, as a copy
// would close the same handle again.
struct OpenSDicBook {
    SDICHANDLE h = nullptr;
    explicit OpenSDicBook(const std::filesystem::path& catalog) {
        rc = SDicOpenDictionary(catalog.c_str(), &h, nullptr, false, false, nullptr, false, nullptr);
    }
    ~OpenSDicBook() { SDicCloseDictionary(h); }
    uint32_t rc = 1;
};

std::string exactQuery(std::string_view keyUtf8) { return std::string("\x22\x21") + jis(keyUtf8); }

// Runs a fresh search, not narrowed by earlier hits, and copies each result out by index. The
// copies stay usable after the next search replaces the book's own result.
std::vector<SDICITEMADDRESS> find(SDICHANDLE h, const std::string& query) {
    long hits = 0, first = -1;
    EXPECT_EQ(SDicExecIndexSearch(h, query.c_str(), 0, false, &hits, &first), 0u);
    std::vector<SDICITEMADDRESS> out;
    for (long i = 0; i < hits; ++i) {
        SDICITEMADDRESS item;
        EXPECT_EQ(SDicGetSearchResult(h, uint32_t(i), &item), 0u);
        out.push_back(item);
    }
    return out;
}

// The call hands over a block; Buffer takes charge of it and the bytes are copied into the vector,
// so the caller has nothing to free.
std::vector<uint8_t> body(SDICHANDLE h, const SDICADDRESS& at) {
    char* data = nullptr;
    uint32_t length = 0;
    EXPECT_EQ(SDicGetBodyData(h, &at, &data, &length), 0u);
    Buffer owned(data);
    return std::vector<uint8_t>(data, data + length);
}

// Offset of the first unit `code` at an even offset, or npos.
std::size_t unitOffset(const std::vector<uint8_t>& b, unsigned code) {
    // Book text is made of two-byte units, so the search moves by two. At an odd offset, the
    // second byte of one unit and the first of the next could look like the code. The bound also
    // leaves out a last single byte and copes with an empty vector.
    for (std::size_t i = 0; i + 1 < b.size(); i += 2)
        if ((unsigned(b[i]) << 8 | b[i + 1]) == code) return i;
    return std::string::npos;
}

}  // namespace

TEST(SDicApi, OpenCloseAndBookFacts) {
    EXPECT_EQ(SDicCloseDictionary(nullptr), 0u);

    // The handle starts as a non-null value, so the null check below proves that a failed open
    // clears it.
    SDICHANDLE h = reinterpret_cast<SDICHANDLE>(1);
    EXPECT_NE(SDicOpenDictionary("/nonexistent/CATALOGS", &h, nullptr, false, false, nullptr, false, nullptr), 0u);
    EXPECT_EQ(h, nullptr);
    h = reinterpret_cast<SDICHANDLE>(1);
    // Unlike the normal open, this one reports success for a missing catalog and gives a null
    // handle. Callers must test the handle, not just the return code.
    EXPECT_EQ(SDicOpenDummyDictionary("/nonexistent/CATALOGS", &h, nullptr, false, false, nullptr, false), 0u);
    EXPECT_EQ(h, nullptr);
    ASSERT_EQ(SDicOpenDummyDictionary(sampleBook("MEDICAL").c_str(), &h, nullptr, false, false, nullptr, false), 0u);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(SDicGetDicID(h), 0x1102u);
    SDicCloseDictionary(h);

    OpenSDicBook b(sampleBook("MEDICAL"));
    ASSERT_EQ(b.rc, 0u);
    EXPECT_EQ(SDicGetDicID(b.h), 0x1102u);
    // The book name is in the Mac Japanese encoding, not in the JIS of headwords and bodies, so it
    // has its own conversion.
    EXPECT_EQ(platform::macjapanese::toUtf8(SDicGetDicName(b.h)), "オルヴァンタイド医学用語サンプル");
    uint32_t bits = 0;
    ASSERT_EQ(SDicGetAvailableMethods(b.h, &bits), 0u);
    EXPECT_EQ(bits, 0x001u | 0x002 | 0x020 | 0x080 | 0x100 | 0x800);
    EXPECT_TRUE(SDicIsZenbunSearch(b.h));
    uint32_t first = 0, last = 0;
    SDicGetHonbunBlockInformation(b.h, &first, &last);
    EXPECT_GT(first, 0u);  // the media sections lie before the body
    EXPECT_GE(last, first);
    char* info = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(SDicGetPublisherInfo(b.h, &info, &length), 0u);
    Buffer owned(info);
    // The publisher text is taken by its length, not up to a zero byte.
    EXPECT_EQ(platform::macjapanese::toUtf8(std::string(info, length)), "Orvantide 医学用語サンプル編集室");
    EXPECT_EQ(SDicGetPublisherVersion(b.h), 1);
    // minor starts at 9 because the expected value is 0; a call that didn't store it would fail
    // the check.
    uint32_t type = 0, major = 0, minor = 9;
    ASSERT_EQ(SDicGetContentType(b.h, &type), 0u);
    EXPECT_EQ(type, 2u);
    ASSERT_EQ(SDicGetDataSpecVersion(b.h, &major, &minor), 0u);
    EXPECT_EQ(major, 0x00020001u);
    EXPECT_EQ(minor, 0u);
}

TEST(SDicApi, BadCatalogLeavesABookThatIsNotOpen) {
    TempDir dir;
    // The whole book is copied first, since the test damages the catalog and the sample is shared
    // with the other tests.
    std::filesystem::copy(sampleBook("MEDICAL").parent_path(), dir.path(), std::filesystem::copy_options::recursive);
    {
        // Opening for both reading and writing keeps the contents, so just the first eight bytes
        // are replaced. The inner scope closes the stream, which puts the change on disk before
        // the book is opened.
        std::fstream f(dir.path() / "CATALOGS", std::ios::in | std::ios::out | std::ios::binary);
        f.write("XXXXXXXX", 8);
    }
    SDICHANDLE h = nullptr;
    EXPECT_NE(SDicOpenDictionary((dir.path() / "CATALOGS").c_str(), &h, nullptr, false, false, nullptr, false, nullptr),
              0u);
    EXPECT_EQ(h, nullptr);
}

TEST(SDicApi, IconImages) {
    // With neither icon asked for, the call succeeds whether or not the catalog exists. Once an
    // icon is wanted, a missing catalog is an error, as the last check shows.
    EXPECT_EQ(SDicGetDicIconInformation(sampleBook("MEDICAL").c_str(), nullptr, nullptr), 0u);
    EXPECT_EQ(SDicGetDicIconInformation("/nonexistent/CATALOGS", nullptr, nullptr), 0u);
    uint8_t *large = nullptr, *small = nullptr;
    ASSERT_EQ(SDicGetDicIconInformation(sampleBook("MEDICAL").c_str(), &large, &small), 0u);
    Buffer a(reinterpret_cast<char*>(large)), b(reinterpret_cast<char*>(small));
    QImage big, little;
    // A BMP file holds its own size as a little-endian number at offset 2, which is how the length
    // is known here: the call returns none.
    ASSERT_TRUE(big.loadFromData(large, int(Little2BigUL(large + 2)), "BMP"));
    ASSERT_TRUE(little.loadFromData(small, int(Little2BigUL(small + 2)), "BMP"));
    EXPECT_EQ(big.size(), QSize(32, 32));
    EXPECT_EQ(little.size(), QSize(16, 15));
    EXPECT_EQ(SDicGetDicIconInformation("/nonexistent/CATALOGS", &large, nullptr), 0x80041004u);
}

TEST(SDicApi, SearchHeadwordsBodiesAndNeighbours) {
    OpenSDicBook b(sampleBook("MEDICAL"));
    ASSERT_EQ(b.rc, 0u);
    auto hits = find(b.h, exactQuery("狭心症"));
    ASSERT_EQ(hits.size(), 1u);
    SDICITEMADDRESS out;
    // There is one hit, so index 1 is the first that is out of range.
    EXPECT_EQ(SDicGetSearchResult(b.h, 1, &out), 0x80000016u);

    char* text = nullptr;
    uint16_t length = 0;
    ASSERT_EQ(SDicGetHeadword(b.h, &hits[0].headword, &text, &length, false), 0u);
    // As in the engine, the length counts two bytes after the text.
    EXPECT_EQ(utf8OfJis(std::string_view(text, length - 2)), "狭心症【きょうしんしょう】");
    char* shortened = nullptr;
    // The limit of 3 counts characters, not bytes: the three kept take six bytes. The result is a
    // new block without a length, so strlen measures it, and both blocks must be freed.
    ASSERT_EQ(SDicTruncateHeadword(b.h, text, &shortened, 3), 0u);
    EXPECT_EQ(utf8OfJis(std::string_view(shortened, std::strlen(shortened))), "狭心症");
    std::free(shortened);
    std::free(text);

    auto here = body(b.h, hits[0].body);
    EXPECT_NE(utf8OfJis(std::string(here.begin(), here.end())).find("一過性の心筋虚血による胸痛。"), std::string::npos);

    SDICADDRESS next, back, znext, zback;
    ASSERT_EQ(SDicGetNextEntryAddress(b.h, &hits[0].body, &next), 0u);
    // Stepping forward and then back must give the starting address again, for the plain calls and
    // for the Zenbun pair below.
    ASSERT_EQ(SDicGetPrevEntryAddress(b.h, &next, &back), 0u);
    EXPECT_EQ(back.dwBlock, hits[0].body.dwBlock);
    EXPECT_EQ(back.dwOffset, hits[0].body.dwOffset);
    ASSERT_EQ(SDicGetZenbunNextEntryAddress(b.h, &hits[0].body, &znext), 0u);
    ASSERT_EQ(SDicGetZenbunPrevEntryAddress(b.h, &znext, &zback), 0u);
    EXPECT_EQ(zback.dwOffset, hits[0].body.dwOffset);
    // The lambda keeps one vector, so both iterators come from it. Calling body twice would pair
    // iterators of two different vectors.
    auto nextBody = utf8OfJis([&] { auto v = body(b.h, znext); return std::string(v.begin(), v.end()); }());
    EXPECT_NE(nextBody.find("心臓のポンプ機能の低下"), std::string::npos);

    char* raw = nullptr;
    ASSERT_EQ(SDicReadData(b.h, &hits[0].body, 4, &raw), 0u);
    // Reading at a body address gives the same bytes that the body itself starts with.
    EXPECT_EQ(std::memcmp(raw, here.data(), 4), 0);
    std::free(raw);

    EXPECT_EQ(SDicIsValidAddress(b.h, &hits[0].body, 0), 0u);
    SDICADDRESS nowhere{900000, 0};
    EXPECT_EQ(SDicIsValidAddress(b.h, &nowhere, 0), 0x80041011u);

    char* menu = nullptr;
    uint32_t menuLength = 0;
    bool more = true;
    // A null address asks for the book's top menu.
    ASSERT_EQ(SDicGetMenuData(b.h, nullptr, &menu, &menuLength, &more), 0u);
    EXPECT_NE(utf8OfJis(std::string(menu, menuLength)).find("循環器・呼吸器・消化器"), std::string::npos);
    std::free(menu);
    // This book has no color menu, and the call says so with an error code, not with empty data.
    EXPECT_EQ(SDicGetColorMenuData(b.h, nullptr, &menu, &menuLength), 0x8004100Cu);

    // Without key comparison every entry the index walk meets is a hit.
    EXPECT_EQ(SDicSetKillCompare(b.h, true), 0u);
    EXPECT_GT(find(b.h, exactQuery("狭心症")).size(), 1u);
    // The switch stays on for the handle until it is cleared; without this line the last search
    // would again return more than one hit.
    SDicSetKillCompare(b.h, false);
    EXPECT_EQ(find(b.h, exactQuery("狭心症")).size(), 1u);
}

TEST(SDicApi, MultiSearchBlocks) {
    OpenSDicBook b(sampleBook("MEDICAL"));
    uint16_t count = 0;
    ASSERT_EQ(SDicGetMultiSearchCount(b.h, &count), 0u);
    EXPECT_EQ(count, 1);
    char* name = nullptr;
    ASSERT_EQ(SDicGetMultiSearchName(b.h, 0, &name), 0u);
    EXPECT_EQ(platform::macjapanese::toUtf8(name), "分野と用語");
    std::free(name);
    uint8_t entries = 0;
    ASSERT_EQ(SDicGetMultiSearchEntryCount(b.h, 0, &entries), 0u);
    EXPECT_EQ(entries, 2);
    char* label = nullptr;
    // Starts as true so that the false expected for entry 1 must come from the call.
    bool candidates = true;
    ASSERT_EQ(SDicGetMultiSearchEntryInfo(b.h, 0, 1, &label, &candidates), 0u);
    EXPECT_FALSE(candidates);
    std::free(label);
    SDICMULTIREFLIST* list = nullptr;
    // Two different failures: entry 1 exists but has no candidate list, while entry 7 is not one
    // of the two entries and counts as a bad argument.
    EXPECT_EQ(SDicGetMultiSearchReferenceList(b.h, 0, 1, &list), 0x80041012u);
    EXPECT_EQ(SDicGetMultiSearchReferenceList(b.h, 0, 7, &list), 0x80000016u);
}

TEST(SDicApi, GaijiComesOutAsABitmapQtReads) {
    OpenSDicBook b(sampleBook("MEDICAL"));
    EXPECT_EQ(SDicCustomCharCodeNumber(b.h, true), 2);
    EXPECT_EQ(SDicStartCharCodeNumber(b.h, true), 0xA121);
    EXPECT_EQ(SDicCustomCharCodeNumber(b.h, false), 0);
    // The index is the distance from the start code: 0xA122 is 0xA121 + 1, so 1. With two glyphs
    // 0xA123 is past the end and gives -1.
    EXPECT_EQ(SDicCustomCharCodeToIndex(b.h, true, 0xA122), 1);
    EXPECT_EQ(SDicCustomCharCodeToIndex(b.h, true, 0xA123), -1);

    uint8_t* bitmap = nullptr;
    ASSERT_EQ(SDicGetCustomCharacterBitmap(b.h, true, 0xA121, 16, &bitmap), 0u);
    Buffer owned(reinterpret_cast<char*>(bitmap));
    uint32_t size = Little2BigUL(bitmap + 2);
    // The headers take 14 + 40 bytes and the two palette entries 8, together 62. A row of 16
    // one-bit pixels needs 2 bytes but BMP pads rows to 4, so 16 rows add 64 and the file is 126
    // bytes.
    EXPECT_EQ(size, 62u + 4 * 16);
    QImage image;
    ASSERT_TRUE(image.loadFromData(bitmap, int(size), "BMP"));
    EXPECT_EQ(image.size(), QSize(16, 16));
    // The first glyph row of the font is empty (white); its second row starts with ink at x = 5.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(5, 1), QColor(Qt::black));

    uint8_t raw[64];
    uint16_t rawLength = 0;
    ASSERT_EQ(SDicGetRawCustomCharacterBitmap(b.h, true, 0xA121, 16, raw, &rawLength), 0u);
    // Raw rows aren't padded: 16 rows of 2 bytes make 32. Byte 2 thus starts the second row, and
    // 0x07 is 00000111 in binary, so the first ink is at x = 5, the same pixel tested in the
    // bitmap above.
    EXPECT_EQ(rawLength, 32);
    EXPECT_EQ(raw[2], 0x07);
    // A glyph size the book doesn't have gets the same bad-argument code as a null output pointer.
    EXPECT_EQ(SDicGetCustomCharacterBitmap(b.h, true, 0xA121, 24, &bitmap), 0x80000016u);
    EXPECT_EQ(SDicGetCustomCharacterBitmap(b.h, true, 0xA121, 16, nullptr), 0x80000016u);
}

TEST(SDicApi, PictureAndSoundOfTheSampleBook) {
    OpenSDicBook b(sampleBook("MEDICAL"));
    auto hits = find(b.h, exactQuery("心筋梗塞"));
    ASSERT_EQ(hits.size(), 1u);
    auto bytes = body(b.h, hits[0].body);

    // Finds the start of the picture reference; the call reads its label and data address from
    // there, so the pointer must stand on the code.
    std::size_t pic = unitOffset(bytes, 0x1F44);
    ASSERT_NE(pic, std::string::npos);
    char* label = nullptr;
    uint32_t labelLength = 0, length = 0;
    uint8_t* data = nullptr;
    ASSERT_EQ(SDicGetPictureData(b.h, bytes.data() + pic, &label, &labelLength, &data, &length), 0u);
    EXPECT_EQ(utf8OfJis(std::string(label, labelLength)), "心電図のＳＴ上昇");
    std::free(label);
    QImage image;
    ASSERT_TRUE(image.loadFromData(data, int(length), "BMP"));
    EXPECT_EQ(image.size(), QSize(20, 10));
    EXPECT_EQ(image.pixelColor(0, 6), QColor(Qt::black));  // "##.#..#.#......." row
    EXPECT_EQ(image.pixelColor(2, 6), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(11, 1), QColor(Qt::black));
    // The two results are released differently: the label with std::free and the picture data with
    // SDicFreeArray. The sound below follows the same rule.
    SDicFreeArray(data);

    // The picture's data address, as the reference gives it, is an address of picture data.
    std::size_t end = unitOffset(std::vector<uint8_t>(bytes.begin() + long(pic), bytes.end()), 0x1F64) + pic;
    // The search for 0x1F64 began at the picture, so it finds the end of this reference and not of
    // an earlier one. After that code come four BCD bytes of block and two of offset; in BCD the
    // bytes 00 00 12 34 read as the decimal number 1234.
    SDICADDRESS at{GFnBCD2DWORD(bytes.data() + end + 2, 4), GFnBCD2DWORD(bytes.data() + end + 6, 2)};
    // The last argument picks the kind of data the address must belong to: 1 here for pictures, 0
    // for body text in the earlier test.
    EXPECT_EQ(SDicIsValidAddress(b.h, &at, 1), 0u);

    std::size_t snd = unitOffset(bytes, 0x1F4A);
    ASSERT_NE(snd, std::string::npos);
    ASSERT_EQ(SDicGetStreamData(b.h, bytes.data() + snd, &label, &labelLength, &data, &length), 0u);
    EXPECT_EQ(utf8OfJis(std::string(label, labelLength)), "心音");
    std::free(label);
    ASSERT_EQ(length, 44u + 2205);
    EXPECT_EQ(std::memcmp(data, "RIFF", 4), 0);
    // A RIFF size leaves out the eight bytes before its own contents: 44 + 2205 - 8 = 2241, the
    // same as 2205 + 36.
    EXPECT_EQ(Little2BigUL(data + 4), 2205u + 36);
    EXPECT_EQ(std::memcmp(data + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(Little2BigUS(data + 20), 1);        // PCM
    EXPECT_EQ(Little2BigUS(data + 22), 1);        // mono
    EXPECT_EQ(Little2BigUL(data + 24), 22050u);   // format word 0x0111
    EXPECT_EQ(Little2BigUS(data + 34), 8);        // bits per sample
    EXPECT_EQ(std::memcmp(data + 36, "data", 4), 0);
    EXPECT_EQ(Little2BigUL(data + 40), 2205u);

    TempDir dir;
    auto wav = dir.path() / "murmur.wav";
    {
        // The scope closes the stream, so the file is complete when the external program reads it.
        std::ofstream f(wav, std::ios::binary);
        f.write(reinterpret_cast<const char*>(data), length);
    }
    SDicFreeArray(data);
    // With -b the program prints its verdict without the path, so a file name can't satisfy the
    // text checks below.
    std::string command = "/usr/bin/file -b '" + wav.string() + "'";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[256] = {};
    // popen starts a shell and can succeed even when the program is not installed; the missing
    // output line is then what stops the test.
    ASSERT_NE(std::fgets(line, sizeof line, p), nullptr);
    pclose(p);
    std::string verdict = line;
    EXPECT_NE(verdict.find("WAVE audio"), std::string::npos) << verdict;
    EXPECT_NE(verdict.find("8 bit, mono 22050 Hz"), std::string::npos) << verdict;
}

TEST(SDicApi, MovieReferences) {
    OpenSDicBook b(sampleBook("MEDICAL"));
    // 0x1F39, movie 1234, 2 bytes, four values, padding to 22, file name, label from 46.
    std::vector<uint8_t> ref = {0x1F, 0x39, 0x12, 0x34, 0, 0, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04};
    // Offsets matter here: the zeros fill the reference up to 22, where the file name is expected.
    ref.resize(22, 0);
    const char name[] = "MOV12345.MOV";
    // Copies the 12 characters without the terminator. They end at 34, and the spaces that follow
    // bring the label to offset 46.
    ref.insert(ref.end(), name, name + 12);
    ref.resize(46, 0x20);
    std::string labelJis = jis("手技");
    ref.insert(ref.end(), labelJis.begin(), labelJis.end());
    // 0x1F59 ends the label, which has no length of its own in the reference.
    ref.push_back(0x1F);
    ref.push_back(0x59);
    char *file = nullptr, *label = nullptr;
    uint32_t fileLength = 0, labelLength = 0, v[4] = {};
    ASSERT_EQ(SDicGetMovieFileName(b.h, ref.data(), &file, &fileLength, &label, &labelLength, &v[0], &v[1], &v[2],
                                   &v[3]),
              0u);
    EXPECT_EQ(std::string(file, fileLength), "MOV12345.MOV");
    EXPECT_EQ(utf8OfJis(std::string(label, labelLength)), "手技");
    // Each value is two bytes, high byte first: 00 01 gives 1 and 00 04 gives 4.
    EXPECT_EQ(v[0], 1u);
    EXPECT_EQ(v[3], 4u);
    std::free(file);
    std::free(label);
    ref[2] = 0x09;  // movie 934: outside 1000 to 1999
    EXPECT_EQ(SDicGetMovieFileName(b.h, ref.data(), &file, &fileLength, &label, &labelLength, &v[0], &v[1], &v[2],
                                   &v[3]),
              0x80041001u);
    // file still held the address freed above, so null shows that a failing call clears it. A
    // caller that frees its outputs afterwards then doesn't free the old block twice.
    EXPECT_EQ(file, nullptr);
    // Success alone doesn't mean that a movie was found; the caller has to look at the outputs.
    ref[1] = 0x3A;  // not a movie reference: nothing, and success
    EXPECT_EQ(SDicGetMovieFileName(b.h, ref.data(), &file, &fileLength, &label, &labelLength, &v[0], &v[1], &v[2],
                                   &v[3]),
              0u);
}

TEST(SDicApi, HandlesSearchOnDifferentThreads) {
    // Search state, the "entry shorter than the key" flag included, belongs to each book.
    OpenSDicBook word(sampleBook("WORDBOOK")), med(sampleBook("MEDICAL"));
    ASSERT_EQ(word.rc, 0u);
    ASSERT_EQ(med.rc, 0u);
    // The threads only count mismatches, and the main thread checks the total once both are done.
    // The counter is atomic because both may raise it at the same time.
    std::atomic<int> failures{0};
    // The query is passed by value, so each thread owns its string. The counter is shared by
    // reference and must outlive the threads.
    auto run = [&](SDICHANDLE h, std::string query, std::size_t expected) {
        for (int i = 0; i < 200; ++i) {
            long hits = 0, first = 0;
            if (SDicExecIndexSearch(h, query.c_str(), 0, false, &hits, &first) != 0 || std::size_t(hits) != expected)
                ++failures;
        }
    };
    // One thread runs an exact search that must find 1 entry, the other a search by beginning that
    // must find 2, each 200 times. If the books shared search state, a count would be expected to
    // go wrong in some round.
    std::thread a(run, word.h, exactQuery("apple"), 1);
    std::thread c(run, med.h, std::string("\x22\x22") + jis("心"), 2);
    // Both joins must come before the counter is read and before the books are closed at the end
    // of the scope.
    a.join();
    c.join();
    EXPECT_EQ(failures.load(), 0);
}
