// The literature-search form and panel: journal queries, the sites' escaping, candidates from
// a fake translation server, the settings, and where pages go.
#include "framework/panels/PanelHostDefaults.h"
#include "framework/panels/views/D_ControllerView.h"
#include "framework/panels/views/tests/SearchPanelsTestSupport.h"
#include "framework/services/FrameworkResources.h"
#include "framework/services/PanelServices.h"
#include "framework/services/WebTranslationKeys.h"
#include "framework/services/ZelkoApplet.h"
#include "platform/PropertyList.h"
#include "platform/appkit/AppDefaults.h"
#include "platform/testing/support/WindowPictures.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTimer>

using namespace panelstest;
using Form = PubMedSearchControllerFW;

namespace {

QString localized(const char* key) { return hesperonLocalizedString(QLatin1String(key)); }

// Gives each test the medical edition, a defaults domain of its own and an opener that records
// addresses instead of showing pages. Tests make their panels with makePanel() and read the
// outcome from the posted searches or from opened_.
class LiteratureSearch : public SearchPanelsTest {
protected:
    void SetUp() override {
        SearchPanelsTest::SetUp();
        loadPaths();  // the medical edition
        defaults_ = std::make_unique<appkit::AppDefaults>(QStringLiteral("jp.orvantide.test.literature"));
        // The host keeps a plain pointer, so TearDown withdraws it while defaults_ still exists.
        setPanelHostDefaults(defaults_.get());
        // The opener refers to the fixture and has to be removed before the fixture goes.
        setURLOpener([this](const QString& url) { opened_ << url; });
        savedApplet_ = ownedApplet;
    }
    void TearDown() override {
        ownedApplet = savedApplet_;
        setURLOpener({});
        setPanelHostDefaults(nullptr);
        SearchPanelsTest::TearDown();
    }
    // The view ID tells panels apart when a translation result comes in, so tests with several
    // panels give each its own.
    std::unique_ptr<D_ControllerView> makePanel(int viewID = 3) {
        auto panel = std::make_unique<D_ControllerView>();
        PanelSetup setup;
        setup.frame = QRect(0, 0, 340, 460);
        setup.viewID = viewID;
        panel->initialize(setup);
        return panel;
    }
    // The addresses of the searches posted since the last look.
    QStringList searched() {
        QStringList urls;
        for (const QVariant& post : posts_[DoPubMedSearch2]) urls << post.toMap().value(SearchURLKey2).toString();
        posts_[DoPubMedSearch2].clear();
        return urls;
    }

    std::unique_ptr<appkit::AppDefaults> defaults_;
    QStringList opened_;
    int savedApplet_ = 0;
};

}  // namespace

TEST_F(LiteratureSearch, JournalQueryTermsInTheirOrder) {
    auto panel = makePanel();
    Form& form = *panel->pubmedSearch();
    watch(DoPubMedSearch2);
    // Site 1 is the one that takes the journal fields.
    form.selectSite(1);
    ASSERT_TRUE(form.journalParamsEnabled());
    const QString prefix = localized("JournalQuery");
    ASSERT_FALSE(prefix.isEmpty());

    // Input for every field and the terms expected after the prefix. Terms are joined by "+AND+",
    // with the volume before the author and the issue and year before the free words. One author
    // box alone makes the term first or last author; both or neither give plain "[author]".
    struct Case {
        QString journal, volume, issue, year, author;
        bool first, last;
        QString words;
        QString terms;  // empty: nothing is searched
    } cases[] = {
        {"N Engl J Med", "372", "", "", "Smith J", true, false, "",
         "N Engl J Med[Jour]+AND+372[volume]+AND+Smith J[first+author]"},
        {"", "", "", "", "Smith J", true, true, "", "Smith J[author]"},
        {"", "", "", "", "Smith J", false, false, "", "Smith J[author]"},
        {"", "", "", "", "Smith J", false, true, "", "Smith J[last+author]"},
        {"Lancet", "", "7", "2015", "", false, false, "sepsis", "Lancet[Jour]+AND+7[issue]+AND+2015[pdat]+AND+sepsis"},
        {"", "", "", "", "", false, false, "", ""},
    };
    for (const Case& c : cases) {
        // Every field is set in each round, empty ones too, so nothing is left from the case
        // before.
        form.controlTextDidChange(Form::JournalField, c.journal);
        form.controlTextDidChange(Form::VolumeField, c.volume);
        form.controlTextDidChange(Form::IssueField, c.issue);
        form.controlTextDidChange(Form::YearField, c.year);
        form.controlTextDidChange(Form::AuthorField, c.author);
        form.changeFirstAuthor(c.first);
        form.changeLastAuthor(c.last);
        form.controlTextDidChange(Form::WordsField, c.words);
        form.goSearch();
        EXPECT_EQ(searched(), c.terms.isEmpty() ? QStringList() : QStringList{prefix + c.terms}) << c.terms.toStdString();
    }
    // A candidate chosen in the list is the query's free text.
    form.controlTextDidChange(Form::WordsField, QString());
    // The last case left the other fields empty, so the query is the prefix and the candidate
    // alone.
    form.journalSearch(QStringLiteral("cardiac"));
    EXPECT_EQ(searched(), QStringList({prefix + "cardiac"}));
}

