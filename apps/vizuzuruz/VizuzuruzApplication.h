// Vizuzuruz put together: the suite's registries, the controller with its window, toolbar and
// font preference, the event of other applications, and the window frame kept between runs.
#pragma once

#include "apps/vizuzuruz/core/TJStrings.h"
#include "framework/services/ProcessWide.h"
#include "framework/services/ZelkoCommonModule.h"

#include <QObject>

#include <memory>

namespace appkit {
class AppShell;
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
    ~VizuzuruzApplication() override;

    UDEAppController& controller() { return *controller_; }
    UDEMainWindow& window() { return *window_; }

private:
    void applicationShouldTerminate();
    void jumpHelp();

    appkit::AppShell& shell_;
    // The path and style registries' module, when no one had made it before.
    ProcessWide<ZelkoCommonModule> commonModule_{gZelkoCommonModule};
    TJStrings strings_;
    std::unique_ptr<UDEAppController> controller_;
    std::unique_ptr<UDPrefController> pref_;
    std::unique_ptr<UDEMainWindow> window_;
};

}  // namespace vizuzuruz
