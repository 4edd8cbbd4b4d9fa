/*
 * Runs one job of the command-line translator, from its arguments to its exit code. textEngineMain
 * fills the global gDriver from the options, reading the source while it parses, then sets up the
 * configuration and carries out a search, a learning request or a translation. doTranslation first
 * has the engine split the source into spans and then outputs the judgement, handles an alternate
 * request or translates span by span. The steps pass their data through gDriver, so its fields
 * must be set before the step that reads them.
 */
#include "engine/driver/TextEJTranslationHelper.h"

#include "engine/driver/Configuration.h"
#include "engine/driver/DriverState.h"
#include "engine/driver/Requests.h"
#include "engine/driver/ResultOutput.h"
#include "engine/driver/SjisOffsets.h"
#include "engine/driver/SourceText.h"

#include "engine/tokens/dbcsval.h"

#include "platform/MacJapanese.h"
#include "platform/Paths.h"

#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kBanner = "Text EtoJ TransllationHelper Ver 9.0.1";
constexpr const char* kUsage =
    "usage: textengine [-m] [-a] [-i style.plist [-s id | -I applet]] (-e source | -E text) "
    "[-r result.plist] [-Y result.txt] [-y] [-j | -t request.plist | -p request.plist | -w]";

// Reads a source file named with -e into the source buffer, through the converter when its
// kind asks for it.
bool readSourceFile(const std::string& path, SourceKind kind) {
    DriverState& d = gDriver;
    if (kind == SourceKind::Direct) return d.sourceBuffer.openFile(path);
    // Sources are read while the options are parsed, so -m affects the choice of converter only
    // when it comes before -e.
    std::string converter = platform::resolveInstallPath(d.medicalPath ? medicalNXV2Text : zelkNXV2Text).string();
    std::string tempFile;
    if (!convertToTextFile(converter, path, tempFile)) return false;
    // The open file stays readable after its name is gone.
    bool read = d.sourceBuffer.openFile(tempFile);
    if (::unlink(tempFile.c_str()) != 0) printLine("Temp file remove error");
    return read;
}

// The text given with -E, cleaned of bytes that are no Mac Japanese.
std::string cleanedSourceText(const char* argument) {
    std::string buffer(argument);
    // The size handed to the cleaner includes this terminator, and the result is then taken up to
    // the first NUL.
    buffer.push_back('\0');
    cleanSJISText(buffer.data(), buffer.size());
    return std::string(buffer.c_str());
}

void releaseJob() {
    gDriver.gEJEngine.reset();
    gDriver.gEJDict.reset();
    gDriver.scanIF.clear();
}

}  // namespace

bool doTranslation() {
    DriverState& d = gDriver;
    d.dictionaryDamaged = false;
    const bool scanned = d.gEJEngine->JudgeTranslate(d.sourceBuffer, &d.scanIF) != 0;
    if (!scanned) {
        // The spans found before the failure do not cover the text: translating them would
        // pass off part of the text as the whole.
        d.scanIF.clear();
        printLine("Sentence scan error");
        d.dictionaryDamaged = reportDictionaryFault(*d.gEJEngine);
        return false;
    }
    // Judging wins when both -j and -t are given.
    if (d.judgeOnly) {
        doJudgeOutput();
        return true;
    }
    if (d.altTransOnly) {
        doAlternateTranslation();
        return !d.dictionaryDamaged;
    }
    printLine(std::to_string(d.scanIF.size()));
    const auto size = static_cast<std::uint32_t>(d.sourceBuffer.size());
    d.itScan = 0;
    std::uint32_t previousEnd = 0;
    // itScan is the index of the current span and moves with the iterator, also when the body
    // continues early.
    for (auto span = d.scanIF.begin(); span != d.scanIF.end(); ++span, ++d.itScan) {
        d.whiteSpace.clear();
        // The gap before a sentence travels with it.
        std::uint32_t from = d.itScan == 0 ? span->start : previousEnd;
        // The next sentence starts from this end, not from its own start: after spans 0-10 and
        // 12-30 the second text covers 10 to 30. Text before the first span is left out.
        previousEnd = span->end;
        std::uint32_t to = std::min(span->end, size);
        // A span may end past the text. With 100 bytes and a span ending at 120, to is 100 and the
        // next from would be 120; without this limit to - from would wrap to a huge count.
        from = std::min(from, to);
        d.sourceScan = d.sourceBuffer.substr(from, to - from);
        // Done before the leading white is split off, so a return before the first capital reaches
        // whiteSpace as a blank.
        blankLineBreaksBeforeCapitals(d.sourceScan);
        std::size_t white = 0;
        while (white < d.sourceScan.size() && static_cast<unsigned char>(d.sourceScan[white]) >= 0x01 &&
               static_cast<unsigned char>(d.sourceScan[white]) <= 0x20)
            ++white;
        d.whiteSpace.append(d.sourceScan, 0, white);
        d.sourceScan.erase(0, white);
        // Every span comes back as a sentence: untranslated, with its status false, when its
        // translation failed before anything was reported.
        const std::size_t before = d.sentencesReported;
        if (d.gEJEngine->TranslateScannedSentence(&d.sourceScan)) continue;
        // A damaged dictionary would fail every sentence after this one as well: the job ends,
        // and does not pass off the text untranslated as a translation.
        if (reportDictionaryFault(*d.gEJEngine)) {
            d.dictionaryDamaged = true;
            return false;
        }
        // An unchanged count means the failed call reported nothing; reporting regardless could
        // give one span two sentences.
        if (d.sentencesReported == before) reportUntranslatedSentence();
    }
    return true;
}

