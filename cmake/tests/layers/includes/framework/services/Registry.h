// The framework using the engine: as the layers have it.
#include "engine/linguistics/Words.h"
