// Where the suite's installation lives on this machine, and private temporary files.
//
// The suite names its files with the fixed paths of its original installation
// ("/Library/Application Support/...", "/Applications/...", "~/Library/..."). Those resolve
// here under one installation root: $ORVANTIDE_ROOT when set, else the root chosen at build
// time. "~/" resolves under $HOME. Any other path is taken as it stands.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

std::filesystem::path installationRoot();
std::filesystem::path homeDirectory();

// Maps an installation path to this machine; paths of other forms come back unchanged.
std::filesystem::path resolveInstallPath(std::string_view path);

// True for the fixed installation prefixes that resolveInstallPath rewrites.
bool isInstallPath(std::string_view path);

// A new, empty, private (0600) file in the system's temporary directory, created with
// mkstemp. The name starts with `prefix` and ends with `suffix`. Throws std::system_error.
struct TempFile {
    std::filesystem::path path;
    int fd = -1;  // open for reading and writing; the caller closes it
};
TempFile makeTempFile(std::string_view prefix, std::string_view suffix = {});
// Same inside `directory` (beside a file that is about to be replaced, say).
TempFile makeTempFileIn(const std::filesystem::path& directory, std::string_view prefix,
                        std::string_view suffix = {});

// A private (0700) directory for the per-user runtime state of the suite (sockets, registry):
// $XDG_RUNTIME_DIR/orvantide when that is set, else <tmp>/orvantide-<uid>. Created when
// missing; refused (std::system_error) when it exists but belongs to someone else or is open
// to others.
std::filesystem::path runtimeDirectory();

}  // namespace platform
