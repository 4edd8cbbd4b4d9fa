// textengine on a sample installation whose system dictionary is damaged: the job fails with a
// message that names the file, whether the damage shows on opening or only once the job reads
// that part of the file. And files of the job that are no files, or lists nested past reading.
#include "TextEngineRun.h"

#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

const char* const kDictionary = "Library/Application Support/Orvantide/Hesperon/Dictionaries/SystemEJ2.dic";

// The sample installation as links, but for a copy of the dictionary that `edit` damages. The
// dictionary's summary is left out, so that the job reads every headword of the index.
fs::path damagedInstallation(const fs::path& into, void (*edit)(std::string& bytes)) {
    const fs::path root = std::getenv("ORVANTIDE_ROOT");
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = fs::relative(it->path(), root);
        if (it->is_directory()) {
            fs::create_directories(into / relative);
        } else if (relative != fs::path(kDictionary) && relative != fs::path(std::string(kDictionary) + ".summary")) {
            fs::create_symlink(it->path(), into / relative);
        }
    }
    std::ifstream in(root / kDictionary, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    edit(bytes);
    std::ofstream(into / kDictionary, std::ios::binary) << bytes;
    return into / kDictionary;
}

std::uint32_t wordAt(const std::string& b, std::size_t at) {
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}

void putWord(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

}  // namespace

// The reader's error was thrown inside std::call_once, which a program linked with the C++
// runtime statically cannot leave by an exception: the engine died of SIGABRT without a word.
TEST(DictionaryFileFaults, ADamagedDictionaryEndsTheJobNamingTheFile) {
    const struct {
        const char* what;
        void (*edit)(std::string&);
        const char* says;  // what standard error says after the file's name
    } cases[] = {
        {"a headword of the index lies beyond the end of the file",
         [](std::string& b) { putWord(b, wordAt(b, 90) & 0x1FFFFFF, 0x01FFFFF0); }, "data ends early"},
        {"the index lies beyond the end of the file",
         [](std::string& b) { putWord(b, 90, 0x01FFFFF0); }, "data ends early"},
        {"the header names no iteration table", [](std::string& b) { putWord(b, 70, 0); },
         "not a compiled dictionary"},
        {"the dictionary id is 0", [](std::string& b) { b[68] = b[69] = 0; }, "dictionary id 0 out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const fs::path dictionary = damagedInstallation(dir.path() / "root", c.edit);
        EngineRun run = runTextEngine({"-m", "-E", "The patient has a high fever and a cough. Rest in bed.", "-r",
                                       dir / "out.plist"},
                                      {{"ORVANTIDE_ROOT", (dir.path() / "root").string()}});
        EXPECT_NE(run.status, -1) << "killed by a signal";
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.errors.find(dictionary.string() + ": " + c.says), std::string::npos) << run.errors;
        EXPECT_FALSE(fs::exists(dir / "out.plist")) << "a result passed off as a translation";
    }
}

// A user dictionary or translation memory named in the style that is a FIFO (or a folder)
// held the job for ever: opening it waited for a writer, or reading it for data. Such a name
// is refused at once, the message naming it, and the job goes on without it.
TEST(DictionaryFileFaults, ADictionaryThatIsNoFileIsRefusedNamingIt) {
    const struct {
        const char* what;
        void (*make)(const fs::path&);
    } kinds[] = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a folder", [](const fs::path& p) { fs::create_directories(p); }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.what);
        ScratchDir home;
        const fs::path folder = home.path() / "Library/Application Support/Orvantide/Hesperon";
        fs::create_directories(folder / "UserDictionary");
        fs::create_directories(folder / "UserTMA");
        kind.make(folder / "UserDictionary/mine.ud");
        kind.make(folder / "UserTMA/mine.tma");
        // The sample style with that dictionary and memory.
        platform::PlistValue styles = platform::readPlistFile(sampleStylePlist());
        platform::PlistValue& ej = styles["Style"].array().at(0)["EJ"];
        ej["UD"] = platform::PlistValue(platform::PlistArray{platform::PlistValue(std::string("mine.ud"))});
        ej["UserTMA"] = platform::PlistValue(platform::PlistArray{platform::PlistValue(std::string("mine.tma"))});
        const std::string style = home.file("style.plist", platform::toXmlPlist(styles));

        EngineRun run = runTextEngine({"-m", "-i", style, "-s", "0", "-E", "Take the tablet with water.", "-y"},
                                      {{"HOME", home.path().string()}}, 60);
        ASSERT_NE(run.status, -1) << "killed after waiting";
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.output.find("User dictionary load error"), std::string::npos) << run.output;
        EXPECT_NE(run.errors.find((folder / "UserDictionary/mine.ud").string() + ": not a regular file"),
                  std::string::npos)
            << run.errors;
        EXPECT_NE(run.output.find("User TMA(0) load error"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("1[Take the tablet with water.]"), std::string::npos) << run.output;
    }
}

// A property list nested 200,000 levels behind a tag whose apostrophe the property list
// library does not honour passed the depth check and ended the engine with SIGSEGV, whether
// it came as the style, the alternative-translation request or the learning request.
TEST(DictionaryFileFaults, ADeeplyNestedPropertyListEndsTheJobNotTheProcess) {
    ScratchDir dir;
    std::string deep = "<?xml version=\"1.0\"?><plist version=\"1.0\"><array x='>";
    for (int i = 0; i < 200000; ++i) deep += "<array>";
    for (int i = 0; i < 200000; ++i) deep += "</array>";
    deep += "</array></plist>";
    const std::string file = dir.file("deep.plist", deep);
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"-m", "-i", file, "-s", "0", "-E", "Rest."}, "Translation style plist error"},
        {{"-m", "-i", sampleStylePlist(), "-s", "0", "-E", "Rest.", "-t", file}, "AltTrans plist error"},
        {{"-m", "-i", sampleStylePlist(), "-s", "0", "-E", "Rest.", "-p", file}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[2] + " " + c.args.back());
        EngineRun run = runTextEngine(c.args, {}, 120);
        EXPECT_NE(run.status, -1) << "ended by a signal";
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
}
