// How a job's results reach its caller: the result property list (-r), the result text file
// (-Y) and lines on standard output, which the translate job writes sentence by sentence.
#pragma once

#include "engine/driver/DriverHooks.h"
#include "engine/driver/VadoreInterface.h"

#include "platform/PlistStreamWriter.h"
#include "platform/PropertyList.h"

#include <string>
#include <vector>

// The word dictionaries of a result, positions converted to UTF-16 units of the source and
// the translation.
platform::PlistArray postInfoToPlist(const std::vector<PostIF>& records, const std::string& source,
                                     const std::string& translation, bool withDictionaryWordLength);

// The same word dictionaries laid out straight into the text of a result property list.
void layOutPostInfo(platform::PlistLayout& out, const std::vector<PostIF>& records, const std::string& source,
                    const std::string& translation, bool withDictionaryWordLength);

// Shift-JIS text as a result string; bytes that are no Mac Japanese become U+FFFD rather
// than losing the whole text.
std::string resultString(const std::string& sjis);

void doJudgeOutput();
// Reports the current span as it stands: its translation failed or yielded no sentence.
void reportUntranslatedSentence();
void doSearchOutput(const std::string& result);
void doAlternateOutput(const std::string& source, unsigned index);

// Opens the result files the job asks for, once the configuration step has set the keys
// that go with the results. Every result from then on is written out as it comes.
void beginResults();
// Removes the dictionaries, deletes the facade and writes the result files. False (after
// printing why) when a result could not be written.
bool afterTranslation();
