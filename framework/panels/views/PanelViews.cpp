#include "framework/panels/views/PanelViews.h"

#include "framework/panels/ZelkoEiwaController.h"
#include "framework/panels/views/ZFWPrefController.h"
#include "framework/panels/views/ZelkoEiwaView.h"

void installPanelViews() {
    PanelFactories& factories = panelFactories();
    factories.mainView = [](ZelkoEiwaController& controller) -> QObject* {
        return new ZelkoEiwaView(controller);
    };
    factories.preferences = [](ZelkoEiwaController& controller) -> std::unique_ptr<QObject> {
        return std::make_unique<ZFWPrefController>(&controller);
    };
}
