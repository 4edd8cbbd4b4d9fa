// Numbers read from the start of a text, as the tools read typed and stored values: leading
// blanks, then the longest number there; 0 when the text does not begin with one.
#pragma once

#include <QString>

namespace handkit {

int intValue(const QString& text);
double doubleValue(const QString& text);

}  // namespace handkit
