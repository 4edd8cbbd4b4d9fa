// The editor as a user meets it, through its documents and their windows: File > Open for its
// own documents and the files it imports, rows that hold their text at every width, what a
// saved document keeps, the style a document opens with, a confirmation column filled from the
// translation service (and said to be empty when there is none), Word 2007 files, a word
// registered where the style has no user dictionary and a dictionary that comes while the
// editor runs, the drawers and the web pane beside the rows, hand-written translations in the
// medical view and in the side-by-side print, Up and Down across rows of several lines, the
// document files of two editors, and the text server module's end.

// The engine's headers name members "slots": they come before Qt's, which makes that a keyword.
#include "engine/dictfiles/UserDictionary.h"
#include "engine/lookup/EJUserDict.h"

#include "apps/ruvarodevuzi/core/DocumentFiles.h"
#include "apps/ruvarodevuzi/core/DocumentImport.h"
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/ZEAltTransController.h"
#include "apps/ruvarodevuzi/core/ZEAltWordController.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/core/ZEEngineBridge.h"
#include "apps/ruvarodevuzi/core/ZETextServer.h"
#include "apps/ruvarodevuzi/tests/EngineTestSupport.h"
#include "apps/ruvarodevuzi/views/DocumentFileViews.h"
#include "apps/ruvarodevuzi/views/DocumentWindow.h"
#include "apps/ruvarodevuzi/views/PrintViews.h"
#include "apps/ruvarodevuzi/views/UserDictionaryQuestion.h"
#include "apps/ruvarodevuzi/views/WebPane.h"
#include "apps/ruvarodevuzi/views/ZEHeaderView.h"
#include "apps/ruvarodevuzi/views/ZETextView.h"

#include "framework/panels/S_Controller.h"
#include "framework/panels/ZelkoEiwaController.h"
#include "framework/panels/views/ZelkoEiwaView.h"
#include "framework/services/ZelkoPath.h"
#include "platform/Paths.h"
#include "platform/appkit/AppLifecycle.h"
#include "platform/testing/support/SpinUntil.h"
#include "platform/testing/support/WindowPictures.h"

#include <QApplication>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>

#include <poppler-document.h>
#include <poppler-page.h>

#include <csignal>
#include <memory>

#include <unistd.h>

using namespace editortest;
using platform::PlistArray;
using platform::PlistDict;
using platform::PlistValue;
using testsupport::spinUntil;

namespace {

QString sourceOf(MyDocument& doc, unsigned row) { return doc.sentenceArray().srcStorageAtIndex(row)->toPlainText(); }
QString resultOf(MyDocument& doc, unsigned row) { return doc.sentenceArray().dstStorageAtIndex(row)->toPlainText(); }
QString confirmationOf(MyDocument& doc, unsigned row) {
    return doc.sentenceArray().conStorageAtIndex(row)->toPlainText();
}

// The text of every page of a PDF file.
std::string pdfText(const QString& path) {
    std::unique_ptr<poppler::document> pdf(poppler::document::load_from_file(path.toStdString()));
    if (!pdf) return {};
    std::string text;
    for (int i = 0; i < pdf->pages(); ++i) {
        std::unique_ptr<poppler::page> page(pdf->create_page(i));
        if (!page) continue;
        const auto bytes = page->text().to_utf8();
        text.append(bytes.begin(), bytes.end());
    }
    return text;
}

template <class Widget>
Widget* topLevel(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<Widget*>(w); found && w->objectName() == name && w->isVisible()) return found;
    return nullptr;
}

template <class Widget>
Widget* shownChild(QWidget& parent, const QString& name) {
    for (auto* w : parent.findChildren<Widget*>(name))
        if (w->isVisible()) return w;
    return nullptr;
}

class EditorUserRoads : public EngineWindowTest {
protected:
    void SetUp() override {
        EngineWindowTest::SetUp();
        // Documents opened from files get windows of their own, as the application makes them.
        controller().documentController().setMaker([this]() -> MyDocument* {
            auto* w = new DocumentWindow(controller());
            windows_.append(w);
            w->resize(1000, 560);
            w->show();
            w->windowDidResize();
            return &w->document();
        });
    }
    static DocumentWindow* windowOf(MyDocument* doc) {
        return doc ? dynamic_cast<DocumentWindow*>(doc->rows().rowArea()) : nullptr;
    }
    // Saves the document as a document file at `path`, as Save As with its sheet would.
    static bool saveAs(MyDocument& doc, const QString& path) {
        doc.documentFile().setPath({});
        doc.documentFile().hooks().askSaveName = [path](const QString&) -> std::optional<ZEDocumentFile::SaveChoice> {
            return ZEDocumentFile::SaveChoice{path, ZEDocumentFile::Document};
        };
        return doc.documentFile().saveDocument(QStringLiteral("Save"), QStringLiteral("Untitled"));
    }
    static void key(QWidget* v, int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(v, &press);
    }
    static void type(QWidget* v, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(v, &press);
    }
    // Puts the focus into a row's pane with the insertion point at `at`.
    static ZETextView* focus(DocumentWindow& w, unsigned row, int at, ZEPane pane = ZEPane::Source) {
        ZETextView* v = w.viewAt(row, pane);
        v->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        w.document().setCurrentLine(row);
        QTextCursor c = v->textCursor();
        c.setPosition(at);
        v->setTextCursor(c);
        return v;
    }
    static ZETextView* focused() { return qobject_cast<ZETextView*>(QApplication::focusWidget()); }
    // Translates every untranslated row and waits for the run.
    static void translateAll(MyDocument& doc) {
        doc.allTranslation(0);
        ASSERT_TRUE(doc.runs().waitFor(300000));
    }
};

// --- File > Open --------------------------------------------------------------------------------