TEST_F(LiteratureSearch, SitesEscapeJapaneseWordsTheirOwnWay) {
    auto panel = makePanel();
    Form& form = *panel->pubmedSearch();
    QVariantList& posts = watch(DoPubMedSearch2);
    form.setQuery(QString::fromUtf8("心臓"));

    form.selectSite(9);  // NII: the word in Mac Japanese, percent-escaped
    form.goSearch();
    ASSERT_EQ(posts.size(), 1);
    // Taking the post out leaves the list empty, so the next search can again be checked for
    // exactly one.
    QVariantMap request = posts.takeFirst().toMap();
    // The word is 90 53 91 9F in Mac Japanese; 53 is the letter S and needs no escape, hence
    // %90S%91%9F.
    EXPECT_EQ(request.value(SearchURLKey2).toString(), localized("NIIQuery").replace("%@", "%90S%91%9F"));
    EXPECT_FALSE(request.value(encodeKey2).toBool());
    EXPECT_EQ(Form::escapeMacJapanese("heart failure"), "heart failure");

    form.selectSite(3);  // Google: the word as it is; the whole address escaped for a translation only
    form.goSearch();
    ASSERT_EQ(posts.size(), 1);
    request = posts.takeFirst().toMap();
    const QString google = localized("GoogleQuery").replace("%@", QString::fromUtf8("心臓"));
    EXPECT_EQ(request.value(SearchURLKey2).toString(), google);
    EXPECT_TRUE(request.value(encodeKey2).toBool());
    // With the flag set the address is escaped from its UTF-8 bytes, E5 BF 83 and E8 87 93;
    // without the flag, as below, it stays as it was.
    EXPECT_EQ(D_Controller::translationAddress(request), localized("GoogleQuery").replace("%@", "%E5%BF%83%E8%87%93"));
    request.remove(encodeKey2);
    EXPECT_EQ(D_Controller::translationAddress(request), google);

    // Without translation the pages opened as they are.
    EXPECT_EQ(opened_, QStringList({localized("NIIQuery").replace("%@", "%90S%91%9F"), google}));
}

TEST_F(LiteratureSearch, CandidatesWithoutDuplicatesAndTheQueryLast) {
    platform::PlistValue replies;
    // Candidates come in one string separated by carriage returns. "heart" is sent twice but
    // listed once.
    replies["misc/svJS"] = answer(platform::PlistArray{1, "heart\rcardiac\rheart\rcor"});
    installServer(replies);
    auto panel = makePanel();
    Form& form = *panel->pubmedSearch();
    watch(DoPubMedSearch2);
    form.setQuery(QString::fromUtf8("心臓"));
    EXPECT_TRUE(panel->translateWordButton()->isEnabled());
    panel->translateWordButton()->click();
    EXPECT_EQ(form.wordArray(), QStringList({"heart", "cardiac", QString::fromUtf8("心臓")}));
    EXPECT_EQ(panel->wordsList()->model()->rowCount(), 3);

    // Choosing a candidate searches it on the selected site.
    form.selectSite(0);
    // Candidates count from 0, so 1 is "cardiac".
    form.selectCandidate(1);
    EXPECT_EQ(searched(), QStringList({localized("PubMedForm").replace("%@", "cardiac")}));
    // Typing empties the list.
    form.controlTextDidChange(Form::WordsField, QStringLiteral("lung"));
    EXPECT_TRUE(form.wordArray().isEmpty());
}

