/*
 * Turns translated sentences, judged spans, look-up results and alternative translations into
 * output: values appended to the driver's result writer, or lines passed to printLine. The writer
 * and the job settings live in the shared gDriver, and whether a result plist or result text name
 * is set there decides which form a result takes. beginResults creates the writer, the reporting
 * functions append to it, and afterTranslation finishes and releases it. Text is held as the
 * engine's bytes and converted to result strings only on its way into the writer; printLine gets
 * it unconverted. Word records can be built as a tree of values or laid out directly as text, and
 * the two forms have to agree.
 */
#include "engine/driver/ResultOutput.h"

#include "engine/driver/DriverState.h"
#include "engine/driver/SjisOffsets.h"

#include "platform/MacJapanese.h"

#include <algorithm>
#include <memory>
#include <span>

namespace {

using platform::PlistArray;
using platform::PlistDict;
using platform::PlistValue;

// The longest result text path the engine takes (the caller's buffer holds 2048 bytes).
constexpr std::size_t kMaxResultTextPath = 2047;

// With no writer open the value is dropped silently, so callers need not check first.
void appendResult(const PlistValue& value) {
    if (gDriver.results) gDriver.results->append(value);
}

// Judge and look-up texts may come from a Roman-encoded source.
std::string judgedString(const std::string& bytes) {
    // The choice is made for the whole string: if the Shift-JIS reading fails, all the bytes are
    // read again as Mac Roman, so one result never mixes the two encodings.
    if (auto s = sjisToString(bytes)) return *s;
    return macRomanToString(bytes);
}

bool writeResultText(const std::string& path) {
    // A path of exactly 2047 bytes still passes; 2048 is refused before the writer is touched.
    if (path.size() > kMaxResultTextPath) {
        printLine("Result text path too long");
        printLine("Result text error");
        return false;
    }
    // The writer is used without a null check, so it must exist by now; afterTranslation sees to
    // that before calling.
    if (!gDriver.results->finishText(path)) {
        printLine("Result text error");
        return false;
    }
    return true;
}

}  // namespace

std::string resultString(const std::string& sjis) {
    if (auto s = sjisToString(sjis)) return *s;
    return platform::macjapanese::toUtf8(sjis);
}

platform::PlistArray postInfoToPlist(const std::vector<PostIF>& records, const std::string& source,
                                     const std::string& translation, bool withDictionaryWordLength) {
    // The keys go in in the dictionary's own order, each at its end: no key is searched for.
    auto put = [](PlistDict& dict, std::string_view key, PlistValue value) {
        // The hint is right only while keys arrive in ascending byte order, where capitals sort
        // before small letters: "Wd" before "mID", "AltInf" before "bLen", "rPOS" before "rPtr". A
        // new key belongs at its sorted place among the calls below.
        dict.emplace_hint(dict.end(), key, std::move(value));
    };
    PlistArray words;
    words.reserve(records.size());
    // Built once per call and shared by the records, since they all point into the same two texts.
    const SjisPositions sourcePositions(source.c_str()), translationPositions(translation.c_str());
    for (const PostIF& r : records) {
        std::uint32_t sPtr = 0, sLen = 0, rPtr = 0, rLen = 0;
        // The records count Shift-JIS bytes, the results UTF-16 units: a word after two kanji of
        // two bytes each starts at byte 4 but at unit 2.
        sourcePositions.Convert(static_cast<std::uint32_t>(r.sPtr), static_cast<std::uint32_t>(r.sLen), &sPtr, &sLen);
        translationPositions.Convert(static_cast<std::uint32_t>(r.rPtr), static_cast<std::uint32_t>(r.rLen), &rPtr,
                                     &rLen);
        PlistArray alternatives;
        // The record's own count is capped by the entries really present, so a count of 5 with 3
        // alternatives reads 3.
        const std::size_t count = std::min<std::size_t>(r.count, r.alternatives.size());
        alternatives.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            PlistDict alt;
            put(alt, "Wd", PlistValue(resultString(r.alternatives[i].word)));
            put(alt, "mID", PlistValue(static_cast<int>(r.alternatives[i].id)));
            alternatives.emplace_back(std::move(alt));
        }
        PlistDict word;
        put(word, "AltInf", PlistValue(std::move(alternatives)));
        // When not wanted, the key is left out altogether rather than written as zero.
        if (withDictionaryWordLength) put(word, "bLen", PlistValue(r.bLen));
        put(word, "dID", PlistValue(r.dID));
        put(word, "rLen", PlistValue(static_cast<std::int32_t>(rLen)));
        put(word, "rPOS", PlistValue(r.rPOS));
        put(word, "rPtr", PlistValue(static_cast<std::int32_t>(rPtr)));
        put(word, "sGPOS", PlistValue(r.sGPOS));
        put(word, "sLen", PlistValue(static_cast<std::int32_t>(sLen)));
        put(word, "sPOS", PlistValue(r.sPOS));
        put(word, "sPtr", PlistValue(static_cast<std::int32_t>(sPtr)));
        words.emplace_back(std::move(word));
    }
    return words;
}

