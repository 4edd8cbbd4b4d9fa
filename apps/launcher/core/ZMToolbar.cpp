/*
 * Describes the toolbar in fixed tables and reads and writes the user's choice of items.
 * toolbarItemSpecs() is the source for single look-ups, while the allowed list decides what
 * toolbarItems() may return, whether the identifiers come from the defaults or from the default
 * set. saveToolbarItems() writes the same key and array that toolbarItems() reads back, so the two
 * must change together. Apart from the defaults passed in, no state is kept: the lists are built
 * anew on each call.
 */
#include "apps/launcher/core/ZMToolbar.h"

#include "apps/launcher/core/ZMNames.h"

#include "platform/appkit/AppDefaults.h"

namespace {
// Where the toolbar's configuration is kept, as the platform's toolbars keep theirs.
const std::string kConfigurationKey = std::string("NSToolbar Configuration ") + ZMToolbarIdentifier;
constexpr const char* kItemIdentifiersKey = "TB Item Identifiers";
}  // namespace

using A = ZMToolbarAction;

// Labels and tool tips are string keys, not display text. A tag has meaning only together with its
// action: 14 is a mode for the Arch item but an applet for the SB item, and 2 is shared by the
// Trans and TE items in the same way. Being listed here does not put an item on offer: Trans,
// Search and IP are described but missing from toolbarAllowedItems().
std::vector<ZMToolbarItemSpec> toolbarItemSpecs(PelmarkItem pelmark) {
    std::vector<ZMToolbarItemSpec> items = {
        {ZMToolbarNaviIdentifier, 4, "NaviTool", "NaviToolTip", "nvTool.tif", A::ChangeMode},
        {ZMToolbarDictIdentifier, 1, "DictTool", "DictToolTip", "LookupWord.tif", A::ChangeMode},
        {ZMToolbarTransIdentifier, 2, "TransTool", "TransToolTip", "ExJ.tif", A::ChangeMode},
        {ZMToolbarAlternateIdentifier, 12, "TransTool", "TransToolTip", "ExJ.tif", A::ChangeMode},
        {ZMToolbarSearchIdentifier, 5, "SearchTool", "SearchToolTip", "WebSearchIcon.tif", A::ChangeMode},
        {ZMToolbarDocuIdentifier, 13, "DocuTool", "DocuToolTip", "ScholarSearch.tif", A::ChangeMode},
        {ZMToolbarRssIdentifier, 7, "RssTool", "RssToolTip", "Rss.tif", A::ChangeMode},
        {ZMToolbarWebIdentifier, 6, "WebTool", "WebToolTip", "WebTransIcon.tif", A::WebMode},
        {ZMToolbarArchIdentifier, 14, "ArchTool", "ArchToolTip", "EJArchive32.tif", A::ChangeMode},
        {ZMToolbarOCRIdentifier, 19, "OcrTool", "OcrToolTip", "OCR.png", A::AppletAction},
        {ZMToolbarToolIdentifier, -1, "ToolTool", "ToolToolTip", {}, A::ToolAction},
        {ZMToolbarHelpPullDownIdentifier, -1, "HelpPullDown", "HelpPullDownTip", {}, A::HelpAction},
        {ZMToolbarPrefIdentifier, 8, "PrefTool", "PrefToolTip", "Pref.tif", A::PrefMode},
        {ZMToolbarHelpIdentifier, 9, "HelpTool", "HelpToolTip", "helpIcon.tif", A::HelpMode},
        {ZMToolbarSBIdentifier, 14, "SBTool", "SBToolTip", "sbTool.png", A::AppletAction},
        {ZMToolbarTEIdentifier, 2, "TETool", "TEToolTip", "teTool.tif", A::AppletAction},
        {ZMToolbarGRIdentifier, 16, "GRTool", "GRToolTip", "MedicalGrTool.tif", A::AppletAction},
        {ZMToolbarTBIdentifier, 4, "TBTool", "TBToolTip", "tbTool.tif", A::AppletAction},
        {ZMToolbarUDIdentifier, 5, "UDTool", "UDToolTip", "udTool.tif", A::AppletAction},
        {ZMToolbarIPIdentifier, 6, "IPTool", "IPToolTip", "ipTool.png", A::AppletAction},
        {ZMToolbarQTIdentifier, 15, "QTTool", "QTToolTip", "MedicalChartTool", A::AppletAction},
        {ZMToolbarZEMIdentifier, 12, "ZEMTool", "ZEMToolTip", "MedicalManagerTool", A::AppletAction},
        {ZMToolbarCEIdentifier, 17, "CETool", "CEToolTip", "ceTool.tif", A::AppletAction},
        {ZMToolbarUAssistantIdentifier, 10, "UAssistatnTool", "UAssistatnToolTip", "universalAssistant.tif",
         A::UniversalAssistantMode},
        {ZMToolbarNewsIdentifier, 11, "NewsTool", "NewsToolTip", "RssOffTool.tif", A::ChangeMode},
    };
    // Values 2 and 3 share the edition 6 tool tip and differ only in the image.
    if (pelmark != 0) {
        const char* image = pelmark == 1 ? "MedicalPelmark5.tif" : pelmark == 2 ? "MedicalPelmark6.tif" : "qkedTool.tiff";
        items.push_back({ZMToolbarPelmarkIdentifier, 18, "PelmarkTool",
                         pelmark == 1 ? "Pelmark5ToolTip" : "Pelmark6ToolTip", image, A::AppletAction});
    }
    return items;
}

