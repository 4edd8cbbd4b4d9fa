/*
 * Checks the dictionary browser from the words of a search request to the staged tool that copies
 * books for the look-up engine. The search tests follow a live request: an event becomes a
 * SearchRequest, BrowserSearch answers it with a SearchResult, and the window or describe() shows
 * that. BrowserSearch remembers the chosen book, so the order of calls on one object is itself
 * under test. The last two tests go from a book list to copied folders, first by calling
 * prepareBooks, then by running the tool as a process.
 */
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

// Gives the bytes a text parameter of an event would carry, so that a test can fill or compare
// SearchRequest::text in the form requestFromEvent leaves it.
QByteArray sjis(const char* utf8) { return messaging::Descriptor::textFromString(QString::fromUtf8(utf8)).bytes(); }

QStringList headwords(const SearchResult& result) {
    QStringList out;
    for (const bookdict::WordData& hit : result.hits) out << QString::fromStdU16String(hit.allocStringOnly());
    return out;
}

// Points HOME and TMPDIR into a fresh folder for each test. A process started by a test inherits
// both, so the staged tool works in the same folder as the test. temp_ is declared first because
// the two variables take their value from its path, and it must outlive them.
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

// Takes the words from the string table instead of spelling them out, so that the table and
// kindFromWord cannot drift apart unnoticed.
TEST_F(DictBrowser, SearchKindWordsOfTheStringTable) {
    struct Case {
        const char* key;
        SearchKind kind;
    };
    for (const Case& c : {Case{"ForwardSearchAE", SearchKind::Forward}, Case{"BackwardSearchAE", SearchKind::Backward},
                          Case{"FullSearchAE", SearchKind::Exact}, Case{"BubunSearchAE", SearchKind::Exact}}) {
        // An empty word also counts as Forward, so without this check the first case would pass
        // with no string in the table.
        ASSERT_FALSE(localized(c.key).isEmpty()) << c.key;
        EXPECT_EQ(kindFromWord(localized(c.key)), c.kind) << c.key;
    }
    // A word that names no kind is not an error: it falls back to Forward.
    EXPECT_EQ(kindFromWord("sideways"), SearchKind::Forward);
    EXPECT_EQ(kindFromWord(""), SearchKind::Forward);
}

TEST_F(DictBrowser, SearchesTheBookChosenLast) {
    BrowserSearch search(samplePreferences());
    EXPECT_EQ(search.findMax(), 200);
    // One browser, the requests in this order: a book named stays chosen for the requests
    // without one; a request without a text only chooses.
    struct Case {
        QString book;
        SearchKind kind;
        QByteArray text;
        QString searched;
        QStringList found;
    };
    // The rows depend on each other and must keep their order. Row 5 only chooses PELMARK6, so row
    // 6, which names no book, finds its word there, and "ap" in row 7 finds nothing although
    // WORDBOOK has two such words. An unknown book in row 8 leaves no book chosen: row 9 does not
    // go back to PELMARK6.
    const Case cases[] = {
        {"", SearchKind::Forward, "ap", "WORDBOOK", {"apple", "apricot"}},  // at first the first book
        {"WORDBOOK", SearchKind::Exact, "apple", "WORDBOOK", {"apple"}},
        {"WORDBOOK", SearchKind::Backward, "cot", "WORDBOOK", {"apricot"}},
        {"WORDBOOK", SearchKind::Forward, "zzz", "WORDBOOK", {}},
        {"PELMARK6", SearchKind::Forward, "", "PELMARK6", {}},
        {"", SearchKind::Exact, sjis("心不全"), "PELMARK6", {QString::fromUtf8("心不全【しんふぜん】")}},
        {"", SearchKind::Forward, "ap", "PELMARK6", {}},
        {"NO SUCH BOOK", SearchKind::Forward, "ap", "", {}},
        {"", SearchKind::Forward, "ap", "", {}},
    };
    for (const Case& c : cases) {
        const SearchResult result = search.search({c.book, c.kind, c.text});
        EXPECT_EQ(result.book, c.searched) << c.book.toStdString() << " " << c.text.toStdString();
        EXPECT_EQ(headwords(result), c.found) << c.book.toStdString() << " " << c.text.toStdString();
    }
}

