// Pieces of approximate translation-memory matching, open for tests.
#pragma once

#include "engine/linguistics/Extent.h"

#include <string>
#include <vector>

// The single-byte punctuation marks that approximate matching removes or ignores.
bool IsPunctuationMark(char c);

// Takes away the marks (and white space) around the text, or, when it does not begin with a
// mark, puts it in double quotes; reports the bytes taken away at the start and the end.
void add_or_removePunctuationMarks(std::string& text, unsigned long* lead, unsigned long* trail);

// Spans found in a text with `lead` bytes taken away at the start, mapped back to the key.
void AdjustExtents(std::vector<EXTENT>& spans, unsigned long lead);
