/*
 * Reads alternate and learning requests from property list files and turns their texts and
 * positions into what the engine uses. Each text is first folded to characters Mac Japanese has,
 * and the folded text is kept because it maps the caller's positions to the new ones. For a
 * learning request these positions are then converted to byte offsets, which also cut out the
 * source and target words. An unusable alternate request gives nothing, while an unusable learning
 * request gives a message naming the problem.
 */
#include "engine/driver/Requests.h"

#include "engine/driver/Configuration.h"
#include "engine/driver/SjisOffsets.h"

#include "platform/MacJapaneseFolding.h"
#include "platform/Unicode.h"

namespace {

using platform::PlistValue;
namespace mj = platform::macjapanese;

// The texts of a learning request fit in buffers of 1024 bytes with their terminator.
constexpr std::size_t kMaxLearningText = 1023;

// A missing key and a value that is not a number both give nothing, so callers choose between a
// default through value_or and an error.
std::optional<std::int64_t> numberAt(const PlistValue& dict, std::string_view key) {
    const PlistValue* v = dict.find(key);
    if (!v || !v->isNumber()) return std::nullopt;
    return v->integer();
}

std::string itemError(std::string_view key) { return "Learning plist item error (" + std::string(key) + ")"; }

// A request's text as the engine reads it: characters Mac Japanese lacks are folded to their
// nearest equivalents (the caller sends what the user wrote), and positions the caller counted
// in the user's text are taken to the folded one.
mj::EngineText engineTextOf(const std::string& utf8) { return mj::foldForEngine(std::u16string_view(platform::utf8ToUtf16(utf8))); }

// A learning text as Mac Japanese bytes; false with the message why it cannot be one.
bool learningText(const PlistValue& dict, std::string_view key, std::string& bytes, std::string& error,
                  mj::EngineText* folded = nullptr) {
    auto text = dict.stringAt(key);
    if (!text) {
        error = itemError(key);
        return false;
    }
    mj::EngineText engineText = engineTextOf(*text);
    std::string encoded = engineText.bytes();
    // The limit applies to the encoded bytes after folding, not to the characters the caller sent:
    // 1023 bytes pass, 1024 are refused. bytes and folded are assigned only after this test, so a
    // failure leaves them as they were.
    if (encoded.size() > kMaxLearningText) {
        error = "Learning plist item too long (" + std::string(key) + ")";
        return false;
    }
    bytes = std::move(encoded);
    if (folded) *folded = std::move(engineText);
    return true;
}

// A UTF-16 range of the user's text as one of the folded text.
std::pair<std::uint32_t, std::uint32_t> foldedRange(const mj::EngineText& text, std::int64_t position, std::int64_t length) {
    if (position < 0 || length < 0) return {static_cast<std::uint32_t>(position), static_cast<std::uint32_t>(length)};
    // Start and end are mapped separately because folding can change the number of characters, so
    // the old length may not fit. If position 2 and length 1 map to indexes 2 and 5, the result is
    // {2, 3}.
    const std::size_t start = text.indexOfOriginal(static_cast<std::size_t>(position));
    const std::size_t end = text.indexOfOriginal(static_cast<std::size_t>(position + length));
    return {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end - start)};
}

std::string substring(const std::string& text, std::uint32_t offset, std::uint32_t length) {
    // substr would throw for an offset past the end; here such an offset gives an empty word. A
    // length that runs past the end is cut by substr itself.
    if (offset >= text.size()) return {};
    return text.substr(offset, length);
}

}  // namespace

std::optional<AlternateRequest> readAlternateRequest(const std::string& path) {
    auto plist = qkcPlistFromXMLFile(path);
    if (!plist) return std::nullopt;
    auto source = plist->stringAt("Source");
    if (!source) return std::nullopt;
    const mj::EngineText text = engineTextOf(*source);
    if (text.text.empty()) return std::nullopt;  // nothing an engine could read
    AlternateRequest request;
    request.source = text.bytes();
    // The selection the caller made in its text, in characters of the text the engine reads.
    const auto selection = [&](const char* key) -> std::int16_t {
        // A missing or non-numeric key counts as 0, and values of 0 or below skip the mapping. A
        // missing "End" therefore reaches the test for 0 below and gets its default.
        const std::int64_t n = numberAt(*plist, key).value_or(0);
        if (n <= 0) return static_cast<std::int16_t>(n);
        return static_cast<std::int16_t>(text.indexOfOriginal(static_cast<std::size_t>(static_cast<std::uint16_t>(n))));
    };
    request.start = selection("Start");
    request.end = selection("End");
    if (request.end == 0) request.end = static_cast<std::int16_t>(request.source.size());
    request.number = static_cast<std::int16_t>(numberAt(*plist, "Number").value_or(5));
    return request;
}