TEST_F(DictBrowser, TheTextSentAfterABookIsSearchedInThatBook) {
    // The editor's partial search: the book in one event, half a second later the kind and the
    // text in another without a book.
    const auto event = [](std::vector<std::pair<messaging::FourCC, QString>> texts) {
        // Only the parameters passed in are set, so an event can lack the book altogether, which
        // differs from carrying an empty one. Both forms are tested below.
        messaging::AppleEvent e;
        e.eventClass = kBrowserEventClass;
        e.eventID = kSearchEvent;
        for (const auto& [code, text] : texts) e.setParam(code, messaging::Descriptor::textFromString(text));
        return e;
    };
    BrowserSearch search(samplePreferences());
    const SearchRequest first = requestFromEvent(event({{keyDictionary, "MEDICAL"}}));
    EXPECT_EQ(first.book, "MEDICAL");
    EXPECT_TRUE(first.text.isEmpty());
    // This call is needed for its effect on the search object: it finds nothing, but the second
    // request relies on the book it chose.
    const SearchResult chosen = search.search(first);
    EXPECT_TRUE(chosen.hits.empty());
    EXPECT_EQ(describe(first, chosen), "Choose MEDICAL");

    const SearchRequest second =
        requestFromEvent(event({{keyDirection, localized("BubunSearchAE")}, {keyText, QString::fromUtf8("心不全")}}));
    EXPECT_EQ(second.book, QString());
    // The partial-search word asks for an exact search, as in the string table test.
    EXPECT_EQ(second.kind, SearchKind::Exact);
    EXPECT_EQ(second.text, sjis("心不全"));
    const SearchResult result = search.search(second);
    EXPECT_EQ(result.book, "MEDICAL");
    EXPECT_EQ(headwords(result), QStringList({QString::fromUtf8("心不全【しんふぜん】")}));
    EXPECT_TRUE(describe(second, result).startsWith("Search MEDICAL exact")) << describe(second, result).toStdString();

    // The panels' search names no book either (an empty 'ssID').
    const SearchRequest panel = requestFromEvent(
        event({{keyDictionary, ""}, {keyDirection, localized("BackwardSearchAE")}, {keyText, "cot"}}));
    EXPECT_EQ(panel.book, QString());
    EXPECT_EQ(panel.kind, SearchKind::Backward);
    EXPECT_EQ(panel.text, QByteArray("cot"));
}

TEST_F(DictBrowser, TheWindowShowsTheHeadwordsAndTheFirstBody) {
    BrowserSearch search(samplePreferences());
    BrowserWindow window(search);
    const SearchRequest request{"", SearchKind::Forward, "ap"};
    // The window is given the request along with its result; it does not search here by itself.
    // "ap" finds apple and apricot in WORDBOOK, hence two rows, and the body shown must be that of
    // apple, the first hit.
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
    // "Path" names the CATALOGS file inside the book, yet what is expected below is a folder named
    // after the book with a leading dot, with CATALOGS in it.
    entry["Name"] = "WORDBOOK";
    entry["Path"] = wordbook.string();

    platform::writePlistFile(list, platform::PlistValue(platform::PlistArray{entry}));
    const auto prepared = prepareBooks(list, temporary);
    // Stops the test here on a wrong count, since prepared[0] is read next.
    ASSERT_EQ(prepared.size(), 1u);
    const fs::path copy = temporary / "UserData.app/Contents/Resources/.WORDBOOK";
    EXPECT_EQ(prepared[0].copy, copy);
    EXPECT_TRUE(fs::exists(copy / "CATALOGS"));

    // A malformed list is refused whole: the good entry before the bad one is not copied.
    platform::PlistValue relative = entry;
    relative["Path"] = "WORDBOOK/CATALOGS";
    platform::PlistValue nameless;
    nameless["Path"] = wordbook.string();
    // One list for each way to be malformed: no array at all, a path that is not absolute, an
    // entry without a name, and an entry that is no dictionary. The last three begin with a good
    // entry, to show that nothing is copied before the whole list has been checked.
    const platform::PlistValue bad[] = {platform::PlistValue("not a list"),
                                        platform::PlistValue(platform::PlistArray{entry, relative}),
                                        platform::PlistValue(platform::PlistArray{entry, nameless}),
                                        platform::PlistValue(platform::PlistArray{entry, platform::PlistValue(3)})};
    for (const platform::PlistValue& malformed : bad) {
        // Clears what the good list left behind, so that a folder found afterwards can only come
        // from this call. The list itself lies beside this folder and is not removed with it.
        fs::remove_all(temporary);
        platform::writePlistFile(list, malformed);
        EXPECT_THROW(prepareBooks(list, temporary), std::runtime_error);
        EXPECT_FALSE(fs::exists(temporary));
    }
}

