// Thrown when a sentence runs over a time or size limit of parsing; the translator catches it
// and tries the sentence again at a faster speed level.
#pragma once

struct HitLimitException {};