std::variant<LearningRequest, std::string> readLearningRequest(const std::string& path) {
    auto plist = qkcPlistFromXMLFile(path);
    if (!plist) return std::string("Learning path plist error");
    LearningRequest request;

    std::string error;
    mj::EngineText source, target;
    // The source is read first and the target only if that succeeded, so error holds the message
    // for the first text that failed.
    if (!learningText(*plist, "Src", request.source, error, &source) ||
        !learningText(*plist, "Rst", request.target, error, &target))
        return error;

    const PlistValue* word = plist->find("PosInf");
    if (!word || !word->isDict()) return itemError("PosInf");
    std::int64_t numbers[9];
    // The order of the keys fixes the meaning of the indexes used below: 0 and 1 are the source
    // range, 2 and 3 the target range, 4 to 8 the values copied unchanged. All nine are required,
    // even when the request only clears.
    static constexpr const char* kNumberKeys[9] = {"sPtr", "sLen", "rPtr", "rLen", "sPOS", "sGPOS", "rPOS", "dID", "bLen"};
    for (int i = 0; i < 9; ++i) {
        auto n = numberAt(*word, kNumberKeys[i]);
        if (!n) return itemError(kNumberKeys[i]);
        numbers[i] = *n;
    }
    PostIF& r = request.record;
    std::uint32_t offset = 0, length = 0;
    // Positions take two steps: from the user's text to the folded one, then from UTF-16 units to
    // bytes. In a text of two-byte characters, position 2 and length 1 become offset 4 and length
    // 2.
    auto [sourceAt, sourceLength] = foldedRange(source, numbers[0], numbers[1]);
    convertUnicode2Sjis(request.source.c_str(), sourceAt, sourceLength, &offset, &length);
    r.sPtr = static_cast<std::int32_t>(offset);
    r.sLen = static_cast<std::int32_t>(length);
    // The source word has to be cut out here, because the target conversion below reuses offset
    // and length.
    request.sourceWord = substring(request.source, offset, length);
    auto [targetAt, targetLength] = foldedRange(target, numbers[2], numbers[3]);
    convertUnicode2Sjis(request.target.c_str(), targetAt, targetLength, &offset, &length);
    r.rPtr = static_cast<std::int32_t>(offset);
    r.rLen = static_cast<std::int32_t>(length);
    request.targetWord = substring(request.target, offset, length);
    r.sPOS = static_cast<std::int32_t>(numbers[4]);
    r.sGPOS = static_cast<std::int32_t>(numbers[5]);
    r.rPOS = static_cast<std::int32_t>(numbers[6]);
    r.dID = static_cast<std::int32_t>(numbers[7]);
    r.bLen = static_cast<std::int32_t>(numbers[8]);

    // The presence of the key is enough, whatever its value. Returning here means a clearing
    // request needs no "AltIdx" and carries no alternatives.
    if (plist->find("AltClear")) {
        request.clear = true;
        return request;
    }
    if (const platform::PlistArray* alternatives = word->arrayAt("AltInf")) {
        if (alternatives->size() > PostIF::kMaxAlternatives)
            request.notes.push_back("Learning plist AltInf over " + std::to_string(PostIF::kMaxAlternatives) +
                                    " entries, the rest ignored");
        // An element without a word repeats the word before it.
        std::string previousWord;
        for (const PlistValue& element : *alternatives) {
            if (r.count == PostIF::kMaxAlternatives) break;
            AltInfo& alt = r.alternatives.emplace_back();
            ++r.count;
            // Elements without a numeric "mID" get id 0 and still take a place in the list, so the
            // positions of the alternatives match those in the request.
            alt.id = static_cast<std::int16_t>(numberAt(element, "mID").value_or(0));
            // previousWord changes only when an element has its own "Wd", so words A, none, B are
            // read as A, A, B. A first element without one gets an empty word. A "Wd" that is
            // present but unusable fails the whole request.
            if (element.find("Wd") && !learningText(element, "Wd", previousWord, error)) return error;
            alt.word = previousWord;
        }
    }
    // The index is required whenever the request does not clear, even if "AltInf" is absent.
    auto index = numberAt(*plist, "AltIdx");
    if (!index) return itemError("AltIdx");
    request.index = static_cast<std::int32_t>(*index);
    return request;
}
