// Property lists under hostile input and the modes of the files the suite writes.
#include "platform/FileAccess.h"
#include "platform/PlistStreamWriter.h"
#include "platform/PropertyList.h"
#include "platform/ReplacingFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

std::filesystem::path scratchFolder() {
    auto dir = std::filesystem::temp_directory_path() / ("plist-faults-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// `depth` arrays inside one another in XML, the innermost holding a real (which the plain
// reading leaves to the library) or nothing.
std::string nestedXml(int depth, bool real) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    text.reserve(std::size_t(depth) * 15 + 100);
    for (int i = 0; i < depth; ++i) text += "<array>";
    if (real) text += "<real>1.5</real>";
    for (int i = 0; i < depth; ++i) text += "</array>";
    return text + "</plist>\n";
}

// `depth` arrays inside one another behind `markup`, which opens the list.
std::string withFirstTag(const std::string& markup, int depth) {
    std::string text = "<plist version=\"1.0\">" + markup;
    text.reserve(std::size_t(depth) * 15 + 100);
    for (int i = 0; i < depth; ++i) text += "<array>";
    for (int i = 0; i < depth; ++i) text += "</array>";
    return text + "</plist>\n";
}

void putBig(std::string& out, std::uint64_t value, int width) {
    for (int i = width - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A binary list whose objects are given as bytes; object 0 is the top.
std::string binaryList(const std::vector<std::string>& objects, int refSize) {
    std::string out = "bplist00";
    std::vector<std::uint64_t> offsets;
    for (const std::string& o : objects) {
        offsets.push_back(out.size());
        out += o;
    }
    const std::uint64_t table = out.size();
    for (std::uint64_t at : offsets) putBig(out, at, 4);
    out.append(6, '\0');
    out += static_cast<char>(4);
    out += static_cast<char>(refSize);
    putBig(out, objects.size(), 8);
    putBig(out, 0, 8);
    putBig(out, table, 8);
    return out;
}

// An array of one element: the object `ref`.
std::string arrayOf(std::uint64_t ref) {
    std::string o = "\xA1";
    putBig(o, ref, 4);
    return o;
}

// `depth` arrays inside one another, the innermost holding the integer 7.
std::string nestedBinary(int depth) {
    std::vector<std::string> objects;
    for (int i = 0; i < depth; ++i) objects.push_back(arrayOf(std::uint64_t(i) + 1));
    objects.push_back(std::string("\x10\x07", 2));
    return binaryList(objects, 4);
}

int depthOf(const PlistValue& v) {
    int depth = 0;
    for (const PlistValue* p = &v; p->isArray() && !p->array().empty(); p = &p->array().front()) ++depth;
    return depth;
}

}  // namespace

// The library recursed once per level, when it read a list and again when it freed it: a list
// a few hundred thousand levels deep ended the process. Such lists are refused before the
// library sees them; lists as deep as the suite reads still read.
TEST(PropertyListFaults, ListsNestedTooDeeplyAreRefusedNotACrash) {
    const struct {
        const char* what;
        std::string bytes;
        int depth;  // the depth read, or -1 for a refusal
    } cases[] = {
        {"XML, 200,000 levels", nestedXml(200000, false), -1},
        {"XML through the library, 200,000 levels", nestedXml(200000, true), -1},
        {"XML through the library, 513 levels", nestedXml(513, true), -1},
        {"XML through the library, 512 levels", nestedXml(512, true), 512},
        {"XML with comments and CDATA holding tags",
         "<plist><!-- <array><array> --><array><string><![CDATA[<array>]]></string><real>2</real></array></plist>", 1},
        // Markup the library reads one way and a careless measure another: a quote it does
        // not honour, one it does, a '>' hidden in a quoted value.
        {"an apostrophe in the first tag", withFirstTag("<array x='>", 200000), -1},
        {"an apostrophe in a closing tag", withFirstTag("<array></array x='>", 200000), -1},
        {"a quote left open in the first tag", withFirstTag("<array x=\">", 200000), -1},
        {"a '>' quoted in the first tag", withFirstTag("<array x=\">\">", 200000), -1},
        {"an apostrophe in the DOCTYPE", withFirstTag("<!DOCTYPE plist '>", 200000), -1},
        {"a quote left open in a declaration", withFirstTag("<?xml x=\"?>", 200000), -1},
        {"a DOCTYPE with an internal subset", withFirstTag("<!DOCTYPE plist [ <!ENTITY e 'x'> ]>", 2), -1},
        {"quoted attributes the library reads alike",
         "<?xml version='1.0'?><plist version='1.0'><array><real x=\"a\" y='c'>2</real></array></plist>", 1},
        {"binary, 100,000 levels", nestedBinary(100000), -1},
        {"binary, 513 levels", nestedBinary(513), -1},
        {"binary, 512 levels", nestedBinary(512), 512},
        // An array holding itself, and one holding itself two levels down.
        {"binary, an array inside itself", binaryList({arrayOf(0)}, 4), -1},
        {"binary, a cycle of two", binaryList({arrayOf(1), arrayOf(0)}, 4), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.depth < 0) {
            EXPECT_THROW(parsePlist(c.bytes), PlistError);
        } else {
            PlistValue v;
            ASSERT_NO_THROW(v = parsePlist(c.bytes));
            EXPECT_EQ(depthOf(v), c.depth);
        }
    }
    // A file says which file it is.
    const auto file = scratchFolder() / "deep.plist";
    {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        const std::string deep = nestedBinary(100000);
        std::fwrite(deep.data(), 1, deep.size(), f);
        std::fclose(f);
    }
    try {
        readPlistFile(file);
        FAIL() << "a deep list was read";
    } catch (const PlistError& e) {
        EXPECT_NE(std::string(e.what()).find("deep.plist"), std::string::npos) << e.what();
    }
}

// A container may be referred to from several places; the library unfolds each place into a
// copy. Shared containers read as copies, but a chain of arrays that each hold the next one
// twice, a few hundred bytes, would unfold to a trillion values: refused at once.
TEST(PropertyListFaults, SharedContainersUnfoldWithinBounds) {
    auto pair = [](std::uint64_t a, std::uint64_t b) {
        std::string o = "\xA2";
        putBig(o, a, 4);
        putBig(o, b, 4);
        return o;
    };
    // [[7, 7], [7, 7]] with one inner array and one integer.
    const PlistValue shared = parsePlist(binaryList({pair(1, 1), pair(2, 2), std::string("\x10\x07", 2)}, 4));
    ASSERT_TRUE(shared.isArray());
    ASSERT_EQ(shared.array().size(), 2u);
    EXPECT_EQ(shared.array()[0], shared.array()[1]);
    EXPECT_EQ(shared.array()[1].array()[1].integer(), 7);

    std::vector<std::string> doubling;
    for (int i = 0; i < 40; ++i) doubling.push_back(pair(std::uint64_t(i) + 1, std::uint64_t(i) + 1));
    doubling.push_back(std::string("\x10\x07", 2));
    EXPECT_THROW(parsePlist(binaryList(doubling, 4)), PlistError);
}

// New files were made readable by everyone, whatever the user's umask said.
TEST(ReplacingFileFaults, NewFilesFollowTheUmask) {
    const auto folder = scratchFolder();
    for (mode_t mask : {mode_t(022), mode_t(077), mode_t(027)}) {
        SCOPED_TRACE(mask);
        const mode_t before = ::umask(mask);
        const auto whole = folder / "whole.plist", streamed = folder / "streamed.plist";
        std::filesystem::remove(whole);
        std::filesystem::remove(streamed);
        writePlistFile(whole, PlistValue("x"));
        PlistStreamWriter out(streamed);
        out.value(PlistValue("y"));
        out.finish();
        ::umask(before);
        struct stat st {};
        ASSERT_EQ(::stat(whole.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
        ASSERT_EQ(::stat(streamed.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
        EXPECT_EQ(readPlistFile(whole).string(), "x");
    }
}

// A private file is the user's alone under any umask, also where it replaces a file that was
// readable by others.
TEST(ReplacingFileFaults, PrivateFilesAreTheUsersAlone) {
    const auto folder = scratchFolder();
    const auto file = folder / "private.plist";
    std::filesystem::remove(file);
    const mode_t before = ::umask(0);
    writePlistFile(file, PlistValue("a"), FileAccess::Private);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ::chmod(file.c_str(), 0644);
    writePlistFile(file, PlistValue("b"), FileAccess::Private);
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A shared file that replaces another keeps that one's mode.
    ::chmod(file.c_str(), 0640);
    writePlistFile(file, PlistValue("c"));
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ::umask(before);
    EXPECT_EQ(readPlistFile(file).string(), "c");
    // Nothing is left beside the file.
    int names = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("private.plist")) ++names;
    EXPECT_EQ(names, 1);
}

// A process killed while it saved left "<name>.XXXXXX" beside the file, and nothing ever
// removed it. A save now writes a file without a name until it is whole, and what an older
// save (or a file system without such files) left behind goes at the next start: only
// temporaries of the named files, only those no live process holds, never a word the user
// chose.
TEST(ReplacingFileFaults, AKilledSaveLeavesNothingAndStaleTemporariesGoAtTheNextStart) {
    const auto folder = scratchFolder() / "saves";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto document = folder / "notes.zrd";
    writePlistFile(document, PlistValue("kept"));

    // Killed with its temporary file half written.
    const pid_t child = ::fork();
    if (child == 0) {
        detail::ReplacingFile file(document);
        file.write("<?xml version=\"1.0\"?><plist><string>half");
        ::kill(::getpid(), SIGKILL);
    }
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    int beside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) beside += entry.path() != document;
    EXPECT_EQ(beside, 0);
    EXPECT_EQ(readPlistFile(document).string(), "kept");

    auto put = [&](const std::string& name) {
        std::FILE* f = std::fopen((folder / name).c_str(), "w");
        std::fputs("half", f);
        std::fclose(f);
    };
    const struct {
        const char* name;
        bool removed;
    } cases[] = {
        {"notes.zrd.Ab12Cd", true},   // left by a killed save
        {"notes.zrd.q7RtZz", true},
        {"notes.zrd.Xy34Zw", false},  // held open below: a save under way
        {"notes.zrd.backup", false},  // six small letters: the user's own name
        {"notes.zrd.Ab12Cd7", false}, // not the pattern
        {"notes.zrd.Ab-2Cd", false},
        {"other.zrd.Ab12Cd", false},  // not a file that was asked for
    };
    for (const auto& c : cases) put(c.name);
    std::filesystem::create_directory(folder / "notes.zrd.Qw12Er");
    std::filesystem::create_symlink(document, folder / "notes.zrd.Zx98Cv");
    const int held = ::open((folder / "notes.zrd.Xy34Zw").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);

    EXPECT_EQ(removeStaleTemporaries({document}), 2);
    for (const auto& c : cases) EXPECT_EQ(std::filesystem::exists(folder / c.name), !c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::is_directory(folder / "notes.zrd.Qw12Er"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "notes.zrd.Zx98Cv"));
    ::close(held);
    EXPECT_EQ(removeStaleTemporaries({document}), 1);
    EXPECT_EQ(readPlistFile(document).string(), "kept");
}
