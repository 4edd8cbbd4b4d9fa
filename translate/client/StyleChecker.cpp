#include "translate/client/StyleChecker.h"

#include <mutex>

namespace translate {

namespace {

std::mutex factoryMutex;
StyleCheckerFactory installedFactory;

// The library's own checker. The MeCab checker of translate/checker/ takes its place here; until
// then the client runs without one (no findings, the text proposed unchanged).
std::unique_ptr<StyleChecker> makeLibraryChecker() { return nullptr; }

}  // namespace

std::unique_ptr<StyleChecker> makeStyleChecker() {
    StyleCheckerFactory factory;
    {
        std::lock_guard lock(factoryMutex);
        factory = installedFactory;
    }
    return factory ? factory() : makeLibraryChecker();
}

void setStyleCheckerFactory(StyleCheckerFactory factory) {
    std::lock_guard lock(factoryMutex);
    installedFactory = std::move(factory);
}

}  // namespace translate
