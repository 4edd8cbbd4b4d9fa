// The engine's option record, from which every translation chain is built.
#pragma once

#include "engine/driver/DictionaryServices.h"
#include "engine/parser/DictType.h"
#include "engine/transfer/BasicTranslationOptions.h"

// The engine's one option record.
extern BasicTranslationOptions gOptions;
