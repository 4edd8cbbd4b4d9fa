#include "framework/services/FileAccess.h"
#include "framework/services/FrameworkResources.h"
#include "outside/dictbrowser/BookPreparation.h"
#include "outside/dictbrowser/BrowserSearch.h"
#include "outside/dictbrowser/BrowserWindow.h"
#include "platform/Paths.h"
#include "platform/messaging/EventPort.h"
#include "platform/messaging/ProcessRegistry.h"
#include "platform/testing/support/ScopedEnv.h"
#include "platform/testing/support/TempDir.h"
#include "platform/testing/support/TestApplication.h"
#include "platform/testing/support/WindowPictures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListView>
#include <QProcess>

#include <fstream>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace dictbrowser;

namespace {

fs::path samplePreferences() {
    return platform::resolveInstallPath(
        "/Library/Application Support/Orvantide/QKEDBrowser/jp.orvantide.QKEDBrowser.plist");
}

QString localized(const char* key) { return hesperonLocalizedString(QLatin1String(key)); }

QStringList headwords(const SearchResult& result) {
    QStringList out;
    for (const bookdict::WordData& hit : result.hits) out << QString::fromStdU16String(hit.allocStringOnly());
    return out;
}

class DictBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::testApplication<QApplication>();
        home_ = std::make_unique<testsupport::ScopedEnv>("HOME", temp_.path().string());
        tmp_ = std::make_unique<testsupport::ScopedEnv>("TMPDIR", temp_.path().string());
    }
    void TearDown() override {
        tmp_.reset();
        home_.reset();
    }
    testsupport::TempDir temp_{"dictbrowser"};
    std::unique_ptr<testsupport::ScopedEnv> home_, tmp_;
};

}  // namespace

TEST_F(DictBrowser, SearchKindWordsOfTheStringTable) {
    struct Case {
        const char* key;
        SearchKind kind;
    };
    for (const Case& c : {Case{"ForwardSearchAE", SearchKind::Forward}, Case{"BackwardSearchAE", SearchKind::Backward},
                          Case{"FullSearchAE", SearchKind::Exact}, Case{"BubunSearchAE", SearchKind::Exact}}) {
        ASSERT_FALSE(localized(c.key).isEmpty()) << c.key;
        EXPECT_EQ(kindFromWord(localized(c.key)), c.kind) << c.key;
    }
    EXPECT_EQ(kindFromWord("sideways"), SearchKind::Forward);
    EXPECT_EQ(kindFromWord(""), SearchKind::Forward);
}

TEST_F(DictBrowser, SearchesTheNamedBookOrTheFirstOne) {
    BrowserSearch search(samplePreferences());
    EXPECT_EQ(search.findMax(), 200);
    struct Case {
        QString book;
        SearchKind kind;
        QByteArray text;
        QString searched;
        QStringList found;
    };
    const Case cases[] = {
        {"", SearchKind::Forward, "ap", "WORDBOOK", {"apple", "apricot"}},
        {"WORDBOOK", SearchKind::Exact, "apple", "WORDBOOK", {"apple"}},
        {"WORDBOOK", SearchKind::Backward, "cot", "WORDBOOK", {"apricot"}},
        {"WORDBOOK", SearchKind::Forward, "zzz", "WORDBOOK", {}},
        {"NO SUCH BOOK", SearchKind::Forward, "ap", "", {}},
    };
    for (const Case& c : cases) {
        const SearchResult result = search.search({c.book, c.kind, c.text});
        EXPECT_EQ(result.book, c.searched) << c.text.toStdString();
        EXPECT_EQ(headwords(result), c.found) << c.text.toStdString();
    }

    // The event's parameters: Shift-JIS texts, the kind by its word.
    messaging::AppleEvent event;
    event.eventClass = kBrowserEventClass;
    event.eventID = kSearchEvent;
    event.setParam(keyDictionary, messaging::Descriptor::text(""));
    event.setParam(keyDirection, messaging::Descriptor::textFromString(localized("BackwardSearchAE")));
    event.setParam(keyText, messaging::Descriptor::text("cot"));
    const SearchRequest request = requestFromEvent(event);
    EXPECT_EQ(request.book, QString());
    EXPECT_EQ(request.kind, SearchKind::Backward);
    EXPECT_EQ(request.text, QByteArray("cot"));
}

