// The confirmation column and automatic back-translation: where each starts, what switches
// one and what switches both, as a document's commands, its window's switch and its file
// change them.
#include "apps/ruvarodevuzi/core/ConfirmationSettings.h"
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/tests/EditorTestSupport.h"

using namespace editortest;

namespace {

TEST_F(EditorTest, TheConfirmationCommandSwitchesBothTheWindowSwitchOnlyTheAutomaticMode) {
    for (const bool preference : {true, false}) {
        controller().prefController().setSwitch(ZEPrefController::AutoConfirmSwitch, preference);
        MyDocument document(controller());
        EXPECT_EQ(document.threeSeparate(), preference);
        EXPECT_EQ(document.modeConfTrans(), preference);

        QList<bool> columns, modes;
        QObject::connect(&document, &MyDocument::confirmationColumnChanged, [&](bool on) { columns << on; });
        QObject::connect(&document, &MyDocument::confTransModeChanged, [&](bool on) { modes << on; });
        // The switch: automatic back-translation alone.
        document.setConfTransMode(!preference);
        EXPECT_EQ(document.threeSeparate(), preference);
        EXPECT_EQ(document.modeConfTrans(), !preference);
        // The command: the column flips and the mode follows it.
        document.confirmTranslation();
        EXPECT_EQ(document.threeSeparate(), !preference);
        EXPECT_EQ(document.modeConfTrans(), !preference);
        document.confirmTranslation();
        EXPECT_EQ(document.threeSeparate(), preference);
        EXPECT_EQ(document.modeConfTrans(), preference);
        // A file's "AutoConfirm": both.
        document.setConfirmationColumn(!preference);
        EXPECT_EQ(document.threeSeparate(), !preference);
        EXPECT_EQ(document.modeConfTrans(), !preference);
        EXPECT_EQ(columns, (QList<bool>{!preference, preference, !preference}));
        EXPECT_EQ(modes, (QList<bool>{!preference, !preference}));
    }
}

TEST_F(EditorTest, NoConfirmationCommandWhileARunGoes) {
    MyDocument document(controller());
    const bool shown = document.threeSeparate();
    document.setThreadFlag(true);
    document.confirmTranslation();
    document.setThreadFlag(false);
    EXPECT_EQ(document.threeSeparate(), shown);
    ZEConfirmationSettings settings(false);
    EXPECT_TRUE(settings.toggleColumn());
    EXPECT_TRUE(settings.automatic());
}

}  // namespace
