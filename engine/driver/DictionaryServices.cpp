#include "engine/driver/DictionaryServices.h"

#include "engine/dictfiles/CompiledDictionaryRep.h"
#include "engine/linguistics/DictionaryInterfaces.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

// No reader of user dictionaries is linked into the engine yet: such a file is refused with a
// message that names it, and the engine translates without it.

DictionaryHandle OpenCompiledDictionaryInAppropriateFormat(int fd, const std::string& path) {
    try {
        return OpenCompiledDictionaryInAppropriateFormat(fd);
    } catch (const CorruptDictionary&) {
        throw DictionaryOpenError(path + ": not a compiled dictionary of format 50 or 40");
    }
}

DictionaryHandle OpenUserDictionary(std::FILE* file, bool, const std::string& path) {
    std::fclose(file);
    throw DictionaryOpenError(path + ": no reader for user dictionaries is available");
}


// Standard output and error belong to the job's protocol: a learning file that cannot be
// opened is not reported there.
void SetDictionaryLearning(const Dictionary_EX& dictionary, const char* learningFile) {
    auto* learning = dictionary.GetDictionaryLearningInterface(false);
    if (!learning) return;
    try {
        learning->SetUseLearning(learningFile);
    } catch (const FileException&) {
    }
}

void ClearDictionaryLearning(const Dictionary_EX& dictionary, const std::string& word) {
    auto* learning = dictionary.GetDictionaryLearningInterface(false);
    if (!learning) return;
    for (auto entries = dictionary.Lookup(word); !entries.IsAtEnd(); ++entries)
        for (auto finePOSes = (*entries).GetFinePOSIterator(); !finePOSes.IsAtEnd(); ++finePOSes)
            for (auto paraphrases = (*finePOSes).GetParaphraseIterator(); !paraphrases.IsAtEnd(); ++paraphrases)
                learning->ClearLearningValue(*finePOSes, *paraphrases);
}
