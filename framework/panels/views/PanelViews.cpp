#include "framework/panels/views/PanelViews.h"

#include "framework/ejdict/module/TarselModule.h"
#include "framework/panels/AddUDController.h"
#include "framework/panels/PanelBeep.h"
#include "framework/panels/ZelkoEiwaController.h"
#include "framework/panels/views/A_ControllerView.h"
#include "framework/panels/views/AddUDWindow.h"
#include "framework/panels/views/PageWindow.h"
#include "framework/panels/views/S_ControllerView.h"
#include "framework/panels/views/SearchPanelViews.h"
#include "framework/panels/views/Q_Controller.h"
#include "framework/panels/views/ZFWPrefController.h"
#include "framework/panels/views/ZelkoEiwaView.h"
#include "framework/services/PanelServices.h"

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QLocale>

void installPanelViews() {
    setPanelBeep([] { QApplication::beep(); });
    // The windows speak Japanese, and so does the web engine, which takes its language from
    // the default locale when it starts: its own pages (a page that cannot be reached) and the
    // language the pages are asked for.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    // The dictionary library lays out its results for the font they are shown in.
    TarselModule::fontMetrics = [](const QString& font, int size, double& ascender, double& descender) {
        QFont f(font);
        f.setPointSize(size > 0 ? size : 12);
        QFontMetricsF m(f);
        ascender = m.ascent();
        descender = -m.descent();
    };
    addUDSelectionWindow() = &AddUDWindow::run;
    PanelFactories& factories = panelFactories();
    // Each panel's maker answers for its own tab and hands the others on; panels that a factory
    // installed before bring their own views.
    factories.panel = [previous = factories.panel](PanelTab tab,
                                                   ZelkoEiwaController& controller) -> std::unique_ptr<ZelkoPanel> {
        if (tab == PanelTab::Quick) return std::make_unique<Q_Controller>();
        if (previous)
            if (auto panel = previous(tab, controller)) return panel;
        if (tab == PanelTab::Dict) return std::make_unique<S_ControllerView>(controller.lookupShare());
        if (tab == PanelTab::Arch) return std::make_unique<A_ControllerView>();
        return nullptr;
    };
    installSearchPanelViews();
    factories.mainView = [](ZelkoEiwaController& controller) -> QObject* {
        return new ZelkoEiwaView(controller);
    };
    factories.preferences = [](ZelkoEiwaController& controller) -> std::unique_ptr<QObject> {
        return std::make_unique<ZFWPrefController>(&controller);
    };
    // A page no browser takes is shown in the suite's own window.
    setPageViewer(&PageWindow::showPage);
}
