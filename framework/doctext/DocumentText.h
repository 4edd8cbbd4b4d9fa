// The text of a document, as the engine reads it: Mac Japanese (Shift-JIS) bytes, lines
// ending in a line feed. Characters that Mac Japanese cannot hold are folded to their nearest
// equivalents (see platform/MacJapaneseFolding.h).
#pragma once

#include <string>
#include <string_view>

// Word: a Word 97-2003 document; WordXml: a ZIP package, as a Word 2007 (".docx") document is.
enum class DocumentKind { PlainText, Rtf, Pdf, Word, WordXml };

// What the document is, by its first bytes (the extension may say nothing, or lie).
DocumentKind documentKind(std::string_view firstBytes);

// The text of an RTF document: groups that hold no text (font and colour tables, pictures,
// field instructions, ...) are left out, paragraph and line breaks become line feeds.
std::string rtfToText(std::string_view rtf);

// The text of every page of a PDF file, pages separated by a line feed. Throws
// std::runtime_error naming the file when it is no readable PDF.
std::string pdfToText(const std::string& path);

// The text of a Word 97-2003 document through the antiword tool. Throws std::runtime_error
// naming the file when the tool cannot read it.
std::string wordToText(const std::string& path);

// The text of a Word 2007 (".docx") document, a paragraph a line, read from the package's
// document part as the format lays it out (WordXmlText.cpp). Throws std::runtime_error naming
// the file when it is no such document (a ZIP package without a document part, among others).
std::string wordXmlToText(const std::string& path);
