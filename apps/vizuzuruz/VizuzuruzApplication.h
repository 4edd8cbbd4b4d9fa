// Vizuzuruz put together: the suite's registries, the controller with its window, toolbar and
// font preference, the event of other applications, and the window frame kept between runs.
#pragma once

#include "apps/vizuzuruz/core/TJStrings.h"
#include "framework/services/ProcessWide.h"
#include "framework/services/ZelkoCommonModule.h"

#include <QObject>

#include <memory>

namespace appkit {
class AppBundle;
class AppDefaults;
class AppShell;
}  // namespace appkit

namespace messaging {
class EventPort;
}

namespace vizuzuruz {

class UDEAppController;
class UDEMainWindow;
class UDPrefController;

// The saved-frame string of a window geometry ("x y width height") and back.
QString frameString(const QRect& frame);
std::optional<QRect> frameFromString(const QString& text);

class VizuzuruzApplication : public QObject {
    Q_OBJECT
public:
    explicit VizuzuruzApplication(appkit::AppShell& shell, QObject* parent = nullptr);
    // The same from its parts (a test hosts the editor in its own process).
    VizuzuruzApplication(const appkit::AppBundle& bundle, appkit::AppDefaults& defaults, messaging::EventPort& port,
                         QObject* parent = nullptr);
    ~VizuzuruzApplication() override;

    UDEAppController& controller() { return *controller_; }
    UDEMainWindow& window() { return *window_; }
    // Shows the window above the others (a second start asked for it).
    void bringToFront();

private:
    void applicationShouldTerminate();
    void jumpHelp();

    appkit::AppDefaults& defaults_;
    messaging::EventPort& port_;
    // The path and style registries' module, when no one had made it before.
    ProcessWide<ZelkoCommonModule> commonModule_{gZelkoCommonModule};
    TJStrings strings_;
    std::unique_ptr<UDEAppController> controller_;
    std::unique_ptr<UDPrefController> pref_;
    std::unique_ptr<UDEMainWindow> window_;
};

}  // namespace vizuzuruz