// Returns a copy, since the list searched is a temporary. The default result for an unknown
// identifier has the action ChangeMode, so a caller must test for the empty identifier and not the
// action. The separator and the space have no description and give this result too.
ZMToolbarItemSpec toolbarItemSpec(const QString& identifier, PelmarkItem pelmark) {
    for (ZMToolbarItemSpec& item : toolbarItemSpecs(pelmark))
        if (item.identifier == identifier) return item;
    return {};
}

// Each identifier here must also be in toolbarAllowedItems(), because toolbarItems() filters the
// defaults through that list and would silently drop it.
QStringList toolbarDefaultItems(PelmarkItem pelmark) {
    QStringList items = {ZMToolbarDictIdentifier, ZMToolbarAlternateIdentifier, ZMToolbarDocuIdentifier,
                         ZMToolbarArchIdentifier};
    if (pelmark != 0) items << ZMToolbarPelmarkIdentifier;
    items << ZMToolbarRssIdentifier << ZMToolbarOCRIdentifier << ZMToolbarToolIdentifier
          << ZMToolbarSeparatorIdentifier << ZMToolbarPrefIdentifier << ZMToolbarNewsIdentifier
          << ZMToolbarHelpPullDownIdentifier;
    return items;
}

// This list is the gate for stored choices: an identifier taken out of it disappears from toolbars
// that already hold it. The Pelmark item passes only while a dictionary is detected.
QStringList toolbarAllowedItems(PelmarkItem pelmark) {
    QStringList items = {ZMToolbarUAssistantIdentifier, ZMToolbarDictIdentifier, ZMToolbarAlternateIdentifier,
                         ZMToolbarDocuIdentifier, ZMToolbarArchIdentifier};
    if (pelmark != 0) items << ZMToolbarPelmarkIdentifier;
    items << ZMToolbarRssIdentifier << ZMToolbarWebIdentifier << ZMToolbarOCRIdentifier << ZMToolbarToolIdentifier
          << ZMToolbarPrefIdentifier << ZMToolbarNewsIdentifier << ZMToolbarHelpPullDownIdentifier
          << ZMToolbarNaviIdentifier << ZMToolbarHelpIdentifier << ZMToolbarSBIdentifier << ZMToolbarTEIdentifier
          << ZMToolbarGRIdentifier << ZMToolbarTBIdentifier << ZMToolbarUDIdentifier << ZMToolbarQTIdentifier
          << ZMToolbarZEMIdentifier << ZMToolbarCEIdentifier << ZMToolbarSeparatorIdentifier
          << ZMToolbarSpaceIdentifier;
    return items;
}