TEST_F(DictBrowser, TheStagedToolReadsItsListFromTheTemporaryFolder) {
    const fs::path temporary = FileAccess::filePathTemporaryQKED().toStdString();
    // The path must start with the test's own folder. The test stops otherwise, before it writes a
    // list or starts the tool in a folder outside it.
    ASSERT_EQ(temporary.string().rfind(temp_.path().string(), 0), 0u) << temporary;
    const QString tool = QStringLiteral(QKED_TOOL_BUNDLE "/Contents/MacOS/QKEDBrowserTool2");
    const auto run = [&tool] {
        QProcess process;
        process.start(tool, {});
        process.waitForFinished(30000);
        // A crash becomes -1, so that it cannot be taken for the exit code 0 of a good run.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    };

    // The list breaks off in the middle of an element. The unnamed stream closes at the end of
    // this statement, so the file is complete before the tool starts.
    std::ofstream(temporary / "dl.plist") << "<plist><array><string>WORDBOOK";
    EXPECT_NE(run(), 0);
    EXPECT_FALSE(fs::exists(temporary / "UserData.app"));

    // The medical book PELMARK6 of the sample list, prepared as the look-up panel asks, lies
    // where the book manager opens PELMARK6.
    const auto sample = platform::readPlistFile(samplePreferences());
    ASSERT_TRUE(sample.arrayAt("DictList"));
    platform::PlistArray books;
    for (const platform::PlistValue& entry : *sample.arrayAt("DictList"))
        if (entry.stringAt("Name") == "MEDICAL" || entry.stringAt("Name") == "PELMARK6") books.push_back(entry);
    // Both books must be in the sample list, or the checks of the copies below would have nothing
    // to look for.
    ASSERT_EQ(books.size(), 2u);
    platform::writePlistFile(temporary / "dl.plist", platform::PlistValue(books));
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(fs::exists(temporary / "UserData.app/Contents/Resources/.MEDICAL/CATALOGS"));
    EXPECT_TRUE(fs::exists(temporary / "UserData.app/Contents/Resources/.PELMARK6/PELMARK6.IDX"));

    // The engine gets the same temporary folder the tool has just filled, so the look-up below
    // reads the tool's copies.
    auto settings = bookdict::ZelkoQkedEngine::defaultSettings(temporary, temp_.path() / "Caches");
    settings.browserPreferences = samplePreferences();
    bookdict::ZelkoQkedEngine engine(settings);
    engine.prepareQKED();
    const auto hit = engine.lookupQKED("心不全", true, "PELMARK6");
    EXPECT_TRUE(engine.existPelmark6());
    ASSERT_TRUE(hit);
    EXPECT_FALSE(hit->body.empty());
    // The counterpart to the hit above: a word that is not in the book must give no result, not an
    // empty one.
    EXPECT_FALSE(engine.lookupQKED("存在しない語", true, "PELMARK6"));
    // Its special-character table came along, named after the catalog.
    EXPECT_TRUE(fs::exists(temporary / "UserData.app/Contents/Resources/.PELMARK6/PELMARK6.UNI"));
}
