/*
 * Writes small books into temporary folders with writer::BookWriter, opens them again and checks
 * what the dictionary object reports. smallBook supplies the usual base, a body and an index,
 * which a test extends through a callback or alters byte by byte with readAll and writeAll.
 * Opening has two results that are checked apart, the return code and isOpen(), since a book can
 * stay closed although the code is 0. The later tests cover the folders sections are looked up in,
 * header values, icons, multi search names and a section list read from the book itself.
 */
#include "TestBooks.h"

#include "framework/bookdict/BookLayout.h"
#include "platform/ByteCursor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>

using namespace bookdict;
using namespace bookdict::test;
using namespace bookdict::layout;

namespace {

// A file that cannot be read gives an empty vector, not an error.
std::vector<uint8_t> readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
void writeAll(const std::filesystem::path& p, const std::vector<uint8_t>& b) {
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // a caller opens the book again. Truncation matters for the cases that make the catalog
    // shorter.
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// A book with a body, an index and whatever `extra` adds.
std::filesystem::path smallBook(const std::filesystem::path& folder,
                                const std::function<void(writer::BookWriter&)>& extra = {}) {
    writer::BookWriter w(folder);
    w.titleSjis = sjis("小さな本");
    w.bookID = 0x42;
    // nextBlock() is taken before anything is added, so the address entry() returns fits the
    // section only if the body is added first. The damage cases rely on the same order: the body's
    // record lies at 128 and the index's at 128 + 48.
    writer::BodyText body(w.nextBlock());
    body.unit(0x1F02);
    auto at = body.entry(jis("いぬ"), {jis("犬")});
    body.unit(0x1F03);
    w.addSection(0x0000, "HONMON", body.bytes());
    writer::IndexSpec spec;
    spec.kind = 0x30;
    spec.keys = {{jis("いぬ"), at, at, {}}};
    w.addIndex("KANA", spec);
    if (extra) extra(w);
    return w.finish();
}

}  // namespace

TEST(Catalog, DamagedOrMissingCatalogs) {
    TempDir dir;
    auto catalog = smallBook(dir.path());
    // Starts at 1, so the 0 expected below must have been written by openBook.
    uint32_t rc = 1;
    EXPECT_TRUE(openBook(catalog, &rc)->isOpen());
    EXPECT_EQ(rc, 0u);

    auto bytes = readAll(catalog);
    // The header takes 128 bytes and a record 48, so a size of 100 ends inside the header and 128
    // + 48 + 20 inside the second record. A wrong magic or a short header leaves the book closed
    // with code 0, which is why code and state are listed separately.
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        uint32_t rc;
        bool open;
    } cases[] = {
        {"bad magic", [](auto& b) { b[0] = 'X'; }, 0, false},
        {"short header", [](auto& b) { b.resize(100); }, 0, false},
        {"records cut short", [](auto& b) { b.resize(128 + 48 + 20); }, SDIC_ERR_STRUCTURE, false},
        {"more records than present", [](auto& b) { b[catalog::kRecordCount + 1] = 9; }, SDIC_ERR_STRUCTURE, false},
        {"body section dropped", [](auto& b) { b[128 + catalog::kRecName] = 'X'; }, SDIC_ERR_NO_BODY, false},
        {"section named outside the folder",
         [](auto& b) {
             // The array holds 8 bytes with its closing zero; 7 are copied, matching the length
             // byte. The record changed is the second one, KANA, so the body is still found and
             // the book opens.
             const char name[] = "../KANA";
             b[128 + 48 + catalog::kRecNameLength] = 7;
             std::memcpy(&b[128 + 48 + catalog::kRecName], name, 7);
         },
         0, true},
        {"title length beyond its field", [](auto& b) { b[catalog::kTitleLength] = 255; }, 0, true},
    };
    for (const auto& c : cases) {
        // A fresh copy per case keeps the damage from adding up.
        auto damaged = bytes;
        c.damage(damaged);
        writeAll(catalog, damaged);
        // Without this, a message left by the case before could satisfy the check on
        // lastFileDataError().
        platform::clearFileDataError();
        auto book = openBook(catalog, &rc);
        EXPECT_EQ(rc, c.rc) << c.what;
        EXPECT_EQ(book->isOpen(), c.open) << c.what;
        // A catalog that cannot be opened says which file it was.
        if (!c.open) {
            EXPECT_THAT(platform::lastFileDataError(), ::testing::StartsWith(catalog.string() + ": ")) << c.what;
        }
        uint32_t bits;
        if (!c.open) {
            EXPECT_EQ(book->Fn_GetAvailableMethods(&bits), SDIC_ERR_NOT_OPEN) << c.what;
            // The 5 is there to be overwritten: a refused search must still set the count to 0.
            long count = 5, first = 5;
            EXPECT_EQ(book->Fn_ExecIndexSearch(jis("◆いぬ").c_str(), 0, false, &count, &first), SDIC_ERR_NOT_OPEN);
            EXPECT_EQ(count, 0);
        }
    }
    // The section named "../KANA" is not taken: no exact search.
    writeAll(catalog, bytes);

