// What the engine learns about a read-only dictionary, kept beside it: one Shift-JIS text file
// with a line "all-word TAB features key TAB paraphrase id TAB value" per learned pair.
// Dictionaries naming the same file (in any letter case) share one open StatsFile.
#pragma once

#include "engine/linguistics/Dictionary_EX.h"
#include "engine/linguistics/DictionaryInterfaces.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace dictfile {

// The key of one learned pair: three code-point strings.
struct Dict70CompiledLearningDataKey {
    std::wstring allWord, featuresKey, paraID;

    Dict70CompiledLearningDataKey() = default;
    Dict70CompiledLearningDataKey(std::wstring a, std::wstring f, std::wstring p)
        : allWord(std::move(a)), featuresKey(std::move(f)), paraID(std::move(p)) {}
    Dict70CompiledLearningDataKey(const FinePOS_EX& finePOS, const Paraphrase_EX& paraphrase);

    std::wstring GetKeyString() const { return allWord + L"/" + featuresKey + L"/" + paraID; }
};

// The headword followed by the feature texts that name words (small initial), joined by "/".
std::string GetAllwordTextPlusParticlesEtc(const FinePOS_EX& finePOS);
// The fine POS's name, "/", its first feature text.
std::string GetFeaturesKey(const FinePOS_EX& finePOS);

class StatsFile {
public:
    struct Key_MapSorter {
        bool operator()(const Dict70CompiledLearningDataKey& a, const Dict70CompiledLearningDataKey& b) const {
            return a.GetKeyString() < b.GetKeyString();
        }
    };

    // Opens (creating when missing) for update, else read-only when only reading is allowed.
    // Throws FileException(path, 0) when neither works.
    explicit StatsFile(const std::string& path);
    virtual ~StatsFile();
    StatsFile(const StatsFile&) = delete;
    StatsFile& operator=(const StatsFile&) = delete;

    const std::string& GetPath() const { return fPath; }
    bool IsReadOnly() const { return fReadOnly; }

    bool GetLearningValue(const Dict70CompiledLearningDataKey& key, float* value) const;
    void ClearLearningValue(const Dict70CompiledLearningDataKey& key);
    bool IsRecorded(const Dict70CompiledLearningDataKey& key) const;
    void SetLearningValue(const Dict70CompiledLearningDataKey& key, float value);
    void DeleteAll();
    std::size_t Count() const;

    // Writes this process's changes into the file. Under an exclusive lock on the file, what is
    // in it now (other processes may have learned since it was read) is read again, the
    // changes made here since the last save are laid over it, and the result is written whole;
    // the table becomes that result. Nothing is written when nothing changed here. After
    // DeleteAll the file's old lines are dropped (an empty result empties the file). Throws the
    // FileException family naming the file.
    void SaveToFile();
    std::string ExportAllEntries() const;
    virtual std::string ExportEntry(const Dict70CompiledLearningDataKey& key, float value) const;

    // Use count, under the manager's lock.
    int fUseCount = 0;

private:
    using Table = std::map<Dict70CompiledLearningDataKey, float, Key_MapSorter>;

    void LoadFromFile();
    void SaveEntry(const Dict70CompiledLearningDataKey& key, float value);
    // The file's whole text, read through its descriptor from the start.
    std::string ReadText();
    static void ParseLines(const std::string& text, Table& table);
    void LockFile(short type);

    std::string fPath;
    bool fReadOnly = false;
    bool fLoading = false;
    std::FILE* fStream = nullptr;
    Table fTable;
    // What this process changed since the last save: a value, or nothing for a removed pair.
    std::map<Dict70CompiledLearningDataKey, std::optional<float>, Key_MapSorter> fChanges;
    bool fDeletedAll = false;
    mutable std::recursive_mutex fLock;
};

// The process-wide list of open statistics files.
class StatsFileManager {
public:
    static StatsFileManager& Get();
    // The open file of that path (ASCII case ignored), or a new one; its use count is raised.
    StatsFile* DoOpen(const std::string& path);
    // Lowers the use count; the last user saves and closes the file. A failing save is thrown
    // after the file is closed.
    void Release(StatsFile* file);

private:
    std::recursive_mutex fLock;
    std::vector<StatsFile*> fFiles;
};

// The learning interface of the compiled dictionaries, over one shared statistics file.
class Dictionary_EX_70Compiled_LearningInterface_Helper : public DictionaryLearningInterface_<FinePOS_EX, Paraphrase_EX> {
public:
    Dictionary_EX_70Compiled_LearningInterface_Helper() = default;
    // Releases the file; a failing final save is written to standard error, naming the file.
    ~Dictionary_EX_70Compiled_LearningInterface_Helper() override;

    // Without a file: read-only, nothing recorded, changes ignored.
    bool IsReadOnly() override;
    void DeleteAllStats() override;
    void FlushAllStats() override;
    bool GetLearningValue(FinePOS_EX finePOS, Paraphrase_EX paraphrase, float* value) const override;
    void ClearLearningValue(FinePOS_EX finePOS, Paraphrase_EX paraphrase) override;
    void SetLearningValue(FinePOS_EX finePOS, Paraphrase_EX paraphrase, float value) override;
    bool IsRecorded(FinePOS_EX finePOS, Paraphrase_EX paraphrase) const override;
    bool GetUseLearning() const override { return fFile != nullptr; }
    // Detaches the current file (saving it when this was its last user; a failing save is
    // thrown) and attaches the file at path, unless path is null.
    void SetUseLearning(const char* path) override;
    void SetUseLearning(const char* path, Dictionary_EX* dictionary);

    StatsFile* GetStatsFile() const { return fFile; }

private:
    StatsFile* fFile = nullptr;
    mutable std::recursive_mutex fLock;
};

class Dictionary_EX_50Compiled_LearningInterface : public Dictionary_EX_70Compiled_LearningInterface_Helper {};
class Dictionary_EX_40Compiled_LearningInterface : public Dictionary_EX_70Compiled_LearningInterface_Helper {};

}  // namespace dictfile