TEST_F(EditorUserRoads, FileOpenOpensASavedDocumentAndImportsAFile) {
    DocumentWindow& first = openWindow({"A saved row.", "Another saved row."});
    MyDocument& saved = first.document();
    saved.sentenceArray().dstStorageAtIndex(0)->setPlainText(QStringLiteral("保存した行。"));
    saved.sentenceArray().setStatusAtIndex(0, true);
    const QString path = home() + "/saved.zrd";
    ASSERT_TRUE(saveAs(saved, path));

    // The panel offers the documents and every kind the importers read.
    QStringList opened;
    auto openPanel = [&] {
        return showOpenPanel(&first, controller(), [&](const QString& file) {
            opened << file;
            openDocumentAtPath(controller(), file);
        });
    };
    QFileDialog* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    const QString all = panel->nameFilters().value(0);
    for (const char* pattern : {"*.zrd", "*.te6", "*.txt", "*.rtf", "*.doc", "*.docx", "*.pdf"})
        EXPECT_TRUE(all.contains(QLatin1String(pattern))) << pattern << " in " << all.toStdString();
    const qsizetype before = controller().documentController().documents().size();
    panel->selectFile(path);
    static_cast<QDialog*>(panel)->accept();
    QCoreApplication::processEvents();
    ASSERT_EQ(opened, QStringList{path});
    const QList<MyDocument*> documents = controller().documentController().documents();
    ASSERT_EQ(documents.size(), before + 1);
    MyDocument* reopened = documents.back();
    ASSERT_EQ(reopened->sentenceArray().count(), 2u);
    EXPECT_EQ(sourceOf(*reopened, 1), "Another saved row.");
    EXPECT_EQ(resultOf(*reopened, 0), QString::fromUtf8("保存した行。"));
    EXPECT_FALSE(reopened->isDocumentEdited());

    // An RTF file is read, split into sentences by the text server module and made rows.
    panel = openPanel();
    panel->selectFile(QStringLiteral(EDITOR_FIXTURES "/notes.rtf"));
    static_cast<QDialog*>(panel)->accept();
    QCoreApplication::processEvents();
    MyDocument* imported = controller().documentController().documents().back();
    ASSERT_NE(imported, reopened);
    ASSERT_TRUE(imported->documentImport().wait(120000));
    ASSERT_EQ(imported->sentenceArray().count(), 2u);
    EXPECT_EQ(sourceOf(*imported, 1), "Sutures were removed on day ten.");
    if (DocumentWindow* w = windowOf(imported)) testsupport::saveWindowPicture(*w, "editor_user_roads_open_import");

    // The desktop hands the files it is asked to open to the editor.
    QFile entry(QStringLiteral(EDITOR_APP "/Contents/Resources/Ruvarodevuzi.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray desktop = entry.readAll();
    EXPECT_TRUE(desktop.contains("Ruvarodevuzi\" %F\n")) << desktop.toStdString();
    EXPECT_TRUE(desktop.contains("application/pdf;")) << desktop.toStdString();
}

// --- documents and windows as the user left them ------------------------------------------------

TEST_F(EditorUserRoads, UntitledDocumentsCountFromOneAndAFileTakesTheUntouchedWindowsPlace) {
    ZEDocumentController& documents = controller().documentController();
    auto title = [](MyDocument* doc) { return windowOf(doc)->windowTitle().remove(QStringLiteral("[*]")); };
    auto untitled = [](int n) { return QStringLiteral("%1 %2").arg(localized("Untitled")).arg(n); };
    auto closeWindow = [](MyDocument* doc) {
        windowOf(doc)->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    MyDocument* first = documents.openUntitledDocument();
    MyDocument* second = documents.openUntitledDocument();
    EXPECT_EQ(title(first), untitled(1));
    EXPECT_EQ(title(second), untitled(2));
    closeWindow(first);
    MyDocument* third = documents.openUntitledDocument();
    EXPECT_EQ(title(third), untitled(1));  // the lowest number free
    closeWindow(second);
    ASSERT_EQ(documents.documents(), QList<MyDocument*>{third});

    // A document file chosen in the open panel takes the place of the untouched window.
    const QString folder = home() + "/letters";
    QDir().mkpath(folder);
    const QString path = folder + "/reply.zrd";
    platform::writePlistFile(path.toStdString(),
                             PlistValue(PlistDict{{"Sentence", PlistArray{PlistValue(PlistDict{{"Src", "Thank you."}})}}}));
    windowOf(third)->move(120, 90);
    const QRect place = windowOf(third)->geometry();
    QFileDialog* panel = showOpenPanel(windowOf(third), controller(), [&](const QString& file) { openDocumentAtPath(controller(), file); });
    EXPECT_EQ(QDir(panel->directory()).absolutePath(), QDir::homePath());
    panel->selectFile(path);
    static_cast<QDialog*>(panel)->accept();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(documents.documents().size(), 1);
    MyDocument* opened = documents.documents().front();
    EXPECT_EQ(sourceOf(*opened, 0), "Thank you.");
    EXPECT_EQ(windowOf(opened)->geometry(), place);
    // A document with work in it stays when the next file comes.
    MyDocument* busy = documents.openUntitledDocument();
    type(focus(*windowOf(busy), 0, 0), QStringLiteral("Draft"));
    EXPECT_EQ(openDocumentAtPath(controller(), path) != nullptr, true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(documents.documents().size(), 3);

    // The open and save panels start in the folder the user last used.
    panel = showOpenPanel(windowOf(opened), controller(), [](const QString&) {});
    EXPECT_EQ(QDir(panel->directory()).absolutePath(), folder);
    panel->reject();
    std::unique_ptr<QFileDialog> sheet(makeSaveSheet(windowOf(opened), controller(), QStringLiteral("notes.zrd")));
    EXPECT_EQ(QDir(sheet->directory()).absolutePath(), folder);
}

TEST_F(EditorUserRoads, ANewWindowHasTheSizeAndPlaceTheUserLeftTheLastOneAt) {
    auto* first = new DocumentWindow(controller());
    windows_.append(first);
    first->show();
    QCoreApplication::processEvents();
    first->resize(500, 400);
    first->move(140, 110);
    QCoreApplication::processEvents();
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    auto* next = new DocumentWindow(controller());
    windows_.append(next);
    EXPECT_EQ(next->size(), QSize(500, 400));
    EXPECT_EQ(next->pos(), QPoint(140, 110));
    next->show();
    // One more while that one is open: a step down and right, not on top of it.
    auto* another = new DocumentWindow(controller());
    windows_.append(another);
    EXPECT_EQ(another->pos(), QPoint(162, 132));
    // A place off the screen (a screen since removed) comes back onto it.
    controller().setDocumentWindowFrame(QRect(-5000, 9000, 500, 400));
    auto* lost = new DocumentWindow(controller());
    windows_.append(lost);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(QRect(lost->pos(), lost->size()))) << lost->pos().x() << "," << lost->pos().y();
}

// --- a new user's first document -------------------------------------------------------------------

TEST_F(EditorUserRoads, ANewUsersFirstDocumentIsPoliteInAnInstalledFontWithJapaneseDrawerTabs) {
    DocumentWindow& w = openWindow({"Take one tablet after each meal."});
    MyDocument& doc = w.document();
    w.setConfTransMode(false);
    translateAll(doc);
    // The sample installation's first style: the polite register.
    EXPECT_TRUE(resultOf(doc, 0).contains(QString::fromUtf8("ください"))) << resultOf(doc, 0).toStdString();

    // The font preference names an installed font; a stored one that is not installed falls
    // back to an installed Japanese face, which the preference then names.
    ZEPrefController& prefs = controller().prefController();
    EXPECT_TRUE(QFontDatabase::hasFamily(prefs.sentenceFont().family())) << prefs.sentenceFont().family().toStdString();
    EXPECT_TRUE(QFontDatabase::hasFamily(prefs.printFontInfo().family()));
    defaults_->set(ZEPSentenceFontName, QStringLiteral("NoSuchFace-W9"));
    ZEPrefController missing(*defaults_);
    const QString drawn = QFontInfo(missing.sentenceFont()).family();
    EXPECT_TRUE(QFontDatabase::families(QFontDatabase::Japanese).contains(drawn)) << drawn.toStdString();
    EXPECT_FALSE(ZEPrefController::fontDescription(missing.sentenceFont()).contains(QStringLiteral("NoSuchFace")));

    // The tools drawer's tabs speak the window's language.
    doc.tools();
    QCoreApplication::processEvents();
    const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    auto* strip = w.zeToolsDrawer()->findChild<ZelkoEiwaView*>();
    ASSERT_NE(strip, nullptr);
    const QList<QAbstractButton*> tabs = strip->modeControl()->buttons();
    ASSERT_EQ(tabs.size(), 3);
    for (QAbstractButton* tab : tabs) {
        EXPECT_FALSE(tab->text().isEmpty() && tab->icon().isNull());
        EXPECT_FALSE(tab->text().contains(latin)) << tab->text().toStdString();
    }
    testsupport::saveWindowPicture(w, "editor_user_roads_tools_drawer_tabs");
}

TEST_F(EditorUserRoads, TheDictionaryInformationADocumentKeepsNamesNoPathOfThisMachine) {
    StandInService service(home() + "/service", {QStringLiteral("--engine"), QStringLiteral(JE_ENGINE)});
    ASSERT_GT(service.port(), 0);
    translate::setServiceSettings(service.settings());
    DocumentWindow& w = openWindow({QString::fromUtf8("患者は熱がある。")});
    MyDocument& doc = w.document();
    w.setConfTransMode(false);
    doc.sentenceArray().setJudgeAtIndex(0, true);
    translateAll(doc);
    ASSERT_FALSE(resultOf(doc, 0).isEmpty());
    const PlistValue& info = doc.dictInfoJE();
    ASSERT_TRUE(info.isDict() && !info.dict().empty());
    const std::string root = platform::installationRoot().string();
    for (const auto& [id, name] : info.dict()) {
        ASSERT_TRUE(name.isString()) << id;
        EXPECT_EQ(name.string().find(root), std::string::npos) << id << ": " << name.string();
    }
    // The library's own dictionary is a built-in one: the base kind, by the service's names.
    EXPECT_EQ(info.dict().at("1").string().rfind("builtin://", 0), 0u);
}

// --- rows ----------------------------------------------------------------------------------------

TEST_F(EditorUserRoads, RowsHoldTheirTextAfterAResize) {
    // The offscreen platform's own font: a line of it is taller than ascent less descent.
    DocumentWindow& w = openWindow({"One line.", "Two", "A source long enough to wrap onto a second and a third line "
                                                        "when the window is made narrow enough for it to do so."});
    for (const QSize size : {QSize(1200, 600), QSize(700, 500), QSize(1000, 560)}) {
        w.resize(size);
        QCoreApplication::processEvents();
        SentenceArray& rows = w.document().sentenceArray();
        double bottom = 0;
        for (unsigned row = 0; row < rows.count(); ++row) {
            const double top = w.headerAt(row)->frame().y();
            EXPECT_GE(top, bottom) << "row " << row << " overlaps the one above at width " << size.width();
            for (ZEPane pane : {ZEPane::Source, ZEPane::Result, ZEPane::Confirmation}) {
                ZETextView* v = w.viewAt(row, pane);
                EXPECT_GE(v->frame().height(), v->document()->size().height())
                    << "row " << row << " pane " << int(pane) << " clips its text at width " << size.width();
            }
            bottom = top + w.headerAt(row)->frame().height() + 1;
        }
    }
    testsupport::saveWindowPicture(w, "editor_user_roads_rows");
}

TEST_F(EditorUserRoads, SplitRowsTakeTheirOwnHeightAndAPastedLetterKeepsItsLines) {
    // A paragraph typed into one row wraps onto several lines; the run splits it into
    // sentences, and the first row is then as high as its own sentence needs.
    DocumentWindow& w = openWindow({}, Shown{QSize(700, 560)});
    MyDocument& doc = w.document();
    const QString paragraph = QStringLiteral(
        "The patient was admitted on Monday with a high fever and a cough that had lasted for several days. "
        "He was given fluids. He went home on Friday.");
    type(focus(w, 0, 0), paragraph);
    QCoreApplication::processEvents();
    const double typedHeight = w.headerAt(0)->frame().height();
    translateAll(doc);
    ASSERT_EQ(doc.sentenceArray().count(), 3u);
    QCoreApplication::processEvents();
    const double splitHeights[3] = {w.headerAt(0)->frame().height(), w.headerAt(1)->frame().height(),
                                    w.headerAt(2)->frame().height()};
    EXPECT_LT(splitHeights[0], typedHeight);
    w.windowDidResize();  // what a resize would make of them
    for (unsigned row = 0; row < 3; ++row) EXPECT_EQ(w.headerAt(row)->frame().height(), splitHeights[row]) << row;

    // A letter pasted from mail: the salutation, each paragraph's sentences, the closing and
    // the signature lines are rows of their own; the lines that only wrapped a paragraph are
    // joined.
    DocumentWindow& other = openWindow({});
    MyDocument& letter = other.document();
    QApplication::clipboard()->setText(QStringLiteral(
        "Dear Ken,\n"
        "\n"
        "Thank you for seeing my patient last week. Her blood tests\n"
        "came back this morning and the results look normal to me.\n"
        "\n"
        "Best regards,\n"
        "Mary Clarke\n"
        "Riverside Clinic\n"));
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(focus(other, 0, 0), &paste);
    QStringList sources;
    for (unsigned row = 0; row < letter.sentenceArray().count(); ++row) sources << sourceOf(letter, row).trimmed();
    EXPECT_EQ(sources, (QStringList{"Dear Ken,", "Thank you for seeing my patient last week.",
                                    "Her blood tests came back this morning and the results look normal to me.",
                                    "Best regards,", "Mary Clarke", "Riverside Clinic", ""}));
    other.windowDidResize();
    testsupport::saveWindowPicture(other, "editor_user_roads_pasted_letter");
}

// --- what a saved document keeps ----------------------------------------------------------------

TEST_F(EditorUserRoads, ASavedDocumentKeepsItsConfirmationSwitchAndDictionaryInformation) {
    // Automatic confirmation is on by default, and a document saved so says so.
    DocumentWindow& w = openWindow({"The patient complained of fever."});
    MyDocument& doc = w.document();
    ASSERT_TRUE(doc.modeConfTrans());
    const QString on = home() + "/on.zrd";
    ASSERT_TRUE(saveAs(doc, on));
    EXPECT_EQ(platform::readPlistFile(on.toStdString()).booleanAt("AutoConfirm"), true);

    // Switched off with the window's switch, then translated through the text server module:
    // the dictionary information of the translation is the document's and is saved with it.
    w.zeConfTransMode()->button(1)->click();
    EXPECT_FALSE(doc.modeConfTrans());
    translateAll(doc);
    ASSERT_FALSE(resultOf(doc, 0).isEmpty());
    ASSERT_TRUE(doc.dictInfoEJ().isDict());
    const PlistDict info = doc.dictInfoEJ().dict();
    ASSERT_FALSE(info.empty());
    const QString off = home() + "/off.zrd";
    ASSERT_TRUE(saveAs(doc, off));
    const PlistValue file = platform::readPlistFile(off.toStdString());
    EXPECT_EQ(file.booleanAt("AutoConfirm"), false);
    ASSERT_NE(file.dictAt("DictInfoEJ"), nullptr);
    EXPECT_TRUE(*file.dictAt("DictInfoEJ") == info);

    // Reopened: the switch off and the confirmation column hidden together, the dictionary
    // information back in the document and in the alternative-word drawer.
    MyDocument* again = openDocumentAtPath(controller(), off);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->modeConfTrans());
    EXPECT_FALSE(again->threeSeparate());
    EXPECT_FALSE(windowOf(again)->viewAt(0, ZEPane::Confirmation)->isVisible());
    EXPECT_TRUE(windowOf(again)->zeConfTransMode()->button(1)->isChecked());
    ASSERT_TRUE(again->dictInfoEJ().isDict());
    EXPECT_TRUE(again->dictInfoEJ().dict() == info) << platform::toXmlPlist(again->dictInfoEJ());
    ASSERT_TRUE(again->altWordController().dictInfoEJ().has_value());
    EXPECT_TRUE(again->altWordController().dictInfoEJ()->dict() == info);

    // And the document saved with the switch on opens with it on.
    MyDocument* onAgain = openDocumentAtPath(controller(), on);
    ASSERT_NE(onAgain, nullptr);
    EXPECT_TRUE(onAgain->modeConfTrans());
    EXPECT_TRUE(onAgain->threeSeparate());
}

TEST_F(EditorUserRoads, AnOpenedDocumentsStyleReachesItsPanels) {
    const QString path = home() + "/styled.zrd";
    PlistValue file(PlistDict{});
    file["Sentence"] = PlistValue(PlistArray{PlistValue(PlistDict{{"Src", PlistValue(std::string("Fever."))}})});
    file["StyleNumber"] = std::int64_t(2);
    platform::writePlistFile(path.toStdString(), file);
    MyDocument* doc = openDocumentAtPath(controller(), path);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(windowOf(doc)->zeStyle()->currentIndex(), 2);
    ASSERT_NE(doc->zec(), nullptr);
    auto* lookup = dynamic_cast<S_Controller*>(doc->zec()->panel(PanelTab::Dict));
    ASSERT_NE(lookup, nullptr);
    EXPECT_EQ(lookup->docStyle(), 2);
}

// --- the translation service --------------------------------------------------------------------

TEST_F(EditorUserRoads, TheConfirmationColumnComesFromTheServiceAndSaysWhenThereIsNone) {
    // The sample installation looks for the service on this machine.
    const translate::ServiceSettings sample = translate::readServiceSettings(
        platform::resolveInstallPath(translate::kServiceSettingsFile));
    EXPECT_EQ(sample.serviceAddress.rfind("http://127.0.0.1:", 0), 0u) << sample.serviceAddress;

    // The stand-in with the Japanese-to-English engine for what its table does not know.
    StandInService service(home() + "/service", {QStringLiteral("--engine"), QStringLiteral(JE_ENGINE)});
    ASSERT_GT(service.port(), 0);
    translate::setServiceSettings(service.settings());
    DocumentWindow& w = openWindow({"The patient complained of fever.", "The patient has a headache.",
                                    "Take this medicine after meals."});
    MyDocument& doc = w.document();
    ASSERT_TRUE(doc.modeConfTrans());
    translateAll(doc);
    ASSERT_FALSE(resultOf(doc, 0).isEmpty());
    // Back in English: the engine's reading of each row's Japanese, sentences a translator can
    // check the meaning by.
    EXPECT_EQ(confirmationOf(doc, 0), QStringLiteral("The patient complained of fever."));
    EXPECT_EQ(confirmationOf(doc, 1), QStringLiteral("The patient has a headache."));
    EXPECT_EQ(confirmationOf(doc, 2), QStringLiteral("Please take this medicine after meals."));
    for (int row = 0; row < 3; ++row) {
        EXPECT_FALSE(confirmationOf(doc, row).contains(QRegularExpression(QStringLiteral("[\\x{3040}-\\x{30FF}\\x{4E00}-\\x{9FFF}]"))))
            << confirmationOf(doc, row).toStdString();
        EXPECT_TRUE(w.viewAt(row, ZEPane::Confirmation)->placeholderText().isEmpty());
    }
    EXPECT_EQ(doc.status().text(), localized("Status Idle"));
    w.windowDidResize();
    testsupport::saveWindowPicture(w, "editor_user_roads_confirmation");

    // No service answers: the row and the status line say so, and the status stays.
    service.stop();
    const QString address = QString::fromStdString(service.settings().serviceAddress);
    doc.newSentence(QStringLiteral("His blood pressure remained stable."), 2, 1);
    doc.sentenceArray().setJudgeAtIndex(3, true);
    doc.resizeView();
    translateAll(doc);
    EXPECT_FALSE(resultOf(doc, 3).isEmpty());
    EXPECT_TRUE(confirmationOf(doc, 3).isEmpty());
    EXPECT_EQ(w.viewAt(3, ZEPane::Confirmation)->placeholderText(), localized("Note ConfirmFailed"));
    const QString tip = w.viewAt(3, ZEPane::Confirmation)->toolTip();
    EXPECT_TRUE(tip.contains(address)) << tip.toStdString();
    QString status = doc.status().text();
    EXPECT_TRUE(status.contains(address)) << status.toStdString();
    doc.validateToolbarItem(QStringLiteral("zeAllTransId"));
    EXPECT_EQ(doc.status().text(), status);
    EXPECT_EQ(w.zeStatusText()->text(), status);

    // A Japanese sentence cannot be translated at all.
    doc.newSentence(QString::fromUtf8("血圧は正常である。"), 3, 1);
    doc.sentenceArray().setJudgeAtIndex(4, true);
    doc.resizeView();
    doc.setCurrentLine(4);
    doc.selTranslation(215);
    ASSERT_TRUE(doc.runs().waitFor(300000));
    EXPECT_TRUE(resultOf(doc, 4).isEmpty());
    EXPECT_EQ(w.viewAt(4, ZEPane::Result)->placeholderText(), localized("Note TranslateFailed"));
    EXPECT_TRUE(w.viewAt(4, ZEPane::Result)->toolTip().contains(address));
    status = doc.status().text();
    EXPECT_TRUE(status.contains(address)) << status.toStdString();
    EXPECT_TRUE(doc.status().failureShown());
    w.windowDidResize();
    testsupport::saveWindowPicture(w, "editor_user_roads_service_down");
}

// --- Word 2007 documents -------------------------------------------------------------------------

TEST_F(EditorUserRoads, AWord2007DocumentIsReadAndAnotherPackageIsRefusedInWords) {
    DocumentWindow& w = openWindow({});
    MyDocument& doc = w.document();
    doc.documentImport().doOpenText(QStringLiteral(EDITOR_FIXTURES "/notes.docx"));
    ASSERT_TRUE(doc.documentImport().wait(120000));
    ASSERT_EQ(doc.sentenceArray().count(), 2u);
    EXPECT_EQ(sourceOf(doc, 0), "The wound was dressed.");
    EXPECT_EQ(sourceOf(doc, 1), "The patient went home on the fifth day.");

    // Paragraphs written without attributes, as many writers do, are paragraphs too.
    DocumentWindow& bareWindow = openWindow({});
    MyDocument& bare = bareWindow.document();
    bare.documentImport().doOpenText(QStringLiteral(EDITOR_FIXTURES "/bare.docx"));
    ASSERT_TRUE(bare.documentImport().wait(120000));
    ASSERT_EQ(bare.sentenceArray().count(), 2u);
    EXPECT_EQ(sourceOf(bare, 0), "The drain was removed.");
    EXPECT_EQ(sourceOf(bare, 1), "She walked without help.");
    bareWindow.windowDidResize();
    testsupport::saveWindowPicture(bareWindow, "editor_user_roads_bare_word_2007");

    DocumentWindow& other = openWindow({});
    MyDocument& refused = other.document();
    refused.documentImport().doOpenText(QStringLiteral(EDITOR_FIXTURES "/archive.docx"));
    ASSERT_TRUE(refused.documentImport().wait(120000));
    EXPECT_EQ(refused.sentenceArray().count(), 1u);
    EXPECT_TRUE(sourceOf(refused, 0).isEmpty());
    EXPECT_TRUE(refused.status().text().contains(QStringLiteral("archive.docx"))) << refused.status().text().toStdString();
    EXPECT_TRUE(refused.status().failureShown());
}

// --- user dictionaries ---------------------------------------------------------------------------

TEST_F(EditorUserRoads, RegisteringAWordWhereTheStyleHasNoUserDictionaryOffersOne) {
    controller().setUserDictionaryStationery(QStringLiteral(EDITOR_EJ_STATIONERY));
    QStringList delivered;
    controller().setUDController([&](const QString& word, int style) { delivered << QStringLiteral("%1@%2").arg(word).arg(style); });
    DocumentWindow& w = openWindow({"The zorblax was removed."});
    controller().setUserDictionaryQuestion([&](const QString& word, int style, const ZEAppController::MissingUserDictionary& missing) {
        askToCreateUserDictionary(&w, controller(), word, style, missing);
    });
    MyDocument& doc = w.document();
    const int style = doc.styleIndex();
    ASSERT_GE(style, 0);

    // A Japanese word: where to make its dictionary, and nothing sent.
    doc.setSelectedTextSource([] { return QString::fromUtf8("血圧"); });
    doc.doUDEdit();
    QMessageBox* box = shownChild<QMessageBox>(w, QStringLiteral("userDictionaryQuestion"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains(w.zeStyle()->currentText())) << box->text().toStdString();
    box->reject();
    QCoreApplication::processEvents();
    EXPECT_TRUE(delivered.isEmpty());

    // An English word: the dictionary named after the style is made, listed in the user's
    // style file and given the word.
    doc.setSelectedTextSource([] { return QStringLiteral("zorblax"); });
    doc.doUDEdit();
    box = shownChild<QMessageBox>(w, QStringLiteral("userDictionaryQuestion"));
    ASSERT_NE(box, nullptr);
    testsupport::saveWindowPicture(*box, "editor_user_roads_user_dictionary_question");
    const QString name = w.zeStyle()->currentText() + QStringLiteral(".eud2");
    EXPECT_TRUE(box->text().contains(name)) << box->text().toStdString();
    box->findChild<QPushButton*>(QStringLiteral("userDictionaryGo"))->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, QStringList{QStringLiteral("zorblax@%1").arg(style)});
    EXPECT_TRUE(QFileInfo(QDir(zelkoPathUserDicFolderURL()).filePath(name)).isFile());
    const PlistValue styles = platform::readPlistFile((zelkoPathTranslationStylePathURL() + ".plist").toStdString());
    bool listed = false;
    for (const PlistValue& s : *styles.arrayAt("Style"))
        if (s.integerAt("ID") == style)
            for (const PlistValue& ud : *s.find("EJ")->arrayAt("UD")) listed = listed || ud.string() == name.toStdString();
    EXPECT_TRUE(listed);

    // The style has its dictionary now: the next word goes to it at once.
    doc.setSelectedTextSource([] { return QStringLiteral("blorb"); });
    doc.doUDEdit();
    EXPECT_EQ(shownChild<QMessageBox>(w, QStringLiteral("userDictionaryQuestion")), nullptr);
    EXPECT_EQ(delivered.size(), 2);
}

TEST_F(EditorUserRoads, AUserDictionaryMadeWhileTheEditorRunsIsUsedByTheNextTranslation) {
    DocumentWindow& w = openWindow({"The zorblax was removed."});
    MyDocument& doc = w.document();
    doc.setConfTransMode(false);
    translateAll(doc);
    const QString before = resultOf(doc, 0);
    ASSERT_FALSE(before.isEmpty());
    EXPECT_FALSE(before.contains(QString::fromUtf8("ゾルブラクス"))) << before.toStdString();

    // What the suite manager and the dictionary editor do meanwhile: a user dictionary with the
    // word, listed in the editor's style of the user's own style file.
    const QString folder = zelkoPathUserDicFolderURL();
    QDir().mkpath(folder);
    const QString dictionary = QDir(folder).filePath(QStringLiteral("Words.eud2"));
    {
        Dictionary_EX file = OpenUserDictionaryFile(dictionary.toStdString(), true);
        EJUserDict editing(file);
        UDEntryGroupInfo_EX entry;
        entry.kind = UDEntryGroupInfo_EX::kNoun;
        entry.forms[0] = "zorblax";
        entry.forms[1] = "zorblaxes";
        const QByteArray sjis = ZEEngineBridge::shiftJis(QString::fromUtf8("ゾルブラクス"));
        entry.translation = std::string(sjis.constData(), std::size_t(sjis.size()));
        ASSERT_EQ(editing.CreateEntry(entry), EJUserDict::kCreated);
    }
    PlistValue styles = platform::readPlistFile(controller().stylePath().toStdString());
    const int style = doc.styleIndex();
    for (PlistValue& s : styles.find("Style")->array())
        if (s.integerAt("ID") == style) s["EJ"]["UD"] = PlistValue(PlistArray{PlistValue(std::string("Words.eud2"))});
    const QString user = zelkoPathTranslationStylePathURL() + ".plist";
    QDir().mkpath(QFileInfo(user).absolutePath());
    platform::writePlistFile(user.toStdString(), styles);

    doc.sentenceArray().setStatusAtIndex(0, false);
    translateAll(doc);
    EXPECT_TRUE(resultOf(doc, 0).contains(QString::fromUtf8("ゾルブラクス"))) << resultOf(doc, 0).toStdString();
}

// --- the drawers and the web pane ---------------------------------------------------------------

TEST_F(EditorUserRoads, TheToolsDrawerKeepsItsRoomBesideTheAlternativeWordDrawer) {
    DocumentWindow& w = openWindow({"Fever."}, Shown{QSize(1200, 700)});
    MyDocument& doc = w.document();
    doc.alternateWord();
    QCoreApplication::processEvents();
    auto* altWord = w.findChild<QDockWidget*>(QStringLiteral("zeAltWordDrawer"));
    ASSERT_NE(altWord, nullptr);
    EXPECT_TRUE(altWord->isVisible());
    // A look-up opens the tools drawer: it takes the side, and its panels their height.
    focus(w, 0, 1);
    doc.doLookupWord();
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.toolsDrawerOpen());
    EXPECT_FALSE(altWord->isVisible());
    EXPECT_GT(w.zeToolsDrawer()->widget()->height(), 300);
    // And the other way round.
    doc.alternateWord();
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.toolsDrawerOpen());
    EXPECT_TRUE(altWord->isVisible());
    doc.tools();
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.toolsDrawerOpen());
    EXPECT_FALSE(altWord->isVisible());
    EXPECT_GT(w.zeToolsDrawer()->widget()->height(), 300);
}