    // A bare file name, with no directory part, has a return code of its own.
    EXPECT_EQ(openBook("CATALOGS", &rc)->isOpen(), false);
    EXPECT_EQ(rc, SDIC_ERR_NO_FOLDER);
    openBook(dir.path() / "MISSING", &rc);
    // A file that cannot be opened is reported as a base value plus errno.
    EXPECT_EQ(rc, SDIC_ERR_ERRNO_BASE + ENOENT);
    EXPECT_THAT(platform::lastFileDataError(), ::testing::StartsWith((dir.path() / "MISSING").string() + ": "));
    // 1101 characters with the slash: refused as a bad argument, not reported as a missing file.
    openBook("/" + std::string(1100, 'a'), &rc);
    EXPECT_EQ(rc, SDIC_ERR_BAD_ARGUMENT);
    // With the fourth argument true the book opens although its HONMON file has just been deleted.
    // Checks that need the body must come before the deletion.
    auto noBody = std::make_unique<CSPrivateDicV2>();
    std::filesystem::remove(dir.path() / "HONMON");
    EXPECT_EQ(noBody->Fn_OpenDictionary(catalog.c_str(), nullptr, false, true, nullptr, false, nullptr), 0u);
    EXPECT_TRUE(noBody->isOpen());
}

TEST(Catalog, SectionsFoldersAndFonts) {
    // dir holds the book and pictures the picture section. bodies holds the sound file here, and
    // is passed as the second argument of Fn_OpenDictionary.
    TempDir dir, pictures, bodies;
    std::vector<uint8_t> glyph(32, 0x5A);
    auto catalog = smallBook(dir.path(), [&](writer::BookWriter& w) {
        // First and last block are the same, so the section is one block long, the 2048 bytes
        // written to the other folder below.
        w.addRecord(0x00D2, "PICTURE", w.nextBlock(), w.nextBlock());
        w.addFont(0x00F1, "FONT1", 0xA121, {glyph});
        w.addFont(0x00F3, "FONT3", 0xA221, {glyph, glyph});
        w.addFont(0x00F2, "HALF", 0xA121, {std::vector<uint8_t>(16, 1)});
        w.addRecord(0x00F4, "NOFONT", 0, 0);
        w.exinfo["SRCINFO"] = "Publisher";
    });
    // The picture section lives in the alternative folder only.
    writer::BookWriter elsewhere(pictures.path());
    elsewhere.addSection(0x00D2, "PICTURE", std::vector<uint8_t>(2048, 0x33));

    auto book = openBook(catalog);
    ASSERT_TRUE(book->isOpen());
    EXPECT_FALSE(book->Fp_ExistEntry(0x00D2));
    // FONT1 and FONT3 compete for slot 0, and FONT3 is the one that stays.
    EXPECT_EQ(book->fontSlot(0).path, (dir.path() / "FONT3").string());
    EXPECT_EQ(book->fontSlot(0).firstCode, 0xA221);
    EXPECT_EQ(book->fontSlot(0).count, 2);
    EXPECT_TRUE(book->fontSlot(4).present);
    // Body and index. PICTURE is left out because its file is not in this folder, and fonts are
    // kept in slots instead of this list.
    EXPECT_EQ(book->sections().size(), 2u);
    // PICTURE was added straight after the index, so its block is the one following the index's
    // last.
    _SDICADDRESS picture{book->sections().back().lastBlock + 1, 0};

    auto withPictures = std::make_unique<CSPrivateDicV2>();
    ASSERT_EQ(withPictures->Fn_OpenDictionary(catalog.c_str(), nullptr, false, false, pictures.path().c_str(), false,
                                              nullptr),
              0u);
    EXPECT_TRUE(withPictures->Fp_ExistEntry(0x00D2));
    uint8_t b[4];
    EXPECT_TRUE(withPictures->Fp_ReadBook(picture, 4, b));
    EXPECT_EQ(b[0], 0x33);
    // The second argument selects what the address must point at: the same picture address passes
    // for 2 and fails for 3 and 5.
    EXPECT_EQ(withPictures->Fn_IsValidAddress(&picture, 2), 0u);
    EXPECT_EQ(withPictures->Fn_IsValidAddress(&picture, 3), SDIC_ERR_BAD_ADDRESS);
    EXPECT_EQ(withPictures->Fn_IsValidAddress(&picture, 5), SDIC_ERR_BAD_ADDRESS);
    _SDICADDRESS nowhere{9999, 0};
    EXPECT_EQ(withPictures->Fn_IsValidAddress(&nowhere, 1), SDIC_ERR_BAD_ADDRESS);
    EXPECT_EQ(withPictures->Fn_IsValidAddress(nullptr, 1), SDIC_ERR_BAD_ARGUMENT);

    // Sounds likewise come from their alternative folder.
    writer::BookWriter soundBook(dir.path() / "withsound");
    auto sb = soundBook.addSection(0x0000, "HONMON", std::vector<uint8_t>(2048, 0x20));
    soundBook.addRecord(0x00D8, "SOUND", sb.lastBlock + 1, sb.lastBlock + 1);
    auto soundCatalog = soundBook.finish();
    writer::BookWriter sounds(bodies.path());
    // Takes up the first block, so that SOUND gets the same block number here as in the catalog of
    // soundBook. Its zeros also differ from the 0x44 expected below.
    sounds.addSection(0x00D8, "PLACEHOLDER", std::vector<uint8_t>(2048, 0));
    sounds.addSection(0x00D8, "SOUND", std::vector<uint8_t>(2048, 0x44));
    auto withSound = std::make_unique<CSPrivateDicV2>();
    ASSERT_EQ(withSound->Fn_OpenDictionary(soundCatalog.c_str(), bodies.path().c_str(), false, false, nullptr, false,
                                           nullptr),
              0u);
    _SDICADDRESS clip{sb.lastBlock + 1, 10};
    ASSERT_TRUE(withSound->Fp_ReadBook(clip, 4, b));
    EXPECT_EQ(b[0], 0x44);

    // With the sixth argument true a section whose file is missing stays in the list, so it exists
    // but cannot be read.
    auto kept = std::make_unique<CSPrivateDicV2>();
    kept->Fn_OpenDictionary(catalog.c_str(), nullptr, false, false, nullptr, true, nullptr);
    EXPECT_TRUE(kept->Fp_ExistEntry(0x00D2));
    EXPECT_FALSE(kept->Fp_ReadBook(picture, 4, b));
}

