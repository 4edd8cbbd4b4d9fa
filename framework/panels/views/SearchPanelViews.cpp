/*
 * Puts a function in front of the panel factory that builds five kinds of tab itself and passes
 * the rest to the one set before.
 */
#include "framework/panels/views/SearchPanelViews.h"

#include "framework/panels/PanelParts.h"
#include "framework/panels/views/D_ControllerView.h"
#include "framework/panels/views/E_ControllerView.h"
#include "framework/panels/views/R_ControllerView.h"
#include "framework/panels/views/T_ControllerView.h"
#include "framework/panels/views/W_ControllerView.h"

void installSearchPanelViews() {
    PanelFactories& factories = panelFactories();
    // The capture copies the old function before the assignment replaces it; without that copy the
    // default case would call itself without end. Where no function was set, other tabs get null.
    factories.panel = [previous = factories.panel](PanelTab tab,
                                                   ZelkoEiwaController& controller) -> std::unique_ptr<ZelkoPanel> {
        switch (tab) {
            case PanelTab::Trans: return std::make_unique<T_ControllerView>();
            case PanelTab::Texttrans: return std::make_unique<E_ControllerView>();
            case PanelTab::Search: return std::make_unique<W_ControllerView>();
            case PanelTab::Docu: return std::make_unique<D_ControllerView>();
            case PanelTab::Rss: return std::make_unique<R_ControllerView>();
            default: return previous ? previous(tab, controller) : nullptr;
        }
    };
}
