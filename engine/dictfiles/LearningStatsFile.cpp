/*
 * Keeps learned values in memory under a key of word text, features and paraphrase number, and
 * stores them as tab-separated lines. A helper builds the key and passes it to a StatsFile, which
 * StatsFileManager shares by path and counts the users of. Changes go to fTable, for lookups, and
 * to fChanges, for the next SaveToFile, which merges them into what the file holds by then. Locks
 * are taken in the order helper, manager, file, and new code must keep to it to avoid a deadlock.
 */
#include "engine/dictfiles/LearningStatsFile.h"

#include "engine/tokens/FileUtils.h"
#include "engine/tokens/StringUtils.h"
#include "engine/tokens/dbcsval.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace dictfile {

namespace {

// The features key's code points are not shifted: a shift could push a character out of
// range and shorten the key.
constexpr wchar_t kFeaturesKeyShift = 0;

std::string Headword(const Entry_EX& entry) {
    if (const char* text = entry.PeekSrcText()) return text;
    char buffer[256] = {};
    // The buffer starts zeroed and its last byte is held back, so the text stays terminated at
    // full length.
    entry.GetRep()->GetSrcText(buffer, sizeof buffer - 1);
    return buffer;
}

// "%f" whatever the process locale.
std::string FormatValue(float value) {
    // Large enough for the widest float: a sign, 39 digits, the point and 6 decimals make 47
    // characters. 0.5 becomes "0.500000".
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, double(value), std::chars_format::fixed, 6);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0.000000");
}

[[noreturn]] void ThrowWriteError(const std::string& path) {
    // errno is read here, so nothing that may change it can come between the failed call and this
    // function.
    if (errno == ENOSPC) throw FileNoSpaceError(path.c_str());
    FileException::ThrowLastError(path.c_str());
}

}  // namespace

std::string GetAllwordTextPlusParticlesEtc(const FinePOS_EX& finePOS) {
    std::string text = Headword(finePOS.GetOwningEntry());
    FeatureSets_E_Source sets = finePOS.GetFeatureSets();
    bool first = true;
    for (int i = 0; i < 3; ++i) {
        const char* f = sets.Get(i);
        // Only feature texts starting with a lowercase ASCII letter join the key. The first
        // follows the headword directly and later ones after a slash: "take" with "off", "+P+" and
        // "up" gives "takeoff/up". Stored lines are found by this text, so changing its form
        // orphans them.
        if (f[0] >= 'a' && f[0] <= 'z') {
            if (!first) text += '/';
            text += f;
            first = false;
        }
    }
    return text;
}

std::string GetFeaturesKey(const FinePOS_EX& finePOS) {
    const char* name = POS_E_SourceName(finePOS.GetFinePOS());
    // A part of speech without a name leaves the part before the slash empty, so the key itself is
    // still not empty and ParseLines accepts it.
    return std::string(name ? name : "") + "/" + finePOS.GetFeatureSets().Get(0);
}

Dict70CompiledLearningDataKey::Dict70CompiledLearningDataKey(const FinePOS_EX& finePOS, const Paraphrase_EX& paraphrase)
    : allWord(SJISToWide(GetAllwordTextPlusParticlesEtc(finePOS))),
      featuresKey(SJISToWide(GetFeaturesKey(finePOS))),
      paraID(SJISToWide(std::to_string(paraphrase.GetParaID()))) {
    for (wchar_t& c : featuresKey) c = wchar_t(c + kFeaturesKeyShift);
}

StatsFile::StatsFile(const std::string& path) : fPath(path) {
    // LoadFromFile takes fLock again on this thread, so the mutex has to be a recursive one.
    std::lock_guard lock(fLock);
    FFSSpec spec(path);
    fStream = FOpenAndCreateIfNotThere(spec, "rb+");
    // A file that may be read but not written still serves lookups; fReadOnly then turns changes
    // and saving off.
    if (!fStream && errno == EACCES) {
        fStream = std::fopen(spec.c_str(), "rb");
        fReadOnly = fStream != nullptr;
    }
    if (!fStream) throw FileException(path.c_str(), 0);
    try {
        LoadFromFile();
    } catch (...) {
        // What was read before the damage stays.
    }
    // LoadFromFile leaves the flag set when it throws, and SaveEntry records nothing for saving
    // while it is set.
    fLoading = false;
}

