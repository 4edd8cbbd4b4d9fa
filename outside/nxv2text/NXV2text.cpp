// NXV2text <document> <text file>: writes the text of a plain-text, RTF (or RTFD bundle),
// PDF or Word (97-2003 or 2007) document into the text file as Mac Japanese. Exit status 0
// when it did.
#include "framework/doctext/DocumentText.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

namespace {

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path.string() + ": cannot be read");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string documentText(std::filesystem::path source) {
    // An RTFD document is a folder holding its text as TXT.rtf.
    if (std::filesystem::is_directory(source)) source /= "TXT.rtf";
    std::string bytes = readAll(source);
    switch (documentKind(bytes)) {
    case DocumentKind::Rtf: return rtfToText(bytes);
    case DocumentKind::Pdf: return pdfToText(source.string());
    case DocumentKind::Word: return wordToText(source.string());
    case DocumentKind::WordXml: return wordXmlToText(source.string());
    case DocumentKind::PlainText: break;
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: NXV2text <document> <text file>\n";
        return 2;
    }
    try {
        std::string text = documentText(argv[1]);
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        if (!out.write(text.data(), static_cast<std::streamsize>(text.size())) || !out.flush()) {
            std::cerr << "NXV2text: " << argv[2] << ": cannot be written\n";
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "NXV2text: " << e.what() << '\n';
        return 1;
    }
}
