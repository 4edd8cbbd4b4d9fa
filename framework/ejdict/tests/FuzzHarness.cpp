/*
 * Runs the dictionary library on files cut out of one byte string, and packs folders into such
 * strings. Both directions share one layout: for each name in kFiles, in order, a 32-bit length in
 * host order and then the bytes. Running an input writes the files, opens the library and calls
 * its searches with fixed keys, disposing of the results without checking them. The packer for
 * user dictionaries first has the library write some entries, then packs the folder.
 */
#include "FuzzHarness.h"

#include "framework/ejdict/DictionaryLibrary.h"
#include "framework/ejdict/UserDictionary.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace ejdict::fuzz {

namespace {

// A packed file is known only by its position, so reordering this list changes what existing
// inputs mean. Entries 0 to 12 are the main library, 13 to 15 the English user dictionary and 16
// to 20 the Japanese one; the constants below depend on these bounds.
const char* const kFiles[] = {
    "ej.dic", "ej.ix3", "ej.idx", "hase.ix3", "hase.idx", "katu.dic", "katu.ix3", "katu.idx",
    "je.dic", "je.ix3", "je.idx", "ke.ix3", "ke.idx",
    "uej.dic", "uej.ix3", "uej.idx",
    "uje.dic", "ukna.ix3", "ukji.ix3", "ukna.idx", "ukji.idx",
};
constexpr std::size_t kUserEnglishEnd = 16, kAllFiles = 21;

void drop(Handle h) {
    if (h) DisposeHandle(h);
}

}  // namespace

void runLibraryInput(const std::uint8_t* data, std::size_t size, const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::size_t at = 0, present = 0;
    for (std::size_t f = 0; f < kAllFiles; ++f) {
        auto path = folder / kFiles[f];
        // Removed even when the input has nothing for this file, so that leftovers of an earlier
        // run in the folder cannot affect this one. For the same reason the loop continues, rather
        // than stops, once the input is used up.
        std::filesystem::remove(path);
        if (at + 4 > size) continue;
        std::uint32_t len;
        std::memcpy(&len, data + at, 4);
        at += 4;
        // A length beyond the end is cut to what is left: 100 declared with 10 bytes remaining
        // writes 10. The check above keeps `at` within size, so the subtraction cannot wrap.
        std::size_t n = len < size - at ? len : size - at;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data + at), static_cast<std::streamsize>(n));
        at += n;
        present = f + 1;
    }
    std::string base = folder.string() + "/", user = base + "u";
    // The prefix "u" turns ej.dic into uej.dic. A user dictionary is offered only if the input
    // reached the last file of its group: with 16 files present the English one is used and the
    // Japanese one is not.
    const char* userE = present >= kUserEnglishEnd ? user.c_str() : nullptr;
    const char* userJ = present >= kAllFiles ? user.c_str() : nullptr;
    if (InitAPI(base.c_str(), userE, userJ) == 1) {
        const char* english[] = {"a", "ab", "abc", "apple", "apples", "happily", "colour", "Rock & Roll", "x"};
        const char* japanese[] = {"\x82\xA9", "\x82\xA9\x82\xAB", "\x83\x4A\x83\x4C\x83\x6D", "\x8A\x60",
                                  "\x8A\x60\x8A\x60", "\x82\xE8\x82\xF1\x82\xB2"};
        for (unsigned char sel = 1; sel <= 3; ++sel) {
            for (const char* k : english) {
                for (unsigned char mode = 0; mode <= 2; ++mode) {
                    // The searches take a writable char*, so each call gets its own copy of the
                    // key.
                    std::string key = k;
                    unsigned long n = 0;
                    Handle h = nullptr;
                    SerchMidasiE(key.data(), mode, &n, &h, sel);
                    drop(h);
                }
                for (unsigned char filter : {0, 3, 4, 5}) {
                    std::string key = k;
                    unsigned long n = 0;
                    Handle h = nullptr;
                    SerchImiE(key.data(), nullptr, filter, &n, &h, sel);
                    drop(h);
                }
            }
            for (const char* k : japanese) {
                std::string key = k;
                unsigned long n = 0;
                Handle h = nullptr;
                SerchMidasiJ(key.data(), &n, &h, sel);
                drop(h);
                for (unsigned char filter : {0, 4, 5}) {
                    key = k;
                    SerchImiJ(key.data(), nullptr, filter, &n, &h, sel);
                    drop(h);
                }
            }
        }
        // The user dictionaries' own searches, with and without the exact-headword filter.
        auto searchUser = [](auto search, const char* k) {
            // Two copies, so that a write through one argument could not change the other.
            std::string key = k, exact = k;
            unsigned short count = 0;
            for (char* filter : {static_cast<char*>(nullptr), exact.data()}) {
                Handle h = nullptr;
                search(key.data(), filter, &count, &h);
                drop(h);
            }
        };
        if (userE)
            for (const char* k : english) searchUser(SerchUserDicE, k);
        if (userJ)
            for (const char* k : japanese) searchUser(SerchUserDicJ, k);
    }
    EndAPI();
}

