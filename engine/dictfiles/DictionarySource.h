// A dictionary as the compilers take it: entries in iteration order, each with its fine parts
// of speech and paraphrases, base forms named by position. The text loader fills one, and any
// dictionary of the engine's model can be walked into one.
#pragma once

#include "engine/linguistics/DomainID.h"
#include "engine/linguistics/FeatureSets_E_Source.h"
#include "engine/linguistics/Semantics_E_Source.h"
#include "engine/linguistics/linguistics_e_source.h"
#include "engine/linguistics/pos_j_target.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dictfile {

struct SourceParaphrase {
    std::string cooked;  // Shift-JIS
    POS_J_Target transPOS{};
    std::int16_t pValue = 0;
    std::int32_t paraID = 0;
    std::uint8_t theyTransType = 0;  // 0 any, 1 human, 2 non-human, 3 combined
    bool altOnly = false;
    Dict_Semantics_E_Source semantics;
    std::string transplant;
    DomainIDSet domains;
};

// Names a fine POS of the same dictionary: entry index and fine-POS index within it.
struct FinePOSRef {
    std::uint32_t entry = 0;
    std::uint32_t finePOS = 0;
    friend auto operator<=>(const FinePOSRef&, const FinePOSRef&) = default;
};

struct SourceFinePOS {
    POS_E_Source pos{};
    std::uint8_t idiomType = 0;  // IdiomType, 4 almighty
    bool primed = false, quoted = false, hidden = false, altOnly = false;
    bool cannotBegin = false, cannotEnd = false, cannotBeginAndEnd = false;
    std::int16_t pValue = 0;
    FeatureSets_E_Source features;
    std::vector<DomainWeightInfoRecord> weights;
    std::vector<SourceParaphrase> paraphrases;
    // The inflected form of another fine POS: shares its paraphrases and weights. The CF
    // sequence of a base form is the base followed by its inflected forms in iteration order.
    std::optional<FinePOSRef> baseForm;
};

struct SourceEntry {
    std::string headword;  // Shift-JIS (ASCII for plain English)
    std::vector<SourceFinePOS> finePOSes;
};

struct SourceDictionary {
    std::uint16_t id = 0;
    DomainIDSet domains;
    std::vector<SourceEntry> entries;

    const SourceFinePOS& at(FinePOSRef ref) const { return entries.at(ref.entry).finePOSes.at(ref.finePOS); }
};

}  // namespace dictfile