TEST(Catalog, BodyFromTheBodyFolder) {
    TempDir dir, bodies;
    writer::BookWriter w(dir.path());
    writer::BodyText body(w.nextBlock());
    body.unit(0x1F02);
    body.entry(jis("ねこ"), {jis("猫")});
    body.unit(0x1F03);
    auto s = w.addSection(0x0000, "HONMON.DIN", body.bytes());
    // The catalog goes on naming HONMON.DIN, while the file is now HONMON.DIC in another folder.
    // Opening has to find it through the last argument.
    std::filesystem::rename(dir.path() / "HONMON.DIN", bodies.path() / "HONMON.DIC");
    auto catalog = w.finish();
    auto book = std::make_unique<CSPrivateDicV2>();
    ASSERT_EQ(book->Fn_OpenDictionary(catalog.c_str(), nullptr, false, false, nullptr, false, bodies.path().c_str()), 0u);
    // Offset 2 passes over the 0x1F02 unit that opens the body.
    EXPECT_EQ(headword(*book, {s.firstBlock, 2}), "ねこ");
    EXPECT_EQ(openBook(catalog)->isOpen(), false);  // no body folder: no body
}

TEST(Catalog, HeaderFacts) {
    TempDir dir;
    auto catalog = smallBook(dir.path());
    auto bytes = readAll(catalog);
    // Bytes put into the catalog against what the book reports. Version 0x00010000 gives minor 2
    // although the byte holds 0, while 0x00020001 gives the byte as stored, 0 or 5. ID 0x67 turns
    // into 0x5E only together with one particular title, and ID 0x59 keeps its number but gets a
    // fixed title.
    struct Case {
        uint32_t version;
        uint8_t minor;
        uint32_t id;
        std::string titleUtf8;
        uint32_t expectMinor, expectId;
        std::string expectTitle;
    } cases[] = {
        {0x00010000, 0, 0x42, "本", 2, 0x42, "本"},
        {0x00020001, 0, 0x42, "本", 0, 0x42, "本"},
        {0x00020001, 5, 0x42, "本", 5, 0x42, "本"},
        {0x00010000, 0, 0x67, "別の本", 2, 0x67, "別の本"},
        {0x00010000, 0, 0x67, "医学英和大辞典第十二版", 2, 0x5E, "医学英和大辞典第十二版"},
        {0x00010000, 0, 0x59, "何でも", 2, 0x59, "総合英和辞典第三版と和英辞典の合本"},
    };
    for (const auto& c : cases) {
        auto b = bytes;
        // Stored with the high byte first: 0x00020001 becomes 00 02 00 01.
        b[8] = uint8_t(c.version >> 24), b[9] = uint8_t(c.version >> 16), b[10] = uint8_t(c.version >> 8), b[11] = uint8_t(c.version);
        b[catalog::kMinorVersion] = c.minor;
        b[catalog::kBookID + 3] = uint8_t(c.id);
        std::string title = sjis(c.titleUtf8);
        // The rest of the old title stays in the field. 本 takes 2 bytes where smallBook wrote 8,
        // so the length must keep the other 6 from showing.
        b[catalog::kTitleLength] = uint8_t(title.size());
        std::memcpy(&b[catalog::kTitle], title.data(), title.size());
        writeAll(catalog, b);
        auto book = openBook(catalog);
        uint32_t major = 0, minor = 0;
        book->Fn_GetDataSpecVersion(&major, &minor);
        EXPECT_EQ(major, c.version);
        EXPECT_EQ(minor, c.expectMinor) << c.version;
        EXPECT_EQ(book->Fn_GetDicID(), c.expectId) << c.titleUtf8;
        EXPECT_EQ(platform::macjapanese::toUtf8(book->Fn_GetDicName()), c.expectTitle);
    }
    // 17 characters of two bytes each in Shift-JIS.
    EXPECT_EQ(fixedTitleOfBook59().size(), 34u);

    // A dummy open reads the header, so the record count is known, but takes over no sections.
    auto dummy = std::make_unique<CSPrivateDicV2>();
    EXPECT_EQ(dummy->Fn_OpenDummyDictionary(catalog.c_str(), nullptr, false, false, nullptr, false), 0u);
    EXPECT_TRUE(dummy->isOpen());
    EXPECT_TRUE(dummy->sections().empty());
    EXPECT_EQ(dummy->recordCount(), 2);
    auto missing = std::make_unique<CSPrivateDicV2>();
    // Returns 0 even for a missing catalog; isOpen() is what tells the difference.
    EXPECT_EQ(missing->Fn_OpenDummyDictionary((dir.path() / "NONE").c_str(), nullptr, false, false, nullptr, false), 0u);
    EXPECT_FALSE(missing->isOpen());
}

