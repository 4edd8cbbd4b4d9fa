// A Japanese-to-English entry pane: a thin view over one editor of the core. Typing and choices
// go to the editor's controls and actions; the widgets then show the editor's state again.
#pragma once

#include "apps/vizuzuruz/core/UDEItemTJ.h"
#include "apps/vizuzuruz/views/ControlForm.h"

namespace vizuzuruz {

class TJEntryPane : public ControlForm {
    Q_OBJECT
public:
    // Lays out the controls of the editor's part of speech.
    TJEntryPane(UDEItemTJBase& editor, QWidget* parent = nullptr);

    UDEItemTJBase& editor() const { return editor_; }
    // Scrolls the pane's top into sight when the pane sits in a scroll area.
    void moveTopView();
    // Gives the headword field the keyboard focus of its window.
    void makeFirstResponderMidashiField(QWidget* window);

private:
    void addField(const QString& caption, TJTextField& field, TJLabel* label = nullptr)
    {
        ControlForm::addField(caption, field, [this](TJTextField* f) { editor_.controlTextDidChange(f); }, label);
    }

    UDEItemTJBase& editor_;
};

}  // namespace vizuzuruz