// reportSentence uses either this or postInfoToPlist for the same data, so a key added, dropped or
// moved in one needs the same change in the other.
void layOutPostInfo(platform::PlistLayout& out, const std::vector<PostIF>& records, const std::string& source,
                    const std::string& translation, bool withDictionaryWordLength) {
    if (records.empty()) {
        out.emptyArray();
        return;
    }
    const SjisPositions sourcePositions(source.c_str()), translationPositions(translation.c_str());
    out.beginArray();
    for (const PostIF& r : records) {
        std::uint32_t sPtr = 0, sLen = 0, rPtr = 0, rLen = 0;
        sourcePositions.Convert(static_cast<std::uint32_t>(r.sPtr), static_cast<std::uint32_t>(r.sLen), &sPtr, &sLen);
        translationPositions.Convert(static_cast<std::uint32_t>(r.rPtr), static_cast<std::uint32_t>(r.rLen), &rPtr,
                                     &rLen);
        out.beginDict();
        out.key("AltInf");
        const std::size_t count = std::min<std::size_t>(r.count, r.alternatives.size());
        if (count == 0) {
            out.emptyArray();
        } else {
            out.beginArray();
            for (std::size_t i = 0; i < count; ++i) {
                out.beginDict();
                out.key("Wd");
                out.string(resultString(r.alternatives[i].word));
                out.integer("mID", r.alternatives[i].id);
                out.endDict();
            }
            out.endArray();
        }
        const platform::PlistLayout::IntegerMember numbers[] = {
            {"bLen", r.bLen},
            {"dID", r.dID},
            {"rLen", static_cast<std::int32_t>(rLen)},
            {"rPOS", r.rPOS},
            {"rPtr", static_cast<std::int32_t>(rPtr)},
            {"sGPOS", r.sGPOS},
            {"sLen", static_cast<std::int32_t>(sLen)},
            {"sPOS", r.sPOS},
            {"sPtr", static_cast<std::int32_t>(sPtr)},
        };
        // Leaving out the first entry drops bLen and keeps the other eight, so bLen must stay at
        // the head of the table.
        out.integers(std::span(numbers).subspan(withDictionaryWordLength ? 0 : 1));
        out.endDict();
    }
    out.endArray();
}

// Reports one finished sentence in every form the job asks for. `translated` is false for a
// sentence that went through untranslated because its translation failed.
static void reportSentence(const std::string& translation, bool translated) {
    DriverState& d = gDriver;
    // Counted before any form is chosen, so a sentence that ends up writing nothing counts too.
    ++d.sentencesReported;
    // This test comes first, so a result-only job without a plist prints the bare translation even
    // if a result text is named.
    if (d.resultOnly) {
        if (d.resultPlistNameRef) {
            PlistValue sentence(PlistDict{});
            sentence["Rst"] = PlistValue(resultString(translation));
            appendResult(std::move(sentence));
            printLine("C");
        } else {
            printLine(translation);
        }
        return;
    }
    // The result text takes precedence over the full plist form: with both named, a sentence
    // carries only Rst and Hd.
    if (d.resultTextNameRef) {
        PlistValue sentence(PlistDict{});
        sentence["Rst"] = PlistValue(resultString(translation));
        sentence["Hd"] = PlistValue(resultString(d.whiteSpace));
        appendResult(std::move(sentence));
        printLine("C");
        return;
    }
    // The post-edit records go to the result plist only: without one they are not searched.
    if (!d.resultPlistNameRef) return;
    std::vector<PostIF> records;
    // For an untranslated sentence the records stay empty, so PosInf is written as an empty array
    // and Sts as false.
    if (translated) d.gEJEngine->GetPostInfo(records, d.sourceScan, translation);
    if (d.results && d.results->LaysOut()) {
        // Laid out as the dictionary below would be written, without making it: a sentence of
        // many words makes hundreds of small values.
        std::string xml;
        platform::PlistLayout out(xml, d.results->Depth());
        // The keys are emitted here in sorted order by hand, Dir to Sts; the dictionary built
        // further down can be filled in another order because it sorts its own keys.
        out.beginDict();
        out.key("Dir");
        out.boolean(true);
        out.key("Hd");
        out.string(resultString(d.whiteSpace));
        out.key("Jge");
        out.boolean(true);
        out.key("PosInf");
        layOutPostInfo(out, records, d.sourceScan, translation, true);
        out.key("Rst");
        out.string(resultString(translation));
        out.key("Src");
        out.string(resultString(d.sourceScan));
        out.key("Sts");
        out.boolean(translated);
        out.endDict();
        d.results->appendLaidOut(xml);
        printLine("C");
        return;
    }
    PlistValue sentence(PlistDict{});
    sentence["Src"] = PlistValue(resultString(d.sourceScan));
    sentence["Rst"] = PlistValue(resultString(translation));
    sentence["Hd"] = PlistValue(resultString(d.whiteSpace));
    sentence["PosInf"] = PlistValue(postInfoToPlist(records, d.sourceScan, translation, true));
    sentence["Sts"] = PlistValue(translated);
    sentence["Dir"] = PlistValue(true);
    sentence["Jge"] = PlistValue(true);
    appendResult(std::move(sentence));
    printLine("C");
}

