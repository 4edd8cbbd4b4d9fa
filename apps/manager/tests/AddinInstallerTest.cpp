// The office, mail and extension installer on a private home: the tool settings file, the
// discovery and manual search of applications (bundles of our own with their Info.plist), the
// macros and script folders of the staged bundle installed and removed, old scripts, and the
// extension handed to the browser from a fresh folder.
#include "apps/manager/core/AddinInstaller.h"
#include "apps/manager/core/ZManagerController.h"
#include "apps/manager/views/AddinPanes.h"
#include "apps/manager/views/ZManagerWindow.h"

#include "apps/manager/tests/ManagerTestSupport.h"

#include "framework/services/PanelServices.h"
#include "platform/PropertyList.h"
#include "platform/appkit/AppDefaults.h"
#include "platform/testing/support/WindowPictures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QTableWidget>
#include <QTextEdit>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/stat.h>

using namespace manager;
using platform::PlistArray;
using platform::PlistValue;
using mgtest::writeAll;

namespace {

// Builds one row in the shape of the installer's lists. The folder path goes in as given, so a
// relative one such as "Library/Scripts/Applications/Mail" stays relative until the installer sets
// it below the home. The install status starts false, as nothing is copied yet.
PlistValue addinRow(const QString& name, const char* creator, const QString& path, const char* version,
                    const QString& folderName, const QString& folderPath, const char* macro) {
    PlistValue row;
    row[kAppName] = PlistValue(name.toStdString());
    row[kAppCreator] = PlistValue(creator);
    row[kAppPath] = PlistValue(path.toStdString());
    row[kAppVersion] = PlistValue(version);
    row[kInstallFolderName] = PlistValue(folderName.toStdString());
    row[kInstallFolderPath] = PlistValue(folderPath.toStdString());
    row[kInstallMacroName] = PlistValue(macro);
    row[kInstallStatus] = PlistValue(false);
    return row;
}

// Gives each test its own home, scratch folder and defaults. SetUp only fills in paths, so a test
// first writes the default list, bundles and folders it wants and then calls make(). The installer
// is declared last and so is destroyed before the defaults and folders it was built on.
class AddinInstallerTest : public ::testing::Test {
protected:
    void SetUp() override {
        mgtest::loadRegistries();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with paths
        // built from an empty scratch path.
        ASSERT_TRUE(scratch.isValid());
        // Only a path at this point: makeApplication() or mkpath() creates the folder, so a test
        // decides which applications are present.
        office = scratch.path() + "/Microsoft Office 2011";
        defaults.load();
        files.home = home.path();
        files.resourceFolder = mgtest::resources().resourceFolder();
        files.extension = mgtest::stagedBundle().resourcePath("ZUDerozir", "safariextz");
        files.toolSettings = home.path() + "/Library/Preferences/Orvantide/OrvantideManager.txt";
        // No file is there until writeDefaultList() writes it.
        files.defaultList = scratch.path() + "/DefaultAddin.plist";
    }