// Closes without saving: changes not yet written are lost unless SaveToFile ran first, as it does
// in StatsFileManager::Release.
StatsFile::~StatsFile() {
    if (fStream) std::fclose(fStream);
}

std::string StatsFile::ReadText() {
    // pread goes past the stream's buffer, so buffered output must reach the file before its size
    // and bytes are taken. It also leaves the stream's position alone.
    std::fflush(fStream);
    long size = FileSize(fStream, fPath.c_str());
    std::string text(std::size_t(size < 0 ? 0 : size), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        ssize_t n = ::pread(fileno(fStream), text.data() + got, text.size() - got, off_t(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) FileException::ThrowLastError(fPath.c_str());
        if (n == 0) break;  // shortened since its size was taken
        got += std::size_t(n);
    }
    text.resize(got);
    return text;
}

void StatsFile::ParseLines(const std::string& text, Table& table) {
    std::size_t start = 0;
    // Text after the last newline is ignored, so a line cut off in writing is not taken for a
    // value.
    for (std::size_t lf; (lf = text.find('\n', start)) != std::string::npos; start = lf + 1) {
        std::string_view line(text.data() + start, lf - start);
        std::size_t tabs[3], from = 0;
        bool complete = true;
        for (std::size_t& tab : tabs) {
            tab = line.find('\t', from);
            if (tab == std::string_view::npos) {
                complete = false;
                break;
            }
            from = tab + 1;
        }
        if (!complete) continue;
        std::string_view fields[3] = {line.substr(0, tabs[0]), line.substr(tabs[0] + 1, tabs[1] - tabs[0] - 1),
                                      line.substr(tabs[1] + 1, tabs[2] - tabs[1] - 1)};
        std::string_view rest = line.substr(tabs[2] + 1);
        float value = 0;
        auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
        // Lines with an empty key field or no number are passed over. `end` is not checked, so
        // what follows the number does no harm, such as the carriage return in "0.5\r".
        if (ec != std::errc() || fields[0].empty() || fields[1].empty() || fields[2].empty()) continue;
        // A key that appears twice keeps the value of its later line.
        table[{SJISToWide(std::string(fields[0])), SJISToWide(std::string(fields[1])), SJISToWide(std::string(fields[2]))}] =
            value;
    }
}

void StatsFile::LockFile(short type) {
    // Start and length stay zero, which for fcntl means the whole file however far it grows. Such
    // locks belong to the process, so they hold off other processes but not other threads; fLock
    // does that.
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    // Taking a lock waits for its holder; releasing one has nothing to wait for.
    while (::fcntl(fileno(fStream), type == F_UNLCK ? F_SETLK : F_SETLKW, &fl) != 0) {
        if (errno == EINTR) continue;
        if (errno == ENOLCK || errno == EINVAL) return;  // a file system without locks
        FileException::ThrowLastError(fPath.c_str());
    }
}

void StatsFile::LoadFromFile() {
    std::lock_guard lock(fLock);
    fLoading = true;
    // A shared lock, so that a half-written file of another process is never read.
    if (!fReadOnly) LockFile(F_RDLCK);
    std::string text;
    try {
        text = ReadText();
    } catch (...) {
        // Released by hand on this path too, or other processes could not save while this one
        // keeps the file open.
        if (!fReadOnly) LockFile(F_UNLCK);
        throw;
    }
    if (!fReadOnly) LockFile(F_UNLCK);
    ParseLines(text, fTable);
    fLoading = false;
}

void StatsFile::SaveEntry(const Dict70CompiledLearningDataKey& key, float value) {
    std::lock_guard lock(fLock);
    if (fLoading || !fReadOnly) fTable[key] = value;
    // Only changes made after loading are queued, so a save writes what this process altered and
    // not all it has read.
    if (!fLoading && !fReadOnly) fChanges[key] = value;
}

bool StatsFile::GetLearningValue(const Dict70CompiledLearningDataKey& key, float* value) const {
    std::lock_guard lock(fLock);
    auto it = fTable.find(key);
    if (it == fTable.end()) return false;
    *value = it->second;
    return true;
}

void StatsFile::ClearLearningValue(const Dict70CompiledLearningDataKey& key) {
    std::lock_guard lock(fLock);
    if (fReadOnly) return;
    fTable.erase(key);
    // An empty value marks a deletion. Erasing from fTable alone would not do, because the merge
    // in SaveToFile would bring the line back from the file.
    fChanges[key] = std::nullopt;
}

bool StatsFile::IsRecorded(const Dict70CompiledLearningDataKey& key) const {
    std::lock_guard lock(fLock);
    return fTable.count(key) != 0;
}

void StatsFile::SetLearningValue(const Dict70CompiledLearningDataKey& key, float value) { SaveEntry(key, value); }

void StatsFile::DeleteAll() {
    std::lock_guard lock(fLock);
    if (fReadOnly) return;
    fTable.clear();
    // Earlier changes are covered by the deletion. Values set afterwards are queued again, and
    // SaveToFile applies them to an empty table.
    fChanges.clear();
    fDeletedAll = true;
}

std::size_t StatsFile::Count() const {
    std::lock_guard lock(fLock);
    return fTable.size();
}

std::string StatsFile::ExportEntry(const Dict70CompiledLearningDataKey& key, float value) const {
    std::string line;
    line.reserve(10240);
    // The order and the tabs are what ParseLines splits on, and the keys return to SJIS because it
    // converts them from there.
    line += WideToSJIS(key.allWord) + '\t' + WideToSJIS(key.featuresKey) + '\t' + WideToSJIS(key.paraID) + '\t';
    line += FormatValue(value);
    line += '\n';
    return line;
}

std::string StatsFile::ExportAllEntries() const {
    std::lock_guard lock(fLock);
    std::string text;
    for (const auto& [key, value] : fTable) text += ExportEntry(key, value);
    return text;
}

void StatsFile::SaveToFile() {
    std::lock_guard lock(fLock);
    if (fReadOnly || (fChanges.empty() && !fDeletedAll)) return;
    errno = 0;
    // The exclusive lock covers both reading and rewriting. Otherwise a value that another process
    // saved in between would be overwritten.
    LockFile(F_WRLCK);
    // Unlocks on return and on a throw alike, after the new text has been flushed.
    struct Unlock {
        StatsFile* file;
        ~Unlock() { file->LockFile(F_UNLCK); }
    } unlock{this};
    Table merged;
    // The file is read afresh, not taken from fTable: if another process has added a line since
    // loading, it stays, and only the keys in fChanges are altered.
    if (!fDeletedAll) ParseLines(ReadText(), merged);
    for (const auto& [key, value] : fChanges) {
        if (value)
            merged[key] = *value;
        else
            merged.erase(key);
    }
    std::string text;
    for (const auto& [key, value] : merged) text += ExportEntry(key, value);
    // ThrowWriteError reports errno, so a value left by an earlier call must not be taken for the
    // cause.
    errno = 0;
    if (std::fseek(fStream, 0, SEEK_SET) != 0) ThrowWriteError(fPath);
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), fStream) != text.size()) ThrowWriteError(fPath);
    if (ReallyFlushFile(fStream) != 0) ThrowWriteError(fPath);
    // Cuts off the old tail when the text has become shorter: 80 bytes written over 100 would
    // leave 20 stale ones. The flush comes first, so that no buffered output arrives after the
    // cut.
    if (::ftruncate(fileno(fStream), off_t(text.size())) != 0) ThrowWriteError(fPath);
    // Lookups now see other processes' values as well. A throw before this point leaves the
    // pending changes in place for another SaveToFile.
    fTable = std::move(merged);
    fChanges.clear();
    fDeletedAll = false;
}

