// What the tests of the launcher's core share: the application object (without widgets), the
// registries of the sample installation, a fresh defaults file per test, a panel that records
// what the launcher asks of it, and the notifications posted while a test runs.
#pragma once

#include "apps/launcher/core/ZMAppController.h"

#include "framework/panels/PanelNotifications.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "platform/Paths.h"
#include "platform/appkit/AppBundle.h"
#include "platform/appkit/AppDefaults.h"
#include "platform/testing/support/SpinUntil.h"
#include "platform/testing/support/TestApplication.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkProxyFactory>
#include <QTemporaryDir>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace zmtest {

// The tests never reach the internet (the panel controller refreshes the subscribed feeds when
// it starts): requests to other hosts go to a closed local port, so no host-name look-up is
// left running when a test program ends; local servers are reached directly.
class LocalOnlyProxyFactory : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        const QString host = query.peerHostName();
        if (host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1"))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 9)};
    }
};

// The tests' application object: the program's own when it has one (the window tests make a
// QApplication first), else one without widgets. Either way it reaches no host but this one.
inline QCoreApplication& coreApplication() {
    QCoreApplication& app = testsupport::testApplication<QCoreApplication>();
    static const bool offline = [] {
        QNetworkProxyFactory::setApplicationProxyFactory(new LocalOnlyProxyFactory);  // Qt owns it
        return true;
    }();
    (void)offline;
    return app;
}

inline const appkit::AppBundle& stagedBundle() {
    static const appkit::AppBundle bundle(LAUNCHER_APP);
    return bundle;
}

// The staged string table, with some keys replaced.
inline ZMAppController::Localizer strings(std::map<QString, QString> overrides = {}) {
    return [overrides](const QString& key) {
        if (const auto found = overrides.find(key); found != overrides.end()) return found->second;
        return stagedBundle().localizedString(key);
    };
}

// A panel of the framework that records the launcher's calls.
struct RecordingPanel : ZelkoPanel {
    explicit RecordingPanel(PanelTab t) : tab(t) {}
    void clear() override { ++clears; }
    int nowSelectedRow() const override { return selectedRow; }
    void connectURLString(const QString& url) override { urls.push_back(url); }
    void setDefaultFontSize(int size) override { fontSizes.push_back(size); }
    void zubanHide(bool hide) override { figureHides.push_back(hide); }
    void setSource(const QString& text, bool english) override { sources.emplace_back(text, english); }
    bool showsUnfound() const override { return unfound; }
    PanelTab tab;
    bool unfound = false;
    std::vector<std::pair<QString, bool>> sources;
    int clears = 0;
    int selectedRow = -1;
    std::vector<QString> urls;
    std::vector<int> fontSizes;
    std::vector<bool> figureHides;
};

// Every request and result posted while it lives, with its text and row.
class NotificationLog {
public:
    struct Entry {
        QString name;
        QVariant object;
    };
    NotificationLog() {
        ZelkoNotificationCenter::defaultCenter().addObserver(
            this, QString(), [this](const ZelkoNotification& n) { posted.push_back({n.name, n.object}); });
    }
    ~NotificationLog() { ZelkoNotificationCenter::defaultCenter().removeObserver(this); }
    std::vector<Entry> named(const QString& name) const {
        std::vector<Entry> found;
        for (const Entry& e : posted)
            if (e.name == name) found.push_back(e);
        return found;
    }
    std::vector<Entry> posted;
};

// A fresh home per test: the defaults, the user's folders and the desktop are new.
class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        coreApplication();
        ASSERT_TRUE(home_.isValid());
        oldHome_ = qgetenv("HOME");
        ::setenv("HOME", home_.path().toLocal8Bit().constData(), 1);
        ::setenv("XDG_CONFIG_HOME", (home_.path() + "/.config").toLocal8Bit().constData(), 1);
        defaults_ = std::make_unique<appkit::AppDefaults>(QStringLiteral("jp.orvantide.OrvantideMenuTest"));
        defaults_->load();
        panelFactories().panel = [this](PanelTab tab, ZelkoEiwaController&) -> std::unique_ptr<ZelkoPanel> {
            auto panel = std::make_unique<RecordingPanel>(tab);
            panels_[static_cast<int>(tab)] = panel.get();
            return panel;
        };
    }
    void TearDown() override {
        panelFactories().panel = nullptr;
        ::setenv("HOME", oldHome_.constData(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
    }
    RecordingPanel& panel(PanelTab tab) { return *panels_[static_cast<int>(tab)]; }
    QString home() const { return home_.path(); }

    QTemporaryDir home_;
    QByteArray oldHome_;
    std::unique_ptr<appkit::AppDefaults> defaults_;
    RecordingPanel* panels_[kPanelTabCount] = {};
};

}  // namespace zmtest
