// The launcher's preferences without their window: the general pane's flags and their store,
// the login item's autostart entry, and the window's size for each pane.
#include "apps/launcher/tests/core/LauncherCoreTestSupport.h"

#include "apps/launcher/core/PrefGeneral.h"
#include "apps/launcher/core/ZMModes.h"
#include "apps/launcher/core/ZMNames.h"

#include "platform/testing/support/FileBytes.h"

namespace {

// Drives the general pane, the pane sizing and the autostart entry as plain calls, with no window.
// The pane's flags go from the defaults through PrefGeneral into a ModePref, and a callback stands
// in for the autostart switch, so the test can see what it was told. Saving takes the opposite
// way, back into the defaults. The sizing and autostart tests need no launcher fixture, only
// values and a temporary folder.
class PrefGeneralTest : public zmtest::LauncherTest {};

TEST_F(PrefGeneralTest, FlagsFollowTheBoxesAndAreStoredWithTheOtherKeys) {
    ModePref modePref(defaults_.get());
    std::vector<bool> autostart;
    PrefGeneral general(*defaults_, modePref, [&](bool on) { autostart.push_back(on); });
    // Nothing stored: the layout's states, and the login flag written at the first load.
    general.loadPreferencesItem();
    EXPECT_TRUE(modePref.loginWindow() && modePref.topWindow() && modePref.animateDisplay());
    EXPECT_FALSE(modePref.assistantMode());
    ASSERT_TRUE(defaults_->value(ZMLoginwindow));
    EXPECT_TRUE(defaults_->value(ZMLoginwindow)->boolean());
    EXPECT_EQ(autostart, std::vector<bool>{true});

    // "Toplevel" and "Animate" are left out on purpose, to show what a load does with absent keys.
    // "Other" is no flag of the pane and has to survive the save further down.
    platform::PlistValue stored;
    stored["Startup"] = false;
    stored["UAssistantMode"] = true;
    stored["Other"] = "kept";
    defaults_->set(ZMPreferenceGeneral, stored);
    general.loadPreferencesItem();
    EXPECT_FALSE(modePref.loginWindow());
    EXPECT_FALSE(defaults_->value(ZMLoginwindow)->boolean());
    EXPECT_TRUE(modePref.assistantMode());
    EXPECT_TRUE(modePref.topWindow()) << "an absent key keeps the box's state";
    EXPECT_EQ(autostart.back(), false);

    // The click reaches modePref at once; the save afterwards only stores it.
    general.click(PrefGeneral::TopCheck, false);
    EXPECT_FALSE(modePref.topWindow());
    general.savePreferencesItem();
    const platform::PlistValue saved = defaults_->entry(ZMPreferenceGeneral);
    EXPECT_EQ(saved.booleanAt("Startup"), false);
    EXPECT_EQ(saved.booleanAt("Toplevel"), false);
    EXPECT_EQ(saved.booleanAt("Animate"), true);
    EXPECT_EQ(saved.booleanAt("UAssistantMode"), true);
    EXPECT_EQ(saved.stringAt("Other"), "kept");

    // The login-item check's flag is what the sheet shows.
    modePref.setLoginWindow(true);
    // setLoginWindow changes modePref alone, so the box follows once the sheet is initialized
    // again.
    general.initializeSheet();
    EXPECT_TRUE(general.state(PrefGeneral::LoginWindow));
}

TEST(PrefPaneFrameTest, ResizablePanesKeepTheLargerSizeFixedOnesTheirDesign) {
    const QRect old(100, 80, 500, 400);
    struct Case {
        QSize base, current;
        bool resizable;
        QRect frame;
        QSize minimum, maximum;
    } cases[] = {
        {{520, 380}, {600, 300}, true, {100, 80, 600, 420}, {520, 420}, {}},
        {{520, 380}, {400, 200}, true, {100, 80, 520, 420}, {520, 420}, {}},
        {{520, 220}, {600, 500}, false, {100, 80, 520, 260}, {520, 260}, {520, 260}},
    };
    for (const Case& c : cases) {
        // The last argument is added to the height. In the first case the width is max(520, 600) =
        // 600 and the height max(380, 300) + 40 = 420; the fixed pane ignores its current size and
        // gets 220 + 40 = 260.
        const PrefPaneFrame pane = prefPaneFrame(old, c.base, c.current, c.resizable, 40);
        EXPECT_EQ(pane.frame, c.frame);  // left and top edges kept
        EXPECT_EQ(pane.minimum, c.minimum);
        EXPECT_EQ(pane.maximum, c.maximum);
    }
}

TEST(AutostartEntryTest, StartsTheProgramAtLoginAndIsHiddenWhenOff) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/autostart";
    ASSERT_TRUE(writeAutostartEntry(folder, "/opt/Orvantide Apps/My \"Menu\"/OrvantideMenu", true));
    QByteArray entry = testsupport::readAll(folder + "/OrvantideMenu.desktop");
    // The quote is escaped twice: the quoting of Exec makes it \", and the escaping of string
    // values in desktop entries doubles that backslash.
    EXPECT_TRUE(entry.contains("\nExec=\"/opt/Orvantide Apps/My \\\\\"Menu\\\\\"/OrvantideMenu\" --login\n"))
        << entry.toStdString();
    EXPECT_TRUE(entry.contains("\nHidden=false\n"));
    // The file name does not depend on the program's path, so switching off rewrites the same
    // entry instead of removing it.
    ASSERT_TRUE(writeAutostartEntry(folder, "/opt/OrvantideMenu", false));
    entry = testsupport::readAll(folder + "/OrvantideMenu.desktop");
    EXPECT_TRUE(entry.contains("\nHidden=true\n"));
    EXPECT_FALSE(writeAutostartEntry(folder, "/opt/Orvantide\nMenu", true)) << "a line break would end the entry";
}

}  // namespace