TEST_F(EditorUserRoads, TheLiteratureFormAndTheSelectionDrawerFitBesideEachOtherInADefaultWindow) {
    DocumentWindow& w = openWindow({"The patient has a fever."}, Shown{QSize(900, 560)});
    MyDocument& doc = w.document();
    // The literature search from the row, then a selection translated in the drawer below it.
    focus(w, 0, 0);
    doc.doDocuSearch();
    doc.displaySelectionRange(QStringLiteral("fever"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(w.toolsDrawerOpen());
    auto* selection = w.findChild<QDockWidget*>(QStringLiteral("zeConfTransDrawer"));
    ASSERT_NE(selection, nullptr);
    ASSERT_TRUE(selection->isVisible());
    testsupport::saveWindowPicture(w, "editor_user_roads_literature_and_selection_drawers");

    // The window keeps its size; every field of the form keeps the height it needs (the
    // drawer scrolls instead), and the selection drawer's buttons are inside the window.
    EXPECT_EQ(w.height(), 560);
    QWidget* site = w.findChild<QWidget*>(QStringLiteral("sitePopup"));
    ASSERT_NE(site, nullptr);
    QWidget* form = site->parentWidget();
    ASSERT_TRUE(form->isVisible());
    const QList<QLineEdit*> fields = form->findChildren<QLineEdit*>();
    ASSERT_FALSE(fields.isEmpty());
    for (QLineEdit* field : fields)
        EXPECT_GE(field->height(), field->minimumSizeHint().height()) << field->objectName().toStdString();
    const QRect inside = w.rect();
    const QList<QPushButton*> buttons = selection->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 2);
    for (QPushButton* button : buttons) {
        const QRect at(button->mapTo(&w, QPoint(0, 0)), button->size());
        EXPECT_TRUE(inside.contains(at)) << button->text().toStdString();
        EXPECT_GE(button->height(), button->minimumSizeHint().height()) << button->text().toStdString();
    }
    // The rows take the width the drawers leave them.
    EXPECT_EQ(w.documentView()->width(), w.scrollView()->viewport()->width());
}

TEST_F(EditorUserRoads, AWebPaneOpenedFromTheURLPanelHasRoomForItsPage) {
    const QString page = home() + "/page.html";
    QFile out(page);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("<html><body><p>The patient had a fever.</p></body></html>");
    out.close();
    // As the application makes a new document's window: set up first, then shown.
    controller().documentController().setMaker([this]() -> MyDocument* {
        auto* w = new DocumentWindow(controller());
        windows_.append(w);
        w->show();
        w->windowDidResize();
        return &w->document();
    });
    controller().actionURLOK(QUrl::fromLocalFile(page).toString());
    MyDocument* doc = controller().documentController().documents().back();
    DocumentWindow* w = windowOf(doc);
    ASSERT_NE(w, nullptr);
    QCoreApplication::processEvents();
    const QList<int> sizes = w->zeSplit()->sizes();
    EXPECT_GT(sizes.value(0), 100) << "the web pane is " << sizes.value(0) << " high";
    EXPECT_GT(sizes.value(1), 50);
}

// --- hand-written translations -------------------------------------------------------------------

TEST_F(EditorUserRoads, TheMedicalViewKeepsARowTranslatedByHand) {
    DocumentWindow& w = openWindow({"Fever.", "Rest in bed."});
    MyDocument& doc = w.document();
    SentenceArray& rows = doc.sentenceArray();
    for (unsigned i = 0; i < 2; ++i) {
        rows.setStatusAtIndex(i, true);
        rows.setJudgeAtIndex(i, true);
    }
    rows.dstStorageAtIndex(0)->setPlainText(QString::fromUtf8("発熱。"));
    rows.dstStorageAtIndex(1)->setPlainText(QString::fromUtf8("安静。"));
    // The user corrects the second translation by hand.
    ZETextView* result = focus(w, 1, 2, ZEPane::Result);
    type(result, QString::fromUtf8("に"));
    ASSERT_EQ(resultOf(doc, 1), QString::fromUtf8("安静に。"));
    EXPECT_TRUE(rows.statusAtIndex(1));
    class NoBooks : public ZEReadingPage::MedicalBooks {
        bool exists(ZEReadingPage::Book) const override { return false; }
        bool lookup(const QString&, const QString&) override { return false; }
    };
    doc.setMedicalBooks(std::make_unique<NoBooks>());
    doc.readMedical();
    const QString text = doc.readingPage().text();
    EXPECT_TRUE(text.contains(QString::fromUtf8("安静に。"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("発熱。")));
    doc.readMedical();
    // A hand-translated row is left alone by the next run.
    EXPECT_TRUE(rows.statusAtIndex(1));
}

TEST_F(EditorUserRoads, TheSideBySidePrintToAFileChosenInThePanelIsText) {
    DocumentWindow& w = openWindow({"The patient had a fever.", "He rested."});
    MyDocument& doc = w.document();
    doc.sentenceArray().dstStorageAtIndex(0)->setPlainText(QString::fromUtf8("患者は熱があった。"));
    auto* printer = w.findChild<ZEDocumentPrinter*>(QStringLiteral("zeDocumentPrinter"));
    ASSERT_NE(printer, nullptr);
    bool done = false, ok = false;
    QObject::connect(printer, &ZEDocumentPrinter::printed, printer, [&](bool success) {
        done = true;
        ok = success;
    });
    doc.printDocument(0);
    QPrintDialog* panel = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (panel = shownChild<QPrintDialog>(w, QString())) != nullptr; }, 60000));
    // The user picks printing to a PDF file.
    const QString pdf = home() + "/rows.pdf";
    panel->printer()->setOutputFormat(QPrinter::PdfFormat);
    panel->printer()->setOutputFileName(pdf);
    panel->done(QDialog::Accepted);
    ASSERT_TRUE(spinUntil([&] { return done; }, 120000));
    EXPECT_TRUE(ok);
    const std::string text = pdfText(pdf);
    EXPECT_NE(text.find("The patient had a fever."), std::string::npos) << text;
    EXPECT_NE(text.find("He rested."), std::string::npos) << text;
}