void doAlternateTranslation() {
    DriverState& d = gDriver;
    // A missing path and an unreadable request end the same way: a message is printed,
    // dictionaryDamaged stays false, and the job goes on to its normal end.
    auto request = d.altTransPlistNameRef ? readAlternateRequest(*d.altTransPlistNameRef) : std::nullopt;
    if (!request) {
        printLine("AltTrans plist error");
        return;
    }
    if (!d.gEJEngine->AlternateTranslate(&request->source, request->start, request->end,
                                         static_cast<std::uint16_t>(request->number))) {
        d.dictionaryDamaged = reportDictionaryFault(*d.gEJEngine);
        return;
    }
    unsigned count = d.gEJEngine->GetNumberAlternate();
    for (unsigned i = 0; i < count; ++i) doAlternateOutput(request->source, i);
}

void doLearning() {
    DriverState& d = gDriver;
    // The path is present whenever this runs, because -p sets it together with learnOnly.
    auto read = readLearningRequest(*d.learnPlistNameRef);
    // The reader answers with either an error text or a request; an error is printed and nothing
    // is learned.
    if (auto* error = std::get_if<std::string>(&read)) {
        printLine(*error);
        return;
    }
    auto& request = std::get<LearningRequest>(read);
    for (const std::string& note : request.notes) printLine(note);
    if (request.clear)
        d.gEJEngine->ClearLearning(request.sourceWord);
    else
        d.gEJEngine->DoLearning(request.record, request.sourceWord, request.targetWord, request.index);
}

void doSearch() {
    std::string result;
    // The string made by str() lives until the call returns, long enough for the pointer passed
    // in. Without a match nothing is output.
    if (gDriver.gEJDict->SearchMatch(gDriver.sourceBuffer.str().c_str(), &result)) doSearchOutput(result);
}

int textEngineMain(int argc, char** argv) {
    if (argc < 2) {
        printLine(kBanner);
        printLine(kUsage);
        return kExitUsage;
    }
    DriverState& d = gDriver;
    // Clears whatever an earlier call in the same process left behind.
    d = DriverState{};
    // The option letter still waiting for its value. Flags without a value leave it alone, so "-e
    // -a file" still reads the file, but a value cannot begin with '-', as it would be taken for
    // an option.
    char pending = 0;
    int styleId = -1;
    std::optional<std::string> stylePlistPath;
    std::optional<std::string> appletKey;
    SourceKind kind = SourceKind::Direct;

    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] == '-') {
            // Only the letter counts: -medical is -m.
            switch (arg[1]) {
            case 'E': case 'I': case 'Y': case 'e': case 'i': case 'p': case 'r': case 's':
            case 'd':  // the applications' dictionary list: taken and left alone
                pending = arg[1];
                break;
            // The mode is set even if no path follows, unlike -p, which switches to learning only
            // once its value arrives.
            case 't': d.altTransOnly = true; pending = 't'; break;
            case 'a': d.notUseTMA = true; break;
            case 'j': d.judgeOnly = true; break;
            case 'm': d.medicalPath = true; break;
            case 'w': d.searchTrans = true; break;
            case 'y': d.resultOnly = true; break;
            default:
                printLine("Parameter error");
                return kExitUsage;
            }
            continue;
        }
        switch (pending) {
        case 'E': d.sourceBuffer = cleanedSourceText(arg); break;
        case 'I': appletKey = platform::macjapanese::toUtf8(arg); break;
        case 'Y': d.resultTextNameRef = arg; break;
        case 'r': d.resultPlistNameRef = arg; break;
        case 't': d.altTransPlistNameRef = arg; break;
        case 'p': d.learnPlistNameRef = arg; d.learnOnly = true; break;
        case 'i': stylePlistPath = arg; break;
        case 's': styleId = std::atoi(arg); break;
        case 'd': break;
        case 'e':
            // The kind carries over from one -e to the next, while each source read replaces the
            // one before it.
            kind = sourceKindOf(arg, kind);
            if (!readSourceFile(arg, kind)) {
                printLine("Source file error");
                return kExitSourceFile;
            }
            break;
        default:
            printLine("Parameter error");
            return kExitUsage;
        }
        pending = 0;
    }
    // Translation memories belong to the medical configuration.
    if (!d.medicalPath) d.notUseTMA = true;

    if (!preTranslation(stylePlistPath, styleId, appletKey)) {
        releaseJob();
        return kExitConfiguration;
    }
    beginResults();
    // A search wins over learning, and both win over translation.
    if (d.searchTrans) {
        doSearch();
    } else if (d.learnOnly) {
        doLearning();
    } else if (!doTranslation()) {
        // A failed translation skips afterTranslation and drops its results, and the exit code
        // tells a damaged dictionary from a failed scan.
        d.gEJEngine->RemoveAllDict();
        d.results.reset();
        releaseJob();
        return d.dictionaryDamaged ? kExitDamagedDictionary : kExitSentenceScan;
    }

    bool written = afterTranslation();
    releaseJob();
    if (!written) return kExitResultFile;
    // Both buffers belong to gDriver and are untouched by releaseJob, so they can still be printed
    // here.
    printBracketedLine("1", d.sourceBuffer);
    printBracketedLine("2", d.resultBuffer);
    return kExitDone;
}
