// The names through which hosts, the panel window controller and its panels talk: the keys of a
// request or result dictionary, the notification names and the tab names. Hosts post these
// constants, so their values are what goes through the notification centre; two of them are
// spelled with a capital prefix and stay so.
#pragma once

// The book views' drop of a text on an entry (bookdict::kQKDropReferenceNote) reaches the
// panel window controller too.
#include "framework/bookdict/BookNotifications.h"

// Keys of the request and result dictionaries.
inline constexpr const char* ZFParentKey = "zfParentKey";
inline constexpr const char* ZFTextKey = "zfTextKey";
inline constexpr const char* ZFModeKey = "zfModeKey";
inline constexpr const char* ZFStyleKey = "zfStyleKey";
inline constexpr const char* ZFViewPointerKey = "zfViewPointerKey";
inline constexpr const char* ZFRowKey = "zfRowKey";

// Requests.
inline constexpr const char* ZFDictLookupNotification = "zfDictLookupNotification";
inline constexpr const char* ZFDropTranslationNotification = "ZFDropTranslationNotification";
inline constexpr const char* ZFAutoTranslationNotification = "zfAutoTranslationNotification";
inline constexpr const char* ZFEtoJTranslationNotification = "zfEtoJTranslationNotification";
inline constexpr const char* ZFJtoETranslationNotification = "zfJtoETranslationNotification";
inline constexpr const char* ZFResultOnlyTranslationNotification =
    "zfResultOnlyTranslationNotification";
inline constexpr const char* ZFSetDirectionNotification = "zfSetDirectionNotification";
inline constexpr const char* ZFAutoTextTranslationNotification =
    "zfAutoTextTranslationNotification";
inline constexpr const char* ZFEtoJTextTranslationNotification =
    "zfEtoJTextTranslationNotification";
inline constexpr const char* ZFJtoETextTranslationNotification =
    "zfJtoETextTranslationNotification";
inline constexpr const char* ZFTranslationSearchNotification = "zfTranslationSearchNotification";
inline constexpr const char* ZFRssNotification = "zfRssNotification";
inline constexpr const char* ZFAutoQuickTranslationNotification =
    "zfAutoQuickTranslationNotification";
inline constexpr const char* ZFEtoJQuickTranslationNotification =
    "zfEtoJQuickTranslationNotification";
inline constexpr const char* ZFJtoEQuickTranslationNotification =
    "zfJtoEQuickTranslationNotification";
inline constexpr const char* ZFPubMedSearchNotification = "zfPubMedSearchNotification";
inline constexpr const char* ZFExampleArchivesNotification = "zfExampleArchivesNotification";
inline constexpr const char* ZFChangeDictNotification = "zfChangeDictNotification";
inline constexpr const char* ZFChangeRssNotification = "zfChangeRssNotification";
inline constexpr const char* ZFDropNotification = "zfDropNotification";
inline constexpr const char* ZFSlideTabNotification = "zfSlideTabNotification";

// Results.
inline constexpr const char* ZFAppendDestinationTextNotification =
    "zfAppendDestinationTextNotification";
inline constexpr const char* ZFReplaceDestinationTextNotification =
    "zfReplaceDestinationTextNotification";
inline constexpr const char* ZFiPodNotification = "zfiPodNotification";
inline constexpr const char* ZFPubMedNotification =
    "ZFPubMedNotification";  // exported, never posted
inline constexpr const char* ZFDictResultNotification = "zfDictResultNotification";
inline constexpr const char* ZFTranslationResultNotification = "zfTranslationResultNotification";
inline constexpr const char* ZFSearchResultNotification = "zfSearchResultNotification";
inline constexpr const char* ZFRssResultNotification = "zfRssResultNotification";
inline constexpr const char* ZFQuickTranslationResultNotification =
    "zfQuickTranslationResultNotification";
inline constexpr const char* ZFChangeSizeNotification = "zfChangeSizeNotification";

// The split view's size change.
inline constexpr const char* DSVNotification = "DSVNotification";

// Tab names, as hosts list them.
inline constexpr const char* ZFDictTab = "zfDictTab";
inline constexpr const char* ZFTransTab = "zfTransTab";
inline constexpr const char* ZFTexttransTab = "zfTexttransTab";
inline constexpr const char* ZFSearchTab = "zfSearchTab";
inline constexpr const char* ZFRssTab = "zfRssTab";
inline constexpr const char* ZFQuickTab = "zfQuickTab";
inline constexpr const char* ZFDocuTab = "zfDocuTab";
inline constexpr const char* ZFArchTab = "zfArchTab";
