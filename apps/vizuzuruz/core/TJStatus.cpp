/*
 * Turns a status number into a key and the key into localized text, through one table whose order
 * is the numbering.
 */
#include "apps/vizuzuruz/core/TJStatus.h"

#include <QtDebug>

namespace vizuzuruz {

const char* tjStatusMessageKey(int status)
{
    // The position is the status less one: status 3 reads keys[2], "TJJapaneseFieldIsTooLong". A
    // key put in the middle would shift the messages of the statuses after it.
    static const char* const keys[] = {
        "TJDuplicateEntryError", "TJMidashiEmptyError", "TJJapaneseFieldIsTooLong", "TJEnglishEmptyError",
        "TJEnglishFieldIsTooLong", "TJLongWordExistInEnglish", "TJIlligalJapaneseVerb5Gobi",
        "TJIlligalJapaneseVerb1Gobi", "TJIlligalJapaneseVerb1Gokan", "TJIlligalJapaneseVerbKAGobi",
        "TJIlligalJapaneseVerbSAGobi", "TJIlligalJapaneseAdjGobi", "TJIlligalJapaneseNominalAdjGobi",
        "TJFukusuEmptyError", "TJFukusuFieldTooLong", "TJVerbEnglishEmptyError", "TJVerbEnglishFieldIsTooLong",
        "TJ3pEmptyError", "TJ3pFieldIsTooLong", "TJGenzaiEmptyError", "TJGenzaiFieldIsTooLong", "TJKakoEmptyError",
        "TJKakoFieldIsTooLong", "TJBunshiEmptyError", "TJBunshiFieldIsTooLong", "TJAdjEnglishEmptyError",
        "TJAdjEnglishFieldIsTooLong"};
    // The bound must match the length of the table; 0 and 28 give null.
    return status >= 1 && status <= 27 ? keys[status - 1] : nullptr;
}

QString tjStatusMessage(const TJStrings& strings, int status)
{
    if (const char* key = tjStatusMessageKey(status))
        return strings(QString::fromLatin1(key));
    qWarning("tjStatus");
    return {};
}

}  // namespace vizuzuruz
