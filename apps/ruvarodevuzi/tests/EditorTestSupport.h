// What the editor's tests share: the application object (offscreen), a home folder of their own
// per test, the application controller over fresh defaults with the editor's string table, and
// font metrics of chosen values.
#pragma once

#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/core/ZEPrefController.h"

#include "framework/services/ZelkoNotificationCenter.h"
#include "platform/PropertyList.h"
#include "platform/appkit/AppDefaults.h"
#include "platform/testing/support/ScopedEnv.h"
#include "platform/testing/support/TempDir.h"
#include "platform/testing/support/TestApplication.h"

#include <QGuiApplication>
#include <QDir>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace editortest {

// The core's rows lay out their text, which needs the platform's fonts: a QGuiApplication, no
// widgets. The programs of the window tests make it a QApplication (ORVANTIDE_TEST_WIDGETS),
// set up for the web engine's views before it is made.
inline QGuiApplication& application() {
#ifdef ORVANTIDE_TEST_WIDGETS
    if (!QCoreApplication::instance()) {
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
#endif
    return testsupport::testApplication<QGuiApplication>();
}

// The editor's string table.
inline QString localized(const QString& key) {
    static const platform::PlistValue table = platform::readPlistFile(EDITOR_STRINGS);
    return QString::fromStdString(table.stringAt(key.toStdString()).value_or(""));
}

// Metrics of the given ascender, descender and leading for every font, for the test's length.
class ScopedMetrics {
public:
    ScopedMetrics(double ascender, double descender, double leading) {
        ZEPrefController::setMetricsFunction([=](const QFont&) { return ZEFontMetrics{ascender, descender, leading}; });
    }
    ~ScopedMetrics() { ZEPrefController::setMetricsFunction({}); }
};

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        application();
        home_ = std::make_unique<testsupport::TempDir>("editor-test");
        homeEnv_ = std::make_unique<testsupport::ScopedEnv>("HOME", home_->path().string());
        defaults_ = std::make_unique<appkit::AppDefaults>(QStringLiteral("jp.orvantide.Ruvarodevuzi"));
    }
    void TearDown() override {
        ZelkoNotificationCenter::defaultCenter().removeObserver(this);
        controller_.reset();
        defaults_.reset();
        homeEnv_.reset();
    }
    QString home() const { return QString::fromStdString(home_->path().string()); }

    ZEAppController& controller() {
        if (!controller_) {
            ZEAppController::Setup setup{*defaults_, [](const QString& key) { return localized(key); },
                                         [this](const QString& url) { opened_ << url; }, [this] { ++terminated_; },
                                         bookmarksFile_};
            controller_ = std::make_unique<ZEAppController>(std::move(setup));
        }
        return *controller_;
    }
    // Counts the posts of a notification from now on.
    int& count(const char* name) {
        int& n = counts_[name];
        ZelkoNotificationCenter::defaultCenter().addObserver(this, QString::fromLatin1(name),
                                                             [&n](const ZelkoNotification&) { ++n; });
        return n;
    }

    std::unique_ptr<testsupport::TempDir> home_;
    std::unique_ptr<testsupport::ScopedEnv> homeEnv_;
    std::unique_ptr<appkit::AppDefaults> defaults_;
    std::unique_ptr<ZEAppController> controller_;
    QString bookmarksFile_;
    QStringList opened_;
    int terminated_ = 0;
    std::map<std::string, int> counts_;
};

}  // namespace editortest
