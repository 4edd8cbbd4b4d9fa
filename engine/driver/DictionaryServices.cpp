#include "engine/driver/DictionaryServices.h"

#include "engine/dictfiles/CompiledDictionaryRep.h"
#include "engine/dictfiles/UserDictionary.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

// Translation memories have no reader linked into the engine yet: such files are refused with
// a message that names them, and the engine translates without them.

namespace {

// A dictionary of the engine's model: compiled ones and user dictionaries alike.
class CompiledEngineDictionary : public EngineDictionary {
public:
    explicit CompiledEngineDictionary(Dictionary_EX dictionary) : fDictionary(std::move(dictionary)) {}

    std::uint16_t GetID() const override { return fDictionary.GetID(); }
    // A statistics file that cannot be opened (its folder missing, say) leaves learning off;
    // the dictionary still serves. Standard output and error belong to the job's protocol.
    void SetUseLearning(const char* learningFile) override {
        auto* learning = fDictionary.GetDictionaryLearningInterface(false);
        if (!learning) return;
        try {
            learning->SetUseLearning(learningFile);
        } catch (const FileException&) {
        }
    }
    void ClearLearning(const std::string& word) override {
        auto* learning = fDictionary.GetDictionaryLearningInterface(true);
        if (!learning) return;
        for (auto entry = fDictionary.Lookup(word); !entry.IsAtEnd(); ++entry)
            for (auto fp = (*entry).GetFinePOSIterator(); !fp.IsAtEnd(); ++fp)
                for (auto pp = (*fp).GetParaphraseIterator(); !pp.IsAtEnd(); ++pp) learning->ClearLearningValue(*fp, *pp);
    }
    const Dictionary_EX* GetDictionary_EX() const override { return &fDictionary; }

private:
    Dictionary_EX fDictionary;
};

}  // namespace

DictionaryHandle OpenCompiledDictionaryInAppropriateFormat(int fd, const std::string& path) {
    try {
        return std::make_shared<CompiledEngineDictionary>(OpenCompiledDictionaryInAppropriateFormat(fd));
    } catch (const CorruptDictionary&) {
        throw DictionaryOpenError(path + ": not a compiled dictionary of format 50 or 40");
    }
}

DictionaryHandle OpenUserDictionary(std::FILE* file, bool writable, const std::string& path) {
    // Until the dictionary is made the stream is ours to close.
    try {
        Dictionary_EJ_35UserDict dictionary(file, writable);
        dictionary.SetUseDictionaryLearningInterface(writable);
        return std::make_shared<CompiledEngineDictionary>(dictionary);
    } catch (const NotAUserDictionaryFile&) {
        std::fclose(file);
        throw DictionaryOpenError(path + ": not a user dictionary");
    } catch (const FileException& e) {
        std::fclose(file);
        throw DictionaryOpenError(path + ": cannot be read (error " + std::to_string(e.Code()) + ")");
    } catch (std::uint16_t code) {
        std::fclose(file);
        throw DictionaryOpenError(path + ": damaged user dictionary (code " + std::to_string(code) + ")");
    }
}

struct TBE_Archive::Memory {};

TBE_Archive::TBE_Archive(const std::string& path, std::uint16_t id, bool)
    : path_(path), id_(id) {
    if (::access(path.c_str(), R_OK) != 0)
        throw DictionaryOpenError(path + ": " + std::strerror(errno));
    throw DictionaryOpenError(path + ": no reader for translation memories is available");
}
