// Which words end a phrase and which are commas, read from the single-word cells before
// parsing; the graph builder's comma penalty looks at them.
#pragma once

#include <cstddef>

class Sentence;

// Fills the sentence's boundary bits (one per word, plus the end of the sentence, always set)
// and comma bits (one per word), one byte per bit.
void PreloadCommaPenaltyInfo(Sentence* sentence);