TEST_F(LiteratureSearch, ASilentServerEndsInTheTimeOutAndTheFormStaysUsable) {
    platform::PlistValue replies;
    platform::PlistValue silent;
    silent["NoReply"] = true;
    replies["misc/svJS"] = silent;
    installServer(replies);
    // A short limit, so the test does not wait long for a reply that will not come.
    rezovarev::setReplyTimeoutMs(400);
    auto panel = makePanel();
    Form& form = *panel->pubmedSearch();
    watch(DoPubMedSearch2);
    form.setQuery(QStringLiteral("heart"));
    // Made before the request so that it catches the message logged during the wait.
    LogCapture log;
    form.translateWord();
    EXPECT_TRUE(log.lines().contains("Rezovarev communication error."));
    // After a time-out not even the query is listed, unlike after a refusal by a busy server.
    EXPECT_TRUE(form.wordArray().isEmpty());
    form.selectSite(0);
    form.goSearch();
    EXPECT_EQ(searched(), QStringList({localized("PubMedForm").replace("%@", "heart")}));
}

// While the server refuses as busy the panel keeps running. A second click on the button then
// ran a second request inside the first: the query was listed twice and two alerts came, one
// over the other. The click is let go; the panel shows the busy cursor while it waits, and the
// button stays enabled, so the focus the user gave it stays there.
TEST_F(LiteratureSearch, AskingAgainWhileTheServerIsBusyIsLetGo) {
    platform::PlistValue replies;
    replies["misc/svJS"] = answer(platform::PlistArray{0, ""});
    replies["misc/svJS"]["Parameters"]["busy"] = 1;
    installServer(replies);
    // The policy holds for the whole process, so the old one is kept and put back right after the
    // click.
    const messaging::BusyRetryPolicy before = rezovarev::busyRetryPolicy();
    // Keeps the retries short. The timer below fires at 100 ms and must do so while the first
    // request is still waiting, so these times and the timer belong together.
    rezovarev::setBusyRetryPolicy({std::chrono::milliseconds(10), std::chrono::milliseconds(40),
                                   std::chrono::milliseconds(300)});
    auto panel = makePanel();
    panel->myView()->show();
    Form& form = *panel->pubmedSearch();
    form.setQuery(QString::fromUtf8("心臓"));
    bool busyCursor = false, enabled = false;
    // Runs inside the wait of the first click, from the event loop that wait keeps going. Both
    // flags start as false, so the checks further down also show that this code ran in time.
    QTimer::singleShot(100, panel.get(), [&] {
        busyCursor = panel->translateWordButton()->cursor().shape() == Qt::BusyCursor;
        enabled = panel->translateWordButton()->isEnabled();
        panel->translateWordButton()->click();
    });
    // Returns when the retries are over; the second click has come and gone by then.
    panel->translateWordButton()->click();
    rezovarev::setBusyRetryPolicy(before);
    EXPECT_TRUE(busyCursor);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(form.wordArray(), QStringList({QString::fromUtf8("心臓")}));
    EXPECT_NE(panel->translateWordButton()->cursor().shape(), Qt::BusyCursor);
    int alerts = 0;
    // Counts the alerts and closes each one, so that none stays open for a later test.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "serverBusyAlert" && w->isVisible()) ++alerts, w->close();
    EXPECT_EQ(alerts, 1);
}

