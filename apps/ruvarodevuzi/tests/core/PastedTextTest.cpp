// Where a pasted text's line breaks end a row: paragraphs and the lines of a letter do, the
// breaks that only wrap a paragraph do not.
#include "apps/ruvarodevuzi/core/PastedText.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// One pasted text and the rows it must become. Each text is given as plain bytes, so the table can
// hold Japanese and both kinds of line end beside the rows expected from them.
struct Case {
    const char* name;
    const char* text;
    QStringList blocks;
};

// The cases pair a break that joins with one that does not. "Her blood tests" and "came back"
// become one row with a space put between them, while the Japanese break inside 血液検査の結果 closes up
// with no space. "Thanks," and "Ann" stay apart although no blank line divides them, and a text of
// nothing but blank lines gives an empty list, not a list of empty rows.
TEST(PastedTextTest, ParagraphsAndLettersLinesEndRowsWrappedLinesDoNot) {
    const Case cases[] = {
        {"a letter wrapped at 60 columns",
         "Dear Dr. Ito,\n"
         "\n"
         "Thank you for seeing my patient last week. Her blood tests\n"
         "came back this morning and the results look normal to me,\n"
         "but I would value your opinion.\n"
         "Could you call me when you have a moment?\n"
         "\n"
         "Best regards,\n"
         "Mary Clarke\n"
         "Riverside Clinic\n",
         {"Dear Dr. Ito,",
          "Thank you for seeing my patient last week. Her blood tests came back this morning and the results "
          "look normal to me, but I would value your opinion.",
          "Could you call me when you have a moment?", "Best regards,", "Mary Clarke", "Riverside Clinic"}},
        {"a salutation with no blank line after it, and a short last line of a paragraph",
         "Hi Tom,\n"
         "the new schedule starts on Monday. Please tell the night staff\n"
         "before then.\n"
         "Thanks,\n"
         "Ann",
         {"Hi Tom,", "the new schedule starts on Monday. Please tell the night staff before then.", "Thanks,", "Ann"}},
        {"Windows line ends and a list",
         "The following were checked during the visit this afternoon:\r\n"
         "- blood pressure\r\n"
         "- heart rate and rhythm\r\n",
         {"The following were checked during the visit this afternoon:", "- blood pressure",
          "- heart rate and rhythm"}},
        {"Japanese wrapped between characters",
         "患者は三日前から発熱と咳が続いており、本日外来を受診しました。血液検査\n"
         "の結果は正常でした。\n"
         "\n"
         "よろしくお願いいたします。",
         {"患者は三日前から発熱と咳が続いており、本日外来を受診しました。血液検査の結果は正常でした。",
          "よろしくお願いいたします。"}},
        {"short lines only: each its own", "Name: Ken Mori\nWard 4\nRoom 12", {"Name: Ken Mori", "Ward 4", "Room 12"}},
        {"no line break", "One sentence. Two sentences.", {"One sentence. Two sentences."}},
        {"only blank lines", "\n  \n\n", {}},
    };
    // The texts are decoded as UTF-8 because two of the rules depend on whole characters, and the
    // case name is printed since the loop itself would not tell which text failed.
    for (const Case& c : cases) EXPECT_EQ(pastedBlocks(QString::fromUtf8(c.text)), c.blocks) << c.name;
}

}  // namespace
