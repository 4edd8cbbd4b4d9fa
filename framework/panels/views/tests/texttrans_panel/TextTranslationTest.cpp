// The text-translation panel: the mode read back from its label, the layouts, its preferences,
// and the real HTML engine's page shown in the panel whose id it carries.
#include "framework/panels/PanelNotifications.h"
#include "framework/panels/ZFWPlistController.h"
#include "framework/panels/views/T_ControllerView.h"
#include "framework/panels/views/ZEFWebView.h"
#include "framework/panels/views/tests/SearchPanelsTestSupport.h"
#include "framework/services/FrameworkResources.h"
#include "framework/services/TranslationController2.h"
#include "framework/services/WebTranslationKeys.h"
#include "framework/services/views/WebActionMenuControllerFW.h"
#include "platform/testing/support/WindowPictures.h"
#include "platform/testing/support/WebPageWaits.h"

#include <QAction>
#include <QButtonGroup>
#include <QFileInfo>
#include <QLabel>
#include <QToolButton>
#include <QWebEnginePage>

using namespace panelstest;

namespace {

QString localized(const char* key) { return hesperonLocalizedStringOrKey(QLatin1String(key)); }

// The panels are reached through real controllers, while jobs and preferences are read back from
// two process-wide objects. A test therefore makes its window before it calls stored(), and reads
// lastJob() right after the request it is about, as every window shares the same translation
// controller.
class TextTranslation : public SearchPanelsTest {
protected:
    void SetUp() override {
        SearchPanelsTest::SetUp();
        loadEnginePaths();
        installPanelViews();
    }
    // A self-contained window with the translation tab.
    std::unique_ptr<ZelkoEiwaController> window(const void* target) {
        // The target's address alone identifies the window: notifications carry it as their
        // parent, so two windows need two distinct variables, whose values are never read here.
        auto controller = std::make_unique<ZelkoEiwaController>();
        controller->initController(QRect(0, 0, 420, 460), target, {ZFTransTab, ZFTexttransTab});
        return controller;
    }
    static T_ControllerView* panelOf(const ZelkoEiwaController& controller) {
        return dynamic_cast<T_ControllerView*>(controller.panel(PanelTab::Trans));
    }
    static platform::PlistValue lastJob() { return gTranslationController2->translationParamData(); }
    static std::optional<platform::PlistValue> stored() { return gZFWPlist->objectForKey(ZFWTranslationKey); }
};

}  // namespace

// A dropped text takes its mode from the label, not from the stored number. With 9 the label falls
// back to the automatic name, 9 is what gets stored, and the drop that follows runs with mode 5.
TEST_F(TextTranslation, ModeFromTheLabelAndLayoutsOfTheJobs) {
    int target = 0;
    auto controller = window(&target);
    T_ControllerView* panel = panelOf(*controller);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->modeField(), localized("AutoTranslate"));

    struct Case {
        int direction;       // given to setDirection
        QString label;       // the label then
        int droppedMode;     // the mode of a dropped text
    } cases[] = {
        {7, localized("JtoETranslate"), 7},
        {6, localized("EtoJTranslate"), 6},
        {5, localized("AutoTranslate"), 5},
        {9, localized("AutoTranslate"), 5},  // any other value shows the automatic name and is stored
    };
    for (const Case& c : cases) {
        panel->setDirection(c.direction);
        EXPECT_EQ(panel->modeLabel()->text(), c.label);
        // The raw number is expected here, even where the label could not express it. The entry
        // can be dereferenced unchecked because setDirection has just written it.
        EXPECT_EQ(stored()->integerAt(ZFWTDirection), c.direction);
        panel->dropTranslation(QStringLiteral("Fever."));
        EXPECT_EQ(lastJob().integerAt(WTTranslationMode2), c.droppedMode) << c.direction;
    }
    // The loop ended on the automatic label, so a definite direction is set again; the request
    // further down that passes 0 must then carry this 7.
    panel->setDirection(7);
    EXPECT_EQ(panel->modeFromLabel(), 7);

    // Result-only requests take layout 2; the others follow the layout button.
    panel->layoutButton()->button(1)->click();
    EXPECT_EQ(stored()->integerAt(ZFWTLayout), 1);
    // The layout button stands at 1, so a 2 in the job can only come from the result-only flag.
    panel->translation(QStringLiteral("Fever."), -1, true);
    EXPECT_EQ(lastJob().integerAt(WTVerticalTable2), 2);
    panel->translation(QStringLiteral("Fever."), 0, false);
    EXPECT_EQ(lastJob().integerAt(WTVerticalTable2), 1);
    EXPECT_EQ(lastJob().integerAt(WTTranslationMode2), 7);
    // Going back to button 0 shows that the layout is read for each request: the same panel has
    // just sent a job with layout 1.
    panel->layoutButton()->button(0)->click();
    panel->translationDirection(QStringLiteral("Fever."), 6);
    EXPECT_EQ(lastJob().integerAt(WTVerticalTable2), 0);
    EXPECT_EQ(lastJob().integerAt(WTTargetBrowser2), 4);
    // The job carries the id of the panel that asked, which is how a finished page finds its way
    // back to that panel.
    EXPECT_EQ(lastJob().integerAt(WTDocumentID2), panel->viewID());
}