// These are the ChangeMode items that are also allowed; the items that start applets or open menus
// are left out.
QStringList toolbarSelectableItems() {
    return {ZMToolbarDictIdentifier, ZMToolbarAlternateIdentifier, ZMToolbarDocuIdentifier, ZMToolbarArchIdentifier,
            ZMToolbarRssIdentifier,  ZMToolbarNewsIdentifier,      ZMToolbarNaviIdentifier};
}

// Holds the image names used by toolbarItemSpecs(), for every Pelmark value, plus a few that no
// item names, such as "RssOnTool.tif". A new item's image has to be added here as well to be
// loaded at start.
QStringList launcherImageNames() {
    return {"nvTool.tif",         "LookupWord.tif",     "ExJ.tif",           "WebSearchIcon.tif",
            "ScholarSearch.tif",  "Rss.tif",            "EJArchive32.tif",   "OCR.png",
            "WebTransIcon.tif",   "Pref.tif",           "helpIcon.tif",      "sbTool.png",
            "teTool.tif",         "MedicalGrTool.tif",  "tbTool.tif",        "udTool.tif",
            "ipTool.png",         "MedicalChartTool",   "MedicalManagerTool", "ceTool.tif",
            "universalAssistant.tif", "RssOffTool.tif", "RssOnTool.tif",     "QKMenuIcon",
            "MedicalPelmark5.tif", "MedicalPelmark6.tif", "helpIcon16.tif",  "qkedTool.tiff"};
}

bool toolbarItemRepeats(const QString& identifier) {
    return identifier == QLatin1String(ZMToolbarSeparatorIdentifier) || identifier == QLatin1String(ZMToolbarSpaceIdentifier);
}

QStringList toolbarItems(const appkit::AppDefaults& defaults, PelmarkItem pelmark, const ZMToolbarItemInstalled& installed) {
    const QStringList allowed = toolbarAllowedItems(pelmark);
    // The cheap tests come first, so `installed` is asked only about allowed applet items. An
    // empty `installed` function counts every applet as installed.
    const auto offered = [&](const QString& identifier) {
        if (!allowed.contains(identifier)) return false;
        if (toolbarItemRepeats(identifier)) return true;
        const ZMToolbarItemSpec item = toolbarItemSpec(identifier, pelmark);
        return item.action != ZMToolbarAction::AppletAction || !installed || installed(item);
    };
    QStringList items;
    const platform::PlistValue configuration = defaults.entry(kConfigurationKey);
    // A stored array wins even when it is empty or nothing in it passes the filter; the default
    // items are used only when there is no array at all.
    if (const platform::PlistArray* stored = configuration.arrayAt(kItemIdentifiersKey)) {
        for (const platform::PlistValue& entry : *stored) {
            if (!entry.isString()) continue;
            const QString item = QString::fromStdString(entry.string());
            // The first of several equal items keeps its place, while separators and spaces all
            // stay: Dict, separator, Dict, separator becomes Dict, separator, separator.
            if (offered(item) && (toolbarItemRepeats(item) || !items.contains(item))) items << item;
        }
        return items;
    }
    for (const QString& item : toolbarDefaultItems(pelmark))
        if (offered(item)) items << item;
    return items;
}

void saveToolbarItems(appkit::AppDefaults& defaults, const QStringList& items) {
    // Starts from the stored dictionary so that its other keys survive; a value of another type is
    // replaced by an empty dictionary.
    platform::PlistValue configuration = defaults.entry(kConfigurationKey);
    if (!configuration.isDict()) configuration = platform::PlistValue(platform::PlistDict{});
    platform::PlistArray identifiers;
    for (const QString& item : items) identifiers.emplace_back(item.toStdString());
    configuration[kItemIdentifiersKey] = platform::PlistValue(std::move(identifiers));
    defaults.set(kConfigurationKey, std::move(configuration));
    defaults.save();
}
