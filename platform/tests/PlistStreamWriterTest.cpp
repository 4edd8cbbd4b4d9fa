/*
 * Checks that property lists written piece by piece come out byte for byte as toXmlPlist writes
 * the whole tree, and that the target is replaced only by a completed document. A value goes
 * through a PlistStreamWriter as a whole, as begin, key and end calls, or as text from a
 * PlistLayout, and finish must come before the comparison. The fixture gives a test its own
 * folder, so listing it afterwards shows any temporary file left behind. The failure tests provoke
 * an error or leave finish out, then look at what remains on disk.
 */
#include "platform/PlistStreamWriter.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// A directory of its own per test, so leftover temporary files show.
class PlistStreamWriterTest : public ::testing::Test {
protected:
    // The process id keeps parallel runs apart and the test name keeps tests apart. Process ids
    // are reused, so a folder of the same name is cleared first.
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("plist-stream-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path file(const char* name) const { return dir_ / name; }
    // Directory iteration has no fixed order, so the names are sorted before they are compared
    // with an expected list.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
};

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, which then fails the comparison.
std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A sentence dictionary of the shape the engine's results have.
PlistValue sentence(int n) {
    PlistValue word(PlistDict{});
    word["sPtr"] = n;
    word["sLen"] = 4;
    word["sPOS"] = 211;
    word["rPtr"] = -1;
    word["dID"] = 30002;
    word["AltInf"] = PlistArray{PlistValue(PlistDict{{"mID", PlistValue(3)}, {"Wd", PlistValue("冠状動脈")}})};
    PlistValue s(PlistDict{});
    s["Src"] = "The artery <LAD> & its branches " + std::to_string(n);
    s["Rst"] = "動脈 <LAD> & その枝";
    s["Hd"] = "\r\r ";
    s["PosInf"] = PlistArray{word, PlistValue(PlistDict{{"AltInf", PlistValue(PlistArray{})}})};
    // Alternating with n puts both boolean values into a run of sentences.
    s["Sts"] = n % 2 == 0;
    s["Dir"] = true;
    return s;
}

}  // namespace

