// Handkit put together: the shell and the three tools with their views in one window, the
// events of other applications, and the settings they keep.
#pragma once

#include "apps/handkit/core/HandkitSupport.h"
#include "framework/services/ProcessWide.h"
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoCommunication.h"

#include <QObject>

#include <filesystem>
#include <memory>

namespace appkit {
class AppDefaults;
}
namespace messaging {
class EventPort;
}

namespace handkit {

class AppController;
class CLDControll;
class CVTControll;
class WCLControll;
class HandkitWindow;
class RateSources;

class HandkitApplication : public QObject {
    Q_OBJECT
public:
    struct Setup {
        DefaultsStore& defaults;
        Localizer localize;
        std::filesystem::path resources;        // CVTData.plist, WCLData.plist, the faces, GetRate
        std::filesystem::path preferencesFile;  // Handkit's own defaults file
    };
    HandkitApplication(Setup setup, messaging::EventPort& port, QObject* parent = nullptr);
    // Stores the tools' settings: the calendar's, then the converter's.
    ~HandkitApplication() override;

    // Shows the window with the last tool and starts the world clock's timers.
    void start();
    // A second start of Handkit: the window comes to the front instead.
    void bringToFront();

    AppController& shell() { return *shell_; }
    CLDControll& calendar() { return *calendar_; }
    CVTControll& converter() { return *converter_; }
    WCLControll& worldClock() { return *worldClock_; }
    HandkitWindow& window() { return *window_; }

private:
    // The help page: on the maker's site when it can be reached, else the installed one.
    void showHelp();

    messaging::EventPort& port_;
    // The path registry's module and the messenger, when no one had made them before.
    ProcessWide<ZelkoCommonModule> commonModule_{gZelkoCommonModule};
    ProcessWide<ZelkoCommunication> communication_{gZelkoCommunication};
    std::unique_ptr<AppController> shell_;
    std::unique_ptr<CLDControll> calendar_;
    std::unique_ptr<CVTControll> converter_;
    std::unique_ptr<WCLControll> worldClock_;
    std::unique_ptr<HandkitWindow> window_;
    RateSources* rates_ = nullptr;
};

// The application's defaults as the tools' settings store.
std::unique_ptr<DefaultsStore> makeDefaultsStore(appkit::AppDefaults& defaults);

}  // namespace handkit
