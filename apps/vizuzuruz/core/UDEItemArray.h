// The rows of the entry list. An English-to-Japanese row keeps the bytes of the entry record
// the module gave; a Japanese-to-English row keeps its headword and translation. Each row
// remembers where its entry lives ("loc"): the module's index, or the row's place in the
// store's reading order.
#pragma once

#include "apps/vizuzuruz/core/TJStrings.h"
#include "framework/protocols/EJRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace vizuzuruz {

// The localized-name keys of the English-to-Japanese codes 0 to 6; null past them.
const char* ejPartOfSpeechKey(int code);

class UDEItemArray {
public:
    explicit UDEItemArray(const TJStrings& strings);

    int count() const { return static_cast<int>(rows_.size()); }
    void removeAllObjects() { rows_.clear(); }

    void addData(const char* data, int size, short pos, int loc, bool dirE);
    void addMidashi(const QString& midashi, const QString& yakugo, short pos, int loc, bool dirE);

    // Out-of-range rows answer empty texts, nil data and -1 for pos and loc.
    QString originalLoc(int n) const;
    QString translateLoc(int n) const;
    QString posNameLoc(int n) const;
    short posLoc(int n) const;
    int locLoc(int n) const;
    bool dirELoc(int n) const;
    // The row's record copied into the scratch record of its kind; null for a
    // Japanese-to-English row or a code above 6.
    const char* dataLoc(int n);

private:
    struct Row {
        QByteArray data;
        QString midashi, yakugo;
        short pos = 0;
        int loc = 0;
        bool dir = true;
    };
    const Row* row(int n) const { return n >= 0 && n < rows_.size() ? &rows_[n] : nullptr; }

    const TJStrings& strings_;
    QList<Row> rows_;
    QByteArray scratch_;
};

}  // namespace vizuzuruz
