// Rewriting views of dictionaries and the composite over them.
#pragma once

#include "engine/linguistics/Dictionary_EX.h"

#include <vector>

// A composite whose members are rewriting views of the given dictionaries, in their order.
Dictionary_EX mkRewritingCompositeDictionary(const std::vector<Dictionary_EX>& dictionaries);