std::string packLibraryInput(const std::filesystem::path& folder) {
    std::string out;
    for (const char* name : kFiles) {
        std::ifstream in(folder / name, std::ios::binary);
        // Stopping at the first gap keeps later files from sliding into the wrong position. A
        // folder with only the 13 main files therefore packs to 13 entries, and running that input
        // opens no user dictionary.
        if (!in) break;
        std::string bytes{std::istreambuf_iterator<char>(in), {}};
        auto len = static_cast<std::uint32_t>(bytes.size());
        out.append(reinterpret_cast<const char*>(&len), 4);
        out += bytes;
    }
    return out;
}

std::string packLibraryWithUserDictionaries(const std::filesystem::path& library, const std::filesystem::path& work) {
    std::filesystem::create_directories(work);
    // Clears the user files as well, so the entries added below do not join those of an earlier
    // run.
    for (std::size_t f = 0; f < kAllFiles; ++f) std::filesystem::remove(work / kFiles[f]);
    // 16 - 3 = 13, so only the main library is copied; the user files are left to the AddUserDic
    // calls.
    for (std::size_t f = 0; f < kUserEnglishEnd - 3; ++f)
        std::filesystem::copy_file(library / kFiles[f], work / kFiles[f], std::filesystem::copy_options::overwrite_existing);
    const std::string base = work.string() + "/", user = base + "u";
    if (InitAPI(base.c_str(), user.c_str(), user.c_str()) == 1) {
        // Shift-JIS: りんご, ロックが好きだ。, かき, 柿, 例文です。
        std::string apple = "apple", ringo = "\x82\xE8\x82\xF1\x82\xB2", rock = "rock & roll",
                    example = "I like rock & roll.", exampleJ = "\x83\x8D\x83\x62\x83\x4E\x82\xAA\x8D\x44\x82\xAB\x82\xBE\x81\x42";
        // The entry structures hold plain pointers into these local strings and arrays, which must
        // stay alive and unchanged until the add calls return.
        yourei pair{example.data(), exampleJ.data()};
        yourei* pairs[] = {&pair};
        add_dic_e word{apple.data(), 1, 1, ringo.data(), nullptr, 0, nullptr, nullptr};
        add_dic_e phrase{rock.data(), 1, 1, ringo.data(), nullptr, 1, pairs, nullptr};
        AddUserDicE(&word);
        AddUserDicE(&phrase);
        std::string kaki = "\x82\xA9\x82\xAB", kanji = "\x8A\x60", persimmon = "persimmon",
                    sentence = "An example.", sentenceJ = "\x97\xe1\x95\xb6\x82\xc5\x82\xb7\x81\x42";
        yourei use{sentence.data(), sentenceJ.data()};
        yourei* uses[] = {&use};
        add_dic_j entry{kaki.data(), kanji.data(), persimmon.data(), 1, uses, 1, uses, nullptr, nullptr};
        AddUserDicJ(&entry);
    }
    EndAPI();
    // Packed after EndAPI(), so the files are read once the library has been shut down.
    return packLibraryInput(work);
}

}  // namespace ejdict::fuzz
