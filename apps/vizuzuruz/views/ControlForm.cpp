/*
 * Builds a two-column form whose rows are tied to control models the caller owns. Each row leaves
 * a closure in refreshers_, and refresh() runs them all to copy the models into the widgets. User
 * input goes the other way: it is written to the model, the row's callback runs, and then the
 * whole form is refreshed, since a callback may have changed other rows. The closures hold
 * references, so the models must outlive the form.
 */
#include "apps/vizuzuruz/views/ControlForm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace vizuzuruz {

ControlForm::ControlForm(QWidget* parent) : QWidget(parent), form_(new QFormLayout(this))
{
    form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
}

QLabel* ControlForm::caption(const QString& text, TJLabel* model)
{
    auto* label = new QLabel(text, this);
    if (model) {
        // The model learns its text once, here; afterwards only its hidden flag is read back.
        model->text = text;
        refreshers_.push_back([label, model] { label->setHidden(model->hidden); });
    }
    return label;
}

QLineEdit* ControlForm::addField(const QString& text, TJTextField& field, std::function<void(TJTextField*)> edited,
                                 TJLabel* model)
{
    auto* edit = new QLineEdit(this);
    // Remembers the earliest field added, which the panes use for the keyboard focus.
    if (!first_)
        first_ = edit;
    form_->addRow(caption(text, model), edit);
    // textEdited comes from typing and not from setText, so a refresh cannot call this again.
    connect(edit, &QLineEdit::textEdited, this, [this, &field, edited](const QString& typed) {
        field.text = typed;
        if (edited)
            edited(&field);
        refresh();
    });
    refreshers_.push_back([edit, &field] {
        // Setting equal text would still move the cursor to the end, which would disturb typing in
        // mid-word.
        if (edit->text() != field.text)
            edit->setText(field.text);
        edit->setEnabled(field.enabled);
        edit->setReadOnly(!field.editable);
        edit->setHidden(field.hidden);
    });
    return edit;
}

void ControlForm::addPopUp(const QString& text, TJPopUp& popup, std::function<void()> action, TJLabel* model)
{
    auto* box = new QComboBox(this);
    form_->addRow(caption(text, model), box);
    connect(box, &QComboBox::activated, this, [this, &popup, action](int index) {
        popup.selected = index;
        if (action)
            action();
        refresh();
    });
    refreshers_.push_back([box, &popup] {
        const QSignalBlocker blocker(box);
        QStringList titles = popup.titles();
        bool same = box->count() == titles.size();
        for (int i = 0; same && i < titles.size(); ++i)
            same = box->itemText(i) == titles[i];
        // The list is rebuilt only if the count or a title differs, because clear() also drops the
        // current choice.
        if (!same) {
            box->clear();
            box->addItems(titles);
        }
        box->setCurrentIndex(popup.selected);
        box->setEnabled(popup.enabled);
        box->setHidden(popup.hidden);
    });
}

void ControlForm::refresh()
{
    for (const auto& refresh : refreshers_)
        refresh();
}

}  // namespace vizuzuruz
