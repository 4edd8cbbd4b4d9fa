/*
 * Keeps a flat list of callbacks and calls the matching ones synchronously on post. The list holds
 * the only lasting shared pointer to each callback, which is how post can tell that one has been
 * removed.
 */
#include "framework/services/ZelkoNotificationCenter.h"

#include <algorithm>
#include <memory>

ZelkoNotificationCenter& ZelkoNotificationCenter::defaultCenter() {
    static ZelkoNotificationCenter center;
    return center;
}

void ZelkoNotificationCenter::addObserver(const void* owner, const QString& name, Callback callback) {
    entries_.push_back({owner, name, std::make_shared<Callback>(std::move(callback))});
}

void ZelkoNotificationCenter::removeObserver(const void* owner) {
    std::erase_if(entries_, [owner](const Entry& e) { return e.owner == owner; });
}

// Names are compared as they stand, so an observer of every post is removed only by passing an
// empty name.
void ZelkoNotificationCenter::removeObserver(const void* owner, const QString& name) {
    std::erase_if(entries_, [&](const Entry& e) { return e.owner == owner && e.name == name; });
}

void ZelkoNotificationCenter::post(const QString& name, const QVariant& object, const QVariantMap& userInfo) {
    // Observers are collected first: a callback may change the list, and one that has been
    // removed meanwhile must not be called.
    std::vector<std::weak_ptr<Callback>> targets;
    for (const Entry& e : entries_)
        if (e.name.isEmpty() || e.name == name) targets.push_back(e.callback);
    const ZelkoNotification note{name, object, userInfo};
    // Locking keeps a callback alive while it removes itself. One added during this post waits for
    // the next.
    for (const auto& weak : targets)
        if (auto callback = weak.lock()) (*callback)(note);
}
