// Widget-free models of the controls of an entry pane: the editors keep their state here and
// the views mirror it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vizuzuruz {

struct TJTextField {
    QString text;
    bool enabled = true;
    bool editable = true;
    bool hidden = false;
};

struct TJLabel {
    QString text;
    bool hidden = false;
};

struct TJPopUpItem {
    QString title;
    int tag = 0;
};

struct TJPopUp {
    QList<TJPopUpItem> items;
    int selected = -1;
    bool enabled = true;
    bool hidden = false;

    QString selectedTitle() const { return selected >= 0 && selected < items.size() ? items[selected].title : QString(); }
    int selectedTag() const { return selected >= 0 && selected < items.size() ? items[selected].tag : -1; }
    QString firstTitle() const { return items.isEmpty() ? QString() : items.first().title; }
    QStringList titles() const;
    void selectFirst() { selected = items.isEmpty() ? -1 : 0; }
    void selectLast() { selected = static_cast<int>(items.size()) - 1; }
    // Both answer false and keep the selection when no item matches.
    bool selectTag(int tag);
    bool selectTitle(const QString& title);
    void removeAll() { items.clear(); selected = -1; }
    void addItem(const QString& title, int tag = 0) { items.append({title, tag}); }
};

// The words of a translation as the base-word pop-ups list them: blanks (spaces and tabs)
// trimmed at both ends, the rest split at every single space (two spaces give an empty word),
// every distinct word once, at the place of its last occurrence.
QStringList tjBaseWords(const QString& translation);
// The number of pieces of the same split, repeated words counted each time ("" gives 1).
int tjCountWords(const QString& translation);
// Refills a base-word pop-up with the words of a translation and selects the last one.
void tjFillBaseWords(TJPopUp& popup, const QString& translation);

}  // namespace vizuzuruz
