// fakeengine: stands in for textengine (or another engine the suite runs as a child process)
// in tests. It follows the script named by $FAKEENGINE_SCRIPT, a plist:
//
//   "Arguments"    file to which each run appends its arguments (a plist array of arrays)
//   "Processes"    file to which each run appends its process id (a plist array), so that a
//                  test can wait for a run it expects to have been ended
//   "Chunks"       array of strings (UTF-8) or data (raw bytes), written to standard output
//                  one by one, each flushed at once
//   "ChunkDelayMs" pause before each chunk after the first
//   "Result"       plist file copied to the path that follows "-r" on the command line
//   "ExitStatus"   the exit status (default 0)
//
// A script that cannot be read, or a result that cannot be copied, ends the run with a
// message on standard error and status 2 or -4 (the engine's status for an unwritable result).
#include "platform/PropertyList.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using platform::PlistValue;

namespace {

void recordArguments(const std::string& file, const std::vector<std::string>& args) {
    platform::PlistArray runs;
    if (auto old = platform::tryReadPlistFile(file); old && old->isArray()) runs = old->array();
    platform::PlistArray run;
    for (const std::string& a : args) run.emplace_back(a);
    runs.emplace_back(std::move(run));
    platform::writePlistFile(file, PlistValue(std::move(runs)));
}

void recordProcess(const std::string& file) {
    platform::PlistArray runs;
    if (auto old = platform::tryReadPlistFile(file); old && old->isArray()) runs = old->array();
    runs.emplace_back(static_cast<std::int64_t>(::getpid()));
    platform::writePlistFile(file, PlistValue(std::move(runs)));
}

void writeChunk(const PlistValue& chunk) {
    if (chunk.isString()) std::fwrite(chunk.string().data(), 1, chunk.string().size(), stdout);
    else if (chunk.type() == PlistValue::Type::Data) std::fwrite(chunk.data().data(), 1, chunk.data().size(), stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const char* scriptFile = std::getenv("FAKEENGINE_SCRIPT");
    if (!scriptFile) {
        std::fprintf(stderr, "fakeengine: no script ($FAKEENGINE_SCRIPT)\n");
        return 2;
    }
    PlistValue script;
    try {
        script = platform::readPlistFile(scriptFile);
        if (auto file = script.stringAt("Arguments")) recordArguments(*file, args);
        if (auto file = script.stringAt("Processes")) recordProcess(*file);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fakeengine: %s\n", e.what());
        return 2;
    }

    if (const platform::PlistArray* chunks = script.arrayAt("Chunks")) {
        const auto delay = std::chrono::milliseconds(script.integerAt("ChunkDelayMs").value_or(0));
        for (std::size_t i = 0; i < chunks->size(); ++i) {
            if (i > 0 && delay.count() > 0) std::this_thread::sleep_for(delay);
            writeChunk((*chunks)[i]);
        }
    }

    if (auto result = script.stringAt("Result")) {
        std::string target;
        for (std::size_t i = 0; i + 1 < args.size(); ++i)
            if (args[i] == "-r") target = args[i + 1];
        if (!target.empty()) {
            std::error_code ec;
            fs::copy_file(*result, target, fs::copy_options::overwrite_existing, ec);
            if (ec) {
                std::fprintf(stderr, "fakeengine: cannot copy %s to %s: %s\n", result->c_str(), target.c_str(),
                             ec.message().c_str());
                return -4;
            }
        }
    }
    return int(script.integerAt("ExitStatus").value_or(0));
}
