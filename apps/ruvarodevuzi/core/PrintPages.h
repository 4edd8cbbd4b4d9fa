// What the document prints: the HTML print page (source and translation side by side, in the
// print font) and the text print of one of three selections. The page is made from the
// editor's string table ("HTML header" takes the font's point size, then its name; "HTML
// left", "HTML center", "HTML right" frame each row; "HTML footer" ends it).
//
//   const QString page = printpage::htmlPage(rows, prefs.printFontInfo(), localize);
//   printpage::writeHtmlPage(doc.printPath(), page);     // Shift-JIS, replaced atomically
//   printpage::textPrint(rows, 2);                      // the sources, each with an empty line
#pragma once

#include <QFont>
#include <QString>

#include <functional>

class SentenceArray;

namespace printpage {

// The print types: the tags of the print command.
enum PrintType { HtmlPage = 0, SourceAndResult = 1, SourceOnly = 2, ResultOnly = 3 };

// The header format with its two places filled: the first "%f" (with optional precision,
// "%.1f") by the point size, the first "%@" by the font name; "%%" is a percent sign.
QString headerOf(const QString& format, double pointSize, const QString& fontName);

// The print page of the rows. Row texts are put in as text (escaped), an empty one as a single
// space so that its cell keeps its place.
QString htmlPage(const SentenceArray& rows, const QFont& font, const std::function<QString(const QString&)>& localize);

// For every row its source (types 1 and 2) and its result (types 1 and 3), each followed by a
// line break, then one more line break.
QString textPrint(const SentenceArray& rows, int printType);

// Writes the page in Shift-JIS (characters without a Shift-JIS form replaced), replacing the
// file as a whole; false when it could not be written.
bool writeHtmlPage(const QString& path, const QString& page);

}  // namespace printpage