// --- Up and Down -------------------------------------------------------------------------------

TEST_F(EditorUserRoads, UpAndDownKeepTheColumnAcrossRowsOfSeveralLines) {
    const QString longRow = QStringLiteral("Alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi "
                                           "omicron pi rho sigma tau upsilon phi chi psi omega and then some more words");
    DocumentWindow& w = openWindow({longRow, QStringLiteral("Short second row"), longRow}, Shown{QSize(700, 560)});
    ZETextView* first = w.viewAt(0, ZEPane::Source);
    const std::vector<ZELineFragment> lines = lineFragments(*first->document());
    ASSERT_GE(lines.size(), 3u) << "the row must wrap onto three lines";

    // Down from the last line of a row of three or more lines: the same column of the next row.
    focus(w, 0, lines.back().location + 4);
    key(first, Qt::Key_Down);
    ASSERT_EQ(focused(), w.viewAt(1, ZEPane::Source));
    EXPECT_EQ(w.document().currentLine(), 1u);
    EXPECT_EQ(focused()->textCursor().position(), 4);

    // Down within a row moves a line down, not out of the row.
    focus(w, 0, 3);
    key(first, Qt::Key_Down);
    EXPECT_EQ(focused(), first);

    // Up from the row below: the same column of the last line, not one to the right.
    focus(w, 1, 6);
    key(w.viewAt(1, ZEPane::Source), Qt::Key_Up);
    ASSERT_EQ(focused(), first);
    EXPECT_EQ(focused()->textCursor().position(), lines.back().location + 6);

    // Down onto a row of several lines: the same column of its first line.
    focus(w, 1, 9);
    key(w.viewAt(1, ZEPane::Source), Qt::Key_Down);
    ASSERT_EQ(focused(), w.viewAt(2, ZEPane::Source));
    EXPECT_EQ(focused()->textCursor().position(), 9);
}

