/*
 * Starts the textengine program as a child process, collects what it prints and how it ended, and
 * gives tests a scratch directory for its files. runTextEngine builds the environment and
 * arguments, reads standard output through a pipe until end of file or the deadline, reaps the
 * child, and only then reads standard error back from its temporary file. EngineRun::lines splits
 * the collected output on request. ScratchDir makes its directory on construction and removes it
 * with its contents on destruction.
 */
#include "TextEngineRun.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <cstdlib>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

std::vector<std::string> EngineRun::lines() const {
    std::vector<std::string> result;
    std::istringstream in(output);
    // Blank lines in the middle are kept, but a final line feed adds no empty last line:
    // "a\n\nb\n" gives "a", "", "b".
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

EngineRun runTextEngine(const std::vector<std::string>& args, const std::map<std::string, std::string>& environment,
                        int secondsAllowed) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        // An inherited variable that the caller also names is left out, so the child does not get
        // two entries for it.
        if (!environment.count(entry.substr(0, entry.find('=')))) env.push_back(entry);
    }
    for (auto& [k, v] : environment) env.push_back(k + "=" + v);
    std::vector<char*> envp, argv;
    // envp and argv point into the strings themselves, so both string vectors must be complete
    // before their pointers are taken.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStrings{TEXTENGINE_PATH};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    for (auto& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // Standard error goes to a file, so that neither pipe can fill while the other is read.
    char errorsPath[] = "/tmp/textengine-errors-XXXXXX";
    int errorsFd = ::mkstemp(errorsPath);
    if (errorsFd < 0) throw std::runtime_error("mkstemp");
    posix_spawn_file_actions_adddup2(&actions, errorsFd, STDERR_FILENO);
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, TEXTENGINE_PATH, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) throw std::runtime_error("cannot start textengine");
    EngineRun run;
    char buffer[4096];
    // A job that waits for ever (on a FIFO named for a file, say) fails its test instead of
    // holding the whole run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(secondsAllowed);
    for (;;) {
        // Worked out anew on each pass, so output that trickles in does not extend the limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{fds[0], POLLIN, 0};
        // A negative timeout would make poll wait without end, so once no time is left 0 stands in
        // for its timeout result.
        const int waited = left.count() > 0 ? ::poll(&ready, 1, int(left.count())) : 0;
        if (waited < 0 && errno == EINTR) continue;
        if (waited == 0) {
            ::kill(pid, SIGKILL);
            break;
        }
        ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        run.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream errors(errorsPath, std::ios::binary);
    run.errors.assign(std::istreambuf_iterator<char>(errors), {});
    ::close(errorsFd);
    ::unlink(errorsPath);
    return run;
}

ScratchDir::ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "textengine-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in tmpl, so path_ is set after the call.
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
    path_ = tmpl;
}

ScratchDir::~ScratchDir() {
    // With an error code, remove_all reports a failed removal there instead of throwing from the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string ScratchDir::file(const std::string& name, const std::string& content) const {
    std::string p = (path_ / name).string();
    std::ofstream(p, std::ios::binary) << content;
    return p;
}

std::string sampleStylePlist() {
    const char* root = std::getenv("ORVANTIDE_ROOT");
    return std::string(root ? root : "") + "/Library/Application Support/Orvantide/Hesperon/TranslationStyle.plist";
}
