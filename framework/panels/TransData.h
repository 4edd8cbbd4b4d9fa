// One hit of the translation dictionary: the query and the text the engine's look-up run gave
// for it. English queries show the first text of the result's "Search" array; Japanese ones list
// each dictionary's words under the dictionary's name.
#pragma once

#include <QByteArray>
#include <QString>

class TransData {
public:
    // `query` in Shift-JIS; `resultPath` the engine's result property list.
    TransData() = default;
    TransData(const QByteArray& query, const QString& resultPath, bool english);

    const QString& indexTitle() const { return indexTitle_; }
    const QString& detailString() const { return detailString_; }
    bool english() const { return english_; }
    // Only a hit with a text is listed.
    bool isAvailable() const { return !detailString_.isEmpty(); }

private:
    QString indexTitle_;
    QString detailString_;
    bool english_ = true;
};