StatsFileManager& StatsFileManager::Get() {
    // Not destroyed at exit, so a helper that goes away during static destruction can still
    // release its file.
    static StatsFileManager* manager = new StatsFileManager;  // lives until the process ends
    return *manager;
}

// Each call must be matched by one Release. A constructor that throws leaves the list unchanged.
StatsFile* StatsFileManager::DoOpen(const std::string& path) {
    std::lock_guard lock(fLock);
    for (StatsFile* file : fFiles)
        if (CaseInsensitiveEqual(file->GetPath(), path)) {
            ++file->fUseCount;
            return file;
        }
    auto* file = new StatsFile(path);
    file->fUseCount = 1;
    fFiles.push_back(file);
    return file;
}

// The last user saves and deletes the file. The lock is held throughout, so a DoOpen of the same
// path waits and then reads the finished text.
void StatsFileManager::Release(StatsFile* file) {
    std::lock_guard lock(fLock);
    if (--file->fUseCount > 0) return;
    std::erase(fFiles, file);
    // Deletes the object even when saving throws; by then it is already off the list.
    struct Deleter {
        StatsFile* f;
        ~Deleter() { delete f; }
    } deleter{file};
    file->SaveToFile();
}

Dictionary_EX_70Compiled_LearningInterface_Helper::~Dictionary_EX_70Compiled_LearningInterface_Helper() {
    if (!fFile) return;
    // Copied first, since Release may delete the object that owns the path.
    std::string path = fFile->GetPath();
    try {
        StatsFileManager::Get().Release(fFile);
    } catch (const FileException& e) {
        // Through stdio: this is the engine's only use of the standard streams, and their set-up
        // at start-up is a noticeable part of a short job.
        std::fprintf(stderr, "%s: the learned values could not be saved (%s)\n", path.c_str(), std::strerror(e.Code()));
    }
}

