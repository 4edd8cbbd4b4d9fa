#include "engine/linguistics/RewritingDictionary_EX.h"

#include "engine/linguistics/CompositeDictionary_EX.h"

Dictionary_EX mkRewritingCompositeDictionary(const std::vector<Dictionary_EX>& dictionaries) {
    return CompositeDictionary_EX(dictionaries);
}