// --- the clipboard -------------------------------------------------------------------------------

TEST_F(EditorUserRoads, PastingFromAnEmptyClipboardChangesNothingAndCopyTakesTheSelectedRows) {
    DocumentWindow& w = openWindow({"The first row.", "The second row."});
    MyDocument& doc = w.document();
    doc.sentenceArray().dstStorageAtIndex(0)->setPlainText(QString::fromUtf8("最初の行。"));
    doc.sentenceArray().dstStorageAtIndex(1)->setPlainText(QString::fromUtf8("二番目の行。"));
    QClipboard* clipboard = QApplication::clipboard();

    // Nothing on the clipboard: Ctrl+V in every pane leaves the rows as they were.
    clipboard->clear();
    for (ZEPane pane : {ZEPane::Result, ZEPane::Confirmation, ZEPane::Source}) {
        ZETextView* v = focus(w, 1, 0, pane);
        QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(v, &paste);
        QCoreApplication::processEvents();
        EXPECT_EQ(doc.sentenceArray().count(), 2u);
        EXPECT_EQ(sourceOf(doc, 1), "The second row.");
        EXPECT_EQ(resultOf(doc, 1), QString::fromUtf8("二番目の行。"));
        EXPECT_TRUE(confirmationOf(doc, 1).isEmpty());
    }
    testsupport::saveWindowPicture(w, "editor_user_roads_empty_clipboard_paste");

    // Ctrl+A selects the rows; Ctrl+C puts them on the clipboard, a line each, panes by tabs.
    ZETextView* v = focus(w, 0, 3);
    QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QApplication::sendEvent(v, &selectAll);
    ASSERT_EQ(doc.lineSelectArray(), (QList<unsigned>{0, 1}));
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(v, &copy);
    ASSERT_TRUE(doc.threeSeparate());
    EXPECT_EQ(clipboard->text(), QString::fromUtf8("The first row.\t最初の行。\t\nThe second row.\t二番目の行。\t\n"));

    // A translation pane takes the clipboard's text as text.
    clipboard->setText(QStringLiteral("pasted"));
    v = focus(w, 0, 0, ZEPane::Result);
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(v, &paste);
    EXPECT_EQ(resultOf(doc, 0), QString::fromUtf8("pasted最初の行。"));
}

