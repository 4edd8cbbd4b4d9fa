// Keys of the HTML engines' parameter file, of the task list and of the result dictionaries;
// the names of the notifications the web, text and feed translations post are in
// ServiceNotifications.h. Hosts and panels use these constants, never the literal texts.
#pragma once

#include "framework/services/ServiceNotifications.h"

// Parameter file keys.
inline constexpr const char* WTDocumentID2 = "WTDocumentID";
inline constexpr const char* WTBaseURL2 = "WTBaseURL";
inline constexpr const char* WTSourceFile2 = "WTSourceFile";
inline constexpr const char* WTTargetFile2 = "WTTargetFile";
inline constexpr const char* WTTranslationMode2 = "WTTranslationMode";
inline constexpr const char* WTTranslationStyle2 = "WTTranslationStyle";
inline constexpr const char* WTTranslationStylePath2 = "WTTranslationStylePath";
inline constexpr const char* WTRSSForceTranslate2 = "WTRSSForceTranslate";
inline constexpr const char* WTNeedIndication2 = "WTNeedIndication";
inline constexpr const char* WTVerticalTable2 = "WTVerticalTable";
inline constexpr const char* WTFontColorTag2 = "WTFontColorTag";
inline constexpr const char* WTTargetBrowser2 = "WTTargetBrowser";
inline constexpr const char* WTProgressNumber2 = "WTProgressNumber";
inline constexpr const char* WTSender2 = "WTSender";
inline constexpr const char* WTEJSysDicPath2 = "WTEJSysDicPath";
inline constexpr const char* WTJESysDicPath2 = "WTJESysDicPath";
inline constexpr const char* WTDownloadFile2 = "WTDownloadFile";
inline constexpr const char* WTShowResultWithNewWindow2 = "WTShowResultWithNewWindow";
inline constexpr const char* WTShowResultWithExistWindow2 = "WTShowResultWithExistWindow";
inline constexpr const char* WTTransParamPath2 = "TransParamPath";

// Task list entries.
inline constexpr const char* TranslationTask2 = "TranslationTask";
inline constexpr const char* TranslationParam2 = "TranslationParam";
inline constexpr const char* ProcessID2 = "ProcessID";

// Result dictionary handed to a panel.
inline constexpr const char* kWTResultIDKey = "ID";
inline constexpr const char* kWTResultKey = "Result";


// User default holding the progress window's frame.
inline constexpr const char* ProgressWindowFrame2 = "ProgressWindowFrame2";

// Keys of a subscribed site and its items.
inline constexpr const char* kRSSURLKey = "rssURL";
inline constexpr const char* kRSSXMLFileNameKey = "rssXMLFileName";
inline constexpr const char* kRSSDataFilePathKey = "rssDataFilePath";
inline constexpr const char* kRSSItemsKey = "rssItems";
inline constexpr const char* kRSSReadKey = "rssRead";
inline constexpr const char* kRSSUnReadKey = "rssUnRead";
// Kept by the feed core.
inline constexpr const char* kRSSSiteTitleKey = "rssSiteTitle";
inline constexpr const char* kRSSTitleKey = "rssTitle";
inline constexpr const char* kRSSLinkKey = "rssLink";
inline constexpr const char* kRSSDescriptionKey = "rssDescription";
inline constexpr const char* kRSSDateKey = "rssDate";
// Written by the HTML engine into a translated feed.
inline constexpr const char* kRSSTranslatedTitleKey = "rssTransTitle";
inline constexpr const char* kRSSTranslatedDescriptionKey = "rssTransDescription";
inline constexpr const char* kRSSTranslatedKey = "rssTranslated";

// The subscription store in the RSS folder.
inline constexpr const char* kRSSSubscribedFileName = "rssSubscribedFile2008.plist";
