#include "framework/panels/PanelHostDefaults.h"

#include "platform/appkit/AppBundle.h"
#include "platform/appkit/AppDefaults.h"

#include <memory>

namespace {
appkit::AppDefaults* hostDefaults = nullptr;
}

void setPanelHostDefaults(appkit::AppDefaults* defaults) { hostDefaults = defaults; }

appkit::AppDefaults& panelHostDefaults() {
    if (hostDefaults) return *hostDefaults;
    static std::unique_ptr<appkit::AppDefaults> own;
    if (!own) {
        own = std::make_unique<appkit::AppDefaults>(appkit::AppBundle::main().identifier());
        own->load();
    }
    return *own;
}