TEST_F(DictBrowser, TheWindowShowsTheHeadwordsAndTheFirstBody) {
    BrowserSearch search(samplePreferences());
    BrowserWindow window(search);
    const SearchRequest request{"", SearchKind::Forward, "ap"};
    window.showResult(request, search.search(request));
    EXPECT_EQ(window.hitList()->model()->rowCount(), 2);
    EXPECT_TRUE(window.header()->text().contains("WORDBOOK"));
    EXPECT_TRUE(window.bodyView()->toPlainText().contains(QString::fromUtf8("りんご")))
        << window.bodyView()->toPlainText().toStdString();
    EXPECT_FALSE(testsupport::saveWindowPicture(window, "dictionary-viewer").empty());
}

TEST_F(DictBrowser, TheToolCopiesTheListedBooksOrNothing) {
    const fs::path temporary = temp_.path() / "QKED";
    const fs::path list = temp_.path() / "dl.plist";
    const fs::path wordbook = platform::resolveInstallPath("/Library/Application Support/Orvantide/Books/WORDBOOK/CATALOGS");
    platform::PlistValue entry;
    entry["Name"] = "WORDBOOK";
    entry["Path"] = wordbook.string();

    platform::writePlistFile(list, platform::PlistValue(platform::PlistArray{entry}));
    const auto prepared = prepareBooks(list, temporary);
    ASSERT_EQ(prepared.size(), 1u);
    const fs::path copy = temporary / "UserData.app/Contents/Resources/.WORDBOOK";
    EXPECT_EQ(prepared[0].copy, copy);
    EXPECT_TRUE(fs::exists(copy / "CATALOGS"));

    // A malformed list is refused whole: the good entry before the bad one is not copied.
    platform::PlistValue relative = entry;
    relative["Path"] = "WORDBOOK/CATALOGS";
    platform::PlistValue nameless;
    nameless["Path"] = wordbook.string();
    const platform::PlistValue bad[] = {platform::PlistValue("not a list"),
                                        platform::PlistValue(platform::PlistArray{entry, relative}),
                                        platform::PlistValue(platform::PlistArray{entry, nameless}),
                                        platform::PlistValue(platform::PlistArray{entry, platform::PlistValue(3)})};
    for (const platform::PlistValue& malformed : bad) {
        fs::remove_all(temporary);
        platform::writePlistFile(list, malformed);
        EXPECT_THROW(prepareBooks(list, temporary), std::runtime_error);
        EXPECT_FALSE(fs::exists(temporary));
    }
}

TEST_F(DictBrowser, TheStagedToolReadsItsListFromTheTemporaryFolder) {
    const fs::path temporary = FileAccess::filePathTemporaryQKED().toStdString();
    ASSERT_EQ(temporary.string().rfind(temp_.path().string(), 0), 0u) << temporary;
    const QString tool = QStringLiteral(QKED_TOOL_BUNDLE "/Contents/MacOS/QKEDBrowserTool2");
    const auto run = [&tool] {
        QProcess process;
        process.start(tool, {});
        process.waitForFinished(30000);
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    };

    std::ofstream(temporary / "dl.plist") << "<plist><array><string>WORDBOOK";
    EXPECT_NE(run(), 0);
    EXPECT_FALSE(fs::exists(temporary / "UserData.app"));

    platform::PlistValue entry;
    entry["Name"] = "MEDICAL";
    entry["Path"] = platform::resolveInstallPath("/Library/Application Support/Orvantide/Books/MEDICAL/CATALOGS").string();
    platform::writePlistFile(temporary / "dl.plist", platform::PlistValue(platform::PlistArray{entry}));
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(fs::exists(temporary / "UserData.app/Contents/Resources/.MEDICAL/CATALOGS"));
}