// --- hand work and undo --------------------------------------------------------------------------

TEST_F(EditorUserRoads, ARunAsksBeforeReplacingHandWorkAndUndoTakesBackRunsAndEdits) {
    DocumentWindow& w = openWindow({"The patient has a fever.", "He must rest.", "She slept well."});
    MyDocument& doc = w.document();
    translateAll(doc);
    const QString machine[3] = {resultOf(doc, 0), resultOf(doc, 1), resultOf(doc, 2)};
    for (const QString& m : machine) ASSERT_FALSE(m.isEmpty());

    // Row 1 corrected by typing, row 2 given an alternative the user chose; row 3's text is
    // changed behind the user's back, to see the next run translate it again.
    ZETextView* typed = focus(w, 0, 0, ZEPane::Result);
    type(typed, QString::fromUtf8("手"));
    const QString byHand = QString::fromUtf8("手") + machine[0];
    ASSERT_EQ(resultOf(doc, 0), byHand);
    const QString chosen = QString::fromUtf8("彼は休まなければならない。");
    doc.altTransController().setAltTrans({PlistValue(PlistDict{{"Rst", chosen.toStdString()}})}, 1);
    doc.altTransController().selectedAltTrans(0);
    ASSERT_EQ(resultOf(doc, 1), chosen);
    doc.sentenceArray().dstStorageAtIndex(2)->setPlainText(QStringLiteral("stale"));

    // Select all and translate the selection: asked first; kept, the hand work stays.
    auto runSelection = [&](const char* button) {
        ZETextView* v = focus(w, 2, 0);
        QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
        QApplication::sendEvent(v, &selectAll);
        doc.selTranslation(213);
        QMessageBox* box = shownChild<QMessageBox>(w, QStringLiteral("handWorkQuestion"));
        if (!box) return false;
        EXPECT_TRUE(box->text().contains(QStringLiteral("2"))) << box->text().toStdString();
        testsupport::saveWindowPicture(w, "editor_user_roads_hand_work_question");
        box->findChild<QPushButton*>(QString::fromLatin1(button))->click();
        QCoreApplication::processEvents();
        return doc.runs().waitFor(300000);
    };
    ASSERT_TRUE(runSelection("handWorkKeep"));
    EXPECT_EQ(resultOf(doc, 0), byHand);
    EXPECT_EQ(resultOf(doc, 1), chosen);
    EXPECT_EQ(resultOf(doc, 2), machine[2]);

    // Replaced when the user says so.
    ASSERT_TRUE(runSelection("handWorkReplace"));
    EXPECT_EQ(resultOf(doc, 0), machine[0]);
    EXPECT_EQ(resultOf(doc, 1), machine[1]);

    // Undo, from the Edit menu or with Ctrl+Z in a pane, takes back one change at a time: the
    // two runs, the chosen alternative, the typing, then the first translation of the rows.
    QAction* undo = w.menuBar()->findChild<QAction*>(QStringLiteral("editUndo"));
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->shortcut(), QKeySequence(QKeySequence::Undo));
    undo->trigger();
    EXPECT_EQ(resultOf(doc, 0), byHand);
    EXPECT_EQ(resultOf(doc, 1), chosen);
    w.windowDidResize();
    testsupport::saveWindowPicture(w, "editor_user_roads_undo_after_run");
    auto ctrlZ = [&] {
        QKeyEvent z(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
        QApplication::sendEvent(focus(w, 2, 0), &z);
    };
    ctrlZ();
    EXPECT_EQ(resultOf(doc, 2), QStringLiteral("stale"));
    ctrlZ();
    EXPECT_EQ(resultOf(doc, 1), machine[1]);
    EXPECT_EQ(resultOf(doc, 0), byHand);
    ctrlZ();
    EXPECT_EQ(resultOf(doc, 0), machine[0]);
    ctrlZ();
    ASSERT_EQ(doc.sentenceArray().count(), 3u);
    for (unsigned row = 0; row < 3; ++row) {
        EXPECT_TRUE(resultOf(doc, row).isEmpty()) << row;
        EXPECT_FALSE(doc.sentenceArray().statusAtIndex(row)) << row;
    }
    EXPECT_FALSE(doc.canUndo());
}

