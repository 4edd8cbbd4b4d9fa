// Our HTML translation engine: translates the page, text or feed that the parameter file names,
// writes the result where it says, and reports progress as 16-character lines
// ("<progress ID> <fraction>\n") on standard output. Usage: htmlengine <parameter plist>
#include "outside/htmlengine/HtmlTranslation.h"
#include "outside/htmlengine/TextEngineRunner.h"

#include "platform/MacJapanese.h"
#include "platform/PropertyList.h"
#include "platform/Unicode.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

using namespace htmlengine;

namespace {

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw EngineError(file.string() + ": cannot read");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Through a file beside the target, so that a reader never sees half a page.
void writeFile(const std::filesystem::path& file, const std::string& bytes) {
    const std::filesystem::path partial = file.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) throw EngineError(file.string() + ": cannot write");
    }
    std::filesystem::rename(partial, file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <parameter plist>\n", argv[0]);
        return 2;
    }
    try {
        const platform::PlistValue param = platform::readPlistFile(argv[1]);
        const int mode = int(param.integerAt("WTTranslationMode").value_or(0));
        const std::string source = param.stringAt("WTSourceFile").value_or("");
        const std::string target = param.stringAt("WTTargetFile").value_or("");
        if (source.empty() || target.empty()) throw EngineError(std::string(argv[1]) + ": no source or target file");
        const std::string progressID = param.stringAt("WTProgressNumber").value_or("");
        const bool indicate = param.booleanAt("WTNeedIndication").value_or(false) && progressID.size() == 6;

        // Text jobs (modes 5 to 7) say their direction by their mode, whichever of the two
        // engines was started: 7 is Japanese to English, 5 leaves it to the text.
        const bool textJob = mode >= 5 && mode <= 7;
        std::string text;
        if (textJob) text = readFile(source);
        const bool japaneseSource =
            mode == 9 || mode == 7 || (mode == 5 && platform::macjapanese::isMostlyJapanese(text));

        TextEngineSetup setup = textEngineFromPathPlist(param.stringAt("WTTranslationStylePath").value_or(""), japaneseSource);
        setup.style = int(param.integerAt("WTTranslationStyle").value_or(0));
        setup.workFolder = std::filesystem::path(target).parent_path();
        TextEngineRunner engine(setup);
        const Translator translate = [&](const std::string& text) { return engine.translate(text); };
        const Progress progress = [&](double done) {
            if (!indicate) return;
            std::printf("%s %f\n", progressID.c_str(), done);
            std::fflush(stdout);
        };
        const auto writePage = [&](const std::string& page) {
            // What the page keeps of its own text, untranslated, shows as it was.
            writeFile(target, platform::macjapanese::encodeHtml(platform::utf8ToUtf32(page)));
        };

        if (mode == 8 || mode == 9) {
            const platform::PlistValue site = platform::readPlistFile(source);
            const bool force = param.integerAt("WTRSSForceTranslate").value_or(0) != 0;
            platform::writePlistFile(target, translateFeed(site, translate, progress, force, mode == 9));
        } else if (textJob) {
            TextOptions options;
            options.layout = textLayout(param.integerAt("WTVerticalTable").value_or(0));
            options.fontColorTag = param.stringAt("WTFontColorTag").value_or("");
            options.japaneseSource = japaneseSource;
            writePage(translateText(platform::macjapanese::toUtf8(text), translate, progress, options));
        } else {
            const std::string page = platform::macjapanese::toUtf8(readFile(source));
            PageOptions options;
            options.fontColorTag = param.stringAt("WTFontColorTag").value_or("");
            writePage(translatePage(page, translate, progress, options));
        }
        return 0;
    } catch (const std::exception& e) {
        std::printf("htmlengine: %s\n", e.what());
        return 1;
    }
}
