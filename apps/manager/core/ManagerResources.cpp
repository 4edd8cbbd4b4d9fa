/*
 * Wraps an application bundle in the three functions through which controllers ask for texts and
 * resource paths.
 */
#include "apps/manager/core/ManagerResources.h"

#include "platform/appkit/AppBundle.h"

namespace manager {

// The functions hold the bundle by reference, so it must outlive the result and its copies.
ManagerResources ManagerResources::fromBundle(const appkit::AppBundle& bundle) {
    ManagerResources r;
    r.localized = [&bundle](const QString& key) {
        const QString text = bundle.localizedString(key);
        return text.isNull() ? QString(QLatin1String("")) : text;
    };
    r.resource = [&bundle](const QString& name, const QString& type) { return bundle.resourcePath(name, type); };
    r.resourcesFolder = [&bundle] {
        return bundle.path().isEmpty() ? QString() : bundle.path() + QStringLiteral("/Contents/Resources");
    };
    return r;
}

}  // namespace manager
