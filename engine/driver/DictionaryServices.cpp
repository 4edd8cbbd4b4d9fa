#include "engine/driver/DictionaryServices.h"

#include "engine/linguistics/DictionaryInterfaces.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

// No reader of the dictionary and memory formats is linked into the engine yet: every file
// is refused with a message that names it, and the engine translates without it.

DictionaryHandle OpenCompiledDictionaryInAppropriateFormat(int fd, const std::string& path) {
    ::close(fd);
    throw DictionaryOpenError(path + ": no reader for compiled dictionaries is available");
}

DictionaryHandle OpenUserDictionary(std::FILE* file, bool, const std::string& path) {
    std::fclose(file);
    throw DictionaryOpenError(path + ": no reader for user dictionaries is available");
}


void SetDictionaryLearning(const Dictionary_EX& dictionary, const char* learningFile) {
    if (auto* learning = dictionary.GetDictionaryLearningInterface(false)) learning->SetUseLearning(learningFile);
}

void ClearDictionaryLearning(const Dictionary_EX& dictionary, const std::string& word) {
    auto* learning = dictionary.GetDictionaryLearningInterface(false);
    if (!learning) return;
    for (auto entries = dictionary.Lookup(word); !entries.IsAtEnd(); ++entries)
        for (auto finePOSes = (*entries).GetFinePOSIterator(); !finePOSes.IsAtEnd(); ++finePOSes)
            for (auto paraphrases = (*finePOSes).GetParaphraseIterator(); !paraphrases.IsAtEnd(); ++paraphrases)
                learning->ClearLearningValue(*finePOSes, *paraphrases);
}
