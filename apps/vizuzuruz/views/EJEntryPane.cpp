/*
 * Lays out an English-to-Japanese editor as rows of a ControlForm, with extra rows chosen by the
 * editor's dynamic type. Edits in a field go to the editor's controlTextDidChange, and a new part
 * of speech to selectPartOfSpeech. The pane keeps a reference to the editor, which must outlive
 * it.
 */
#include "apps/vizuzuruz/views/EJEntryPane.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

namespace vizuzuruz {

EJEntryPane::EJEntryPane(UDEItemEBase& e, const TJStrings& s, QWidget* parent) : ControlForm(parent), editor_(e)
{
    auto edited = [&e](TJTextField* f) { e.controlTextDidChange(f); };
    auto label = [&s](const char* key) { return s(QString::fromLatin1(key)); };
    addField(label("EOriginalLabel"), e.originalField, edited);
    addPopUp(label("EPartOfSpeechLabel"), e.partOfSpeech, [&e] { e.selectPartOfSpeech(); });
    if (auto* noun = dynamic_cast<UDEItemENoun*>(&e))
        addField(label("EPluralLabel"), noun->inflectionField, edited);
    if (auto* verb = dynamic_cast<UDEItemEVerb*>(&e)) {
        addPopUp(label("ESentencePatternLabel"), verb->sentencePatternPopup);
        addField(label("EPastLabel"), verb->pastField, edited);
        addField(label("EPastParticipleLabel"), verb->pastparticipleField, edited);
        addField(label("EThirdPersonLabel"), verb->thirdPersonField, edited);
        addField(label("EIngLabel"), verb->ingField, edited);
    }
    addField(label("ETranslationLabel"), e.translationField, edited);
    // The verb is tested a second time because the translation row stands between its two groups
    // of pop-ups.
    if (auto* verb = dynamic_cast<UDEItemEVerb*>(&e)) {
        addPopUp(label("EJPastLabel"), verb->jPastPopup);
        addPopUp(label("EParticleLabel"), verb->particlePopup);
    }
    if (auto* adj = dynamic_cast<UDEItemEAdjective*>(&e))
        addPopUp(label("EJVerbLabel"), adj->jVerbPopup);
    if (auto* prep = dynamic_cast<UDEItemEPreposition*>(&e))
        addPopUp(label("EUsageLabel"), prep->usingPopup);
    // Adding rows does not fill them, so the editor's state is shown here for the first time.
    refresh();
}

void EJEntryPane::moveTopIteView()
{
    // Climbs past ancestors that are no scroll area or have no content, and acts on the nearest
    // one left.
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(up);
        if (!area || !area->widget())
            continue;
        // The pane's top is taken in the content's coordinates, the same scale as the scroll bar's
        // value. An empty result means no scrolling.
        const QPoint at = mapTo(area->widget(), QPoint(0, 0));
        const auto origin = moveTopIteOrigin(area->verticalScrollBar()->value(), area->viewport()->height(), at.y(), height());
        if (origin)
            area->verticalScrollBar()->setValue(static_cast<int>(*origin));
        return;
    }
}

// A null window accepts whichever window holds the field; otherwise the two must be the same.
void EJEntryPane::makeFirstResponderOriginalField(QWidget* window)
{
    QLineEdit* original = firstField();
    if (original && (!window || window == original->window()))
        original->setFocus(Qt::OtherFocusReason);
}

}  // namespace vizuzuruz