TEST_F(EditorUserRoads, UndoTakesBackASplitAndAPasteAndTheEditMenuHasTheTextCommands) {
    DocumentWindow& w = openWindow({"One sentence. Another sentence."});
    MyDocument& doc = w.document();
    QMenu* edit = w.menuBar()->findChild<QMenu*>(QStringLiteral("editMenu"));
    ASSERT_NE(edit, nullptr);
    const QStringList names = {"editUndo", "editCut", "editCopy", "editPaste", "editSelectAll"};
    const QList<QKeySequence> keys = {QKeySequence::Undo, QKeySequence::Cut, QKeySequence::Copy, QKeySequence::Paste,
                                      QKeySequence::SelectAll};
    for (qsizetype i = 0; i < names.size(); ++i) {
        QAction* item = edit->findChild<QAction*>(names[i]);
        ASSERT_NE(item, nullptr) << names[i].toStdString();
        EXPECT_EQ(item->shortcut(), keys[i]) << names[i].toStdString();
        EXPECT_FALSE(item->text().isEmpty());
    }

    // Return splits the row; Ctrl+Z joins it again.
    ZETextView* v = focus(w, 0, 14);
    key(v, Qt::Key_Return);
    ASSERT_EQ(doc.sentenceArray().count(), 2u);
    QKeyEvent z(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    QApplication::sendEvent(focused(), &z);
    ASSERT_EQ(doc.sentenceArray().count(), 1u);
    EXPECT_EQ(sourceOf(doc, 0), "One sentence. Another sentence.");

    // Rows cut from the Edit menu go to the clipboard and come back with Undo.
    doc.selectAllSentence();
    edit->findChild<QAction*>(QStringLiteral("editCut"))->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("One sentence. Another sentence.\t\t\n"));
    EXPECT_TRUE(sourceOf(doc, 0).isEmpty());
    edit->findChild<QAction*>(QStringLiteral("editUndo"))->trigger();
    EXPECT_EQ(sourceOf(doc, 0), "One sentence. Another sentence.");

    // Typing in a pane is one edit however many keys it takes.
    v = focus(w, 0, 0, ZEPane::Result);
    for (const char* k : {"a", "b", "c"}) type(v, QString::fromLatin1(k));
    ASSERT_EQ(resultOf(doc, 0), "abc");
    QApplication::sendEvent(v, &z);
    EXPECT_TRUE(resultOf(doc, 0).isEmpty());
}

