// A Japanese-to-English entry pane: a thin view over one editor of the core. Typing and choices
// go to the editor's controls and actions; the widgets then show the editor's state again.
#pragma once

#include "apps/vizuzuruz/core/UDEItemTJ.h"

#include <QWidget>

#include <functional>
#include <vector>

class QFormLayout;
class QLabel;
class QLineEdit;

namespace vizuzuruz {

class TJEntryPane : public QWidget {
    Q_OBJECT
public:
    // Lays out the controls of the editor's part of speech.
    TJEntryPane(UDEItemTJBase& editor, QWidget* parent = nullptr);

    UDEItemTJBase& editor() const { return editor_; }
    // Shows the editor's state (after the shell or a restore changed it).
    void refresh();
    // Scrolls the pane's top into sight when the pane sits in a scroll area.
    void moveTopView();
    // Gives the headword field the keyboard focus of its window.
    void makeFirstResponderMidashiField(QWidget* window);

private:
    void addField(const QString& caption, TJTextField& field, TJLabel* label = nullptr);
    void addPopUp(const QString& caption, TJPopUp& popup, std::function<void()> action = {}, TJLabel* label = nullptr);
    QLabel* caption(const QString& text, TJLabel* model);

    UDEItemTJBase& editor_;
    QFormLayout* form_;
    QLineEdit* midashi_ = nullptr;
    std::vector<std::function<void()>> refreshers_;
};

}  // namespace vizuzuruz
