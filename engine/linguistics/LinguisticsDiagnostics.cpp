/*
 * Defines the diagnostic buffers, empty at start, and the trace pointer.
 */
#include "engine/linguistics/LinguisticsDiagnostics.h"

char gErrBuf[kErrBufSize];
char gErrDataBuf[kErrBufSize];
std::ostream* dictlookdump = nullptr;
