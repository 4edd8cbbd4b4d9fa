// Runs the suite's text engine on one run of text: the text goes to the engine as a Shift-JIS
// file, the engine splits and translates it sentence by sentence, and the translations of its
// sentences, joined, are the answer. The engine's own output never reaches ours, which carries
// the progress lines.
#pragma once

#include <filesystem>
#include <string>

namespace htmlengine {

struct TextEngineSetup {
    std::filesystem::path engine;      // the text engine's executable
    std::filesystem::path stylePlist;  // the translation-style plist
    int style = 0;
    bool medical = true;
    std::filesystem::path workFolder;  // where the engine's source and result files go
};

// Reads the engine, the style plist and the edition from the path plist named by
// `pathPlistWithoutExtension` ("WTTranslationStylePath"); `japaneseToEnglish` takes the
// Japanese-to-English engine. Throws EngineError naming what is missing.
TextEngineSetup textEngineFromPathPlist(const std::string& pathPlistWithoutExtension, bool japaneseToEnglish);

class TextEngineRunner {
public:
    explicit TextEngineRunner(TextEngineSetup setup);
    // Throws EngineError when the engine cannot run or gives no result.
    std::string translate(const std::string& utf8Text);

private:
    TextEngineSetup setup_;
};

}  // namespace htmlengine
