// What Handkit's tool controllers need from the application around them: a settings store,
// the string table and the date of today. The application gives the real ones; tests give
// their own.
#pragma once

#include "platform/PropertyList.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace handkit {

// The bundle identifier; its preferences file is "~/Library/Preferences/<identifier>.plist".
inline constexpr const char* kHandkitIdentifier = "jp.orvantide.ZelkoEiwaChart2007";

// The user-defaults domain: values by key, written whole on synchronize().
class DefaultsStore {
public:
    virtual ~DefaultsStore() = default;
    virtual const platform::PlistValue* value(std::string_view key) const = 0;
    virtual void setValue(std::string_view key, platform::PlistValue value) = 0;
    virtual void synchronize() = 0;
};

// A store that keeps its values in memory only.
class MemoryDefaults : public DefaultsStore {
public:
    const platform::PlistValue* value(std::string_view key) const override { return values_.find(key); }
    void setValue(std::string_view key, platform::PlistValue value) override { values_[key] = std::move(value); }
    void synchronize() override { ++synchronizeCount_; }

    const platform::PlistValue& values() const { return values_; }
    int synchronizeCount() const { return synchronizeCount_; }

private:
    platform::PlistValue values_;
    int synchronizeCount_ = 0;
};

// Looks a key up in the application's string table; the key itself when there is no text.
using Localizer = std::function<QString(const QString& key)>;
inline QString unlocalized(const QString& key) { return key; }

// Answers today's date (local time zone).
using TodayProvider = std::function<QDate()>;

// Clamps a stored menu index into a menu of `itemCount` items: no menu (nullopt) gives 0, an
// index at or past the end the last item, a negative one the first.
struct PopupCheck {
    static int popupLimitCheck(std::optional<int> itemCount, int aValue) {
        if (!itemCount)
            return 0;
        if (aValue >= *itemCount)
            return *itemCount - 1;
        return aValue < 0 ? 0 : aValue;
    }
};

}  // namespace handkit