TEST_F(EditorUserRoads, ASelectionOfEnglishAndJapaneseRowsTranslatesEachRowItsOwnWay) {
    StandInService service(home() + "/service", {QStringLiteral("--engine"), QStringLiteral(JE_ENGINE)});
    ASSERT_GT(service.port(), 0);
    translate::setServiceSettings(service.settings());
    DocumentWindow& w = openWindow({"The nurse checked his pulse.", QString::fromUtf8("血圧は正常である。"),
                                    "She wrote it down."});
    MyDocument& doc = w.document();
    for (unsigned row = 0; row < 3; ++row) doc.sentenceArray().setJudgeAtIndex(row, true);
    doc.selectAllSentence();
    doc.selTranslation(213);
    ASSERT_TRUE(doc.runs().waitFor(300000));
    const QRegularExpression kana(QStringLiteral("[\\x{3040}-\\x{30ff}\\x{4e00}-\\x{9fff}]"));
    const QRegularExpression latin(QStringLiteral("[A-Za-z]{3}"));
    EXPECT_TRUE(resultOf(doc, 0).contains(kana)) << resultOf(doc, 0).toStdString();
    EXPECT_TRUE(resultOf(doc, 2).contains(kana)) << resultOf(doc, 2).toStdString();
    // The Japanese row went to the Japanese engine: English, not its own source again.
    EXPECT_NE(resultOf(doc, 1), sourceOf(doc, 1));
    EXPECT_TRUE(resultOf(doc, 1).contains(latin)) << resultOf(doc, 1).toStdString();
    EXPECT_FALSE(doc.sentenceArray().directionAtIndex(1));
    EXPECT_TRUE(doc.sentenceArray().directionAtIndex(2));
}

// --- two editors --------------------------------------------------------------------------------

TEST_F(EditorUserRoads, EachEditorProcessKeepsItsDocumentFilesInAFolderOfItsOwn) {
    const QString shared = zelkoPathTECacheFolderURL();
    const QString own = controller().cachePath();
    EXPECT_EQ(own, QStringLiteral("%1/%2").arg(shared).arg(QCoreApplication::applicationPid()));
    DocumentWindow& w = openWindow({"Fever."});
    EXPECT_TRUE(w.document().bridge().resultPath().startsWith(own + u'/')) << w.document().bridge().resultPath().toStdString();
    EXPECT_TRUE(w.document().printPath().startsWith(own + u'/'));
    ASSERT_TRUE(QFileInfo(own).isDir());
    // The process's folder goes with it; another editor's stays.
    const QString other = shared + QStringLiteral("/1");
    QDir().mkpath(other);
    controller().applicationWillTerminate();
    EXPECT_FALSE(QFileInfo::exists(own));
    EXPECT_TRUE(QFileInfo(other).isDir());
}

TEST_F(EditorUserRoads, AFolderLeftByAnEditorThatEndedWithoutCleaningUpGoesAtTheNextStart) {
    controller();  // the paths of the installation
    const QString shared = zelkoPathTECacheFolderURL();
    QProcess ended;
    ended.start(QStringLiteral("true"));
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 endedPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    const QString left = QStringLiteral("%1/%2").arg(shared).arg(endedPid);
    const QString running = QStringLiteral("%1/%2").arg(shared).arg(::getppid());
    const QString named = shared + QStringLiteral("/Notes");
    for (const QString& folder : {left, running, named}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("/ResultFile_1.plist"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    controller().removeFoldersOfEndedEditors();
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_TRUE(QFileInfo::exists(running + QStringLiteral("/ResultFile_1.plist")));
    EXPECT_TRUE(QFileInfo::exists(named + QStringLiteral("/ResultFile_1.plist")));
}

TEST_F(EditorUserRoads, TheProcessFolderIsTheUsersAloneWhenTheReadingViewMakesIt) {
    const QString own = controller().cachePath();
    QDir(own).removeRecursively();
    DocumentWindow& w = openWindow({"Fever."});
    MyDocument& doc = w.document();
    // The ruby view before any translation: the page is the first file of the folder.
    doc.readTranslation();
    ASSERT_TRUE(QFileInfo(own).isDir());
    EXPECT_EQ(QFileInfo(own).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther),
              QFileDevice::Permissions{});
    doc.readTranslation();
}

// --- the text server module ---------------------------------------------------------------------

TEST_F(EditorUserRoads, TheTextServerModuleEndsOnTheQuitEventAndWithTheLastEditor) {
    controller();  // the module of the installation
    ZETextServer& server = ZETextServer::shared();
    auto launched = [&] {
        ProcessSerialNumber psn;
        EXPECT_TRUE(server.ensureRunning(&psn));
        return pid_t(psn.pid());
    };
    auto gone = [](pid_t pid) {
        return spinUntil([pid] { return !messaging::ProcessRegistry::processStartTime(pid); }, 20000);
    };
    // The quit event another application sends ends it.
    pid_t module = launched();
    ASSERT_GT(module, 0);
    const messaging::AppleEvent quit{appkit::kCoreEventClass, appkit::kQuitEvent, {}, 0};
    ASSERT_EQ(messaging::sendAppleEvent(module, quit, messaging::SendMode::WaitReply), messaging::kNoErr);
    EXPECT_TRUE(gone(module));

    // The last editor to end takes it along.
    module = launched();
    ASSERT_GT(module, 0);
    controller().applicationWillTerminate();
    EXPECT_TRUE(gone(module));
}

}  // namespace
