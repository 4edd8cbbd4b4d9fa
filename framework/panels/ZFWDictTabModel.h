// What the dictionaries tab of the preferences decides, without its widgets: the look-up mode
// (0 the framework's own look-up over the checked dictionaries, 3 the outside dictionary
// browser) and the ordered, checkable list of dictionaries the look-up goes through. Every
// change is written at once under ZFWDictTabKey of the panels' preferences file.
//
// A list entry is {"dictType", "dictTitle", "selectStatus"}: the standard dictionary (the
// dictionary library, general edition only), the translation dictionary and one entry per
// installed book, under the book's name in the browser's list.
#pragma once

#include "framework/panels/PanelParts.h"
#include "platform/PropertyList.h"

#include <QObject>

// Keys and values of a dictionary-list entry.
inline constexpr const char* ZFWSelectStatusKey = "selectStatus";
inline constexpr const char* ZFWDictTypeKey = "dictType";
inline constexpr const char* ZFWDictTitleKey = "dictTitle";
inline constexpr const char* ZFWTarselType = "oType";
inline constexpr const char* ZFWSsType = "sType";
inline constexpr const char* ZFWTransType = "tType";
inline constexpr const char* ZFWYesStatus = "YES";
inline constexpr const char* ZFWNoStatus = "NO";
// Posted with the list when it has been loaded: the look-up panel prepares the checked books.
inline constexpr const char* ZFWDecodeQkedNotification = "ZFWDecodeQkedNotofication";
// The drag type of a row move: the row index as a 4-byte integer in the machine's byte order.
inline constexpr const char* kDictDragType = "dictDDPboardType";

class ZFWDictTabModel : public QObject, public DictionarySelection {
    Q_OBJECT
public:
    ZFWDictTabModel() = default;

    // DictionarySelection: 64 for the outside browser; else bit 1 the standard, bit 2 a book,
    // bit 4 the translation dictionary, each when checked.
    int selectedDict() const override;
    platform::PlistArray dictListArray() const override { return list_; }

    // Loads the stored list and mode, completes the list with the standard (general edition),
    // the translation and the installed book dictionaries (each a dictionary with "Name"),
    // saves both, and posts "ZFWDecodeQkedNotofication" with the list.
    void loadPreferences(const platform::PlistArray& installed);

    int getApplet() const { return mode_; }
    // Shows the mode (0 or 3) and posts zfChangeDictNotification; the radios' action also
    // saves it (selectedRadio).
    void setApplet(int mode);
    void selectedRadio(int tag);
    // The list's cells are usable only in the framework's own look-up mode.
    bool cellsEnabled() const { return mode_ == 0; }

    int count() const { return static_cast<int>(list_.size()); }
    QString title(int row) const;
    bool isChecked(int row) const;
    // Flips the entry's check (whatever the click carries), saves and posts
    // zfChangeDictNotification.
    void toggleCheck(int row);

    bool canMoveUp(int selected) const { return selected > 0 && selected < count(); }
    bool canMoveDown(int selected) const { return selected >= 0 && selected < count() - 1; }
    // Exchanges the entry with its neighbour and saves; answers the entry's new row.
    int clickedUP(int selected);
    int clickedDOWN(int selected);

    // Drag to reorder: a drop above `row` of the row `source`; not onto a row, nor at the
    // source's own place or just below it.
    bool validateDrop(int source, int row, bool above) const;
    // Moves the entry and saves; answers its new row, -1 when the drop is refused.
    int acceptDrop(int source, int row);

    // The stored parts, read and written (loadPreferences and every change use them).
    void loadQKED();
    void saveQKED() const;
    void loadApplet();
    void saveApplet() const;
    void appendTarselDict();
    void appendTransDict();
    void appendQKEDplist(const platform::PlistArray& installed);

signals:
    void listChanged();
    void modeChanged(int mode);
    // An entry was moved to this row: the list selects it.
    void entryMoved(int row);

private:
    bool hasType(const char* type) const;

    platform::PlistArray list_;
    int mode_ = 0;
};

// The list as it travels in a notification: a list of maps of strings, and back.
QVariantList dictListToVariant(const platform::PlistArray& list);
platform::PlistArray dictListFromVariant(const QVariantList& list);
