// The set-up's calls into the user dictionary layer. Until that layer can create user
// dictionaries, a configured dictionary whose files are all missing cannot be made and the
// set-up reports it missing; no user index is ever changed, so there is nothing to write back.
#include "framework/ejdict/LibraryLayout.h"
#include "framework/ejdict/LibraryState.h"

namespace ejdict {

int MakeUserDicE(const char*) { return 0; }

int MakeUserDicJ(const char*) { return 0; }

int SaveIdx1(FsObj*, const std::string&, idx_info_ptr* slot, int) {
    return slot && slot->modified ? kNotSetUp : 1;
}

}  // namespace ejdict
