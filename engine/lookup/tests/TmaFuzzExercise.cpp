/*
 * Runs one byte string through the translation-memory code in two passes and builds a small
 * starting file. Both passes work on the same temporary copy: first read-only as an archive, then
 * writable with repair, additions and removals. Each pass registers its memory with the global
 * matcher and then runs the same searches. The matcher is emptied before, between and after the
 * passes, so no registration carries over to the next pass or input.
 */
#include "TmaFuzzExercise.h"

#include "engine/lookup/TBEDictionary.h"
#include "engine/lookup/TBE_Matcher.h"
#include "engine/lookup/TBE_SentenceLookup.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace tmafuzz {

namespace {

class GoOnHelper : public TBEFile_Helper {
public:
    int HandleError(eTBEFileErrors, const char*, const char*, const char*, const char*) override { return 1; }
    void HandleRebuildDialog(TBE_File* file, const char*, UserChoice choice) override { file->HandleRebuild(choice); }
};

// Returns an empty string when no temporary file can be made, which the caller takes as a reason
// to stop. The loop is needed because write may accept fewer bytes than asked.
std::string CopyToPrivateFile(const std::uint8_t* data, std::size_t size) {
    char name[] = "/tmp/tma-fuzz-XXXXXX";
    int fd = ::mkstemp(name);
    if (fd < 0) return {};
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return name;
}

// Swallows only the two exception types of the file layer; anything else escapes to the caller.
// Wrapping calls one by one lets the rest run after one is refused.
template <typename F>
void Tolerating(F&& f) {
    try {
        f();
    } catch (const TBE_File::TBEFileError&) {
    } catch (const FileException&) {
    }
}

void Search(TBEDictionary& d) {
    for (const char* sentence : {"I have 3 pens.", "Hello", "\"Good morning.\"", "A B C D", "MAY 5"}) {
        TBE_SentenceHit hit;
        Tolerating([&] { TranslateByExample(sentence, kTBEFormal, hit); });
        std::string key = sentence;
        TBE_Entry e;
        Tolerating([&] { d.PrefixMatch(key, e); });
    }
    Tolerating([&] {
        TBE_Entry e;
        int steps = 0;
        // The step limits end the walk even if damaged links form a ring. The count carries over:
        // after 3 steps forward, up to 9997 remain for going back.
        for (bool ok = d.First(e); ok && steps < 5000; ok = d.Next(e)) ++steps;
        for (bool ok = d.Last(e); ok && steps < 10000; ok = d.Prev(e)) ++steps;
    });
}

}  // namespace

void ExerciseTmaBytes(const std::uint8_t* data, std::size_t size) {
    std::string path = CopyToPrivateFile(data, size);
    if (path.empty()) return;
    gTBE_Matcher.ClearArchives();
    // As the engine: read-only, refusing the old format, never rebuilding.
    Tolerating([&] {
        TBE_Archive archive(FFSSpec(path), kMinTBEDictionaryID, false);
        archive->RegisterIntoCore();
        Search(*archive);
    });
    gTBE_Matcher.ClearArchives();
    // As an editor: writable, repairing and converting what it can, then changing entries.
    GoOnHelper helper;
    Tolerating([&] {
        TBEDictionary d(nullptr, &helper, kMinTBEDictionaryID);
        d.Open(FFSSpec(path), true, kConvertOldFormat);
        d.RegisterIntoCore();
        Search(d);
        // The last text differs from "Hello" only in case and trailing spaces, so near-duplicates
        // are tried too.
        for (const char* english : {"I have 3 pens.", "Hello", "New entry", "hello  "}) {
            Tolerating([&] {
                TBE_Entry e(&d, 0, 0, english, "nihongo", "", "");
                e.Add();
            });
        }
        Tolerating([&] {
            TBE_Entry e;
            // Starts from First each time, so no step relies on the position of an entry just
            // removed.
            for (int i = 0; i < 3 && d.First(e); ++i) d.Remove(e);
        });
        Search(d);
        d.Close();
    });
    gTBE_Matcher.ClearArchives();
    std::filesystem::remove(path);
}

std::vector<std::uint8_t> CompactSeedFile() {
    char name[] = "/tmp/tma-seed-XXXXXX";
    int fd = ::mkstemp(name);
    ::close(fd);
    {
        TBE_File f;
        f.Open(FFSSpec(name), true, kRefuseOldFormat);
        // Room for exactly three entries' nodes, as an outside writer might leave it.
        f.InitializeHeader();
        f.ResetAndStartUpdate();
        f.SetSavedFileSize(0);
        // Six nodes for three entries makes two each. The returned end becomes the first entry's
        // offset, the real file length and the saved size, so the three agree.
        unsigned long end = f.InitializeNodes(6);
        f.SetFirstEntryOffset(end);
        std::filesystem::resize_file(name, end);
        f.SetSavedFileSize(end);
        f.EndUpdate();
        for (const char* english : {"I have 3 pens.", "Good morning.", "Open on Monday"}) {
            TBE_Entry e(nullptr, 0, 0, english, "nihongo", "", "");
            f.Add(e.GetEnglish(), e);
        }
        f.DoCleanup();
    }
    std::vector<std::uint8_t> bytes;
    if (std::FILE* in = std::fopen(name, "rb")) {
        for (int c; (c = std::fgetc(in)) != EOF;) bytes.push_back(static_cast<std::uint8_t>(c));
        std::fclose(in);
    }
    std::filesystem::remove(name);
    return bytes;
}

}  // namespace tmafuzz
