// The engine's base reaching up into the framework: against the layers.
#include "framework/services/Registry.h"
