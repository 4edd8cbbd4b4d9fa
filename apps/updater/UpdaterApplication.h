// The update checker put together on the application shell: the controller with the bundle's
// string table, the installed-version plist and the companion; the window and the settings
// window; help and the maker's home page; quitting through the shell.
#pragma once

#include "apps/updater/core/AppController.h"

#include <QObject>

#include <memory>

namespace appkit {
class AppBundle;
class AppDefaults;
}

namespace updater {

class CycleWindow;
class UpdaterWindow;

class UpdaterApplication : public QObject {
    Q_OBJECT
public:
    UpdaterApplication(const appkit::AppBundle& bundle, appkit::AppDefaults& defaults, QObject* parent = nullptr);
    ~UpdaterApplication() override;

    // Shows the window; launching finishes (versions, settings, a check when asked for) as the
    // event loop starts.
    void start();

    AppController& controller() { return *controller_; }
    UpdaterWindow& window() { return *window_; }
    CycleWindow& settingsWindow() { return *cycleWindow_; }

private:
    void jumpHelp();
    void jumpOrvantide();

    bool ownsPathRegistry_ = false;
    std::unique_ptr<AppController> controller_;
    std::unique_ptr<UpdaterWindow> window_;
    std::unique_ptr<CycleWindow> cycleWindow_;
};

}  // namespace updater
