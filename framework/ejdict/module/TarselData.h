// One headword of a result list in the look-up panel: the label bytes, the keyword derived
// from it, the side it came from, and the texts the list shows.
#pragma once

#include <QByteArray>
#include <QString>

class TarselData {
public:
    TarselData() = default;
    TarselData(const char* midashi, int midashiLength, const char* keyword, int keywordLength, bool english);

    void setDataIndexTitle(const QString& title, const QString& cacheFile);
    void setData(const QByteArray& data, const QString& cacheFile);
    // A copy holds the index title and the result file only.
    TarselData copyWithZone() const;

    const char* midashiBytes() const { return midashiData_.constData(); }
    int midashiLength() const { return static_cast<int>(midashiData_.size()); }
    const char* keywordBytes() const { return keywordData_.constData(); }
    int keywordLength() const { return static_cast<int>(keywordData_.size()); }
    bool english() const { return english_; }
    const QString& indexTitle() const { return indexTitle_; }
    const QString& cacheFile() const { return cacheFile_; }
    const QString& iPodTitle() const { return iPodTitle_; }

private:
    QByteArray midashiData_;
    QByteArray keywordData_;
    bool english_ = false;
    QString indexTitle_;
    QString cacheFile_;
    QString iPodTitle_;
};
