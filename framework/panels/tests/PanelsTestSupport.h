// What the panel tests share: the application object, a private home folder per test (the
// preference store and the cache folders live under it), and panels, menus and a dictionary
// list that record what the controller asks of them.
#pragma once

#include "framework/panels/PanelParts.h"
#include "framework/panels/ZelkoEiwaController.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "platform/testing/support/ScopedEnv.h"
#include "platform/testing/support/SpinUntil.h"
#include "platform/testing/support/TempDir.h"
#include "platform/testing/support/TestApplication.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <ostream>

// Readable failures for texts and lists of texts.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace panelstest {

// What every panel, the menus and the dictionary list were asked, in order, as "tab:call".
struct Record {
    QStringList calls;
    int selectedDict = 1;
    platform::PlistArray dictionaries;
    // Answers of the look-up panel's lookup, one per dictionary in turn (then -1).
    std::vector<int> lookupAnswers;
    std::map<PanelTab, QObject*> webViews;
};

class RecordingPanel : public ZelkoPanel {
public:
    RecordingPanel(PanelTab tab, Record& record) : tab_(tab), record_(record) {}
    void clear() override { log("clear"); }
    void setUnfound() override { log("setUnfound"); }
    int lookup(const QByteArray& query, const platform::PlistValue& item, bool english,
               int) override {
        log(QStringLiteral("lookup %1 %2 %3")
                .arg(QString::fromLatin1(query),
                     QString::fromStdString(item.stringAt("dictTitle").value_or("")),
                     english ? "E" : "J"));
        if (record_.lookupAnswers.empty()) return -1;
        const int answer = record_.lookupAnswers.front();
        record_.lookupAnswers.erase(record_.lookupAnswers.begin());
        return answer;
    }
    void setNewSelectRow(int row) override { log(QStringLiteral("row %1").arg(row)); }
    int nowSelectedRow() const override { return 3; }
    void changeHeadView(int mode) override { log(QStringLiteral("headView %1").arg(mode)); }
    void setDirection(int tag) override { log(QStringLiteral("setDirection %1").arg(tag)); }
    void translation(const QString& text, int style, bool resultOnly) override {
        log(QStringLiteral("translation %1 %2 %3").arg(text).arg(style).arg(resultOnly));
    }
    void translationDirection(const QString& text, int mode) override {
        log(QStringLiteral("direction %1 %2").arg(text).arg(mode));
    }
    void dropTranslation(const QString& text) override { log("drop " + text); }
    QObject* webView() const override {
        const auto it = record_.webViews.find(tab_);
        return it == record_.webViews.end() ? nullptr : it->second;
    }
    void setSource(const QString& text, bool english) override {
        log(QStringLiteral("source %1 %2").arg(text, english ? "E" : "J"));
    }
    void setSite(const QString& site) override { log("site " + site); }
    void searchJ(const QByteArray& query) override { log("search " + QString::fromLatin1(query)); }
    void connectURLString(const QString& url) override { log("connect " + url); }
    void setAlertSkip(bool skip) override { log(QStringLiteral("alertSkip %1").arg(skip)); }
    void setQuery(const QString& query) override { log("query " + query); }

private:
    void log(const QString& call) const {
        record_.calls << QLatin1String(panelTabInfo(tab_).identifier) + QStringLiteral(":") + call;
    }
    PanelTab tab_;
    Record& record_;
};

class RecordingMenus : public PanelMenus {
public:
    explicit RecordingMenus(Record& record) : record_(record) {}
    void selectTransModeMenu(int tag) override {
        record_.calls << QStringLiteral("menus:mode %1").arg(tag);
    }
    void slideTabForMenu(const QString& tab) override { record_.calls << "menus:slide " + tab; }
    void changeDict() override { record_.calls << "menus:changeDict"; }
    QString urlSearch() const override { return QStringLiteral("https://example.org/?q=QKQUERY"); }

private:
    Record& record_;
};

class RecordingDictionaries : public DictionarySelection {
public:
    explicit RecordingDictionaries(Record& record) : record_(record) {}
    int selectedDict() const override { return record_.selectedDict; }
    platform::PlistArray dictListArray() const override { return record_.dictionaries; }

private:
    Record& record_;
};

inline platform::PlistValue dictionaryItem(const char* title, bool selected = true) {
    platform::PlistValue item;
    item["dictTitle"] = title;
    item["selectStatus"] = selected ? "YES" : "NO";
    item["dictType"] = 1;
    return item;
}

// Each test gets a home folder of its own, recording parts for its controllers, and the
// process-wide factories back as they were at its end. View tests make their QApplication
// before this set-up runs.
class PanelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QCoreApplication::instance()) testsupport::testApplication<QCoreApplication>();
        homeEnv_ = std::make_unique<testsupport::ScopedEnv>("HOME", home_.path().string());
        saved_ = panelFactories();
        PanelFactories& factories = panelFactories();
        factories.panel = [this](PanelTab tab, ZelkoEiwaController&) {
            return std::make_unique<RecordingPanel>(tab, record_);
        };
        factories.menus = [this](ZelkoEiwaController&) {
            return std::make_unique<RecordingMenus>(record_);
        };
        factories.dictionarySelection = [this](ZelkoEiwaController&) {
            return std::make_unique<RecordingDictionaries>(record_);
        };
    }
    void TearDown() override {
        panelFactories() = saved_;
        ZelkoNotificationCenter::defaultCenter().removeObserver(this);
        homeEnv_.reset();
    }
    QString homePath(const QString& name = {}) const {
        const QString home = QString::fromStdString(home_.path().string());
        return name.isEmpty() ? home : home + u'/' + name;
    }
    // The calls recorded since the last look, which it forgets.
    QStringList take() {
        QStringList calls = record_.calls;
        record_.calls.clear();
        return calls;
    }
    // The objects of every post of `name` from now on.
    QVariantList& watch(const char* name) {
        QVariantList& posts = posts_[name];
        ZelkoNotificationCenter::defaultCenter().addObserver(
            this, name, [&posts](const ZelkoNotification& note) { posts.append(note.object); });
        return posts;
    }

    testsupport::TempDir home_{"panels-test"};
    std::unique_ptr<testsupport::ScopedEnv> homeEnv_;
    PanelFactories saved_;
    Record record_;
    std::map<std::string, QVariantList> posts_;
};

}  // namespace panelstest
