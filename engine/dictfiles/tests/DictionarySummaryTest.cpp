/*
 * Checks that the blank count stored in a summary beside a compiled dictionary answers for the
 * file only while the summary still describes it, and that the file is counted again otherwise.
 * The tests build small dictionaries in a temporary directory, have the summary written, then
 * alter the summary or the dictionary and open the file anew. A correct summary gives the same
 * number as a count, so a false 9 is planted against the real 2 where a test must tell which of
 * them answered. The last test reads installed dictionaries instead of built ones and needs the
 * sample installation in place.
 */
#include "engine/dictfiles/DictionarySummary.h"

#include "engine/dictfiles/tests/DictFileFixture.h"
#include "platform/Paths.h"
#include "platform/testing/support/TempDir.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace dictfile;
using namespace dictfile::testing;

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A compiled file whose longest headword holds two blanks, written to `path`.
template <class Format>
void WriteDictionary(const std::string& path) {
    // The headwords hold 2, 1 and 0 blanks, so a true count answers 2. Changing these entries
    // changes the expected figures in the tests below, and the slot count of 3.
    const std::vector<unsigned char> bytes =
        Build<Format>(Parse("@ in vitro fertilisation\npos N\n@ well known\npos ADJ\n@ patient\npos N\n"));
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                   std::streamsize(bytes.size()));
}

template <class Format>
int LongestKeyBlanksOf(const std::string& path) {
    // A new reader is built for every call, so the answer reflects the file and its summary as
    // they are on disk at that moment.
    return CompiledDictionaryFile<Format>(::open(path.c_str(), O_RDONLY), path).LongestKeyBlanks();
}

// The summary beside `path` with one line replaced.
void EditSummary(const std::string& path, const std::string& key, const std::string& value) {
    std::string text = ReadText(DictionarySummaryPath(path));
    // The line break in front and the blank behind tie the match to a whole key at the start of a
    // line. The first line of a summary has no line break before it and so cannot be edited this
    // way.
    const std::size_t at = text.find("\n" + key + " ");
    // A failed ASSERT returns from this helper only; the calling test is marked as failed but goes
    // on.
    ASSERT_NE(at, std::string::npos) << key;
    const std::size_t end = text.find('\n', at + 1);
    // `at` is the line break before the key and `end` the one after the value, and both stay: with
    // value 4, "\nslots 3\n" becomes "\nslots 4\n".
    text.replace(at + 1, end - at - 1, key + " " + value);
    WriteText(DictionarySummaryPath(path), text);
}

}  // namespace

TEST(DictionarySummary, TextRoundTripsAndRefusesWhatIsNotOne) {
    // The modification time and the hash need more than 53 bits, so a detour through a double or a
    // 32-bit integer would show as a changed digit.
    const DictionarySummary s{8155321, 1797158147512341543, 0x424986d5341083f3ull, 96541, 6};
    const std::string text = FormatDictionarySummary(s);
    const std::optional<DictionarySummary> back = ParseDictionarySummary(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size, s.size);
    EXPECT_EQ(back->modified, s.modified);
    EXPECT_EQ(back->headerHash, s.headerHash);
    EXPECT_EQ(back->slots, s.slots);
    EXPECT_EQ(back->longestKeyBlanks, s.longestKeyBlanks);

    // Works on a copy of the good text, so each bad text differs from it in one place. A `from`
    // that the text does not hold makes replace throw, so a case cannot silently test the
    // unaltered text.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = text;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    // The parser has to be strict about form as well as values: a lost last byte, an extra line, a
    // doubled blank, a trailing blank or a letter after a number each refuse the whole text, as do
    // another version, an unknown key and a negative count.
    for (const std::string& bad : {std::string(), text.substr(0, text.size() - 1), text + "x\n",
                                   replaced("summary 1", "summary 2"), replaced("size 8155321", "size 8155321x"),
                                   replaced("size ", "size  "), replaced("slots", "slot"),
                                   replaced("longest-key-blanks 6", "longest-key-blanks -1"),
                                   replaced("header 424986d5341083f3", "header 424986d5341083f3 ")})
        EXPECT_FALSE(ParseDictionarySummary(bad)) << bad;
}

