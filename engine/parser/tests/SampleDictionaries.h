// The installed sample dictionaries, looked up together through a composite dictionary with the
// priorities the translator gives them, and sentences charted and parsed over them as the
// translator does it. Free of the test framework, so that the benchmarks use it too.
#pragma once

#include "engine/dictfiles/CompiledDictionaryRep.h"
#include "engine/linguistics/CompositeDictionary_EX.h"
#include "engine/parser/ChartParser.h"
#include "engine/parser/sentence.h"
#include "engine/parser/tests/TestWords.h"
#include "platform/Paths.h"

#include <fcntl.h>

#include <stdexcept>
#include <string>
#include <vector>

// An installed sample dictionary, by its file name (a technical one in the technical folder).
inline Dictionary_EX openSample(const std::string& file, const std::string& folder = "Dictionaries") {
    std::string path =
        platform::resolveInstallPath("/Library/Application Support/Orvantide/Hesperon/" + folder + "/" + file).string();
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    return OpenCompiledDictionaryInAppropriateFormat(fd);
}

// The system and medical sample dictionaries, the composite that looks them up together, and
// sentence options that give both the same priority.
struct SampleDictionaries {
    Dictionary_EX system = openSample("SystemEJ.dic");
    Dictionary_EX medical = openSample("MedicalEJ.dic");
    Dictionary_EX lookup{new CompositeDictionaryRep_EX(dictionaries())};
    SentenceUserOptions options;

    SampleDictionaries() {
        options.fPriorityMap.Set(system.GetID(), 2.0);
        options.fPriorityMap.Set(medical.GetID(), 2.0);
        options.fPriorityMap.Normalize();
    }
    std::vector<Dictionary_EX> dictionaries() const { return {system, medical}; }
};

// Opened once for the whole program.
inline SampleDictionaries& sharedSamples() {
    static SampleDictionaries samples;
    return samples;
}

// The chart of the words over the dictionary, and the parse: the parser's answer.
inline int parseWords(Sentence& sentence, const std::vector<PreparsedWord>& words, const Dictionary_EX& lookup) {
    sentence.SetPreparsedWords(words, {}, {}, 0);
    CBeforeParse(&sentence, nullptr, nullptr, false, lookup);
    return Parser(&sentence).CParse();
}

// The sentence parsed whole, with its choice platform made, ready for extraction; throws when
// the text does not parse.
inline void parseForTranslation(Sentence& sentence, const std::string& text, const std::vector<PreparsedWord>& words,
                                const Dictionary_EX& lookup) {
    if (parseWords(sentence, words, lookup) != Parser::kParsed) throw std::runtime_error("no parse of " + text);
    sentence.fChoicePlatform.CMakeChoicePlatform();
}
