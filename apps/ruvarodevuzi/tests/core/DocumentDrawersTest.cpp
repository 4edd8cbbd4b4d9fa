// The drawers a document owns: made once, on first use, naming their document; the
// selection-translation drawer and the alternative translations taking each other's place.
#include "apps/ruvarodevuzi/core/DocumentDrawers.h"
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/ZEAltTransController.h"
#include "apps/ruvarodevuzi/core/ZEAltWordController.h"
#include "apps/ruvarodevuzi/core/ZEConfTransController.h"
#include "apps/ruvarodevuzi/core/ZETemplateWordController.h"
#include "apps/ruvarodevuzi/tests/EditorTestSupport.h"

#include <QTextDocument>

using namespace editortest;

namespace {

TEST_F(EditorTest, DrawersAreMadeOnceAndNameTheirDocument) {
    MyDocument document(controller());
    ZEDocumentDrawers drawers(controller(), document);
    // Closing a drawer never made does not make it.
    drawers.closeAltTrans();
    ZEAltTransController& altTrans = drawers.altTrans();
    EXPECT_EQ(&drawers.altTrans(), &altTrans);
    EXPECT_EQ(altTrans.parentWindow(), &document);
    EXPECT_EQ(drawers.altWord().parentWindow(), &document);
    EXPECT_EQ(&drawers.altWord(), &drawers.altWord());
    EXPECT_EQ(&drawers.templateWord(), &drawers.templateWord());
    EXPECT_EQ(&drawers.confTrans(), &drawers.confTrans());
    // The document's drawers are its own, not another document's.
    MyDocument other(controller());
    EXPECT_NE(&other.altTransController(), &document.altTransController());
    EXPECT_EQ(other.altTransController().parentWindow(), &other);
}

TEST_F(EditorTest, TheSelectionTranslationDrawerTakesTheAlternativeTranslationsPlace) {
    MyDocument document(controller());
    ZEAltTransController& altTrans = document.altTransController();
    altTrans.open();
    ASSERT_EQ(altTrans.state(), ZEDrawerModel::Open);
    document.displaySelectionRange(QStringLiteral("fever"));
    EXPECT_NE(altTrans.state(), ZEDrawerModel::Open);
    ZEConfTransController& confTrans = document.confTransController();
    EXPECT_EQ(confTrans.state(), ZEDrawerModel::Open);
    EXPECT_EQ(confTrans.srcText()->toPlainText(), "fever");
}

}  // namespace
