// Where the line breaks of a pasted text end a row. Mail and text files wrap their paragraphs
// into lines of some fixed width, and a letter has lines of its own: the salutation, the
// closing, the lines of a signature. A break ends a row where it ends a paragraph or such a
// line, and only wraps a line elsewhere.
//
//   pastedBlocks("Dear Dr. Sato,\n\nThe results came back today and\nlook normal.\n\nBest regards,\nAnn Lee")
//   // {"Dear Dr. Sato,", "The results came back today and look normal.", "Best regards,", "Ann Lee"}
#pragma once

#include <QString>
#include <QStringList>

// The paragraphs and lines of `text` that end a row, each with its wrapped lines joined (by a
// blank between words, directly between Japanese characters). Blank lines only separate.
QStringList pastedBlocks(const QString& text);