    // A bundle with an Info.plist of these keys.
    void makeApplication(const QString& path, const char* signature, const char* version, const char* type = "APPL") {
        // mkpath makes the missing parents too, so a bundle can be made before the folder it lies
        // in.
        QDir().mkpath(path + "/Contents");
        PlistValue info;
        info["CFBundlePackageType"] = PlistValue(type);
        info["CFBundleSignature"] = PlistValue(signature);
        info["CFBundleShortVersionString"] = PlistValue(version);
        platform::writePlistFile((path + "/Contents/Info.plist").toStdString(), info);
    }
    // The default list: Word, Excel, PowerPoint in the Office folder, Mail and Outlook, as the
    // bundle's list has them but at this test's places.
    void writeDefaultList(PlistArray extra = {}) {
        // The Office rows have absolute target folders, while those of Mail and Outlook are
        // relative to the home. The order counts, since the tests address Word as row 0 and Excel
        // as row 1 of the office table.
        PlistArray rows{
            addinRow("Microsoft Word", "MSWD", office + "/Microsoft Word.app", "2011", "Office/Startup/Word",
                     office + "/Office/Startup/Word", "OfficeMacro/OrvantideWord.dotm"),
            addinRow("Microsoft Excel", "XCEL", office + "/Microsoft Excel.app", "2011", "Office/Startup/Excel",
                     office + "/Office/Startup/Excel", "OfficeMacro/OrvantideExcel.xlam"),
            addinRow("Microsoft PowerPoint", "PPT3", office + "/Microsoft PowerPoint.app", "2011", "Office/Add-Ins",
                     office + "/Office/Add-Ins", "OfficeMacro/OrvantidePowerPoint.ppam"),
            addinRow("Mail", "emal", scratch.path() + "/Mail.app", "", "Library/Scripts/Applications/Mail",
                     "Library/Scripts/Applications/Mail", "MailScript/Orvantide Mail"),
            addinRow("Microsoft Outlook", "OPIM", office + "/Microsoft Outlook.app", "2011", "Documents/Outlook Scripts",
                     "Documents/Outlook Scripts", "OutlookScript/Orvantide Outlook"),
        };
        // Extra rows follow the standard five, so the indexes of those do not move.
        rows.insert(rows.end(), extra.begin(), extra.end());
        PlistValue list;
        // Office and mail programs share the one key "Office"; the installer itself divides them
        // into its two tables.
        list["Office"] = PlistValue(rows);
        platform::writePlistFile(files.defaultList.toStdString(), list);
    }
    // Answers the names in row order, so a comparison checks which rows there are and how they are
    // sorted. Each row must have a name, since the value is dereferenced directly.
    QStringList names(int table) const {
        QStringList list;
        for (const PlistValue& r : installer->rows(table)) list << QString::fromStdString(*r.stringAt(kAppName));
        return list;
    }
    // Replaces the installer by a new one on the same defaults and files, which stands for a new
    // start of the manager. A reference from an earlier call is invalid afterwards, so a test that
    // starts again must take the new one. Changes to `files` belong before the call.
    AddinInstaller& make() {
        installer = std::make_unique<AddinInstaller>(defaults, mgtest::resources(), files);
        return *installer;
    }
    // Takes the expected message from the same resources the installer is given, so the checks do
    // not depend on the wording.
    QString text(const char* key) const { return mgtest::resources().text(QString::fromLatin1(key)); }

