// Start-up of the translation server on the application shell: the controller with the
// bundle's resources, its requests on the shell's event port, the progress panel with its
// saved frame, the style alert, and quitting through the shell.
#pragma once

#include "apps/rezovarev/core/TSAppController.h"
#include "apps/rezovarev/views/TSProgressPanel.h"

#include <memory>

namespace appkit {
class AppBundle;
class AppShell;
class LastUserWatch;
}

class RezovarevApplication {
public:
    explicit RezovarevApplication(appkit::AppShell& shell);
    ~RezovarevApplication();

    // The controller's resources from the bundle. Without a "DefaultPath" string the edition
    // follows the signature: 'zTS8' general, anything else medical.
    static TSResources resourcesOf(const appkit::AppBundle& bundle);

private:
    void showStyleAlert();

    appkit::AppShell& shell_;
    std::unique_ptr<TSAppController> controller_;
    std::unique_ptr<TSProgressPanel> panel_;
    std::unique_ptr<appkit::LastUserWatch> lastUser_;
};
