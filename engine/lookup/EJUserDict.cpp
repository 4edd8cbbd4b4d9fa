/*
 * Wraps the entry groups of one dictionary so that failed edits come back as return values:
 * CreateEntry translates thrown 16-bit codes into numbers, while the other cursor methods turn any
 * exception into false. The constructor, CreateEntry and GetIterator place the cursor that
 * UpdateEntry and EraseEntry then act on, so a caller positions first and changes second.
 */
#include "engine/lookup/EJUserDict.h"

#include "engine/dictfiles/UserDictFormat.h"

#include <stdexcept>
#include <string>

namespace {

UDEntryGroupInterface_EX_* EntryGroupsOf(const Dictionary_EX& dictionary) {
    UDEntryGroupInterface_EX_* groups = dictionary.GetUDEntryGroupInterface();
    if (!groups) throw std::invalid_argument("the dictionary has no entry groups to edit");
    return groups;
}

}  // namespace

std::int16_t EJUserDict::CreateResultOf(std::uint16_t code) {
    switch (code) {
    case ud35::kErrDuplicate: return kDuplicateGroup;
    case ud35::kErrNonASCII: return kNonASCIIEnglish;
    case ud35::kErrTooLong: return kAnswerTooLong;
    case ud35::kErrEmpty: return kTranslationTooLong;
    case ud35::kErrJPOSAnswer: return kAnswerNotAllowed;
    case ud35::kErrShiftJIS: return kInvalidCharacter;
    case ud35::kErrPostposition: return kBadPostposition;
    default: return kOtherRefusal;
    }
}

// fCursor is built from fEntryGroups and therefore has to be declared after it; a dictionary
// without groups throws before the cursor is made.
EJUserDict::EJUserDict(const Dictionary_EX& dictionary)
    : fDictionary(dictionary), fEntryGroups(EntryGroupsOf(dictionary)), fCursor(fEntryGroups->GetIterator_start()) {}

std::int16_t EJUserDict::CreateEntry(UDEntryGroupInfo_EX& info) {
    try {
        // The cursor is assigned only after CreateNew returns, so a refused group leaves it where
        // it was.
        fCursor = fEntryGroups->CreateNew(info, false);
        return kCreated;
    } catch (std::uint16_t code) {
        return CreateResultOf(code);
    }
}

UDEntryGroupInfo_EX EJUserDict::GroupAt(std::uint32_t position) const {
    if (position >= fEntryGroups->GetCount())
        throw std::out_of_range("no entry group at position " + std::to_string(position));
    return *fEntryGroups->GetIthEntry(position);
}

bool EJUserDict::GetIterator(std::uint32_t position) {
    try {
        if (position >= fEntryGroups->GetCount()) return false;
        fCursor = fEntryGroups->GetIthEntry(position);
        return true;
    } catch (...) {
        return false;
    }
}

bool EJUserDict::UpdateEntry(UDEntryGroupInfo_EX& info) {
    try {
        if (fCursor.IsAtEnd()) return false;
        fCursor = fEntryGroups->UpdateEntryGroup(fCursor, info);
        return true;
    } catch (...) {
        return false;
    }
}

bool EJUserDict::EraseEntry() {
    try {
        // At the end, as in an empty dictionary, there is no group to erase.
        if (fCursor.IsAtEnd()) return false;
        fCursor = fEntryGroups->Erase(fCursor);
        return true;
    } catch (...) {
        return false;
    }
}
