/*
 * Gives the tests their surroundings: the sample resources, a fake transport with canned replies,
 * a log capture and a real service process. Each helper object sets something up in its
 * constructor and takes it down in its destructor, so its scope in a test marks how long the
 * setting holds. StandInService starts a Python child, reads the port from its first output line,
 * and stops the child before deleting its storage folder.
 */
#include "TestSupport.h"

#include "translate/client/TranslateResources.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace translate::testing {

namespace {

// Every test reads the resources of the sample installation, from the source tree.
struct TestResources : ::testing::Environment {
    void SetUp() override {
        setResourceFolder(ORVANTIDE_TRANSLATE_RESOURCES);
    }
};
// The initializer registers the environment before main runs, and the variable exists only for
// that. GoogleTest takes ownership, so it must not be deleted here.
[[maybe_unused]] auto* const registered = ::testing::AddGlobalTestEnvironment(new TestResources);

}  // namespace

// The transport is shared: the client uses it for requests, while the fake keeps its own pointer
// to queue replies and look at what was sent.
FakeService::FakeService() : transport_(std::make_shared<RecordingTransport>()) {
    ServiceSettings settings;
    settings.serviceAddress = "https://service.test";
    setServiceSettings(settings);
    setSoapTransport(transport_);
}

FakeService::~FakeService() { setSoapTransport(nullptr); }

// Texts are inserted unescaped, so a caller that passes markup must escape it first.
std::string FakeService::envelope(const std::string& operation,
                                  const std::vector<std::pair<std::string, std::string>>& elements) {
    std::string e = "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/"
                    "soap-envelope\"><soap:Body><" +
                    operation + "Response xmlns=\"urn:test\">";
    for (const auto& [name, text] : elements) e += "<" + name + ">" + text + "</" + name + ">";
    return e + "</" + operation + "Response></soap:Body></soap:Envelope>";
}

// The sink holds a pointer to this object, so it must stay in place while installed. Nested
// captures must end in reverse order for the right sink to return.
LogCapture::LogCapture() {
    previous_ = setServiceLogSink([this](std::string_view line) { lines.emplace_back(line); });
}

LogCapture::~LogCapture() { setServiceLogSink(previous_); }

// A file that cannot be opened gives an empty string, just like an empty file.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

StandInService::StandInService(const std::filesystem::path& canned) {
    std::string pattern = (std::filesystem::temp_directory_path() / "soapservice-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
    storage_ = pattern;

    int out[2];
    if (::pipe(out) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
    std::vector<std::string> args = {ORVANTIDE_PYTHON, "-B", ORVANTIDE_SOAPSERVICE, "--storage", storage_.string()};
    if (!canned.empty()) {
        args.push_back("--canned");
        args.push_back(canned.string());
    }
    // The pointers refer to the strings in args, which must not change or go away before execv.
    // The closing null marks the end of the list.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // If execv fails, _exit ends the child without running the parent's exit handlers. The parent
    // closes its own write end, so a dead child shows up as end of file and not as a full wait.
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    if (pid_ < 0) {
        ::close(out[0]);
        throw std::system_error(errno, std::generic_category(), "fork");
    }
    // Wait (bounded) for the service to say where it listens; a machine busy with a parallel build can take
    // tens of seconds to start a Python program.
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        // The short poll lets the loop look at the deadline again, and the line is gathered piece
        // by piece because a read may return only part of it.
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) continue;
        char buffer[64];
        ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        line.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    if (line.rfind("PORT ", 0) == 0) port_ = std::atoi(line.c_str() + 5);
    // A constructor that throws gets no destructor call, so the child is ended and reaped here.
    // "PORT 8123" gives 8123; other text leaves the port unset.
    if (port_ <= 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        throw std::runtime_error("the stand-in service did not start");
    }
}

// Waiting for the child first means it no longer writes to the folder being removed. The error
// code overload keeps a failed removal from throwing out of the destructor.
StandInService::~StandInService() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(storage_, ec);
}

ServiceSettings StandInService::settings() const {
    ServiceSettings s;
    s.serviceAddress = address();
    s.siteURL = address() + "/";
    s.timeoutSeconds = 10;
    s.connectTimeoutSeconds = 5;
    return s;
}

}  // namespace translate::testing