TEST_F(LiteratureSearch, SettingsComeBackExceptJournalNameAndWords) {
    {
        // This panel is destroyed at the end of the block, so what the second panel shows can come
        // only from the stored defaults.
        auto panel = makePanel();
        Form& form = *panel->pubmedSearch();
        form.selectSite(1);
        form.selectJournal(3);
        // Typed after a journal was chosen: the name is stored, but the next panel goes by the
        // chosen number 3.
        form.controlTextDidChange(Form::JournalField, QStringLiteral("Typed Journal"));
        form.controlTextDidChange(Form::YearField, QStringLiteral("2015"));
        form.controlTextDidChange(Form::VolumeField, QStringLiteral("372"));
        form.controlTextDidChange(Form::IssueField, QStringLiteral("4"));
        form.controlTextDidChange(Form::AuthorField, QStringLiteral("Smith J"));
        form.controlTextDidChange(Form::WordsField, QStringLiteral("sepsis"));
        form.changeLastAuthor(true);
        form.changeAutoTranslation(true);
        form.changeColor(ZelkoColor::fromRgbF(0.0f, 0.5f, 1.0f));
    }
    // Written at once: a fresh reading of the file has them.
    appkit::AppDefaults reread(QStringLiteral("jp.orvantide.test.literature"));
    ASSERT_TRUE(reread.load());
    EXPECT_EQ(reread.string(InputedJournalName), "Typed Journal");
    EXPECT_EQ(reread.integer(SelectedLastAuthor), 1);

    auto panel = makePanel();
    Form& form = *panel->pubmedSearch();
    EXPECT_EQ(form.selectedSite(), 1);
    EXPECT_EQ(form.selectedJournal(), 3);
    // The journal field shows the chosen journal, not what was typed.
    EXPECT_EQ(form.fieldText(Form::JournalField), QStringLiteral("Lancet"));
    EXPECT_EQ(form.fieldText(Form::YearField), "2015");
    EXPECT_EQ(form.fieldText(Form::VolumeField), "372");
    EXPECT_EQ(form.fieldText(Form::IssueField), "4");
    EXPECT_EQ(form.fieldText(Form::AuthorField), "Smith J");
    EXPECT_TRUE(form.fieldText(Form::WordsField).isEmpty());
    EXPECT_FALSE(form.firstAuthor());
    EXPECT_TRUE(form.lastAuthor());
    EXPECT_TRUE(form.autoTranslate());
    EXPECT_FLOAT_EQ(form.resultColor().blueF(), 1.0f);
    EXPECT_EQ(panel->field(Form::YearField)->text(), "2015");

    // Clearing resets the form and the stored settings alike.
    form.doClear();
    EXPECT_EQ(form.selectedSite(), form.siteTags().first());
    EXPECT_TRUE(form.fieldText(Form::AuthorField).isEmpty());
    EXPECT_FALSE(form.lastAuthor());
    EXPECT_FALSE(form.translateWordEnabled());
    EXPECT_EQ(defaults_->string(InputedYear), "");
    // The fallback 7 tells a stored 0 from a missing value, which would come back as 7.
    EXPECT_EQ(defaults_->integer(SelectedAutoTranslation, 7), 0);
}

TEST_F(LiteratureSearch, JournalListAndTheEditionsSites) {
    auto panel = makePanel();
    const Form& medical = *panel->pubmedSearch();
    // The medical edition offers every tag from 0 to 12 except 4.
    QList<int> all{0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(medical.siteTags(), all);
    // "FreeWord" first, separators between groups, tags in file order.
    ASSERT_GE(medical.journalMenu().size(), 3);
    EXPECT_EQ(medical.journalMenu()[0].represented, "FreeWord");
    // Tags and places in the menu differ: a separator takes up a place, so tag 2 stands at index 2
    // and tag 1 at index 0.
    EXPECT_EQ(medical.journalMenu()[0].tag, 1);
    EXPECT_TRUE(medical.journalMenu()[1].separator);
    EXPECT_EQ(medical.journalMenu()[2].tag, 2);
    EXPECT_TRUE(medical.fieldText(Form::JournalField).isEmpty());

    // The general edition: with the medical dictionaries' mark, and without.
    const QString general = scratch(QStringLiteral("ZelkoEiwaPath"));
    // The contents are those of the medical list, so the general type found below does not come
    // from them.
    platform::writePlistFile((general + ".plist").toStdString(),
                             platform::readPlistFile(platform::resolveInstallPath(std::string(kZelkoMedicalPathPlist) + ".plist")));
    zelkoPathLoadDictAndHelper(general);
    ASSERT_EQ(zelkoType(), ZELKO_TYPE_GENERAL);
    // Resolved before the root is changed below, where the framework's resources are not to be
    // found.
    const QString journals = hesperonResourcePath(QLatin1String(kJournalListFile));
    {
        const QString root = scratch(QStringLiteral("root"));
        testsupport::ScopedEnv rootEnv("ORVANTIDE_ROOT", root.toStdString());
        // Without the mark there are sites 2 and 4 and no journal fields.
        const Form without(journals);
        EXPECT_EQ(without.siteTags(), QList<int>({2, 4}));
        EXPECT_TRUE(without.journalGroupsHidden());
        const QString mark = QString::fromStdString(platform::resolveInstallPath(kZelkoMDMPath).string());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(mark).path()));
        // An empty property list will do, since the presence of the mark decides.
        platform::writePlistFile(mark.toStdString(), platform::PlistValue(platform::PlistDict{}));
        // A new form is made because the first was built before the mark existed.
        const Form with(journals);
        EXPECT_EQ(with.siteTags(), QList<int>({1, 2}));
        EXPECT_FALSE(with.journalGroupsHidden());
    }
    // Brings back the medical edition's paths, which are shared by the process.
    loadPaths();
}

