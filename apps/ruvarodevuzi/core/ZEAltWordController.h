// The alternative-word drawer: the target words the dictionaries offer for the word last
// clicked in a row, each with the dictionary it comes from, coloured by the kind of that
// dictionary; a choice or a request to clear what was learned is posted for the document.
//
// Every entry keeps the position its alternative has in the word's "AltInf" list: the click
// leaves some alternatives out (a Japanese row's words found in no dictionary), so the table
// row of a choice is not its position in that list.
#pragma once

#include "apps/ruvarodevuzi/core/ZEDrawerModel.h"

#include "platform/PropertyList.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

class ZEAppController;

// The keys of a choice's dictionary.
inline constexpr const char* ZEAltWordRowTagKey = "rowTagKey";
inline constexpr const char* ZEAltWorParentKey = "zeAltWordParent";

class ZEAltWordController : public ZEDrawerModel {
    Q_OBJECT
public:
    // The preferences' colours and source type, the string table and the style's dictionary
    // names come from the application.
    explicit ZEAltWordController(ZEAppController& app, QObject* parent = nullptr);

    void closeAltWord() { close(); }

    // Appends an entry ({"Wd", "mID"}) whose alternative stands at `position` in the word's
    // "AltInf" list (-1: the word in use, offered by no list); `english`: the row's source.
    void addAltInfo(const platform::PlistValue& entry, bool english, int position);
    void setOriginalWord(const QString& word);
    // Replaces each one given (dictionary id as text -> file path for English source, ->
    // dictionary identifier for Japanese source).
    void setDictInfo(const platform::PlistValue* ej, const platform::PlistValue* je);
    const std::optional<platform::PlistValue>& dictInfoEJ() const { return dictInfoEJ_; }
    const std::optional<platform::PlistValue>& dictInfoJE() const { return dictInfoJE_; }

    // The display states.
    void reloadData();
    void clearAltWord();
    void setHiddenAll(bool hidden);
    void setTMA(int degree);

    // What the drawer shows.
    struct Display {
        QString title;
        bool originalTitleHidden = false;
        QString originalWord;
        QString message;
        bool messageHidden = false;
        bool tableHidden = true;  // the table and the clear and replace buttons
    };
    const Display& display() const { return display_; }

    // The table. The count is taken anew each time, as the table asks for its size.
    int numberOfRows();
    enum Column { WordColumn = 0, DictionaryColumn = 1 };
    struct Cell {
        QString text;
        QColor color;
    };
    Cell objectValue(int row, int column) const;
    bool direction() const { return direction_; }
    int baseNum() const { return baseNum_; }
    int techNum() const { return techNum_; }
    int userNum() const { return userNum_; }

    // The double click on table row `row` (nothing without a row, or for the word in use).
    void replaceAltWord(int row);
    // The clear button.
    void clearLearning();

private:
    struct Entry {
        platform::PlistValue info;
        int position = -1;
    };
    enum Kind { Other, Base, Technical, User };
    Kind dictionaryKind(std::int64_t id) const;
    QString dictionaryName(const Entry& entry) const;
    QString word(const Entry& entry) const;

    ZEAppController& app_;
    std::vector<Entry> altWordArray_;
    bool direction_ = true;
    std::optional<platform::PlistValue> dictInfoEJ_, dictInfoJE_;
    std::int64_t currentDicID_ = 1;
    std::optional<QString> currentWord_;
    int baseNum_ = 0, techNum_ = 0, userNum_ = 0;
    Display display_;
};
