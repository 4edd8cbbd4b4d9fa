// What the manager's tests share: the application object, the registries of the sample
// installation, the staged bundle's resources, and notifications recorded while a test runs.
#pragma once

#include "apps/manager/core/ManagerResources.h"

#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "framework/services/ZelkoPath.h"
#include "framework/services/tests/TestSupport.h"
#include "platform/testing/support/TestApplication.h"
#include "platform/appkit/AppBundle.h"

#include "platform/testing/support/FileBytes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QString>

#include <utility>
#include <vector>

namespace mgtest {

inline const appkit::AppBundle& stagedBundle() {
    static const appkit::AppBundle bundle(MANAGER_APP);
    return bundle;
}

// The staged bundle's strings and templates, with some keys replaced.
inline manager::ManagerResources resources(QMap<QString, QString> overrides = {}) {
    manager::ManagerResources r = manager::ManagerResources::fromBundle(stagedBundle());
    auto base = r.localized;
    r.localized = [base, overrides](const QString& key) { return overrides.contains(key) ? overrides[key] : base(key); };
    return r;
}

// The one application object of the program: without widgets for the core's tests; the view
// tests' program makes it a QApplication (ORVANTIDE_TEST_WIDGETS).
inline QCoreApplication& application() { return testsupport::testApplication<QCoreApplication>(); }

// The path and style registries of the sample installation, once per test program.
inline void loadRegistries() {
    application();
    if (gZelkoCommonModule) return;
    gZelkoCommonModule = new ZelkoCommonModule();
    zelkoPathInitialize();
    ASSERT_EQ(zelkoPathLoadDictAndHelper(QString::fromLatin1(kZelkoMedicalPathPlist)), 0);
}

// Every notification posted while it lives.
class NotificationLog {
public:
    NotificationLog() {
        ZelkoNotificationCenter::defaultCenter().addObserver(this, QString(), [this](const ZelkoNotification& n) {
            posted.emplace_back(n.name, n.object.toString());
        });
    }
    ~NotificationLog() { ZelkoNotificationCenter::defaultCenter().removeObserver(this); }
    int count(const QString& name) const {
        int n = 0;
        for (const auto& p : posted) n += p.first == name;
        return n;
    }
    std::vector<std::pair<QString, QString>> posted;
};

using testsupport::readAll;
using testsupport::writeAll;

}  // namespace mgtest