TEST_F(LiteratureSearch, PagesGoWhereTheHostAndChoiceSayAndOnlyThisPanelsTranslations) {
    using Target = D_Controller::PageTarget;
    // Choice 1 means the browser and 0 the browser applet, but inside ZELKO_APPLET_SB even 1 leads
    // to the applet.
    EXPECT_EQ(D_Controller::pageTarget(ZELKO_APPLET_TE, 1), Target::Browser);
    EXPECT_EQ(D_Controller::pageTarget(ZELKO_APPLET_TE, 0), Target::BrowserApplet);
    EXPECT_EQ(D_Controller::pageTarget(ZELKO_APPLET_SB, 1), Target::BrowserApplet);

    auto panel = makePanel(5);
    auto other = makePanel(6);
    // A result is taken when both its ID and its sender fit: here the sender is wrong, on the next
    // line the ID, and the third one matches and opens.
    panel->webSearchFinishProcess({{kWTResultIDKey, 5}, {WTSender2, "W_Controller"}, {kWTResultKey, "/tmp/J_1.html"}});
    panel->webSearchFinishProcess({{kWTResultIDKey, 6}, {WTSender2, "D_Controller"}, {kWTResultKey, "/tmp/J_2.html"}});
    EXPECT_TRUE(opened_.isEmpty());
    panel->webSearchFinishProcess({{kWTResultIDKey, 5}, {WTSender2, "D_Controller"}, {kWTResultKey, "/tmp/J_3.html"}});
    EXPECT_EQ(opened_, QStringList({"file:///tmp/J_3.html"}));

    // One form's search opens one page, however many panels the process has.
    opened_.clear();
    panel->pubmedSearch()->setQuery(QStringLiteral("sepsis"));
    panel->pubmedSearch()->selectSite(0);
    // Without automatic translation the page goes straight to the opener.
    panel->pubmedSearch()->changeAutoTranslation(false);
    panel->pubmedSearch()->goSearch();
    EXPECT_EQ(opened_, QStringList({localized("PubMedForm").replace("%@", "sepsis")}));

    // Inside the browser applet the browser choice and colour are not offered.
    ownedApplet = ZELKO_APPLET_SB;
    auto applet = makePanel(7);
    EXPECT_TRUE(applet->pubmedSearch()->browserControlsHidden());
    EXPECT_TRUE(applet->targetBrowser()->isHidden());
}

TEST_F(LiteratureSearch, TheFormIsDrawn) {
    auto panel = makePanel();
    panel->pubmedSearch()->selectSite(1);
    panel->pubmedSearch()->setQuery(QStringLiteral("sepsis"));
    panel->myView()->resize(340, 460);
    panel->myView()->show();
    QApplication::processEvents();
    EXPECT_TRUE(panel->field(Form::VolumeField)->isEnabled());
    EXPECT_FALSE(testsupport::saveWindowPicture(*panel->myView(), "literature-search-panel").empty());
}

TEST(LiteratureSearchResources, EverySiteTemplateHoldsOnePlaceholderAndTheJournalQueryNone) {
    // The sites as the installation names them (the tests' own installation names local ones).
    const auto installed = platform::readPlistFile(std::string(ORVANTIDE_TEST_SAMPLE_ROOT) +
                                                   "/Library/Frameworks/Hesperon.framework/Resources/Localizable.plist");
    for (int tag = 0; tag < Form::kSiteCount; ++tag) {
        const QString key = QLatin1String(Form::siteTemplateKey(tag));
        const QString site = hesperonLocalizedString(key);
        ASSERT_FALSE(site.isEmpty()) << key.toStdString();
        // The journal query gets its terms added at the end and so has no placeholder; in the
        // others the word replaces the one "%@".
        EXPECT_EQ(site.count(QStringLiteral("%@")), key == "JournalQuery" ? 0 : 1) << key.toStdString();
        // A missing key becomes an empty string and fails the check for that site.
        EXPECT_TRUE(installed.stringAt(key.toStdString()).value_or("").starts_with("https://")) << key.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(hesperonResourcePath(QStringLiteral("Clear.html"))));
}