// The summary stands in for the count only while it describes the very file beside it: a figure
// planted in an otherwise faithful summary is what the reader answers, and every sign that the
// file has changed since brings the count back.
TEST(DictionarySummary, ReaderTrustsOnlyASummaryOfTheFileAsItIs) {
    testsupport::TempDir dir("dictionary-summary");
    const std::string path = (dir / "Medical.dic").string();
    WriteDictionary<Format50>(path);
    EXPECT_EQ(LongestKeyBlanksOf<Format50>(path), 2);  // no summary: counted
    WriteDictionarySummary(path);
    // Count and summary agree here, so this shows only that a correct summary does not upset the
    // answer.
    EXPECT_EQ(LongestKeyBlanksOf<Format50>(path), 2);

    struct Case { const char* key; const char* value; int expected; } cases[] = {
        {"longest-key-blanks", "9", 9},  // a faithful description: its figure is used
        {"size", "1", 2},
        {"modified", "12", 2},
        {"header", "1234", 2},
        {"slots", "4", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The summary is written afresh for each case, which undoes the previous edit and leaves
        // exactly one line that differs from the truth.
        WriteDictionarySummary(path);
        EditSummary(path, c.key, c.value);
        EXPECT_EQ(LongestKeyBlanksOf<Format50>(path), c.expected);
    }

    // The file touched after its summary was written.
    WriteDictionarySummary(path);
    // With 9 planted before the file is touched, an answer of 2 can only come from a count.
    EditSummary(path, "longest-key-blanks", "9");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The access time is kept and the modification time moves one whole second, while size and
    // contents stay as they were. The time alone must therefore be enough to set the summary
    // aside.
    const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec + 1, st.st_mtim.tv_nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(LongestKeyBlanksOf<Format50>(path), 2);

    // A damaged summary, and none at all.
    WriteText(DictionarySummaryPath(path), "Orvantide compiled dictionary summary 1\nsize");
    // The text breaks off inside its second line, so it does not parse. The reader falls back to
    // counting and does not throw.
    EXPECT_EQ(LongestKeyBlanksOf<Format50>(path), 2);
    ASSERT_EQ(::unlink(DictionarySummaryPath(path).c_str()), 0);
    EXPECT_EQ(LongestKeyBlanksOf<Format50>(path), 2);
}

TEST(DictionarySummary, WriterCountsEitherFormatAndRefusesOtherFiles) {
    testsupport::TempDir dir("dictionary-summary");
    const std::string path = (dir / "Old.dic").string();
    WriteDictionary<Format40>(path);
    // The writer is given only a path, so it has to find out from the file itself which of the two
    // formats it holds.
    WriteDictionarySummary(path);
    const std::optional<DictionarySummary> s = ParseDictionarySummary(ReadText(DictionarySummaryPath(path)));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->longestKeyBlanks, 2);
    EXPECT_EQ(s->slots, 3u);
    EXPECT_EQ(s->size, std::filesystem::file_size(path));
    EditSummary(path, "longest-key-blanks", "9");
    // The planted figure comes back, so the Format40 reader consults the summary too.
    EXPECT_EQ(LongestKeyBlanksOf<Format40>(path), 9);

    const std::string text = (dir / "notes.txt").string();
    WriteText(text, "not a dictionary");
    // A file of another kind and a missing file are refused with the same exception, and the check
    // at the end makes sure that the refusal left no summary beside the text file.
    EXPECT_THROW(WriteDictionarySummary(text), CorruptDictionary);
    EXPECT_THROW(WriteDictionarySummary((dir / "missing.dic").string()), CorruptDictionary);
    EXPECT_FALSE(std::filesystem::exists(DictionarySummaryPath(text)));
}

// The build summarises every compiled dictionary of the sample installation, copies included,
// and each summary holds the figure a count over the file gives.
TEST(DictionarySummary, TheInstalledDictionariesCarryTrueSummaries) {
    for (const char* file : {"Hesperon/Dictionaries/SystemEJ.dic", "ZelkoEiwa/Dictionaries/SystemEJ.dic",
                             "Hesperon/Dictionaries/MedicalEJ.dic", "ZelkoEiwa/TechnicalDictionary/Clinical Medicine.ZRet"}) {
        SCOPED_TRACE(file);
        const std::string path =
            platform::resolveInstallPath(std::string("/Library/Application Support/Orvantide/") + file).string();
        const int fd = ::open(path.c_str(), O_RDONLY);
        // A dictionary that is not installed fails the test here; it is not skipped.
        ASSERT_GE(fd, 0);
        const CompiledDictionaryFile50 dictionary(fd, path);
        // The summary is compared with the open descriptor, the header bytes and the slot count of
        // this very file. An empty result means that no summary matched, which the next check
        // reports as a failure.
        const std::optional<int> summarized =
            SummarizedLongestKeyBlanks(path, fd, dictionary.HeaderBytes(), dictionary.SlotCount());
        ASSERT_TRUE(summarized);
        EXPECT_EQ(*summarized, dictionary.CountLongestKeyBlanks());
    }
}