bool Dictionary_EX_70Compiled_LearningInterface_Helper::IsReadOnly() {
    std::lock_guard lock(fLock);
    return !fFile || fFile->IsReadOnly();
}

void Dictionary_EX_70Compiled_LearningInterface_Helper::DeleteAllStats() {
    std::lock_guard lock(fLock);
    if (fFile) fFile->DeleteAll();
}

void Dictionary_EX_70Compiled_LearningInterface_Helper::FlushAllStats() {
    std::lock_guard lock(fLock);
    if (fFile) fFile->SaveToFile();
}

bool Dictionary_EX_70Compiled_LearningInterface_Helper::GetLearningValue(FinePOS_EX finePOS, Paraphrase_EX paraphrase,
                                                                         float* value) const {
    std::lock_guard lock(fLock);
    // Without a file the answer is false and `value` is left untouched.
    return fFile && fFile->GetLearningValue({finePOS, paraphrase}, value);
}

void Dictionary_EX_70Compiled_LearningInterface_Helper::ClearLearningValue(FinePOS_EX finePOS, Paraphrase_EX paraphrase) {
    std::lock_guard lock(fLock);
    if (fFile) fFile->ClearLearningValue({finePOS, paraphrase});
}

void Dictionary_EX_70Compiled_LearningInterface_Helper::SetLearningValue(FinePOS_EX finePOS, Paraphrase_EX paraphrase,
                                                                         float value) {
    std::lock_guard lock(fLock);
    if (fFile) fFile->SetLearningValue({finePOS, paraphrase}, value);
}

bool Dictionary_EX_70Compiled_LearningInterface_Helper::IsRecorded(FinePOS_EX finePOS, Paraphrase_EX paraphrase) const {
    std::lock_guard lock(fLock);
    return fFile && fFile->IsRecorded({finePOS, paraphrase});
}

void Dictionary_EX_70Compiled_LearningInterface_Helper::SetUseLearning(const char* path) {
    std::lock_guard lock(fLock);
    // fFile is cleared before Release, which may throw while saving; the helper is then left
    // without a file and not with a deleted one. A null path just turns learning off.
    if (StatsFile* old = std::exchange(fFile, nullptr)) StatsFileManager::Get().Release(old);
    if (path) fFile = StatsFileManager::Get().DoOpen(path);
}

void Dictionary_EX_70Compiled_LearningInterface_Helper::SetUseLearning(const char* path, Dictionary_EX*) {
    SetUseLearning(path);
}

}  // namespace dictfile
