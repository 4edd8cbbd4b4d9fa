// What the manager's controllers take from the application bundle: the texts of its string
// table and the paths of its resources. The application fills it from its bundle; tests give
// their own.
#pragma once

#include <QString>

#include <functional>

namespace appkit {
class AppBundle;
}

namespace manager {

struct ManagerResources {
    // The text of a key of the string table; empty for a missing key.
    std::function<QString(const QString& key)> localized = [](const QString&) { return QString(); };
    // The path of a resource "<name>.<type>"; null when the bundle has none.
    std::function<QString(const QString& name, const QString& type)> resource =
        [](const QString&, const QString&) { return QString(); };

    // The folder of the resources (where the macros and script folders are); null without one.
    std::function<QString()> resourcesFolder = [] { return QString(); };

    QString text(const QString& key) const { return localized(key); }
    QString resourceFolder() const { return resourcesFolder(); }

    static ManagerResources fromBundle(const appkit::AppBundle& bundle);
};

}  // namespace manager
