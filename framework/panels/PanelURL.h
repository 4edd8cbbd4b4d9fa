// Addresses made from a template and the user's words, as the search panels open them.
#pragma once

#include <QString>

// The address percent-escaped as UTF-8 for use as a URL: characters that may not stand in
// one (spaces, quotes, non-ASCII, a '%' that starts no escape ...) are escaped, the others
// stay, so the address keeps its parts.
QString escapeURLForUse(const QString& address);
