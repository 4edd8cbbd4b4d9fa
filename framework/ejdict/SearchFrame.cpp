/*
 * Admits a search step by step and undoes it at the end. begin() stops at the first check that
 * fails and returns its status; the destructor closes the files of the side before it gives back
 * the access slot.
 */
#include "framework/ejdict/SearchFrame.h"

#include "framework/ejdict/LibraryLayout.h"
#include "framework/ejdict/LibraryState.h"

namespace ejdict {

int SearchFrame::begin(bool argumentsGiven, unsigned char& selector) {
    if (!argumentsGiven || selector < kBasic || selector > kBoth) return kBadArgument;
    const bool userLoaded = english_ ? userEnglishLoaded() : userJapaneseLoaded();
    if (selector != kBasic && !userLoaded) {
        if (selector == kUser) return english_ ? kUserEnglishMissing : kUserJapaneseMissing;
        selector = kBasic;
    }
    int status = CheckInMP(op_);
    if (status != kOk) return status;
    // Set only after a successful check-in, so the destructor does not return a slot that was not
    // taken.
    checkedIn_ = true;
    if ((english_ ? OpenFsObjsKihonE(true) : OpenFsObjsKihonJ(true)) != kOk) return kBasicFilesMissing;
    // Loaded user files are opened even when the selector asks for the basic dictionary.
    if (userLoaded) {
        if (english_) return OpenFsObjsUserE(false, true) == kOk ? kOk : kUserEnglishMissing;
        return OpenFsObjsUserJ(false, true);
    }
    return kOk;
}

SearchFrame::~SearchFrame() {
    if (english_) {
        CloseFsObjsKihonE();
        if (userEnglishLoaded()) CloseFsObjsUserE();
    } else {
        CloseFsObjsKihonJ();
        if (userJapaneseLoaded()) CloseFsObjsUserJ();
    }
    if (checkedIn_) CheckOutMP(op_);
}

}  // namespace ejdict
