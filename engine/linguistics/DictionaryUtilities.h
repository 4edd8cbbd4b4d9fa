// Small services of the dictionary model: opening a compiled dictionary whatever its format
// version, copying fine POSes and paraphrases from one dictionary into another, the entry of
// a given text in a modifiable dictionary, and the step by which a learning value grows.
#pragma once

#include "engine/linguistics/DictionaryInterfaces.h"

#include <string>

// The readers of the two compiled formats. Each takes over the descriptor it is given, closes it
// when it fails, and throws when the file is not of its format; `file` names it in errors.
struct CompiledDictionaryReaders {
    Dictionary_EX (*openFormat50)(int fd, const std::string& file);
    Dictionary_EX (*openFormat40)(int fd, const std::string& file);
};

// Tries format 50 on `fd`, then format 40 on a duplicate made beforehand (the format-50 reader
// closes what it was given when it fails). The dictionary owns the descriptor it was opened on;
// only the format-40 reader's exception leaves, and then both descriptors are closed.
Dictionary_EX OpenCompiledDictionaryInAppropriateFormat(int fd, const CompiledDictionaryReaders& readers,
                                                      const std::string& file = {});

// A new fine POS of `target` with the attributes of `source`.
FinePOS_EX ShallowCloneFinePOS(const FinePOS_EX& source, const Entry_EX& target);
// Copies the attributes of `source` into `target`. Neither the base form, the paraphrases nor
// the cannot-begin-and-end flag are copied; domain weights only when the source has some.
void ShallowCloneFinePOS(const FinePOS_EX& source, const FinePOS_EX& target);
// A new paraphrase of `target` with the attributes of `paraphrase` (a paraphrase of `source`),
// and its learning value when both dictionaries learn. The raw translation is not copied.
Paraphrase_EX ShallowCloneParaphrase(const FinePOS_EX& source, const Paraphrase_EX& paraphrase,
                                     const FinePOS_EX& target);

// The entry whose source text equals `text` byte for byte, created when there is none.
Entry_EX MakeOrCreateEntry(const Dictionary<Entry_EX>& dictionary, const std::string& text);

class NewDictLearningInterfaceHelper {
public:
    // One step towards 1, never past it.
    static float BumpUpLearning(float value);
    // Raises the pair's stored value by one step (from 0 when none is recorded).
    static void BumpUpLearning(DictionaryLearningInterface_<FinePOS_EX, Paraphrase_EX>& learning,
                               const FinePOS_EX& finePOS, const Paraphrase_EX& paraphrase);
};
