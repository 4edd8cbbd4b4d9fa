// The names of the notifications the framework's services post through the notification
// centre, spelled as the panels and their hosts expect them (misspellings included).
#pragma once

// Posted for every child of TaskWrapper2 that has ended; the object is a map with
// "ProcessID" (the child's process ID) and "Status" (its exit status).
inline constexpr const char* kTaskDidTerminateNotification = "ZelkoTaskDidTerminate";

// The web, text and feed translations.
inline constexpr const char* kQKTransTerminateNote = "QKTransTerminateNote";
inline constexpr const char* NCFinishWebSearchTranslatin2 = "NCFinishWebSearchTranslatin2";
inline constexpr const char* NCFinishTextTranslation2 = "NCFinishTextTranslation2";
inline constexpr const char* RSSTranslateFinishProcess2 = "RSSTranslateFinishProcess2";
inline constexpr const char* NCFinishWebSearchTransWithDictionary2 =
    "NCFinishWebSearchTransWithDictionary2";
inline constexpr const char* NCFinishPageTransWithDictionary2 = "NCFinishPageTransWithDictionary2";
inline constexpr const char* NCFinishTextTransWithDictionary2 = "NCFinishTextTransWithDictionary2";
inline constexpr const char* ReloadSite2 = "ReloadSite2";
inline constexpr const char* NCFinishDownloadHTML2 = "NCFinishDownloadHTML2";
inline constexpr const char* NCSiteIsUpdated2 = "NCSiteIsUpdated2";
inline constexpr const char* RWVPerformDragNotification = "rwvPerformDragNotification";
