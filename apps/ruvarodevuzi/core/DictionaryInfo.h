// The dictionary information of a document: which dictionaries gave the words of its last
// translations, for English sources ("DictInfoEJ": dictionary id as text -> file path) and for
// Japanese sources ("DictInfoJE": id -> dictionary identifier). Runs replace them, the document
// file reads and writes them, and the alternative-word drawer is handed them to name the
// dictionary of each alternative. An empty dictionary means none.
#pragma once

#include "platform/PropertyList.h"

class ZEAltWordController;

class ZEDictionaryInfo {
public:
    const platform::PlistValue& ej() const { return ej_; }
    const platform::PlistValue& je() const { return je_; }
    void setEJ(platform::PlistValue info) { ej_ = std::move(info); }
    void setJE(platform::PlistValue info) { je_ = std::move(info); }
    // Whether `info` names any dictionary.
    static bool holds(const platform::PlistValue& info) { return info.isDict() && !info.dict().empty(); }
    // Hands the two to the drawer; one that names no dictionary leaves the drawer what it knew.
    void handTo(ZEAltWordController& drawer) const;

private:
    platform::PlistValue ej_, je_;
};
