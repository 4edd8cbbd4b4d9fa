// The panels' preferences file, shared by every application that hosts the panels:
// "~/Library/Preferences/jp.orvantide.Hesperon_Medical.plist" ("_ZelkoEiwa" in the general
// edition), a dictionary with one sub-dictionary per tab or panel. Every read takes the file
// as it is on disk and every write replaces it whole; each read-modify-write holds an advisory
// lock on "<file>.lock", so two applications that change different keys at once keep both.
// One instance per process, in gZFWPlist, made by the first panel window controller.
#pragma once

#include "platform/PropertyList.h"

#include <QString>

#include <optional>

// Top-level keys and their entries.
inline constexpr const char* ZFWDictTabKey = "ZFWDictTabKey";
inline constexpr const char* ZFWDictTabQKEDItem = "ZFWDictTabQKEDItem";
inline constexpr const char* ZFWDictTabAppletItem = "ZFWDictTabAppletItem";
inline constexpr const char* ZFWTransTabKey = "ZFWTransTabKey";
inline constexpr const char* ZFWTransTabAppletItem = "ZFWTransTabAppletItem";
inline constexpr const char* ZFWTransTabModeItem = "ZFWTransTabModeItem";
inline constexpr const char* ZFWSearchTabKey = "ZFWSearchTabKey";
inline constexpr const char* ZFWSearchTabColorItem = "ZFWSearchTabColorItem";
inline constexpr const char* ZFWRssTabKey = "ZFWRssTabKey";
inline constexpr const char* ZFWRssTabIntervalItem = "ZFWRssTabIntervalItem";
inline constexpr const char* ZFWRssTabStockItem = "ZFWRssTabStockItem";
inline constexpr const char* ZFWRssTabRangeItem = "ZFWRssTabRangeItem";
inline constexpr const char* ZFWRssKey = "ZFWRssKey";
inline constexpr const char* ZFWUseBrowser = "ZFWUseBrowser";
inline constexpr const char* ZFWTranslationKey = "ZFWTranslationKey";
inline constexpr const char* ZFWTDirection = "ZFWTDirection";
inline constexpr const char* ZFWTLayout = "ZFWTLayout";
inline constexpr const char* ZFWTDefaultFontSize = "ZFWTDefaultFontSize";
inline constexpr const char* ZFWTDefaultFixedFontSize = "ZFWTDefaultFixedFontSize";
inline constexpr const char* ZFWTTextSizeMultiplier = "ZFWTTextSizeMultiplier";
inline constexpr const char* ZFWTranslateSearchKey = "ZFWTranslateSearchKey";
inline constexpr const char* ZFWAutoTranslateMode = "ZFWAutoTranslateMode";

// The framework's bundle identifier, which names the file.
inline constexpr const char* kHesperonBundleIdentifier = "jp.orvantide.Hesperon";

class ZFWPlistController {
public:
    // Sets gZFWPlist to itself; writes an empty dictionary when the file cannot be read as one.
    ZFWPlistController();
    // Over another file (tests, tools); does not touch gZFWPlist.
    explicit ZFWPlistController(const QString& path);
    ~ZFWPlistController();
    ZFWPlistController(const ZFWPlistController&) = delete;
    ZFWPlistController& operator=(const ZFWPlistController&) = delete;

    // The file for the edition (zelkoType: 1 medical).
    static QString preferencePath(int edition);
    const QString& thisPreference() const { return thisPreference_; }

    // The value of a top-level key, read afresh; nothing when the file cannot be read or lacks it.
    std::optional<platform::PlistValue> objectForKey(const QString& key) const;
    // Reads the file afresh and writes it whole with the key set; false, nothing written, when
    // the file cannot be read as a dictionary or the write fails.
    bool setObjectForKey(const platform::PlistValue& value, const QString& key);
    // One entry of a top-level dictionary changed in one locked read-modify-write (the
    // dictionary made when missing); false as above.
    bool setEntry(const QString& key, const QString& entry, const platform::PlistValue& value);

private:
    void ensureFile();

    QString thisPreference_;
    bool global_ = false;
};

extern ZFWPlistController* gZFWPlist;