    TemporaryHome home;
    QTemporaryDir scratch;
    QString office;
    appkit::AppDefaults defaults{QStringLiteral("jp.orvantide.AddinTest")};
    AddinFiles files;
    std::unique_ptr<AddinInstaller> installer;
};

// Writes the file once per tool and checks it from both ends: the fixed first lines, the tail that
// depends on the tool, and the line count. The defaults written by the same call are checked
// beside it.
TEST_F(AddinInstallerTest, TheToolSettingsFileHoldsEightShiftJisLinesForTheChosenTool) {
    AddinInstaller& a = make();
    const QStringList& codes = ZManagerController::gAppCreatorArray();
    // An empty parameter leaves nothing after the equals sign in the file but is a single blank in
    // the defaults. The tails of "mTE8" and "mCE8" begin at Tool_Action, so their Tool_Path line
    // is not compared.
    const struct {
        const char* code;
        const char* tail;
        int action;
        const char* parameter;  // as the defaults keep it
    } cases[] = {
        {"mUD8", "Tool_Path=mUD8\r\nTool_Action=2\r\nTool_Parameter=doSearch\r\n", 2, "doSearch"},
        {"mTM8", "Tool_Path=mTM8\r\nTool_Action=0\r\nTool_Parameter=\r\n", 0, " "},
        {"mZM8", "Tool_Path=mZM8\r\nTool_Action=1\r\nTool_Parameter=fileTranslate\r\n", 1, "fileTranslate"},
        {"mTE8", "Tool_Action=1\r\nTool_Parameter=fileTranslate\r\n", 1, "fileTranslate"},
        {"mCE8", "Tool_Action=0\r\nTool_Parameter=\r\n", 0, " "},
    };
    for (const auto& k : cases) {
        // The pop-up index is looked up by code, so reordering the tool list does not break the
        // cases; a code gone from the list would give -1.
        const int index = int(codes.indexOf(k.code));
        ASSERT_TRUE(a.writeOffieTool(QStringLiteral("辞書ツール"), index)) << k.code;
        const QByteArray file = mgtest::readAll(files.toolSettings);
        EXPECT_TRUE(file.endsWith(k.tail)) << k.code << "\n" << file.toStdString();
        // Both counts are needed: eight CRLF pairs and eight line feeds in all mean that no line
        // ends in a bare line feed.
        EXPECT_EQ(file.count("\r\n"), 8);
        EXPECT_EQ(file.count('\n'), 8);
        // Only the beginning of the cache path is compared, since the rest depends on where the
        // test's home lies.
        EXPECT_TRUE(file.startsWith("Server_Path=zUV8\r\nCache_Path=Root:")) << file.toStdString();
        EXPECT_TRUE(file.contains("\r\nSetting_Path=mSM8\r\n"));
        // Shift-JIS, not UTF-8; a path without a classic form gives an empty value.
        EXPECT_TRUE(file.contains("\r\nTool_Name=\x8E\xAB\x8F\x91\x83\x63\x81\x5B\x83\x8B\r\n"));
        // A missing value must leave the field empty and not put a formatted null into the file.
        EXPECT_FALSE(file.contains("(null)"));
        // The same call also keeps the choice in the defaults, where the tool is stored by its
        // code.
        EXPECT_EQ(defaults.string(kToolPath), k.code);
        EXPECT_EQ(defaults.integer(kToolAction), k.action);
        EXPECT_EQ(defaults.string(kToolParameter), k.parameter);
        EXPECT_EQ(defaults.string(kToolName), QStringLiteral("辞書ツール"));
    }
    // A character Shift-JIS cannot hold is replaced; the file is still written.
    ASSERT_TRUE(a.writeOffieTool(QStringLiteral("Tool \U0001F600"), 0));
    // U+1F600 takes two UTF-16 units in a QString but must give one question mark, not two.
    EXPECT_TRUE(mgtest::readAll(files.toolSettings).contains("\r\nTool_Name=Tool ?\r\n"));
}

// Takes a Word macro and the Mail script folder through the same round: install, refused second
// install, removal. The office table handles a single file and the mail table a whole folder, so
// both paths are covered.
TEST_F(AddinInstallerTest, DiscoveryListsThePresentApplicationsAndTheirMacrosInstallOnce) {
    writeDefaultList();
    makeApplication(office + "/Microsoft Word.app", "MSWD", "14.4.1");
    makeApplication(office + "/Microsoft Outlook.app", "OPIM", "14.0");
    makeApplication(scratch.path() + "/Mail.app", "emal", "8.2");
    // The target folder must exist before the search: Outlook has its bundle here but no script
    // folder, and gets no row.
    QDir().mkpath(office + "/Office/Startup/Word");
    AddinInstaller& a = make();
    // Made before the search for the same reason; the function creates the whole chain of folders
    // below the home.
    ASSERT_TRUE(a.createMailScriptFolder());
    EXPECT_TRUE(QFileInfo(home.path() + "/Library/Scripts/Applications/Mail").isDir());
    ASSERT_TRUE(a.searchOfficeApplication());
    // Excel and PowerPoint are not there; Outlook's script folder is missing.
    EXPECT_EQ(names(AddinInstaller::OfficeTable), QStringList{"Microsoft Word"});
    EXPECT_EQ(names(AddinInstaller::MailTable), QStringList{"Mail"});
    // The list has this folder as a relative path; the search stores the absolute one, which the
    // install then uses.
    EXPECT_EQ(a.rows(AddinInstaller::MailTable)[0].stringAt(kInstallFolderPath),
              (home.path() + "/Library/Scripts/Applications/Mail").toStdString());

    // The status text is the application's name directly followed by the message, with no
    // separator between them.
    AddinInstaller::Edit edit = a.setInstalled(AddinInstaller::OfficeTable, 0, true);
    EXPECT_FALSE(edit.beep);
    EXPECT_EQ(edit.status, "Microsoft Word" + text("OfficeInstallIsSuccessed"));
    const QString macro = office + "/Office/Startup/Word/OrvantideWord.dotm";
    // Compared byte for byte with the staged macro, so a partial copy would show.
    EXPECT_EQ(mgtest::readAll(macro), mgtest::readAll(files.resourceFolder + "/OfficeMacro/OrvantideWord.dotm"));
    // The selection change the edit brings keeps its text; the next one shows the row.
    EXPECT_EQ(a.selectionDidChange(AddinInstaller::OfficeTable, 0, 1), std::nullopt);
    // The edit silences only one selection change. After that the text is the application's path,
    // a blank line and the install state.
    EXPECT_EQ(a.selectionDidChange(AddinInstaller::OfficeTable, 0, 1),
              office + "/Microsoft Word.app\n\nMicrosoft Word" + text("OfficeisInstalled"));
    // The last argument is the pane in front. The office table answers for pane 1 only, so it does
    // not write its text while the mail pane, 2, is shown.
    EXPECT_EQ(a.selectionDidChange(AddinInstaller::OfficeTable, 0, 2), std::nullopt);

    // A second install does not overwrite: it fails, and the box still shows the macro.
    writeAll(macro, "the user's own copy");
    edit = a.setInstalled(AddinInstaller::OfficeTable, 0, true);
    EXPECT_TRUE(edit.beep);
    EXPECT_EQ(edit.status, "Microsoft Word" + text("OfficeInstallIsFailed"));
    EXPECT_EQ(mgtest::readAll(macro), "the user's own copy");
    // The status follows the file on disk and not the outcome of the edit: the install failed, yet
    // a macro of that name is there, so the row stays ticked.
    EXPECT_EQ(a.rows(AddinInstaller::OfficeTable)[0].booleanAt(kInstallStatus), true);

    // Removal goes by the file's path and not its contents, so the replaced file is deleted as
    // well.
    edit = a.setInstalled(AddinInstaller::OfficeTable, 0, false);
    EXPECT_EQ(edit.status, "Microsoft Word" + text("OfficeUnInstallIsSuccessed"));
    EXPECT_FALSE(QFileInfo::exists(macro));
    // With the file gone there is nothing to remove, which counts as a failure and beeps.
    edit = a.setInstalled(AddinInstaller::OfficeTable, 0, false);
    EXPECT_TRUE(edit.beep);
    EXPECT_EQ(edit.status, "Microsoft Word" + text("OfficeUnInstallIsFailed"));

    // The Mail scripts: the folder with its files, once; removal takes the folder.
    const QString scripts = home.path() + "/Library/Scripts/Applications/Mail/Orvantide Mail";
    edit = a.setInstalled(AddinInstaller::MailTable, 0, true);
    EXPECT_EQ(edit.status, "Mail" + text("MailInstallIsSuccessed"));
    // Compares the sorted file names of the two folders, not the contents of the files.
    EXPECT_EQ(QDir(scripts).entryList(QDir::Files, QDir::Name),
              QDir(files.resourceFolder + "/MailScript/Orvantide Mail").entryList(QDir::Files, QDir::Name));
    EXPECT_EQ(a.selectionDidChange(AddinInstaller::MailTable, 0, 2), std::nullopt);
    // Unlike the office text, the mail text has no application path in front.
    EXPECT_EQ(a.selectionDidChange(AddinInstaller::MailTable, 0, 2), "Mail" + text("MailisInstalled"));
    EXPECT_TRUE(a.setInstalled(AddinInstaller::MailTable, 0, true).beep);
    // A file the installer did not copy shows that removal is recursive and does not stop at a
    // folder that is not empty.
    writeAll(scripts + "/My Own.applescript", "kept until the folder goes");
    EXPECT_FALSE(a.setInstalled(AddinInstaller::MailTable, 0, false).beep);
    EXPECT_FALSE(QFileInfo::exists(scripts));
    // value_or(true) makes a missing status fail the check as well; only a stored false passes.
    EXPECT_FALSE(a.rows(AddinInstaller::MailTable)[0].booleanAt(kInstallStatus).value_or(true));
    // Removing a script folder that does not exist answers false.
    EXPECT_FALSE(AddinInstaller::unInstallScript(scripts));
}

// Offers a folder of five entries of which two are taken: PowerPoint 14.4.1 and Outlook 14.0. The
// others each fail for a different reason: the version, the package type, or not being a bundle. A
// second choice of the folder and a new start then show how the rows are kept apart and merged.
TEST_F(AddinInstallerTest, TheFolderSearchAddsOffice2011ApplicationsOnce) {
    writeDefaultList();
    const QString chosen = scratch.path() + "/Chosen";
    makeApplication(chosen + "/Microsoft PowerPoint.app", "PPT3", "14.4.1");
    // Major version 15 is not the 14 of Office 2011, so Word is passed over although its signature
    // matches.
    makeApplication(chosen + "/Microsoft Word.app", "MSWD", "15.2");
    makeApplication(chosen + "/Microsoft Outlook.app", "OPIM", "14.0");
    // The version would fit here; the package type "FMWK" instead of "APPL" is what keeps Excel
    // out.
    makeApplication(chosen + "/Microsoft Excel.app", "XCEL", "14.1", "FMWK");
    mgtest::writeAll(chosen + "/Read Me.txt", "");
    // Outlook's target folder lies in the home and not in the chosen folder, so it is made
    // separately.
    QDir().mkpath(home.path() + "/Documents/Outlook Scripts");
    AddinInstaller& a = make();
    ASSERT_TRUE(a.searchOfficeApplication());
    // The default list's places hold no applications in this test, so the rows found later come
    // from the chosen folder alone.
    ASSERT_TRUE(a.rows(AddinInstaller::OfficeTable).empty());
    // Only the major number is answered, so "14.4.1" gives 14; a plain file, which has no
    // Info.plist, gives 0.
    EXPECT_EQ(AddinInstaller::getApplicationVer(chosen + "/Microsoft PowerPoint.app"), 14);
    EXPECT_EQ(AddinInstaller::getApplicationVer(chosen + "/Read Me.txt"), 0);

    // The answer counts the rows added to both tables together: PowerPoint in one and Outlook in
    // the other.
    EXPECT_EQ(a.selectOfficeFolder(chosen), 2);
    EXPECT_EQ(names(AddinInstaller::OfficeTable), QStringList{"Microsoft PowerPoint"});
    EXPECT_EQ(names(AddinInstaller::MailTable), QStringList{"Microsoft Outlook"});
    const PlistValue& powerPoint = a.rows(AddinInstaller::OfficeTable)[0];
    EXPECT_EQ(powerPoint.stringAt(kAppPath), (chosen + "/Microsoft PowerPoint.app").toStdString());
    // The target folder is rebuilt below the chosen folder instead of keeping the default list's
    // place. It does not exist here, and the row is added all the same.
    EXPECT_EQ(powerPoint.stringAt(kInstallFolderPath), (chosen + "/Office/Add-Ins").toStdString());
    EXPECT_EQ(a.rows(AddinInstaller::MailTable)[0].stringAt(kInstallFolderPath),
              (home.path() + "/Documents/Outlook Scripts").toStdString());
    // Applications already listed are not added again, so the answer is 0 and the two tables still
    // hold two rows in all.
    EXPECT_EQ(a.selectOfficeFolder(chosen), 0);
    EXPECT_EQ(a.rows(AddinInstaller::OfficeTable).size() + a.rows(AddinInstaller::MailTable).size(), 2u);

    // Saved at the end, they come back at the next start; a new Outlook of the default list
    // joins the saved rows.
    PlistArray saved = a.rows(AddinInstaller::OfficeTable);
    // Only the office rows are saved. After the new start Outlook can therefore come only from the
    // default list, at whose place the next line puts a bundle.
    defaults.set(kOffice, PlistValue(saved));
    makeApplication(office + "/Microsoft Outlook.app", "OPIM", "14.0");
    AddinInstaller& again = make();
    ASSERT_TRUE(again.searchOfficeApplication());
    EXPECT_EQ(names(AddinInstaller::OfficeTable), QStringList{"Microsoft PowerPoint"});
    EXPECT_EQ(names(AddinInstaller::MailTable), QStringList{"Microsoft Outlook"});
}

// Covers two things: a search that has neither saved rows nor a default list, and the removal of
// scripts an older suite left behind.
TEST_F(AddinInstallerTest, NeitherListEndsTheStartAndOldScriptFoldersAreRemovedWithOneMessage) {
    const QString list = files.defaultList;
    // The path is emptied before make() and restored afterwards, so only this first installer goes
    // without a list. The defaults are still empty, which leaves the search no source, and it
    // answers false.
    files.defaultList.clear();
    EXPECT_FALSE(make().searchOfficeApplication());
    files.defaultList = list;

    // Appended as the sixth row. The test makes no Entourage bundle, and the script folder appears
    // only after the search.
    writeDefaultList({addinRow("Entourage", "OPIM", office + "/Entourage.app", "2004", "Documents/Entourage Scripts",
                               "Documents/Entourage Scripts", "OutlookScript/Orvantide Outlook")});
    AddinInstaller& a = make();
    ASSERT_TRUE(a.searchOfficeApplication());
    // With no old folder there the answer is an empty text, so there is no message to show.
    EXPECT_EQ(a.oldscriptUninstall(), "");
    // The folder's name comes from the resources by key, so the test makes the very name the
    // installer is told to look for.
    const QString old = home.path() + "/Documents/Entourage Scripts/" + text("Entourage2004ZelkoFolderName");
    QDir().mkpath(old);
    writeAll(old + "/Translate.scpt", "an old script");
    const QString current = home.path() + "/Documents/Entourage Scripts/Orvantide Outlook";
    QDir().mkpath(current);
    writeAll(current + "/Translate Message.applescript", "today's script");
    // The answer is one string: the text for the folder that was removed, followed directly by the
    // closing text.
    EXPECT_EQ(a.oldscriptUninstall(), text("OldEnt2004ScriptIsDelete") + text("OldScriptIsDelete"));
    EXPECT_FALSE(QFileInfo::exists(old));
    // The current folder lies beside the old one, so the removal must match by name and not empty
    // the whole Entourage folder.
    EXPECT_TRUE(QFileInfo::exists(current + "/Translate Message.applescript"));
}

// Replaces the opener of URLs to see what would reach the browser. Handing the extension over and
// having it installed are separate: the first is a private copy, the second a file at the
// browser's own place.
TEST_F(AddinInstallerTest, TheExtensionIsOpenedFromAFreshPrivateFolder) {
    AddinInstaller& a = make();
    QStringList opened;
    // The opener keeps a reference to the local list, so it has to be reset before the list goes
    // out of scope. That is done ahead of the first ASSERT, which could leave the test early.
    setURLOpener([&opened](const QString& url) { opened << url; });
    EXPECT_EQ(a.checkSafari(true), "SafariInstallIsSuccessed");
    EXPECT_EQ(a.checkSafari(true), "SafariInstallIsSuccessed");
    setURLOpener({});
    ASSERT_EQ(opened.size(), 2);
    const QString first = QUrl(opened[0]).toLocalFile(), second = QUrl(opened[1]).toLocalFile();
    // Two calls in a row must not share a folder, so the first copy is still there after the
    // second call.
    EXPECT_NE(QFileInfo(first).absolutePath(), QFileInfo(second).absolutePath());
    for (const QString& copy : {first, second}) {
        EXPECT_EQ(QFileInfo(copy).fileName(), "ZUDerozir.safariextz");
        EXPECT_EQ(mgtest::readAll(copy), mgtest::readAll(files.extension));
        struct stat st {};
        ASSERT_EQ(::stat(QFileInfo(copy).absolutePath().toLocal8Bit().constData(), &st), 0);
        // The mask leaves the permission bits: 0700 lets the owner alone read, write and enter the
        // folder.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // The copies stay behind after the call, since the browser reads them later, so the test
        // removes both folders itself.
        QDir(QFileInfo(copy).absolutePath()).removeRecursively();
    }
    // Two successful hand-overs do not count as an installation; the state depends on the file at
    // installedExtensionPath().
    EXPECT_FALSE(a.isExtensionInstalled());

    EXPECT_EQ(a.checkSafari(false), "SafariUnInstallIsFailed");
    // The test puts the file there in the browser's stead, after which removal has something to
    // delete and succeeds.
    QDir().mkpath(QFileInfo(a.installedExtensionPath()).absolutePath());
    writeAll(a.installedExtensionPath(), "installed by the browser");
    EXPECT_TRUE(a.isExtensionInstalled());
    EXPECT_EQ(a.checkSafari(false), "SafariUnInstallIsSuccessed");
    EXPECT_FALSE(a.isExtensionInstalled());
}

// Builds the real window with its three panes on one installer and works the controls as a user
// would. The checks follow a click through the pane to the installer's files and back to the
// window's info field.
TEST_F(AddinInstallerTest, ThePanesShowTheirRowsAndTheToolPopUpWritesTheFile) {
    writeDefaultList();
    makeApplication(office + "/Microsoft Word.app", "MSWD", "14.4.1");
    makeApplication(office + "/Microsoft Excel.app", "XCEL", "14.4.1");
    makeApplication(scratch.path() + "/Mail.app", "emal", "8.2");
    // Word and Excel get their target folders, which is why the office table has exactly two rows
    // below.
    for (const char* folder : {"/Office/Startup/Word", "/Office/Startup/Excel"}) QDir().mkpath(office + folder);
    AddinInstaller& a = make();
    a.createMailScriptFolder();
    ASSERT_TRUE(a.searchOfficeApplication());
    ZManagerController main(defaults, QString::fromLatin1(kZelkoMedicalPathPlist));
    ZManagerWindow window(main, mgtest::resources());
    // Lets the office and mail panes ask which pane is in front, the number selectionDidChange()
    // takes as its last argument.
    const auto shown = [&window] { return window.currentPane(); };
    auto* officePane = new OfficePane(a, mgtest::resources(), window.infoField(1), shown);
    auto* mailPane = new MailPane(a, mgtest::resources(), window.infoField(2), shown);
    auto* safariPane = new SafariPane(a, mgtest::resources(), window.infoField(3));
    window.setPaneContent(1, officePane);
    window.setPaneContent(2, mailPane);
    window.setPaneContent(3, safariPane);
    window.awakeFromNib();
    window.show();

    // The office pane has to be in front first, since a selection in its table gives no text while
    // another pane is shown.
    window.selectToolbarActionforMenu(1);
    QTableWidget* table = officePane->addins()->table();
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 1)->text(), "Microsoft Word");
    // The version column shows the list's "2011" and not the bundle's own "14.4.1".
    EXPECT_EQ(table->item(0, 2)->text(), "2011");
    // Setting the check state makes the table signal the change at once, so the macro is already
    // copied when the next line looks for it.
    table->item(0, 0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(QFileInfo::exists(office + "/Office/Startup/Word/OrvantideWord.dotm"));
    EXPECT_EQ(window.infoField(1)->toPlainText(), "Microsoft Word" + text("OfficeInstallIsSuccessed"));
    table->selectRow(1);
    EXPECT_EQ(window.infoField(1)->toPlainText(),
              office + "/Microsoft Excel.app\n\nMicrosoft Excel" + text("OfficeisNotInstalled"));
    // setCurrentIndex alone does not emit activated(), which Qt keeps for a choice made by the
    // user, so the test emits it itself.
    officePane->officeToolPopup()->setCurrentIndex(2);
    emit officePane->officeToolPopup()->activated(2);
    EXPECT_TRUE(mgtest::readAll(files.toolSettings).endsWith("Tool_Action=2\r\nTool_Parameter=doSearch\r\n"));
    EXPECT_FALSE(testsupport::saveWindowPicture(window, "manager-office-pane").empty());

    window.selectToolbarActionforMenu(2);
    mailPane->scripts()->table()->item(0, 0)->setCheckState(Qt::Checked);
    EXPECT_EQ(window.infoField(2)->toPlainText(), "Mail" + text("MailInstallIsSuccessed"));
    // The tick must still be there once the pane has shown the result.
    EXPECT_EQ(mailPane->scripts()->table()->item(0, 0)->checkState(), Qt::Checked);
    EXPECT_FALSE(testsupport::saveWindowPicture(window, "manager-mail-pane").empty());
    EXPECT_FALSE(testsupport::saveWindowPicture(*mailPane->cautionWindow(), "manager-mail-caution").empty());

    window.selectToolbarActionforMenu(3);
    EXPECT_FALSE(safariPane->safariCheck()->isChecked());
    QStringList opened;
    setURLOpener([&opened](const QString& url) { opened << url; });
    // click() toggles the box and emits the signals of a real click; the replaced opener catches
    // the URL, so no browser starts.
    safariPane->safariCheck()->click();
    setURLOpener({});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(window.infoField(3)->toPlainText(), text("SafariInstallIsSuccessed"));
    QDir(QFileInfo(QUrl(opened[0]).toLocalFile()).absolutePath()).removeRecursively();
    safariPane->safariCheck()->click();  // the browser was never asked: nothing to remove
    EXPECT_EQ(window.infoField(3)->toPlainText(), text("SafariUnInstallIsFailed"));
    EXPECT_FALSE(testsupport::saveWindowPicture(window, "manager-safari-pane").empty());
}

}  // namespace
