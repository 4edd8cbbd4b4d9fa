// String clean-up shared by the panels and the feed reader.
#pragma once

#include <QString>

// The text without white space at either end.
QString trimWhitespace(const QString& text);
// The text with its markup tags taken out: each tag that closes back to plain text leaves one
// blank. A ">" that closes no tag is kept as text.
QString trimHTML(const QString& text);
