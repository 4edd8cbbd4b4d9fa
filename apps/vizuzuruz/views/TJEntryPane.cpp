#include "apps/vizuzuruz/views/TJEntryPane.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalBlocker>

namespace vizuzuruz {

TJEntryPane::TJEntryPane(UDEItemTJBase& e, QWidget* parent) : QWidget(parent), editor_(e), form_(new QFormLayout(this))
{
    form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    addField(tr("見出し語"), e.tjMidashiField);
    addPopUp(tr("品詞"), e.tjHinshi, [&e] { e.actionTJHinshi(); });

    auto* verb = dynamic_cast<UDEItemTJVerb*>(&e);
    auto* sahen = dynamic_cast<UDEItemTJSahenNoun*>(&e);
    auto* noun = dynamic_cast<UDEItemTJNoun*>(&e);
    auto* adjective = dynamic_cast<UDEItemTJAdjective*>(&e);
    auto* preNoun = dynamic_cast<UDEItemTJPreNounAdj*>(&e);
    auto* suffix = dynamic_cast<UDEItemTJSuffix*>(&e);
    const int pos = e.partOfSpeech();

    if (verb)
        addPopUp(tr("活用の種類"), verb->tjVerbKatsuyo);
    if (noun && !verb) {
        if (auto* proper = dynamic_cast<UDEItemTJProperNoun*>(&e))
            addPopUp(tr("固有名詞の種類"), proper->tjProperNounImi);
        else
            addPopUp(tr("意味分類"), noun->tjNounImi);
        addField(tr("訳語"), e.tjYakugoField);
        addPopUp(tr("先頭の発音"), e.tjSentoHatsuon);
        addPopUp(tr("活用語"), e.tjMotoTango);
        addPopUp(tr("複数形"), noun->tjNounFukusu, [noun] { noun->actionTJNounFukusu(); });
        addField(tr("不規則な複数形"), noun->tjNounFukusuField);
        addPopUp(tr("冠詞"), noun->tjNounKanshi);
        addPopUp(tr("所有格"), noun->tjNounShoyukaku);
    }
    if (sahen) {
        addField(tr("動詞の訳語"), sahen->tjVerbYakugoField);
        addPopUp(tr("先頭の発音"), sahen->tjVerbSentoHatsuon);
        addPopUp(tr("活用語"), sahen->tjVerbMotoTango);
        addPopUp(tr("三人称単数現在"), sahen->tjVerb3p, [sahen] { sahen->actionTJVerb3p(); });
        addField(tr("不規則な三人称単数現在"), sahen->tjVerb3pField);
        addPopUp(tr("現在分詞"), sahen->tjVerbGenzai, [sahen] { sahen->actionTJVerbGenzai(); });
        addField(tr("不規則な現在分詞"), sahen->tjVerbGenzaiField);
        addPopUp(tr("過去形・過去分詞"), sahen->tjVerbKako, [sahen] { sahen->actionTJVerbKako(); });
        addField(tr("不規則な過去形"), sahen->tjVerbKakoKeiField);
        addField(tr("不規則な過去分詞"), sahen->tjVerbKakoBunshiField);
    }
    if (adjective) {
        if (preNoun)
            addPopUp(tr("英語の品詞"), preNoun->tjPreNounAdjHinshi, [preNoun] { preNoun->actionTJPreNounAdjHinshi(); });
        addField(tr("訳語"), e.tjYakugoField);
        addPopUp(tr("先頭の発音"), e.tjSentoHatsuon, {}, preNoun ? &preNoun->tjSentoHatsuonLabel : nullptr);
        addPopUp(tr("活用語"), e.tjMotoTango, {}, preNoun ? &preNoun->tjMotoTangoLabel : nullptr);
        addPopUp(tr("比較変化"), adjective->tjHikaku, [adjective] { adjective->actionTJHikaku(); },
                 preNoun ? &preNoun->tjHikakuLabel : nullptr);
        addField(tr("不規則な比較級"), adjective->tjHikakuField, preNoun ? &preNoun->tjHikakuFieldLabel : nullptr);
        addField(tr("不規則な最上級"), adjective->tjSaijyoField, preNoun ? &preNoun->tjSaijyoFieldLabel : nullptr);
        if (pos == 5 || pos == 6) {
            addField(tr("副詞の訳語"), adjective->tjRenyoYakugoField);
            addPopUp(tr("副詞の先頭の発音"), adjective->tjRenyoSentoHatsuon);
            addPopUp(tr("副詞の活用語"), adjective->tjRenyoMotoTango);
            addPopUp(tr("副詞の比較変化"), adjective->tjRenyoHikaku, [adjective] { adjective->actionTJRenyoHikaku(); });
            addField(tr("副詞の不規則な比較級"), adjective->tjRenyoHikakuField);
            addField(tr("副詞の不規則な最上級"), adjective->tjRenyoSaijyoField);
        }
    }
    if (suffix) {
        addField(tr("訳語"), e.tjYakugoField);
        addPopUp(tr("複数形"), suffix->tjSuffixFukusu, [suffix] { suffix->actionTJSuffixFukusu(); });
        addField(tr("複数形の綴り"), suffix->tjSuffixFukusuField);
    }
    refresh();
}

QLabel* TJEntryPane::caption(const QString& text, TJLabel* model)
{
    auto* label = new QLabel(text, this);
    if (model) {
        model->text = text;
        refreshers_.push_back([label, model] { label->setHidden(model->hidden); });
    }
    return label;
}

void TJEntryPane::addField(const QString& text, TJTextField& field, TJLabel* model)
{
    auto* edit = new QLineEdit(this);
    if (!midashi_)
        midashi_ = edit;
    form_->addRow(caption(text, model), edit);
    connect(edit, &QLineEdit::textEdited, this, [this, &field](const QString& typed) {
        field.text = typed;
        editor_.controlTextDidChange(&field);
        refresh();
    });
    refreshers_.push_back([edit, &field] {
        if (edit->text() != field.text)
            edit->setText(field.text);
        edit->setEnabled(field.enabled);
        edit->setReadOnly(!field.editable);
        edit->setHidden(field.hidden);
    });
}

void TJEntryPane::addPopUp(const QString& text, TJPopUp& popup, std::function<void()> action, TJLabel* model)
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
        if (!same) {
            box->clear();
            box->addItems(titles);
        }
        box->setCurrentIndex(popup.selected);
        box->setEnabled(popup.enabled);
        box->setHidden(popup.hidden);
    });
}

void TJEntryPane::refresh()
{
    for (const auto& refresh : refreshers_)
        refresh();
}

void TJEntryPane::moveTopView()
{
    for (QWidget* up = parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            area->ensureWidgetVisible(this, 0, 0);
            area->ensureVisible(0, 0, 0, 0);
            return;
        }
}

void TJEntryPane::makeFirstResponderMidashiField(QWidget* window)
{
    if (!midashi_ || (window && window != midashi_->window()))
        return;
    midashi_->setFocus(Qt::OtherFocusReason);
}

}  // namespace vizuzuruz
