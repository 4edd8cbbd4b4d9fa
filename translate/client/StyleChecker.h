// The translation client's view of the Japanese style checker.
//
// The checker itself (morphological analysis and the checks) lives in translate/checker/; the
// client only makes one, hands it the analyser's dictionary folder and runs its two passes.
// Texts are wide strings of 32-bit characters; positions count those characters.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace translate {

// One finding of the checks pass.
struct QKCheckedArray {
    int start = -1;   // -1: the whole text
    int length = -1;  // -1: the whole text
    int number = 0;   // the check that reported it
    std::u32string message;
    std::u32string replacement;
};

class StyleChecker {
public:
    virtual ~StyleChecker() = default;
    // Sets up the analyser over the dictionary folder (UTF-8 path) unless one exists already.
    virtual void iniMecab(const std::string& folder) = 0;
    // The checks pass: appends findings, answers how many it added.
    virtual int AnalyzeStart(int unused, const std::u32string& text, std::vector<QKCheckedArray>& findings) = 0;
    // The rewriting pass: appends to `corrected`, answers the total of the rewrite results.
    virtual int AnalyzeStart(int unused, const std::u32string& text, std::vector<QKCheckedArray>& findings,
                             std::u32string& corrected) = 0;
};

using StyleCheckerFactory = std::function<std::unique_ptr<StyleChecker>()>;

// A new checker from the installed factory, or the library's own checker; null while the
// library has none.
std::unique_ptr<StyleChecker> makeStyleChecker();
// Replaces the way checkers are made (an empty function restores the library's own).
void setStyleCheckerFactory(StyleCheckerFactory factory);

}  // namespace translate
