// What the look-up panels of a process share: the outside browser's book objects, its colours
// and its hit limit. The process's panel set hands the one living share to every look-up panel
// it makes; the first panel's request makes it and it ends with the last panel that holds it,
// never with the exit of the process, when what the book objects use may be gone already.
#pragma once

#include "framework/bookdict/QkedModule.h"

#include <QString>

#include <memory>

namespace bookdict {
class ZelkoQkedEngine;
}

class LookupPanelShare {
public:
    // The most hits the list keeps unless the browser's preferences say otherwise.
    static constexpr int kDefaultReferenceMax = 400;  // 0x190

    // The books' display plug-ins are looked for in `pluginsFolder`, or in the browser's own
    // folder when it is empty.
    explicit LookupPanelShare(const QString& pluginsFolder);
    ~LookupPanelShare();
    LookupPanelShare(const LookupPanelShare&) = delete;
    LookupPanelShare& operator=(const LookupPanelShare&) = delete;

    bookdict::ZelkoQkedEngine* engine() const { return engine_.get(); }
    bookdict::ZelkoQkedPlugin* plugin() const { return plugin_.get(); }

    // As the panel that read the browser's preferences last found them.
    bookdict::RGBA headColor{0, 0, 1, 1};
    bookdict::RGBA textColor{0, 0, 0, 1};
    bookdict::RGBA refColor{0, 1, 0, 1};
    int referenceMax = kDefaultReferenceMax;

    // What the panels' views share besides (their entry drawing over the book engine), kept
    // here by the views so that it goes with the share, before the book objects it uses.
    std::shared_ptr<void> viewShare;

private:
    std::unique_ptr<bookdict::ZelkoQkedEngine> engine_;
    std::unique_ptr<bookdict::ZelkoQkedPlugin> plugin_;
};
