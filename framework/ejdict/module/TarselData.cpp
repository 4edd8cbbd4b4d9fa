/*
 * Keeps a headword's raw Shift-JIS bytes next to the strings converted from them for display.
 */
#include "framework/ejdict/module/TarselData.h"

#include "framework/services/ZelkoCommonModule.h"

namespace {
QString fromSjis(const QByteArray& bytes) {
    QByteArray z = bytes;
    while (!z.isEmpty() && z.back() == '\0') z.chop(1);  // labels carry their NUL
    return ZelkoCommonModule::sjisDataToNSString(z);
}
}  // namespace

// The titles are converted from the members, not the arguments; this works because both byte
// arrays are declared, and so initialised, before them.
TarselData::TarselData(const char* midashi, int midashiLength, const char* keyword, int keywordLength, bool english)
    : midashiData_(midashi, midashiLength), keywordData_(keyword, keywordLength), english_(english),
      indexTitle_(fromSjis(midashiData_)), iPodTitle_(fromSjis(keywordData_)) {}

void TarselData::setDataIndexTitle(const QString& title, const QString& cacheFile) {
    indexTitle_ = title;
    cacheFile_ = cacheFile;
}

// Replaces the shown title only: midashiBytes() still returns what the constructor stored.
void TarselData::setData(const QByteArray& data, const QString& cacheFile) {
    indexTitle_ = fromSjis(data);
    cacheFile_ = cacheFile;
}

TarselData TarselData::copyWithZone() const {
    TarselData copy;
    copy.indexTitle_ = indexTitle_;
    copy.cacheFile_ = cacheFile_;
    return copy;
}
