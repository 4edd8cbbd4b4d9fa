// Reading the source text of a job: plain text files directly, word-processor and PDF files
// through the outside document converter first.
#pragma once

#include <string>

// How a source file is read, by its extension.
enum class SourceKind { Direct = 0, Rtf = 2, Word = 3, Pdf = 4 };

// The kind of `path`: no extension or "txt" reads directly; "rtf", "rtfd", "doc", "pdf" are
// converted; any other extension keeps the kind of the previous source on the command line.
SourceKind sourceKindOf(const std::string& path, SourceKind previous);

// The byte rewrites of a source text: line feeds to carriage returns, tabs and Mac Roman
// blanks, dashes and curly quotes to ASCII, Greek letters to Latin look-alikes. Every rewrite
// keeps the length, and the second byte of a double-byte character is never touched.
void rewriteSourceBytes(std::string& text);

// Reads the whole file into `text`, rewritten, up to its first NUL byte. False when the file
// cannot be opened or read.
bool readTextFile(const std::string& path, std::string& text);

// Installation paths of the document converter.
inline constexpr const char* medicalNXV2Text = "/Applications/Hesperon.localized/Contents/Resources/NXV2text";
inline constexpr const char* zelkNXV2Text = "/Applications/ZelkoEiwa.localized/Contents/Resources/NXV2text";

// Runs the converter on `source`, writing into a new private temporary file whose path goes
// to `tempFile`. False (after printing why, the temporary file removed) when the converter
// could not run or failed.
bool convertToTextFile(const std::string& converter, const std::string& source, std::string& tempFile);