TEST_F(PlistStreamWriterTest, EveryTypeIsWrittenAsLibplistWritesIt) {
    // The multiplication wraps at 256, so the bytes spread over low and high values: index 36
    // gives 252 and index 37 gives 259, stored as 3.
    PlistData bytes(200);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    PlistValue deep(bytes);
    // Even steps wrap the data in a dictionary and odd steps in an array, so after ten steps the
    // outermost container is an array and the data sits ten levels down, where the indentation of
    // its lines is put to the test.
    for (int i = 0; i < 10; ++i) deep = i % 2 ? PlistValue(PlistArray{deep}) : PlistValue(PlistDict{{"in", deep}});

    // The expected text comes from toXmlPlist, so a new case needs only a name and a value. The
    // smallest integer is here because its magnitude does not fit in a signed 64-bit number: code
    // that negates it before printing would overflow.
    const std::vector<std::pair<const char*, PlistValue>> cases = {
        {"markup and non-ASCII string", PlistValue("a & b <c> \"d\" 'e' ü 患者は安定 \t\r\n end")},
        {"empty string", PlistValue("")},
        {"integer", PlistValue(42)},
        {"negative integer", PlistValue(std::int64_t{-5'000'000'000})},
        {"smallest integer", PlistValue(std::numeric_limits<std::int64_t>::min())},
        {"real", PlistValue(3.25)},
        {"real that needs seventeen digits", PlistValue(0.1)},
        {"negative real", PlistValue(-1.5e-7)},
        {"whole real", PlistValue(100.0)},
        {"zero real", PlistValue(0.0)},
        {"true", PlistValue(true)},
        {"false", PlistValue(false)},
        {"date", PlistValue(PlistDate{1'700'000'000})},
        {"date before both epochs", PlistDate{-86'400 * 365}},
        {"data", PlistValue(PlistData{0x00, 0xFF, 0x81, 0x40})},
        {"data of several lines", PlistValue(bytes)},
        {"empty data", PlistValue(PlistData{})},
        {"data deep down", deep},
        {"empty dict", PlistValue(PlistDict{})},
        {"empty array", PlistValue(PlistArray{})},
        {"nested containers",
         PlistValue(PlistDict{
             {"List", PlistValue(PlistArray{PlistValue("a"), PlistValue(PlistArray{}), PlistValue(PlistDict{}),
                                            PlistValue(PlistArray{PlistValue(1), PlistValue(PlistDict{{"k<&>", PlistValue(2.5)}})})})},
             {"Number", PlistValue(-42)},
             {"Zz", PlistValue(PlistDict{{"Z", PlistValue(true)}, {"a", PlistValue(false)}})}})},
        {"result sentence", sentence(1)},
    };
    for (const auto& [name, value] : cases) {
        const fs::path out = file("value.plist");
        // The same path serves all cases, so from the second case on the writer also replaces an
        // existing file.
        PlistStreamWriter writer(out);
        writer.value(value);
        writer.finish();
        // The writer is still alive here, so finish itself must have put the complete file in
        // place. Equal bytes show the format is right, and reading the file back shows that no
        // value was lost.
        EXPECT_EQ(contents(out), toXmlPlist(value)) << name;
        EXPECT_EQ(readPlistFile(out), value) << name;
    }
    EXPECT_EQ(entries(), std::vector<std::string>{"value.plist"});
}

TEST_F(PlistStreamWriterTest, ResultsStreamedOneByOneMatchTheWholeTree) {
    PlistValue whole(PlistDict{});
    whole["DictInfoEJ"] = PlistDict{{"1", PlistValue("/dict/SystemEJ.dic")}, {"1000", PlistValue("/tma/a.tma")}};
    whole["StyleNumber"] = 7;
    PlistArray results;
    for (int n = 0; n < 3000; ++n) results.push_back(sentence(n));  // several buffers' worth
    whole["Sentence"] = results;

    const fs::path out = file("result.plist");
    PlistStreamWriter writer(out);
    // Keys must be streamed in ascending order, because the writer refuses a lower key after a
    // higher one and the tree is written in that order too. Sentence therefore comes before
    // StyleNumber here, although the tree above was given them the other way round.
    writer.beginDict();
    writer.key("DictInfoEJ");
    writer.value(*whole.find("DictInfoEJ"));
    writer.key("Sentence");
    writer.beginArray();
    for (const PlistValue& r : results) writer.value(r);
    writer.endArray();
    writer.key("StyleNumber");
    writer.value(PlistValue(7));
    writer.endDict();
    EXPECT_FALSE(fs::exists(out)) << "the target appears only when the document is complete";
    writer.finish();
    EXPECT_EQ(contents(out), toXmlPlist(whole));
    EXPECT_EQ(entries(), std::vector<std::string>{"result.plist"});

    // A streamed array that stays empty closes as one tag.
    PlistStreamWriter empty(out);
    empty.beginDict();
    empty.key("Sentence");
    empty.beginArray();
    empty.endArray();
    empty.endDict();
    empty.finish();
    EXPECT_EQ(contents(out), toXmlPlist(PlistValue(PlistDict{{"Sentence", PlistValue(PlistArray{})}})));
}

// A caller that lays its values out itself must get the document the tree gives.
TEST_F(PlistStreamWriterTest, LaidOutValuesMatchTheTreeWritten) {
    // These calls must describe the same value as laidShape and the members added per element
    // below. Keys are given in ascending order, from A&<key> to Yes, to match the order in which
    // the tree is written.
    auto layOut = [](PlistLayout& out, int n) {
        out.beginDict();
        out.key("A&<key>");
        out.beginArray();
        out.beginDict();
        out.key("Wd");
        out.string("\u51A0 <a> & b");
        out.key("mID");
        out.integer(-32768);
        out.endDict();
        out.emptyDict();
        out.emptyArray();
        out.endArray();
        out.key("Deep");  // deeper than a line's tabs are kept at hand
        for (int d = 0; d < 20; ++d) out.beginArray();
        out.integer(-5);
        out.beginDict();
        // This form writes a key and its integer in one call, and integers does so for a run of
        // members. Here they must add up to the keys k, m and n of the expected dictionary.
        out.integer("k", 1);
        out.integers({{"m", 2}, {"n", 3}});
        out.endDict();
        for (int d = 0; d < 20; ++d) out.endArray();
        out.key("Empty");
        out.emptyArray();
        // A key to escape and one cut at its NUL go the long way among the short members.
        out.integers({{"Esc&<>", 7}, {std::string_view("Lim\0it", 6), -n}, {"Mid", 1000000000000 * n}, {"Num", n}});
        out.key("Text");
        // The explicit length carries the NUL into the call, since a plain literal would already
        // end at it. Of the eight bytes, the written text keeps the three before the NUL.
        out.string(std::string_view("cut\0here", 8));
        out.key("Yes");
        out.boolean(n % 2 == 0);
        out.endDict();
    };
    PlistValue laidShape(PlistDict{});
    laidShape["A&<key>"] = PlistArray{PlistValue(PlistDict{{"Wd", PlistValue("\u51A0 <a> & b")}, {"mID", PlistValue(-32768)}}),
                                      PlistValue(PlistDict{}), PlistValue(PlistArray{})};
    PlistValue deep(PlistArray{PlistValue(-5), PlistValue(PlistDict{{"k", PlistValue(1)}, {"m", PlistValue(2)}, {"n", PlistValue(3)}})});
    // The loop starts at 1 because deep is already one array. Nineteen more wrappings make the
    // twenty levels that layOut opens.
    for (int d = 1; d < 20; ++d) deep = PlistValue(PlistArray{deep});
    laidShape["Deep"] = deep;
    laidShape["Empty"] = PlistArray{};
    laidShape["Esc&<>"] = 7;
    // The tree holds all eight bytes, NUL included, so this also checks that both ways of writing
    // cut the string at the same place.
    laidShape["Text"] = std::string("cut\0here", 8);

    PlistValue whole(PlistDict{});
    PlistArray results;
    const fs::path out = file("laid.plist");
    PlistStreamWriter writer(out);
    writer.beginDict();
    writer.key("Sentence");
    writer.beginArray();
    for (int n = 0; n < 2000; ++n) {  // several buffers' worth
        PlistValue element = laidShape;
        element["Num"] = n;
        // The tree uses the key as it looks after the cut: layOut passes six bytes, and the three
        // before the NUL are Lim.
        element["Lim"] = -n;
        // The 64-bit type is needed: with n at 1999 the product is 1,999,000,000,000,000, far
        // beyond 32 bits.
        element["Mid"] = std::int64_t{1000000000000} * n;
        element["Yes"] = n % 2 == 0;
        results.push_back(element);
        std::string xml;
        // The layout fills a separate string, so it has to be told how deep the writer stands.
        // With another depth the indentation would differ from the tree's and the byte comparison
        // would fail.
        PlistLayout layout(xml, writer.depth());
        layOut(layout, n);
        // The finished text goes in as one array element, in the place where value would otherwise
        // be called.
        writer.laidOutValue(xml);
    }
    writer.endArray();
    writer.endDict();
    writer.finish();
    whole["Sentence"] = results;
    EXPECT_EQ(contents(out), toXmlPlist(whole));
}

TEST_F(PlistStreamWriterTest, CallsOutOfPlaceAreRefused) {
    // Each entry is a whole sequence of calls that must end in an error. The repeated and
    // out-of-order cases together require strictly ascending keys: after a, another a is refused,
    // and after b, an a is refused.
    const std::vector<std::pair<const char*, std::function<void(PlistStreamWriter&)>>> cases = {
        {"value without a key", [](PlistStreamWriter& w) { w.beginDict(); w.value(PlistValue(1)); }},
        {"key outside a dictionary", [](PlistStreamWriter& w) { w.beginArray(); w.key("a"); }},
        {"key repeated", [](PlistStreamWriter& w) { w.beginDict(); w.key("a"); w.value(PlistValue(1)); w.key("a"); }},
        {"key out of order", [](PlistStreamWriter& w) { w.beginDict(); w.key("b"); w.value(PlistValue(1)); w.key("a"); }},
        {"key without a value", [](PlistStreamWriter& w) { w.beginDict(); w.key("a"); w.endDict(); }},
        {"wrong end", [](PlistStreamWriter& w) { w.beginDict(); w.endArray(); }},
        {"second top-level value", [](PlistStreamWriter& w) { w.value(PlistValue(1)); w.value(PlistValue(2)); }},
        {"unfinished document", [](PlistStreamWriter& w) { w.beginArray(); w.finish(); }},
        {"empty document", [](PlistStreamWriter& w) { w.finish(); }},
    };
    const fs::path out = file("refused.plist");
    // The old content is the marker: if a refused sequence touched the target, it would no longer
    // read as old.
    std::ofstream(out) << "old";
    for (const auto& [name, calls] : cases) {
        {
            // The inner scope destroys the writer before the target is checked, so its cleanup is
            // covered as well as the refusal.
            PlistStreamWriter writer(out);
            EXPECT_THROW(calls(writer), PlistError) << name;
        }
        EXPECT_EQ(contents(out), "old") << name;
    }
    EXPECT_EQ(entries(), std::vector<std::string>{"refused.plist"});
}

TEST_F(PlistStreamWriterTest, ReplacesTheTargetSafely) {
    // The replaced file keeps its mode.
    const fs::path out = file("mode.plist");
    std::ofstream(out) << "x";
    // This is mode 0640, which differs from the 0644 a new file usually gets and from the 0600
    // that mkstemp gives, so a replacement that ignored the old mode would show.
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    {
        PlistStreamWriter writer(out);
        writer.value(PlistValue("y"));
        writer.finish();
    }
    EXPECT_EQ(fs::status(out).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(readPlistFile(out).string(), "y");

    // A writer given up on leaves the old file and no temporary behind.
    {
        // The scope ends with the array still open and finish never called, so the destructor has
        // to discard the half-written document.
        PlistStreamWriter writer(out);
        writer.beginArray();
        writer.value(PlistValue("half"));
    }
    EXPECT_EQ(readPlistFile(out).string(), "y");
    EXPECT_EQ(entries(), std::vector<std::string>{"mode.plist"});

    // A folder that is not there: the error names the file.
    try {
        // No value is written here, so the constructor itself has to report the missing folder
        // instead of waiting for finish.
        PlistStreamWriter writer(file("no-such-folder/out.plist"));
        FAIL() << "no error for a missing folder";
    } catch (const PlistError& e) {
        EXPECT_NE(std::string(e.what()).find("no-such-folder/out.plist"), std::string::npos) << e.what();
    }
}

TEST_F(PlistStreamWriterTest, AFailedWriteRemovesTheTemporaryFile) {
    // The file-size limit makes the writes fail part of the way, as a full disk would.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with an
    // error the writer can report, so this must come before the limit is lowered.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered, because a process may raise it again up to the hard limit
    // without privileges. A thousand sentences take well over 100,000 bytes, so the limit is sure
    // to be reached.
    small.rlim_cur = 100'000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

    const fs::path out = file("full.plist");
    // A flag records the error instead of an assertion that leaves the test, so the limit and the
    // signal handler are restored first.
    bool threw = false;
    try {
        // The writer lives inside the try block, so it is destroyed before the handler runs and
        // its cleanup is done by the time the folder is listed.
        PlistStreamWriter writer(out);
        writer.beginArray();
        for (int n = 0; n < 1000; ++n) writer.value(sentence(n));
        writer.endArray();
        writer.finish();
    } catch (const PlistError& e) {
        threw = true;
        EXPECT_NE(std::string(e.what()).find("full.plist"), std::string::npos) << e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    // The handler comes back after the limit. In the other order, a write in between could still
    // end the process.
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(threw);
    // No target existed beforehand, so after the failure the folder must be empty: neither a
    // partial target nor a temporary file.
    EXPECT_TRUE(entries().empty());
}
