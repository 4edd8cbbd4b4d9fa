// The state of the one job a textengine process runs: the options of its command line, the
// source text, the result under construction and the engine it drives.
#pragma once

#include "engine/lookup/VadoreDictIF.h"
#include "engine/driver/ResultFiles.h"
#include "engine/driver/SentenceSpans.h"
#include "engine/driver/SourceText.h"
#include "engine/driver/VadoreInterface.h"

#include "platform/PropertyList.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct DriverState {
    std::size_t sentencesReported = 0;  // sentences reported by the sink's callback so far
    bool judgeOnly = false;     // -j
    bool resultOnly = false;    // -y
    bool altTransOnly = false;  // -t
    bool searchTrans = false;   // -w
    bool medicalPath = false;   // -m
    bool notUseTMA = false;     // -a
    bool learnOnly = false;     // -p

    SourceText sourceBuffer;  // Shift-JIS; a source file is read as the job goes through it
    std::optional<std::string> resultPlistNameRef;
    std::optional<std::string> resultTextNameRef;
    std::optional<std::string> altTransPlistNameRef;
    std::optional<std::string> learnPlistNameRef;

    platform::PlistValue resultPlist{platform::PlistDict{}};  // the keys set before the job
    std::unique_ptr<ResultFiles> results;  // where the results array goes, element by element

    SentenceSpans scanIF;
    std::size_t itScan = 0;  // the span being translated, counted from 0
    std::string sourceScan;  // the sentence being translated
    std::string whiteSpace;  // the white space cut off its front
    std::string resultBuffer;  // nothing writes it: the final "2[]" line stays empty

    std::unique_ptr<VadoreIF> gEJEngine;
    std::unique_ptr<VadoreDictIF> gEJDict;

    bool dictionaryDamaged = false;  // a dictionary file was found damaged during the job
};

// The job of this process.
extern DriverState gDriver;

// Writes one line on standard output and flushes it: callers read it live on a pipe.
void printLine(std::string_view text);
// Names on standard error the damaged dictionary file the engine met last, if any (the lines
// on standard output are the job's, in fixed words). Answers whether there was one.
bool reportDictionaryFault(const VadoreIF& engine);
// Prints `tag[text]` as one line without copying the text: the buffers printed at the end of a
// job can be as long as the whole source.
void printBracketedLine(std::string_view tag, std::string_view text);
void printBracketedLine(std::string_view tag, const SourceText& text);
