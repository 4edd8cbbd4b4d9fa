// Start-up of the suite manager on the application shell: the registries of the installation
// (or the installation alert and the end), the main window, the launch flow, and the Office
// defaults at the end.
#pragma once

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

private:
    appkit::AppShell& shell_;
    std::unique_ptr<manager::ZManagerController> controller_;
    std::unique_ptr<manager::ZManagerWindow> window_;
    int failure_ = 0;
};
