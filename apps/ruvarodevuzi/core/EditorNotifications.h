// The names the editor's objects post and observe on the default notification centre, and
// the keys of their user info. Spelled as the editor has always spelled them ("zeLockClisk"
// among them): documents, drawers and row views match on these texts.
#pragma once

// Preferences and the application.
inline constexpr const char* ZEPChangeNotification = "zepChangeNotification";
inline constexpr const char* ZEAllCloseNotification = "zeAllClose";

// Row views and headers; the object is the document the view belongs to.
inline constexpr const char* ZEViewKeyDownNotification = "zeViewKeyDown";
inline constexpr const char* ZEViewDoubleClickNotification = "zeViewDoubleClick";
inline constexpr const char* ZEViewMouseDownNotification = "zeViewMouseDown";
inline constexpr const char* ZEViewPasteNotification = "zeViewPaste";
inline constexpr const char* ZEViewSelectAllNotification = "zeViewSelectAll";
inline constexpr const char* ZEHeaderClickNotification = "zeHeaderClick";
inline constexpr const char* ZELineClickNotification = "zeLineClick";
inline constexpr const char* ZELineSerialClickNotification = "zeLineSerialClick";
inline constexpr const char* ZELockClickNotification = "zeLockClisk";
inline constexpr const char* ZEFindNotification = "zeFind";

// Drawers: a choice carries its document or parent window.
inline constexpr const char* ZEAltWordChangeNotification = "zeAltWordChangeNotification";
inline constexpr const char* ZEAltWordClearNotification = "zeAltWordClearNotification";
inline constexpr const char* ZEChangeAltTransNotification = "zeChangeAltTrans";
inline constexpr const char* ZETemplateWordChangeNotification = "zetemplateWordChangeNotification";

// User-info keys.
inline constexpr const char* ZETagKey = "zeTagKey";
inline constexpr const char* ZEHeaderKey = "zeHeaderKey";
inline constexpr const char* ZEEventKey = "zeEventKey";
inline constexpr const char* ZEMenuKey = "zeMenuKey";
inline constexpr const char* ZEStatusKey = "zeStatusKey";
