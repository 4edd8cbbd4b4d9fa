// The editor's main road: the sample text opened as a document of sentence rows, every row
// translated through the text server module and textengine, the document saved as
// "medical.zrd" and closed, then reopened with the same rows.
#include "apps/ruvarodevuzi/core/DocumentFiles.h"
#include "apps/ruvarodevuzi/core/DocumentImport.h"
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/tests/EngineTestSupport.h"
#include "apps/ruvarodevuzi/views/DocumentFileViews.h"
#include "apps/ruvarodevuzi/views/DocumentWindow.h"

#include "platform/testing/support/WindowPictures.h"

#include <QFile>

using namespace editortest;
using platform::PlistArray;

namespace {

// What a row holds, as the document file keeps it.
struct Row {
    QString src, rst;
    PlistArray posInf;
    bool judge, status, direction, lock, caseTrans;
    bool operator==(const Row&) const = default;
};

std::vector<Row> rowsOf(MyDocument& doc) {
    SentenceArray& rows = doc.sentenceArray();
    std::vector<Row> list;
    for (unsigned i = 0; i < rows.count(); ++i)
        list.push_back({rows.srcStorageAtIndex(i)->toPlainText(), rows.dstStorageAtIndex(i)->toPlainText(),
                        rows.postInfoAtIndex(i), rows.judgeAtIndex(i), rows.statusAtIndex(i), rows.directionAtIndex(i),
                        rows.lockAtIndex(i), rows.caseTransAtIndex(i)});
    return list;
}

class EditorMainRoadTest : public EngineWindowTest {
protected:
    // Documents open as the application opens them: each in a window of its own.
    MyDocument* open(const QString& path) {
        controller().documentController().setMaker([this]() -> MyDocument* {
            auto* w = new DocumentWindow(controller());
            windows_.append(w);
            w->resize(1100, 620);
            w->show();
            w->windowDidResize();
            return &w->document();
        });
        return openDocumentAtPath(controller(), path);
    }
};

TEST_F(EditorMainRoadTest, TheSampleIsImportedTranslatedSavedAndReopened) {
    // The back-translations of the confirmation column come from the translation service.
    StandInService service(home() + "/service");
    ASSERT_GT(service.port(), 0);
    translate::setServiceSettings(service.settings());
    MyDocument* doc = open(QStringLiteral(EDITOR_SAMPLES "/medical.txt"));
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->documentImport().wait(180000));
    SentenceArray& rows = doc->sentenceArray();
    // The title line and the eight sentences of the summary.
    ASSERT_GE(rows.count(), 8u);
    QStringList sources;
    for (unsigned i = 0; i < rows.count(); ++i) sources << rows.srcStorageAtIndex(i)->toPlainText();
    EXPECT_TRUE(sources.contains(QStringLiteral("A drug-eluting stent was placed without complications."))) << sources.join('|').toStdString();
    for (unsigned i = 0; i + 1 < rows.count(); ++i) EXPECT_TRUE(rows.judgeAtIndex(i)) << i;

    doc->allTranslation(0);
    ASSERT_TRUE(doc->runs().waitFor(600000));
    for (unsigned i = 0; i < rows.count(); ++i) {
        if (rows.srcStorageAtIndex(i)->isEmpty()) continue;
        EXPECT_TRUE(rows.statusAtIndex(i)) << i;
        EXPECT_FALSE(rows.dstStorageAtIndex(i)->isEmpty()) << i;
        EXPECT_NE(rows.dstStorageAtIndex(i)->toPlainText(), rows.srcStorageAtIndex(i)->toPlainText()) << i;
        EXPECT_FALSE(rows.conStorageAtIndex(i)->isEmpty()) << i;
    }
    auto* window = dynamic_cast<DocumentWindow*>(doc->rows().rowArea());
    ASSERT_NE(window, nullptr);
    window->windowDidResize();
    QCoreApplication::processEvents();
    EXPECT_FALSE(testsupport::saveWindowPicture(*window, "editor_main_road").empty());
    const std::vector<Row> translated = rowsOf(*doc);

    // An imported document is saved under a name of its own, then closes.
    const QString saved = home() + "/medical.zrd";
    QStringList proposed;
    doc->documentFile().hooks().askSaveName = [&](const QString& name) -> std::optional<ZEDocumentFile::SaveChoice> {
        proposed << name;
        return ZEDocumentFile::SaveChoice{saved, ZEDocumentFile::Document};
    };
    QPointer<DocumentWindow> closing(window);
    ASSERT_TRUE(doc->documentFile().saveDocument(QStringLiteral("close"), window->windowTitle()));
    EXPECT_EQ(proposed, QStringList{QStringLiteral("medical.zrd")});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!closing || !closing->isVisible());
    ASSERT_TRUE(QFile::exists(saved));

    MyDocument* again = open(saved);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->isDocumentEdited());
    const std::vector<Row> reopened = rowsOf(*again);
    ASSERT_EQ(reopened.size(), translated.size());
    for (std::size_t i = 0; i < reopened.size(); ++i) {
        EXPECT_EQ(reopened[i].src, translated[i].src) << i;
        EXPECT_EQ(reopened[i].rst, translated[i].rst) << i;
        EXPECT_TRUE(reopened[i].posInf == translated[i].posInf) << i;
        EXPECT_TRUE(reopened[i] == translated[i]) << i;
    }
}

}  // namespace
