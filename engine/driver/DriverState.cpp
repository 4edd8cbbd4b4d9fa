/*
 * Defines the job state shared by the driver and the functions that write its lines. Lines are
 * written by length, so text may contain zero bytes or percent signs; the job's lines go to
 * standard output, a dictionary fault to standard error.
 */
#include "engine/driver/DriverState.h"

#include <cstdio>

DriverState gDriver;

void printLine(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

bool reportDictionaryFault(const VadoreIF& engine) {
    // An empty fault text means that no damaged file was met.
    const std::string& fault = engine.DictionaryFault();
    if (fault.empty()) return false;
    std::fprintf(stderr, "textengine: %s\n", fault.c_str());
    return true;
}

void printBracketedLine(std::string_view tag, std::string_view text) {
    std::fwrite(tag.data(), 1, tag.size(), stdout);
    std::fputc('[', stdout);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputs("]\n", stdout);
    std::fflush(stdout);
}

void printBracketedLine(std::string_view tag, const SourceText& text) {
    std::fwrite(tag.data(), 1, tag.size(), stdout);
    std::fputc('[', stdout);
    text.writeTo(stdout);
    std::fputs("]\n", stdout);
    std::fflush(stdout);
}
