// A form of labelled controls bound to the core's control models: typing and choices go to the
// models (and to the callbacks given), refresh() shows the models' state again.
#pragma once

#include "apps/vizuzuruz/core/TJControls.h"

#include <QWidget>

#include <functional>
#include <vector>

class QFormLayout;
class QLabel;
class QLineEdit;

namespace vizuzuruz {

class ControlForm : public QWidget {
    Q_OBJECT
public:
    explicit ControlForm(QWidget* parent = nullptr);

    // Shows the models' state (after the shell or a restore changed them).
    void refresh();

protected:
    // `edited` runs after the field's text changed.
    QLineEdit* addField(const QString& caption, TJTextField& field, std::function<void(TJTextField*)> edited,
                        TJLabel* label = nullptr);
    void addPopUp(const QString& caption, TJPopUp& popup, std::function<void()> action = {}, TJLabel* label = nullptr);
    QLineEdit* firstField() const { return first_; }

private:
    QLabel* caption(const QString& text, TJLabel* model);

    QFormLayout* form_;
    QLineEdit* first_ = nullptr;
    std::vector<std::function<void()>> refreshers_;
};

}  // namespace vizuzuruz
