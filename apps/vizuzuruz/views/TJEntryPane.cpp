/*
 * Lays out a Japanese-to-English editor as rows of a ControlForm. The constructor asks which
 * editor classes the object belongs to and adds a block of rows for each match, then fills them
 * all with one refresh. Text edits reach the editor through the header's addField, and pop-ups
 * with dependent controls also run an editor action before the form is refreshed. The editor is
 * held by reference and must outlive the pane.
 */
#include "apps/vizuzuruz/views/TJEntryPane.h"

#include <QLineEdit>
#include <QScrollArea>

namespace vizuzuruz {

TJEntryPane::TJEntryPane(UDEItemTJBase& e, QWidget* parent) : ControlForm(parent), editor_(e)
{
    addField(tr("見出し語"), e.tjMidashiField);
    addPopUp(tr("品詞"), e.tjHinshi, [&e] { e.actionTJHinshi(); });

    // An editor may pass several of these tests, as the classes can derive from one another; a
    // failed test gives null and its block is skipped.
    auto* verb = dynamic_cast<UDEItemTJVerb*>(&e);
    auto* sahen = dynamic_cast<UDEItemTJSahenNoun*>(&e);
    auto* noun = dynamic_cast<UDEItemTJNoun*>(&e);
    auto* adjective = dynamic_cast<UDEItemTJAdjective*>(&e);
    auto* preNoun = dynamic_cast<UDEItemTJPreNounAdj*>(&e);
    auto* suffix = dynamic_cast<UDEItemTJSuffix*>(&e);
    const int pos = e.partOfSpeech();

    if (verb)
        addPopUp(tr("活用の種類"), verb->tjVerbKatsuyo);
    // An editor that is both noun and verb gets no noun block.
    if (noun && !verb) {
        // A proper noun shows its own kind of name in place of the general meaning class.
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
        // The empty action means a choice is just stored and the form refreshed. A pre-noun editor
        // also passes label models, so it can hide a caption together with its control; other
        // adjectives pass null and their captions stay.
        addPopUp(tr("先頭の発音"), e.tjSentoHatsuon, {}, preNoun ? &preNoun->tjSentoHatsuonLabel : nullptr);
        addPopUp(tr("活用語"), e.tjMotoTango, {}, preNoun ? &preNoun->tjMotoTangoLabel : nullptr);
        addPopUp(tr("比較変化"), adjective->tjHikaku, [adjective] { adjective->actionTJHikaku(); },
                 preNoun ? &preNoun->tjHikakuLabel : nullptr);
        addField(tr("不規則な比較級"), adjective->tjHikakuField, preNoun ? &preNoun->tjHikakuFieldLabel : nullptr);
        addField(tr("不規則な最上級"), adjective->tjSaijyoField, preNoun ? &preNoun->tjSaijyoFieldLabel : nullptr);
        // Only codes 5 and 6 get the second set of rows for the adverb, which has its own
        // translation, first sound and comparison.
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

// The first call brings the pane into view, and the second moves on to the content's origin, so
// the area ends up at its very top. Outside a scroll area nothing happens.
void TJEntryPane::moveTopView()
{
    for (QWidget* up = parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            area->ensureWidgetVisible(this, 0, 0);
            area->ensureVisible(0, 0, 0, 0);
            return;
        }
}

// Does nothing if a window is given and the field sits in another one.
void TJEntryPane::makeFirstResponderMidashiField(QWidget* window)
{
    QLineEdit* midashi = firstField();
    if (!midashi || (window && window != midashi->window()))
        return;
    midashi->setFocus(Qt::OtherFocusReason);
}

}  // namespace vizuzuruz
