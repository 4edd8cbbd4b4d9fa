// The objects one process shares among its panel window controllers: the common module with
// the path and style registries, the messaging object, the HTML translation controller, the
// RSS subscriptions, the dictionary-library front and the preference store. The first
// controller makes what is still missing; every controller holds the set, and the last one to
// go ends what the set made, and only that: objects and registries that a host made itself
// stay with the host.
#pragma once

#include "framework/ejdict/module/TarselModule.h"
#include "framework/panels/PanelEnginePaths.h"
#include "framework/panels/ZFWPlistController.h"
#include "framework/services/ProcessWide.h"
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoCommunication.h"

class LookupPanelShare;

#include <QString>

#include <memory>

class PanelProcess {
public:
    // The living set, or a new one (which makes the missing objects and loads the registries).
    static std::shared_ptr<PanelProcess> acquire();
    // The living set, if any.
    static std::shared_ptr<PanelProcess> current();
    ~PanelProcess();
    PanelProcess(const PanelProcess&) = delete;
    PanelProcess& operator=(const PanelProcess&) = delete;

    // The translation controller and RSS store, made when missing; `ownedApplet` names the
    // host, whose cache folder takes the pages.
    void makeWebServices(int ownedApplet);
    // The dictionary-library front, made and loaded with the host's cache name when missing.
    void makeTarselModule(const QString& cacheName);
    // The engine files of the panels, set by each controller's set-up.
    PanelEnginePaths& enginePaths() { return enginePaths_; }
    // What the look-up panels share: the living share, or a new one whose plug-ins are looked
    // for in `pluginsFolder`. The panels hold it; it ends with the last of them.
    std::shared_ptr<LookupPanelShare> lookupShare(const QString& pluginsFolder);

private:
    PanelProcess();

    // What this set made of the objects the suite reaches by their global names; what a host
    // made stays the host's. They end in the reverse order.
    ProcessWide<ZelkoCommonModule> commonModule_{gZelkoCommonModule};
    ProcessWide<ZelkoCommunication> communication_{gZelkoCommunication};
    ProcessWide<ZFWPlistController> plist_{gZFWPlist};
    ProcessWide<TarselModule> tarsel_{gTarselModule};
    bool madeWebServices_ = false;
    PanelEnginePaths enginePaths_;
    std::weak_ptr<LookupPanelShare> lookupShare_;
};

// Number of living panel window controllers.
extern int gCallCount;
// The path-plist path a host had loaded before the first controller; reloaded by a later set.
extern QString gDictAndHelperPath;
