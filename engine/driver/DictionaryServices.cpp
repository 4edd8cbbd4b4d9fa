/*
 * Opens user dictionaries and switches or clears the learning kept for a dictionary.
 * OpenUserDictionary turns the exceptions it expects from the reader into one DictionaryOpenError
 * that names the path, so a caller has a single error to catch for them. The learning functions
 * ask the dictionary for its learning interface and do nothing when it has none.
 */
#include "engine/driver/DictionaryServices.h"

#include "engine/dictfiles/CompiledDictionaryRep.h"
#include "engine/dictfiles/UserDictionary.h"
#include "engine/linguistics/DictionaryInterfaces.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

DictionaryHandle OpenUserDictionary(std::FILE* file, bool writable, const std::string& path) {
    // Until the dictionary is made the stream is ours to close.
    try {
        Dictionary_EJ_35UserDict dictionary(file, writable);
        dictionary.SetUseDictionaryLearningInterface(writable);
        return dictionary;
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
    // Learned values are kept per pair of fine part of speech and paraphrase, so clearing a word
    // walks its entries down to each pair. A word without entries clears nothing.
    for (auto entries = dictionary.Lookup(word); !entries.IsAtEnd(); ++entries)
        for (auto finePOSes = (*entries).GetFinePOSIterator(); !finePOSes.IsAtEnd(); ++finePOSes)
            for (auto paraphrases = (*finePOSes).GetParaphraseIterator(); !paraphrases.IsAtEnd(); ++paraphrases)
                learning->ClearLearningValue(*finePOSes, *paraphrases);
}