TEST(Catalog, IconBitmaps) {
    uint32_t size = 0;
    // The caller owns the bitmap and releases it through FreeDeleter.
    std::unique_ptr<uint8_t, FreeDeleter> large(GFnGetDicIconBitmap(sampleBook("WORDBOOK").c_str(), true, &size));
    ASSERT_TRUE(large);
    // 118 bytes come before the pixels: 14 of file header, 40 of info header and 16 palette
    // colours of 4 bytes. 32 x 32 pixels at 4 bits make the 512.
    EXPECT_EQ(size, 512u + 118);
    EXPECT_EQ(large.get()[0], 'B');
    EXPECT_EQ(large.get()[18], 32);
    EXPECT_EQ(large.get()[28], 4);
    std::unique_ptr<uint8_t, FreeDeleter> small(GFnGetDicIconBitmap(sampleBook("WORDBOOK").c_str(), false, &size));
    ASSERT_TRUE(small);
    // 15 rows of 8 bytes make 120.
    EXPECT_EQ(size, 120u + 118);
    EXPECT_EQ(small.get()[22], 15);
    EXPECT_EQ(small.get()[54 + 4 * 15], 255);  // white, the last colour of the palette
    TempDir dir;
    EXPECT_EQ(GFnGetDicIconBitmap(smallBook(dir.path()).c_str(), true), nullptr);  // no icon stored
    EXPECT_EQ(GFnGetDicIconBitmap((dir.path() / "NONE").c_str(), true), nullptr);
}

