/*
 * Holds one program-wide set of missing-word functions, which starts out as the built-in set and
 * can be replaced member by member through SetMissingWordServices.
 */
#include "engine/parser/MissingWordServices.h"

#include "engine/linguistics/MissingWords.h"

#include <cstring>

namespace {

bool SetFromRow(const FinePOS_EX& finePOS, const Paraphrase_EX& paraphrase, const char* word, const char* translation,
                const char* row) {
    return SetFinePOSAndParaphraseFromMWTable(finePOS, paraphrase, word, translation, row);
}

MissingWordServices& Installed() {
    // Built on the first call, so the built-in set is in place even if nobody installed one.
    static MissingWordServices services = BuiltInMissingWordServices();
    return services;
}

}  // namespace

MissingWordServices BuiltInMissingWordServices() {
    MissingWordServices services;
    services.setFromRow = &SetFromRow;
    services.createEntries = &CreateMWEntries;
    return services;
}

void SetMissingWordServices(const MissingWordServices& services) {
    MissingWordServices builtIn = BuiltInMissingWordServices();
    // A null member goes back to the built-in function, not to the one installed before.
    Installed().setFromRow = services.setFromRow ? services.setFromRow : builtIn.setFromRow;
    Installed().createEntries = services.createEntries ? services.createEntries : builtIn.createEntries;
}

const MissingWordServices& GetMissingWordServices() { return Installed(); }

