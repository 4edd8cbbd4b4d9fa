#include "platform/messaging/EventPort.h"
#include "platform/messaging/ProcessRegistry.h"

#include "MessagingTestSupport.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace messaging;
namespace fs = std::filesystem;

namespace {

// A child that just waits until it is killed.
pid_t startSleepingChild() {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::pause();
        ::_exit(0);
    }
    return pid;
}

void endChild(pid_t pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

void writeEntry(pid_t pid, const char* creator, std::int64_t started) {
    platform::PlistValue entry;
    entry["PID"] = std::int64_t(pid);
    entry["Creator"] = creator;
    entry["Type"] = "APPL";
    entry["Name"] = "Forged";
    entry["Started"] = started;
    platform::writePlistFile(ProcessRegistry::directory() / (std::to_string(pid) + ".plist"), entry);
}

}  // namespace

TEST(ProcessRegistry, PortRegistersAndFindsByCreator) {
    messagingTestApplication();
    PrivateRuntimeFolder runtime;
    EXPECT_FALSE(ProcessRegistry::find(fourCC("mTE8")));
    {
        EventPort port(fourCC("mTE8"), typeApplication, QStringLiteral("Editor"));
        ASSERT_TRUE(port.isOpen()) << port.errorString().toStdString();
        EventPort second(fourCC("zTL7"));
        EXPECT_FALSE(second.isOpen());

        const auto found = ProcessRegistry::find(fourCC("mTE8"));
        ASSERT_TRUE(found);
        EXPECT_EQ(found->pid, ::getpid());
        EXPECT_EQ(found->name, QStringLiteral("Editor"));
        EXPECT_TRUE(fs::exists(found->socket));
        EXPECT_EQ(fs::status(found->socket).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
        EXPECT_FALSE(ProcessRegistry::find(fourCC("mTE8"), fourCC("TEXT")));
        EXPECT_FALSE(ProcessRegistry::find(fourCC("zTE8")));
        EXPECT_TRUE(ProcessRegistry::lookup(::getpid()));
        EXPECT_EQ(EventPort::current(), &port);
    }
    EXPECT_FALSE(ProcessRegistry::find(fourCC("mTE8")));
    EXPECT_EQ(EventPort::current(), nullptr);
}

TEST(ProcessRegistry, StaleEntriesAreIgnoredAndRemoved) {
    PrivateRuntimeFolder runtime;
    // A process that has ended.
    const pid_t gone = startSleepingChild();
    const std::uint64_t goneStart = *ProcessRegistry::processStartTime(gone);
    endChild(gone);
    writeEntry(gone, "zTL7", std::int64_t(goneStart));
    // A live process, but the entry is of an earlier one that had the same id.
    const pid_t reused = startSleepingChild();
    const std::uint64_t reusedStart = *ProcessRegistry::processStartTime(reused);
    writeEntry(reused, "zTL7", std::int64_t(reusedStart) - 100);
    const fs::path socket = ProcessRegistry::socketPath(gone, goneStart);
    { std::ofstream(socket) << ""; }

    EXPECT_FALSE(ProcessRegistry::find(fourCC("zTL7")));
    EXPECT_FALSE(fs::exists(ProcessRegistry::directory() / (std::to_string(gone) + ".plist")));
    EXPECT_FALSE(fs::exists(ProcessRegistry::directory() / (std::to_string(reused) + ".plist")));
    EXPECT_FALSE(fs::exists(socket));

    // The same entry with the right start time is the live process.
    writeEntry(reused, "zTL7", std::int64_t(reusedStart));
    const auto live = ProcessRegistry::find(fourCC("zTL7"));
    ASSERT_TRUE(live);
    EXPECT_EQ(live->pid, reused);
    endChild(reused);
    EXPECT_FALSE(ProcessRegistry::lookup(reused));

    // Rubbish in the folder is no entry.
    { std::ofstream(ProcessRegistry::directory() / "123.plist") << "not a plist"; }
    { std::ofstream(ProcessRegistry::directory() / "notes.txt") << "x"; }
    EXPECT_TRUE(ProcessRegistry::list().empty());
}

TEST(ProcessRegistry, WaitsForALateRegistrationWithoutBlockingTheLoop) {
    messagingTestApplication();
    PrivateRuntimeFolder runtime;
    const LaunchPolling quick{std::chrono::milliseconds(20), 50};

    // Nobody comes: nothing, once the looks have run out.
    EXPECT_FALSE(waitForRegistration(fourCC("zTL7"), typeApplication, {std::chrono::milliseconds(20), 5}));

    // The port opens on the event loop while the wait goes on, so the loop kept running.
    std::unique_ptr<EventPort> port;
    QTimer::singleShot(60, [&] { port = std::make_unique<EventPort>(fourCC("zTL7")); });
    const auto found = waitForRegistration(fourCC("zTL7"), typeApplication, quick);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->pid, ::getpid());

    // The asynchronous form answers at once for a running process, and never after its
    // context is gone.
    bool answered = false;
    whenRegistered(fourCC("zTL7"), typeApplication, nullptr, [&](auto p) { answered = p.has_value(); }, quick);
    EXPECT_TRUE(answered);
    int calls = 0;
    const LaunchPolling few{std::chrono::milliseconds(20), 3};
    {
        QObject context;
        whenRegistered(fourCC("nONE"), typeApplication, &context, [&](auto) { ++calls; }, few);
    }
    // The same looks begun after them run out after them.
    bool ranOut = false;
    QObject later;
    whenRegistered(fourCC("nONE"), typeApplication, &later, [&](auto p) { ranOut = !p.has_value(); }, few);
    ASSERT_TRUE(spinUntil([&] { return ranOut; }));
    EXPECT_EQ(calls, 0);
}

TEST(ProcessRegistry, TranslationServerIsFoundByItsOldNameToo) {
    messagingTestApplication();
    PrivateRuntimeFolder runtime;
    EventPort port(fourCC("zUV8"), typeApplication, QStringLiteral("Rezovarev"));
    ASSERT_TRUE(port.isOpen()) << port.errorString().toStdString();
    const auto found = ProcessRegistry::find(fourCC("ZXts"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->pid, ::getpid());
    EXPECT_EQ(found->creator, fourCC("zUV8"));
    // The alias goes one way only.
    EXPECT_FALSE(ProcessRegistry::find(fourCC("zTS8")));
    EXPECT_TRUE(creatorAnswersTo(fourCC("zTS8"), fourCC("ZXts")));
    EXPECT_FALSE(creatorAnswersTo(fourCC("ZXts"), fourCC("zUV8")));
}
