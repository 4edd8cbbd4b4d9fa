#include "framework/panels/PanelParts.h"

#include "framework/panels/PanelNotifications.h"

namespace {
const std::array<PanelTabInfo, kPanelTabCount> kTabs = {{
    {ZFDictTab, "sTab", "LookupWord", "LookupTool"},
    {ZFTransTab, "tTab", "ExJ", "TranslateTool"},
    {ZFTexttransTab, "eTab", "ExJ", "TextTranslateTool"},
    {ZFSearchTab, "wTab", "WebSearchSmallIcon", "TransSearchTool"},
    {ZFRssTab, "rTab", "RSS", "RssTranslateTool"},
    {ZFQuickTab, "qTab", "QuickTrans", "TextTranslateTool"},
    {ZFDocuTab, "dTab", "ScholarSearch16", "DocuSearch"},
    {ZFArchTab, "aTab", "EJArchive16", "Archives"},
}};
}  // namespace

const std::array<PanelTabInfo, kPanelTabCount>& panelTabs() { return kTabs; }

const PanelTabInfo& panelTabInfo(PanelTab tab) { return kTabs[static_cast<int>(tab)]; }

std::optional<PanelTab> panelTabNamed(const QString& name) {
    for (int i = 0; i < kPanelTabCount; ++i)
        if (name == QLatin1String(kTabs[i].name)) return static_cast<PanelTab>(i);
    return std::nullopt;
}

PanelFactories& panelFactories() {
    static PanelFactories factories;
    return factories;
}
