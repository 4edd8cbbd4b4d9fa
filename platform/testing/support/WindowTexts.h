// What a window says, for the tests that hold the suite to one language: the texts of its
// labels, buttons, fields, menus and tool tips, the English words among them, and the labels
// and buttons too narrow for their text (cut off on screen).
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace testsupport {

// Every text the widget and its visible children show or tell, as "objectName: text".
QStringList windowTexts(QWidget* root);
// Those texts that hold a word of three or more Latin letters that `allowed` (matched against
// the whole word) does not let pass.
QStringList englishTexts(QWidget* root, const QRegularExpression& allowed);
// The visible labels and buttons whose text needs more width than they have.
QStringList clippedTexts(QWidget* root);

}  // namespace testsupport
