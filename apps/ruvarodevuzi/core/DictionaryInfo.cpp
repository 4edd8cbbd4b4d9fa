/*
 * Passes the alternative-word drawer null for each dictionary set that names none.
 */
#include "apps/ruvarodevuzi/core/DictionaryInfo.h"

#include "apps/ruvarodevuzi/core/ZEAltWordController.h"

void ZEDictionaryInfo::handTo(ZEAltWordController& drawer) const {
    drawer.setDictInfo(holds(ej_) ? &ej_ : nullptr, holds(je_) ? &je_ : nullptr);
}