// The argument is ignored and the answer is 0 on both paths. Without an engine it returns before
// the sentence is counted.
std::uint32_t qkcCOMAppleEventSend(std::uint32_t) {
    DriverState& d = gDriver;
    if (!d.gEJEngine) return 0;
    std::string translation;
    d.gEJEngine->GetSink(translation);
    reportSentence(translation, d.gEJEngine->IsSentenceTranslated());
    return 0;
}

// The source stands in for the translation, so in the full form Rst and Src hold the same text.
void reportUntranslatedSentence() { reportSentence(gDriver.sourceScan, false); }

void qkcCOMAppleEventSendTotal(std::int32_t) {}
void qkcCOMTranslationIdle() {}

void doJudgeOutput() {
    DriverState& d = gDriver;
    for (const SentenceSpans::Span& span : d.scanIF) {
        // The end is clamped to the buffer first, then the start to that end, so substr cannot
        // throw and the length cannot wrap. With a 100-byte buffer, 90 to 120 gives the last 10
        // bytes, and 110 to 120 gives an empty text.
        std::uint32_t end = std::min<std::uint32_t>(span.end, static_cast<std::uint32_t>(d.sourceBuffer.size()));
        std::uint32_t start = std::min(span.start, end);
        std::string text = d.sourceBuffer.substr(start, end - start);
        // Both edits work on the copy; the source buffer must stay unchanged because the later
        // spans are offsets into it.
        deleteHeadSpace(text);
        blankLineBreaksBeforeCapitals(text);
        if (d.resultPlistNameRef)
            appendResult(PlistValue(judgedString(text)));
        else
            printLine("<" + text + ">");
    }
}

void doSearchOutput(const std::string& result) {
    if (gDriver.resultPlistNameRef)
        appendResult(PlistValue(judgedString(result)));
    else
        printLine(">" + result + "<");
}

void doAlternateOutput(const std::string& source, unsigned index) {
    DriverState& d = gDriver;
    std::string alternative;
    d.gEJEngine->GetSinkAlternate(alternative, index);
    // Word records have a place only in the plist, so without one they are not fetched.
    if (!d.resultPlistNameRef) {
        printLine(alternative);
        return;
    }
    std::vector<PostIF> records;
    d.gEJEngine->GetAlternatePostInfo(records, index);
    PlistValue sentence(PlistDict{});
    sentence["Src"] = PlistValue(resultString(source));
    sentence["Rst"] = PlistValue(resultString(alternative));
    sentence["PosInf"] = PlistValue(postInfoToPlist(records, source, alternative, false));
    appendResult(std::move(sentence));
}

void beginResults() {
    DriverState& d = gDriver;
    // altTransOnly wins if searchTrans is set as well.
    const char* key = d.altTransOnly ? "Alternate" : d.searchTrans ? "Search" : "Sentence";
    d.results = std::make_unique<ResultFiles>(d.resultPlist, key, d.resultPlistNameRef, d.resultTextNameRef.has_value());
}

bool afterTranslation() {
    DriverState& d = gDriver;
    // A job may get here without having opened its results; the writer is needed below even if
    // nothing was appended.
    if (!d.results) beginResults();
    if (d.searchTrans) {
        if (d.gEJDict) d.gEJDict->RemoveAllDict();
        d.gEJDict.reset();
    } else {
        if (d.gEJEngine) d.gEJEngine->RemoveAllDict();
        d.gEJEngine.reset();
    }
    // The plist is finished before the text, and a failure here returns at once, so the result
    // text is then not written.
    if (d.resultPlistNameRef && !d.results->finishPlist(d.resultPlist)) {
        d.results.reset();
        printLine("Result plist error");
        return false;
    }
    // A job that names no result text counts as written.
    const bool written = !d.resultTextNameRef || writeResultText(*d.resultTextNameRef);
    // Released on failure as on success; anything appended afterwards is dropped until
    // beginResults runs again.
    d.results.reset();
    return written;
}
