/*
 * Builds an in-memory entry from its texts, picks its Japanese by politeness level, and hands it
 * to its archive for storing; without an archive, storing throws.
 */
#include "engine/lookup/TBE_Entry.h"

#include "engine/lookup/TBEDictionary.h"

#include <stdexcept>

TBE_Entry::TBE_Entry(TBEDictionary* archive, long id, long idRevIdx, const char* english,
                     const char* formal, const char* polite, const char* informal)
    : archive_(archive), id_(id), idRevIdx_(idRevIdx) {
    // Checked before any text is copied, since a std::string cannot be built from a null pointer.
    if (!english) throw std::invalid_argument("translation-memory entry without English text");
    english_ = english;
    Store(formal_, formal);
    Store(polite_, polite);
    Store(informal_, informal);
}

// Levels 21 and 22 have their own texts; 23 and unknown numbers get the formal one. The reference
// points into this entry and lasts only as long as it does.
const std::string& TBE_Entry::JapaneseAt(int politeness) const {
    switch (politeness) {
        case kTBEInformal: return informal_;
        case kTBEPolite: return polite_;
        default: return formal_;
    }
}

void TBE_Entry::SetJapaneseAt(int politeness, const std::string& text) {
    switch (politeness) {
        case kTBEInformal: informal_ = text; break;
        case kTBEPolite: polite_ = text; break;
        default: formal_ = text; break;
    }
}

bool TBE_Entry::Add() {
    if (!archive_) throw std::logic_error("translation-memory entry without archive");
    return archive_->Add(*this);
}

bool TBE_Entry::Update() {
    if (!archive_) throw std::logic_error("translation-memory entry without archive");
    return archive_->Update(*this);
}
