// The names the launcher owns: its notifications, the identifiers of its toolbar items and of
// its result-area tabs, and the keys of its defaults. Stored files and the framework's panels
// use these spellings, so they stay byte-exact.
#pragma once

// Notifications posted and observed inside the launcher.
inline constexpr const char* ZMDropNotification = "zmDropNotification";
inline constexpr const char* ZMOpenDrawerNotification = "zmOpenDrawerNotification";
inline constexpr const char* ZMChangedFontSizeNotification = "zmChangedFontSizeNotification";
inline constexpr const char* ZMChangeTranslationLayoutNotification = "zmChangeTranslationLayoutNotification";
inline constexpr const char* ZMUAssistantDropNotification = "zmUAssistantDropNotification";

// The panel's toolbar.
inline constexpr const char* ZMToolbarIdentifier = "zmToolBar";
inline constexpr const char* ZMToolbarNaviIdentifier = "naviTool";
inline constexpr const char* ZMToolbarDictIdentifier = "dictTool";
inline constexpr const char* ZMToolbarTransIdentifier = "transTool";
inline constexpr const char* ZMToolbarAlternateIdentifier = "alternateTool";
inline constexpr const char* ZMToolbarSearchIdentifier = "searchTool";
inline constexpr const char* ZMToolbarDocuIdentifier = "docuTool";
inline constexpr const char* ZMToolbarRssIdentifier = "rssTool";
inline constexpr const char* ZMToolbarWebIdentifier = "webTool";
inline constexpr const char* ZMToolbarArchIdentifier = "archTool";
inline constexpr const char* ZMToolbarOCRIdentifier = "ocrTool";
inline constexpr const char* ZMToolbarToolIdentifier = "toolTool";
inline constexpr const char* ZMToolbarHelpPullDownIdentifier = "helpPullDown";
inline constexpr const char* ZMToolbarPrefIdentifier = "prefTool";
inline constexpr const char* ZMToolbarHelpIdentifier = "helpTool";
inline constexpr const char* ZMToolbarSBIdentifier = "sbTool";
inline constexpr const char* ZMToolbarTEIdentifier = "teTool";
inline constexpr const char* ZMToolbarGRIdentifier = "grTool";
inline constexpr const char* ZMToolbarTBIdentifier = "tbTool";
inline constexpr const char* ZMToolbarUDIdentifier = "udTool";
inline constexpr const char* ZMToolbarIPIdentifier = "ipTool";
inline constexpr const char* ZMToolbarQTIdentifier = "qtTool";
inline constexpr const char* ZMToolbarZEMIdentifier = "zemTool";
inline constexpr const char* ZMToolbarCEIdentifier = "cemTool";
inline constexpr const char* ZMToolbarUAssistantIdentifier = "assistantTool";
inline constexpr const char* ZMToolbarNewsIdentifier = "newsTool";
inline constexpr const char* ZMToolbarPelmarkIdentifier = "pelmarkTool";
// The toolbar's own separator and flexible space in the lists.
inline constexpr const char* ZMToolbarSeparatorIdentifier = "NSToolbarSeparatorItem";
inline constexpr const char* ZMToolbarSpaceIdentifier = "NSToolbarSpaceItem";

// The result area's tabs.
inline constexpr const char* ZMQuickDictSSIdentifier = "QuickDictSS";
inline constexpr const char* ZMQuickTransIdentifier = "QuickTrans";
inline constexpr const char* ZMQuickSearchIdentifier = "QuickSearch";
inline constexpr const char* ZMQuickDocuIdentifier = "QuickDocu";
inline constexpr const char* ZMQuickRssIdentifier = "QuickRSS";
inline constexpr const char* ZMQuickQTIdentifier = "QuickQT";
inline constexpr const char* ZMQuickArchIdentifier = "QuickArch";
// The server-translation panel, shown when the translation preference says "text translation".
inline constexpr const char* ZMQuickTextIdentifier = "QuickText";
inline constexpr const char* ZMQuickNaviIdentifier = "QuickNavi";
inline constexpr const char* ZMQuickNewsIdentifier = "QuickNews";

// The launcher's defaults.
inline constexpr const char* ZMPrefPresetRSS = "ZMPrefPresetRSS";
inline constexpr const char* ZMPrefUserDataKey = "ZMPrefUserDataKey";
inline constexpr const char* ZMPrefAlias = "ZMPrefAlias";
inline constexpr const char* ZMPrefPelmarkPath = "ZMPrefPelmarkPath";
inline constexpr const char* ZMLoginwindow = "ZMLoginwindow";
inline constexpr const char* ZMWindowFrame = "ZMWindowFrame";
inline constexpr const char* ZMNewsLatestDate = "ZMNewsLatestDate";
inline constexpr const char* ZMAppInfo = "ZMAppInfo";
inline constexpr const char* ZMAppInfoMode = "Mode";
inline constexpr const char* ZMWebTrans = "ZMWebTrans";
inline constexpr const char* ZMWebTransDrawer = "Drawer";
inline constexpr const char* ZMWebTransResultColor = "ResultColor";

// The cache name under which the launcher loads the dictionary library.
inline constexpr const char* ZMCacheName = "ZMCache2008";

// The command-line switch of a start by the login item (the XDG autostart entry).
inline constexpr const char* ZMLoginSwitch = "--login";

// The assistant window's defaults and its task list.
inline constexpr const char* ZMPrefUniversalAssistantKey = "ZMPrefUniversalAssistantKey";
inline constexpr const char* ZMAppListName = "AppList";