TEST_F(TextTranslation, PreferencesLoadAndTheTextSizeIsStoredBesideThem) {
    platform::PlistValue saved;
    saved[ZFWTDirection] = 6;
    saved[ZFWTLayout] = 1;
    saved[ZFWTDefaultFontSize] = 15;
    {
        // The block ends this store before any window exists, so the panel has to pick the values
        // up from what was saved.
        ZFWPlistController store;  // the process's own store comes with the first window
        store.setObjectForKey(saved, ZFWTranslationKey);
    }
    // Watching starts before the window is made, because the panel announces its loaded direction
    // while it is being set up; a later watch would miss it.
    QVariantList& directions = watch(ZFSetDirectionNotification);
    int target = 0;
    auto controller = window(&target);
    T_ControllerView* panel = panelOf(*controller);
    ASSERT_EQ(directions.size(), 1);
    EXPECT_EQ(directions[0].toMap().value(ZFModeKey).toInt(), 6);
    EXPECT_EQ(directions[0].toMap().value(ZFParentKey).value<void*>(), static_cast<void*>(&target));
    EXPECT_EQ(panel->modeLabel()->text(), localized("EtoJTranslate"));
    EXPECT_EQ(panel->layoutSegment(), 1);
    EXPECT_TRUE(panel->layoutButton()->button(1)->isChecked());
    EXPECT_EQ(panel->defaultFontSize(), 15);

    // The action menu's larger text: the three font entries are written, the others stay.
    ASSERT_TRUE(panel->transView());
    QAction* larger = nullptr;
    // Entries that open a submenu are skipped, since triggering one would not change the text
    // size.
    for (QAction* a : panel->actionButton()->menu()->actions())
        if (a->data().toInt() == WebActionMenuControllerFW::Larger && !a->menu()) larger = a;
    ASSERT_TRUE(larger);
    larger->trigger();
    const auto after = stored();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->integerAt(ZFWTDirection), 6);
    EXPECT_EQ(after->integerAt(ZFWTLayout), 1);
    // The base size stays at 15: enlarging works through the multiplier, which has to end above
    // 1.0, and the direction and layout in the same entry must survive the write.
    EXPECT_EQ(after->integerAt(ZFWTDefaultFontSize), 15);
    ASSERT_TRUE(after->find(ZFWTDefaultFixedFontSize));
    ASSERT_TRUE(after->find(ZFWTTextSizeMultiplier));
    EXPECT_GT(after->find(ZFWTTextSizeMultiplier)->real(), 1.0);
}

TEST_F(TextTranslation, TheEnginesPageShowsInThePanelWhoseIdItCarries) {
    int first = 0, second = 0;
    auto one = window(&first);
    auto two = window(&second);
    T_ControllerView* shown = panelOf(*one);
    T_ControllerView* other = panelOf(*two);
    // Everything below depends on distinct ids; with equal ones a result could not be told to
    // belong to one panel only.
    ASSERT_NE(shown->viewID(), other->viewID());
    QVariantList& finished = watch(NCFinishTextTranslation2);
    QVariantList& loaded = watch(ZFTranslationResultNotification);

    zelkoPostNotification(ZFEtoJTranslationNotification,
                          QVariantMap{{ZFParentKey, zfParent(&first)}, {ZFTextKey, QStringLiteral("The patient has a fever.")}});
    // The engine's result and the page load arrive separately, so the wait covers both: the view
    // must hold a local file and the load must have been announced before the text is read.
    ASSERT_TRUE(testsupport::spinUntil([&] { return shown->transView()->url().isLocalFile() && !loaded.isEmpty(); }, 60000));
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0].toMap().value(kWTResultIDKey).toInt(), shown->viewID());
    EXPECT_TRUE(QFileInfo(shown->transView()->url().toLocalFile()).fileName().startsWith("J_"));
    EXPECT_TRUE(other->transView()->url().isEmpty());

    const std::optional<QString> pageText = testsupport::pagePlainText(*shown->transView()->page());
    ASSERT_TRUE(pageText);
    const QString& text = *pageText;
    EXPECT_NE(text.trimmed(), "The patient has a fever.");
    // Hiragana starts at U+3040, and katakana and the common kanji lie above it, so one such
    // character shows Japanese output: 熱 is U+71B1, while the letters of the source stay below
    // U+0080.
    EXPECT_TRUE(std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x3040; })) << text.toStdString();

    // A result carrying the other window's id changes nothing here.
    const QUrl before = shown->transView()->url();
    // The second panel is handed a result under the first one's id. It must drop it by the id
    // alone, leaving its own view empty and the first panel's page as it was.
    other->textTransFinishProcess({{kWTResultIDKey, shown->viewID()}, {kWTResultKey, QStringLiteral("/nowhere/J_x.html")}});
    EXPECT_TRUE(other->transView()->url().isEmpty());
    EXPECT_EQ(shown->transView()->url(), before);

    auto* view = qobject_cast<QWidget*>(one->mainView());
    ASSERT_TRUE(view);
    view->resize(420, 460);
    view->show();
    // The window was not shown until now, so the page needs time to paint; a picture taken at once
    // could miss it.
    EXPECT_TRUE(testsupport::waitUntilDrawn(*shown->transView()));
    EXPECT_FALSE(testsupport::saveWindowPicture(*view, "text-translation-panel").empty());
}
