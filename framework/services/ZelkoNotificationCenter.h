// The in-process notification centre through which the framework's controllers, its views, its
// panels and their host talk: a poster names a notification and hands an object and a user-info
// dictionary along, every observer of that name is called at once, in the order it registered.
// Nothing crosses processes. The names are constants, one header per area
// (ServiceNotifications.h, bookdict/BookNotifications.h, ...).
// Main thread only; an observer may add or remove observers from inside its callback.
#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

struct ZelkoNotification {
    QString name;
    QVariant object;
    QVariantMap userInfo;
};

class ZelkoNotificationCenter {
public:
    using Callback = std::function<void(const ZelkoNotification&)>;

    static ZelkoNotificationCenter& defaultCenter();

    // `owner` identifies the observer for removeObserver; an empty name observes every post.
    void addObserver(const void* owner, const QString& name, Callback callback);
    void removeObserver(const void* owner);
    void removeObserver(const void* owner, const QString& name);
    void post(const QString& name, const QVariant& object = {}, const QVariantMap& userInfo = {});

private:
    struct Entry {
        const void* owner;
        QString name;
        std::shared_ptr<Callback> callback;
    };
    std::vector<Entry> entries_;
};

// Convenience for the common case.
inline void zelkoPostNotification(const QString& name, const QVariant& object = {},
                                  const QVariantMap& userInfo = {}) {
    ZelkoNotificationCenter::defaultCenter().post(name, object, userInfo);
}