TEST(Catalog, MultiSearchNames) {
    TempDir dir;
    auto catalog = smallBook(dir.path(), [](writer::BookWriter& w) {
        w.addMultiSearch("M0", {{jis("ひとつ"), {}}});
        w.addMultiSearch("M1", {});
        // The number in the key counts from 0, so MUL1NAME names the second search. The built-in
        // name used for the first one counts from 1.
        w.exinfo["MUL1NAME"] = "Second";
    });
    auto book = openBook(catalog);
    uint16_t count = 0;
    book->Fn_GetMultiSearchCount(&count);
    ASSERT_EQ(count, 2);
    char* name = nullptr;
    ASSERT_EQ(book->Fn_GetMultiSearchName(0, &name), 0u);
    // Buffer takes over the string, which leaves name free for the next call.
    Buffer a(name);
    EXPECT_EQ(platform::macjapanese::toUtf8(name), "複合検索1");
    ASSERT_EQ(book->Fn_GetMultiSearchName(1, &name), 0u);
    Buffer b(name);
    EXPECT_STREQ(name, "Second");
    EXPECT_EQ(book->Fn_GetMultiSearchName(2, &name), SDIC_ERR_BAD_ARGUMENT);
    uint8_t entries = 0;
    EXPECT_EQ(book->Fn_GetMultiSearchEntryCount(0, &entries), 0u);
    EXPECT_EQ(entries, 1);
    // Written over the first book in the same folder. With no multi search at all the code differs
    // from the one for an index out of range.
    auto plain = openBook(smallBook(dir.path()));
    EXPECT_EQ(plain->Fn_GetMultiSearchName(0, &name), SDIC_ERR_NOT_AVAILABLE);
}

TEST(Catalog, SectionListFromAnIndexTableInTheBook) {
    TempDir dir;
    std::vector<uint8_t> table(2048, 0);
    // Numbers have their high byte first, hence the count's low byte at 1. An entry is 16 bytes:
    // kind at +0, first block at +2, number of blocks at +6 and flags at +11. Block 5 with a
    // length of 3 ends at 5 + 3 - 1 = 7.
    table[1] = 2;  // two entries from offset 16
    table[16] = 0x00, table[18 + 3] = 5, table[22 + 3] = 3;             // body: blocks 5 to 7
    table[32] = 0x30, table[34 + 3] = 8, table[38 + 3] = 1, table[43] = 0x40;  // kana index: block 8, flags A
    writer::BookWriter w(dir.path());
    auto s = w.addSection(0x0000, "TABLE", table);
    auto book = openBook(w.finish());
    // The table's two entries replace the list from the catalog, which held TABLE alone.
    ASSERT_EQ(book->Fp_InitEntryInfo(s.firstBlock), 0u);
    ASSERT_EQ(book->sections().size(), 2u);
    EXPECT_EQ(book->sections()[0].lastBlock, 7u);
    EXPECT_EQ(book->sections()[1].kind(), 0x30);
    EXPECT_EQ(book->sections()[1].flagsA, 0x40);
    EXPECT_EQ(book->Fp_InitEntryInfo(999), SDIC_ERR_READ);
}
