// A subsystem using the one below it: as the layers have it.
#include "engine/tokens/Lexer.h"
