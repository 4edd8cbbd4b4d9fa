// What our HTML translation engine does to a page or a feed: every run of English text is
// handed to a sentence translator and replaced by its translation, the markup around it kept.
#pragma once

#include "platform/PropertyList.h"

#include <functional>
#include <stdexcept>
#include <string>

namespace htmlengine {

class EngineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Translates one run of text (UTF-8) and answers its translation (UTF-8).
using Translator = std::function<std::string(const std::string& text)>;
// Told the share of the work done, in (0, 1].
using Progress = std::function<void(double done)>;

struct PageOptions {
    // Wraps every translation in this tag (and its closing "</FONT>") when not empty.
    std::string fontColorTag;
};

// `html`: the page as UTF-8. Answers the translated page as UTF-8, its character-set
// declaration saying Shift_JIS (the form in which it is written). Throws EngineError for a page
// that has no document in it.
std::string translatePage(const std::string& html, const Translator& translate, const Progress& progress,
                          const PageOptions& options = {});

// How a text job's page shows the text and its translation ("WTVerticalTable").
enum class TextLayout {
    SourceAbove = 0,      // each paragraph, its translation below it
    SideBySide = 1,       // each paragraph, its translation beside it
    TranslationOnly = 2,  // the translations alone
};

struct TextOptions {
    TextLayout layout = TextLayout::SourceAbove;
    std::string fontColorTag;     // as in PageOptions
    bool japaneseSource = false;  // the text is Japanese: paragraphs with Japanese in them are translated
};

// The page of a text job: `text` (UTF-8, plain text) translated paragraph by paragraph, a
// paragraph being a line that is not blank, laid out as `options` says. Answers the page as
// UTF-8, its character-set declaration saying Shift_JIS.
std::string translateText(const std::string& text, const Translator& translate, const Progress& progress,
                          const TextOptions& options = {});

// The layout a text job asks for; any value but 1 and 2 puts the source above.
TextLayout textLayout(long long value);

// Adds the translated title and description to every item of a site dictionary that has none
// yet, or to every item with `force`. Throws EngineError for a dictionary that is no site.
// With `japaneseSource` (the Japanese-to-English engine) the texts with Japanese in them are
// translated, else those with English.
platform::PlistValue translateFeed(const platform::PlistValue& site, const Translator& translate,
                                   const Progress& progress, bool force, bool japaneseSource = false);

// True for text that has English in it worth sending to the engine.
bool hasEnglish(const std::string& text);
// True for text with anything beyond ASCII in it: Japanese, for the Japanese-to-English engine.
bool hasJapanese(const std::string& text);

}  // namespace htmlengine
