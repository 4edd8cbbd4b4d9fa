/*
 * Supplies style checkers and converts their texts between UTF-8 and wide strings.
 * makeStyleChecker() asks the installed factory first and otherwise wraps a CQKCheckStyle of its
 * own in a MecabStyleChecker, which passes the calls straight on.
 */
#include "translate/client/StyleChecker.h"

#include "platform/Unicode.h"

#include <mutex>

namespace translate {

namespace {

std::mutex factoryMutex;
StyleCheckerFactory installedFactory;

class MecabStyleChecker : public StyleChecker {
public:
    void iniMecab(const std::string& folder) override { checker_.iniMecab(folder); }
    int AnalyzeStart(int unused, const std::wstring& text, QKCheckedList& findings) override {
        return checker_.AnalyzeStart(unused, text, findings);
    }
    int AnalyzeStart(int unused, const std::wstring& text, QKCheckedList& findings, std::wstring& corrected) override {
        return checker_.AnalyzeStart(unused, text, findings, corrected);
    }

private:
    CQKCheckStyle checker_;
};

}  // namespace

std::unique_ptr<StyleChecker> makeStyleChecker() {
    StyleCheckerFactory factory;
    {
        std::lock_guard lock(factoryMutex);
        // The factory is copied under the lock and called after it, so it may itself call
        // setStyleCheckerFactory() without a deadlock.
        factory = installedFactory;
    }
    if (factory) return factory();
    return std::make_unique<MecabStyleChecker>();
}

void setStyleCheckerFactory(StyleCheckerFactory factory) {
    std::lock_guard lock(factoryMutex);
    installedFactory = std::move(factory);
}

std::wstring getwstring(std::string_view utf8) {
    // Each 32-bit character becomes one wchar_t, which keeps positions equal in both forms where
    // wchar_t has 32 bits.
    std::u32string text = platform::utf8ToUtf32(utf8);
    return std::wstring(text.begin(), text.end());
}

std::string stringWithwstring(const std::wstring& text) {
    return platform::utf32ToUtf8(std::u32string(text.begin(), text.end()));
}

}  // namespace translate
