// The translation client for Japanese source text: translation into English, alternatives,
// learning, web pages and look-up through the service; sentence splitting and the style check
// locally.
//
// Results are property-list dictionaries in the layout of the engine's result files, so the
// editor stores them as it stores the engine's own results.
#pragma once

#include "translate/client/QKTObject.h"

#include "platform/PropertyList.h"

#include <optional>
#include <string>
#include <string_view>

namespace translate {

class QKTEngineBase : public QKTObject {};

class QKTEngine : public QKTEngineBase {
public:
    // initSK: the first engine of the process fixes the account value (upper-cased, dashes
    // kept); later engines leave it as it is.
    explicit QKTEngine(std::string_view account);

    // Makes a new process-wide style checker over the analyser's dictionary folder and makes it
    // the current one; waits while another thread's translation is using the current one.
    void createCheckStyle(const std::string& folder);
    // The analyser's dictionary folder the system provides, for an installation that has no
    // checker dictionary of its own.
    static std::string systemCheckerDictionary();

    // {"Sentence": [sentence, ...]}: Japanese text split after 。．？！ (not before "）").
    platform::PlistValue separatingSentencesJ(std::string_view text) const;

    // The service's result dictionary plus "Checker" [YES when the style check found something];
    // a one-sentence failure dictionary, with the code under "Error", when the service answers
    // with an error code; nothing when the service gave no usable answer.
    std::optional<platform::PlistValue> translatingSentencesJ(std::string_view text, int styleNumber);
    std::optional<platform::PlistValue> translatingAltSentencesJ(std::string_view text, int styleNumber);

    void learningChoice(std::string_view sourceText, int styleNumber, std::string_view strTrgWord, int srcWordStart,
                        int srcWordLen, int srcPOS, int trgPOS, int dictID, int dictWordLen);
    // NO only when the service refused; YES also when it did not answer.
    bool clearLearningDic(int styleNumber);

    // {"Detailed": [message, ...], "Proposal": corrected text}.
    platform::PlistValue checkStyleSentencesJ(std::string_view text);

    std::optional<std::string> webTranslate(std::string_view unused, std::string_view baseURL,
                                            std::string_view sourceHtml, int translationMode);
    std::optional<std::string> lookup(int styleNumber, std::string_view query);

    // Escapes "<" and ">" again inside every <string> value of a once-decoded property list.
    static void changeEncode(std::string& text);
    // Repairs the declared character set of a translated page inside a decoded reply.
    static void repairPageCharset(std::string& reply);

private:
    // The process-wide account value.
    static std::string accountValue();
    std::optional<platform::PlistValue> translate(std::string_view text, int styleNumber, bool alternatives);
};

}  // namespace translate
