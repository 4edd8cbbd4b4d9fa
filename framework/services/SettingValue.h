// One value of the user defaults, typed, under its key: the one way the framework's controllers
// read and write the preference store.
#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

template <typename T>
class SettingValue {
public:
    explicit SettingValue(QString key, T fallback = T())
        : key_(std::move(key)), fallback_(std::move(fallback)) {}

    const QString& key() const { return key_; }
    T get() const {
        const QVariant stored = QSettings().value(key_);
        return stored.isValid() && stored.canConvert<T>() ? stored.value<T>() : fallback_;
    }
    // Written through at once: another process of the suite may read it next.
    void set(const T& value) const {
        QSettings settings;
        settings.setValue(key_, QVariant::fromValue(value));
        settings.sync();
    }
    void remove() const {
        QSettings settings;
        settings.remove(key_);
        settings.sync();
    }

private:
    QString key_;
    T fallback_;
};
