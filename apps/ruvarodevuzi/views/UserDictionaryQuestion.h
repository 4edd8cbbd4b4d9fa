// The question a document window asks when the word the user registers has no user
// dictionary to go to in the document's style.
#pragma once

#include "apps/ruvarodevuzi/core/ZEAppController.h"

class QMessageBox;
class QWidget;

// Window-modal on `parent`. For an English word it offers to make the English-to-Japanese
// dictionary named after the style; when the user agrees the dictionary is made and listed in
// the style, and the word goes to the dictionary editor (a failure says so). For a Japanese
// word it says where such a dictionary is made, with a button that opens the suite manager.
// The box deletes itself when it closes.
QMessageBox* askToCreateUserDictionary(QWidget* parent, ZEAppController& app, const QString& word, int style,
                                       const ZEAppController::MissingUserDictionary& missing);
