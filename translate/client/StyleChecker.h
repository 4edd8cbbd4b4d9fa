// The translation client's view of the Japanese style checker.
//
// The checker itself (morphological analysis and the checks) is CQKCheckStyle of
// translate/stylecheck/; the client makes one, hands it the analyser's dictionary folder and
// runs its two passes. Texts are wide strings of 32-bit characters; positions count them.
#pragma once

#include "translate/stylecheck/CQKCheckStyle.h"

#include <functional>
#include <memory>
#include <string>

namespace translate {

class StyleChecker {
public:
    virtual ~StyleChecker() = default;
    // Sets up the analyser over the dictionary folder (UTF-8 path) unless one exists already.
    virtual void iniMecab(const std::string& folder) = 0;
    // The checks pass: appends findings, answers how many it added.
    virtual int AnalyzeStart(int unused, const std::wstring& text, QKCheckedList& findings) = 0;
    // The rewriting pass: appends to `corrected`, answers the total of the rewrite results.
    virtual int AnalyzeStart(int unused, const std::wstring& text, QKCheckedList& findings,
                             std::wstring& corrected) = 0;
};

using StyleCheckerFactory = std::function<std::unique_ptr<StyleChecker>()>;

// A new checker: from the installed factory, else the MeCab checker.
std::unique_ptr<StyleChecker> makeStyleChecker();
// Replaces the way checkers are made (an empty function restores the MeCab checker).
void setStyleCheckerFactory(StyleCheckerFactory factory);

// The string additions of the checker's texts: UTF-8 to and from wide strings.
std::wstring getwstring(std::string_view utf8);
std::string stringWithwstring(const std::wstring& text);

}  // namespace translate
