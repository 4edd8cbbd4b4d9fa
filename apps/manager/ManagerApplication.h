// Start-up of the suite manager on the application shell: the registries of the installation
// (or the installation alert and the end), the style plist (or its alert and the end), the main
// window with the style pane, the style requests of other applications, the launch flow, and
// the Office defaults at the end.
#pragma once

#include "apps/manager/core/AddinInstaller.h"
#include "apps/manager/core/AppController.h"
#include "apps/manager/core/StyleStorage.h"
#include "apps/manager/core/ZManagerController.h"
#include "apps/manager/views/ZManagerWindow.h"

#include <memory>

namespace appkit {
class AppShell;
}

class ManagerApplication {
public:
    explicit ManagerApplication(appkit::AppShell& shell);
    ~ManagerApplication();

    // Nonzero when the installation is damaged: main() then ends with this status.
    int failure() const { return failure_; }
    // Shows the window above the others (a second start asked for it).
    void bringToFront();

private:
    appkit::AppShell& shell_;
    std::unique_ptr<manager::ZManagerController> controller_;
    std::unique_ptr<manager::StyleStorage> styles_;
    std::unique_ptr<manager::AppController> stylePane_;
    std::unique_ptr<manager::AddinInstaller> addins_;
    std::unique_ptr<manager::ZManagerWindow> window_;
    int failure_ = 0;
};
