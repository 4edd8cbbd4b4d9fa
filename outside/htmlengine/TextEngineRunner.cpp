/*
 * Runs the text engine, a separate program, once for each piece of text to translate.
 * textEngineFromPathPlist finds the program and its style file through a path plist; the caller
 * then adds the style number and the work folder before building a TextEngineRunner. Each
 * translate call passes the text in one work file, starts the engine, waits for it and joins the
 * sentences it wrote to a second file. Failures are thrown as EngineError.
 */
#include "outside/htmlengine/TextEngineRunner.h"

#include "outside/htmlengine/HtmlTranslation.h"
#include "platform/MacJapaneseFolding.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <vector>

extern char** environ;

namespace htmlengine {

namespace {

// An empty value counts as absent, since it would otherwise be resolved as a path.
std::string required(const platform::PlistValue& dict, const char* key, const std::string& file) {
    const auto value = dict.stringAt(key);
    if (!value || value->empty()) throw EngineError(file + ": no \"" + key + "\"");
    return *value;
}

// Waits for the program to end and gives its exit code, or -1 if a signal ended it. argv[0] must
// be a path, as posix_spawn does not search PATH.
int run(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Our own standard output carries the progress lines, so what the engine prints must not get
    // in between.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw EngineError("cannot start " + argv[0]);
    int status = 0;
    // A signal can interrupt the wait while the engine is still running, so EINTR only means
    // waiting again.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) throw EngineError("lost " + argv[0]);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A work file that goes with the run.
class WorkFile {
public:
    WorkFile(const std::filesystem::path& folder, const char* suffix)
        : file_(platform::makeTempFileIn(folder, "htmlengine-", suffix)) {
        ::close(file_.fd);
    }
    ~WorkFile() {
        // The error code overload keeps remove from throwing, which a destructor must not do, also
        // while an exception is passing through.
        std::error_code ignored;
        std::filesystem::remove(file_.path, ignored);
    }
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;
    const std::filesystem::path& path() const { return file_.path; }

private:
    platform::TempFile file_;
};

}  // namespace

TextEngineSetup textEngineFromPathPlist(const std::string& pathPlistWithoutExtension, bool japaneseToEnglish) {
    if (pathPlistWithoutExtension.empty()) throw EngineError("no \"WTTranslationStylePath\" in the parameters");
    const std::filesystem::path file = platform::resolveInstallPath(pathPlistWithoutExtension + ".plist");
    const std::optional<platform::PlistValue> plist = platform::tryReadPlistFile(file);
    if (!plist || !plist->isDict()) throw EngineError(file.string() + ": cannot read the path plist");
    const platform::PlistValue* modules = plist->find("ModulePath");
    if (!modules || !modules->isDict()) throw EngineError(file.string() + ": no \"ModulePath\"");
    TextEngineSetup setup;
    setup.engine = platform::resolveInstallPath(
        required(*modules, japaneseToEnglish ? "PathTJModule" : "PathTEModule", file.string()));
    setup.stylePlist = platform::resolveInstallPath(required(*plist, "TranslationStylePath", file.string()) + ".plist");
    // Until the suite manager has written the user's style file, the installed one of that name
    // beside the path plist serves.
    std::error_code ec;
    // With the error code a missing file simply answers false. If there is no installed file
    // either, the user's path stays in the setup.
    if (!std::filesystem::is_regular_file(setup.stylePlist, ec)) {
        const std::filesystem::path seed = file.parent_path() / setup.stylePlist.filename();
        if (std::filesystem::is_regular_file(seed, ec)) setup.stylePlist = seed;
    }
    // The engine picks its own edition's path plist by a switch, not by name.
    setup.medical = std::filesystem::path(pathPlistWithoutExtension).filename() == "HesperonPath";
    return setup;
}

TextEngineRunner::TextEngineRunner(TextEngineSetup setup) : setup_(std::move(setup)) {}

// Both work files are removed on every way out, including the throws below.
std::string TextEngineRunner::translate(const std::string& utf8Text) {
    const WorkFile source(setup_.workFolder, ".txt");
    const WorkFile result(setup_.workFolder, ".plist");
    {
        const std::string sjis = platform::macjapanese::engineBytesFromUtf8(utf8Text);
        std::ofstream out(source.path(), std::ios::binary | std::ios::trunc);
        out.write(sjis.data(), std::streamsize(sjis.size()));
        if (!out) throw EngineError(source.path().string() + ": cannot write");
    }
    std::vector<std::string> argv{setup_.engine.string()};
    if (setup_.medical) argv.push_back("-m");
    argv.insert(argv.end(), {"-i", setup_.stylePlist.string(), "-s", std::to_string(setup_.style), "-e",
                             source.path().string(), "-r", result.path().string()});
    const int status = run(argv);
    // Catches a crash too, which run reports as -1.
    if (status != 0) throw EngineError(setup_.engine.string() + " ended with status " + std::to_string(status));
    const std::optional<platform::PlistValue> plist = platform::tryReadPlistFile(result.path());
    const platform::PlistArray* sentences = plist ? plist->arrayAt("Sentence") : nullptr;
    if (!sentences) throw EngineError(result.path().string() + ": the engine wrote no sentences");
    std::string translation;
    for (const platform::PlistValue& sentence : *sentences) {
        // "Hello." followed by "World" becomes "Hello. World". No space is added if the text so
        // far does not end in ASCII punctuation or the next sentence starts with Japanese.
        const std::string rst = sentence.stringAt("Rst").value_or("");
        // English that comes back as it went keeps a space between its sentences.
        if (!translation.empty() && !rst.empty() && std::isalnum(static_cast<unsigned char>(rst.front())) &&
            std::ispunct(static_cast<unsigned char>(translation.back())))
            translation += ' ';
        translation += rst;
    }
    return translation;
}

}  // namespace htmlengine
