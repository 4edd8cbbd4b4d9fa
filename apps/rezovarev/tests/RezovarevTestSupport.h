// What the translation server's tests share: the application object, a private home and
// runtime folder, and a controller on an event port set up from a path plist of the test's
// own, whose engines are a scripted stand-in that records how it was run.
#pragma once

#include "apps/rezovarev/RezovarevEvents.h"
#include "apps/rezovarev/core/TSAppController.h"

#include "framework/services/ZelkoPath.h"
#include "framework/services/ZelkoStyle.h"
#include "platform/MacJapanese.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"
#include "platform/messaging/EventPort.h"
#include "platform/messaging/ProcessRegistry.h"

#include "framework/services/tests/TestSupport.h"
#include "platform/messaging/tests/MessagingTestSupport.h"

#include "platform/testing/support/FileBytes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace rztest {

using ::ScopedEnv;
using ::spinUntil;

// The server's logic needs no widgets; the program of its progress panel's tests makes the
// object a QApplication (ORVANTIDE_TEST_WIDGETS).
inline QCoreApplication* application() { return &testsupport::testApplication<QCoreApplication>(); }

// Converts UTF-8 to the Mac Japanese bytes that text payloads and replies carry. The QByteArray
// copies them, so the result outlives the local encoding object.
inline QByteArray sjis(const std::string& utf8) {
    const auto e = platform::macjapanese::fromUtf8(utf8);
    return QByteArray(e.bytes.data(), qsizetype(e.bytes.size()));
}

// Copies the code units as they lie in memory, two bytes each and without a byte order mark, so
// u"x.txt" gives 10 bytes. They are little-endian because the host is.
inline QByteArray utf16le(const std::u16string& text) {
    return QByteArray(reinterpret_cast<const char*>(text.data()), qsizetype(text.size() * 2));
}

using testsupport::readAll;
using testsupport::writeAll;

// The status of a status or list reply; nothing when the reply has no direct object.
inline std::optional<int> replyStatus(const messaging::AppleEvent& reply) {
    const auto* d = reply.param(messaging::keyDirectObject);
    if (!d) return std::nullopt;
    if (d->type() == messaging::typeList) return d->items().at(0).toInteger();
    return d->toInteger();
}
// The text of a list reply.
inline QByteArray replyText(const messaging::AppleEvent& reply) {
    const auto* d = reply.param(messaging::keyDirectObject);
    // The marker keeps a reply with no text, such as a bare status, apart from a list whose text
    // is empty.
    return d && d->type() == messaging::typeList && d->items().size() == 2 ? d->items()[1].bytes() : QByteArray("<none>");
}

// A child that waits until it is ended: another process to hold a lock.
class OtherProcess {
public:
    OtherProcess() {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::pause();
            ::_exit(0);
        }
        messaging::ProcessRegistry::processStartTime(pid_);
    }
    ~OtherProcess() { end(); }
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;
    pid_t pid() const { return pid_; }
    // Registers the child as an application with that signature and name.
    void registerAs(const char* creator, const char* name) const {
        // Written straight into the registry folder as <pid>.plist, since the child itself only
        // pauses. The start time is read from the running process and dereferenced unchecked, so
        // call this before end().
        platform::PlistValue entry;
        entry["PID"] = std::int64_t(pid_);
        entry["Creator"] = creator;
        entry["Type"] = "APPL";
        entry["Name"] = name;
        entry["Started"] = std::int64_t(*messaging::ProcessRegistry::processStartTime(pid_));
        platform::writePlistFile(messaging::ProcessRegistry::directory() / (std::to_string(pid_) + ".plist"), entry);
    }
    // Kills the child and also reaps it: without waitpid it would stay a zombie whose pid still
    // exists, and a lock holder could still look alive. Setting pid_ to -1 makes the destructor's
    // second call do nothing. The guard also covers a failed fork, where kill(-1) would signal
    // every process the user may reach.
    void end() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

// The server's controller on this process's event port, with engines that record their
// command line and source, give scratch()/"result.plist" as their result when that exists, and
// wait while scratch()/"hold" exists.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        application();
        ASSERT_TRUE(scratch_.isValid());
        stylePlist_ = platform::readPlistFile(platform::resolveInstallPath(
            "/Library/Application Support/Orvantide/Hesperon/OrvantideStyle2014.plist"));
        writeEngine("engineEJ");
        writeEngine("engineJE");
        // Starts from the installed path plist and redirects only the two engines and the style.
        // Both plists stay in memory, so a test can change them before start() writes them out.
        pathPlist_ = platform::readPlistFile(platform::resolveInstallPath(std::string(kZelkoMedicalPathPlist) + ".plist"));
        pathPlist_["ModulePath"]["PathTEModule"] = path("engineEJ").toStdString();
        pathPlist_["ModulePath"]["PathTJModule"] = path("engineJE").toStdString();
        // Given without its extension; writeStyle() writes the same path with ".plist" added.
        pathPlist_["TranslationStylePath"] = path("Style").toStdString();
        writeAll(path("Entity.plist"), QByteArray::fromStdString(platform::toXmlPlist(entityTable())));
    }

    void TearDown() override {
        // The port goes first, because its events were registered against the controller and must
        // not reach one already destroyed.
        port_.reset();
        controller_.reset();
    }

    // Starts the server with the path plist and style as the test left them.
    void start(const QString& settingsPlist = {}) {
        // The files have to be on disk before the controller is built, as it receives only their
        // paths. A test therefore edits stylePlist_ and pathPlist_ before this call; later style
        // changes need writeStyle().
        writeStyle();
        platform::writePlistFile(path("HesperonPaths.plist").toStdString(), pathPlist_);
        controller_ = std::make_unique<TSAppController>(TSResources{path("HesperonPaths"), path("Entity.plist"), settingsPlist});
        controller_->applicationDidFinishLaunching();
        // Set after launching has finished, so the counters take in only what the requests of a
        // test cause.
        controller_->setStyleAlert([this] { ++alerts_; });
        controller_->setQuitHandler([this] { ++quits_; });
        port_ = std::make_unique<messaging::EventPort>(messaging::fourCC("zUV8"), messaging::typeApplication,
                                                       QStringLiteral("Rezovarev"));
        ASSERT_TRUE(port_->isOpen()) << port_->errorString().toStdString();
        registerRezovarevEvents(*port_, *controller_);
    }

    // Dispatches directly on the port and returns its reply, with no second process involved.
    // Passing the pid of an OtherProcess as sender lets a test play another client, for example
    // one that holds the office lock. The id must be a valid four-character code, since the
    // conversion is dereferenced unchecked.
    messaging::AppleEvent request(const char* id, std::optional<messaging::Descriptor> payload = std::nullopt,
                                  pid_t sender = ::getpid()) {
        messaging::AppleEvent e;
        e.eventClass = kRezovarevEventClass;
        e.eventID = *messaging::fourCCFromText(QString::fromLatin1(id));
        if (payload) e.setParam(messaging::keyDirectObject, *payload);
        e.senderPid = sender;
        return port_->dispatch(e);
    }

    static std::optional<int> status(const messaging::AppleEvent& reply) { return replyStatus(reply); }
    static QByteArray text(const messaging::AppleEvent& reply) { return replyText(reply); }

    void writeStyle() { platform::writePlistFile(path("Style.plist").toStdString(), stylePlist_); }

    QString path(const QString& name) const { return scratch_.path() + "/" + name; }
    // Entry 0 is the engine's own path, so the arguments count from 1: with -m -i <style> -s
    // <number>, the style file is entry 3 and its number entry 5. The script ends each line with a
    // newline, which leaves one empty last piece to drop.
    QStringList engineArguments() const {
        QStringList lines = QString::fromUtf8(readAll(path("args.txt"))).split('\n');
        if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
        return lines;
    }
    QByteArray engineSource() const { return readAll(path("source.bin")); }
    // The result stays in place for all later runs until it is replaced; without it the engine
    // exits with 0 but writes nothing.
    void giveResult(const platform::PlistValue& result) {
        platform::writePlistFile(path("result.plist").toStdString(), result);
    }
    static platform::PlistValue sentences(std::initializer_list<std::pair<const char*, const char*>> hdAndRst) {
        platform::PlistArray items;
        for (const auto& [hd, rst] : hdAndRst) {
            platform::PlistValue s;
            // A null pointer leaves the key out, while "" writes it with an empty value, so tests
            // can give either form.
            if (hd) s["Hd"] = hd;
            if (rst) s["Rst"] = rst;
            items.push_back(s);
        }
        platform::PlistValue plist;
        plist["Sentence"] = items;
        return plist;
    }

    static platform::PlistValue entityTable() {
        platform::PlistArray rows;
        for (const auto& [entity, character] : {std::pair{"&lt;", "<"}, {"&amp;", "&"}, {"&gt;", ">"}}) {
            platform::PlistValue row;
            row["entity"] = entity;
            row["character"] = character;
            rows.push_back(row);
        }
        platform::PlistValue plist;
        plist["Entity"] = rows;
        return plist;
    }

    // The order of these members matters: the ScopedEnv initializers below read the folders'
    // paths, so the folders must be built first. Destruction runs in reverse, so the folders
    // outlast the variables that name them.
    QTemporaryDir scratch_;
    QTemporaryDir home_;
    QTemporaryDir runtime_;
    ScopedEnv homeEnv_{"HOME", home_.path().toStdString()};
    ScopedEnv runtimeEnv_{"XDG_RUNTIME_DIR", runtime_.path().toStdString()};
    platform::PlistValue stylePlist_;
    platform::PlistValue pathPlist_;
    std::unique_ptr<TSAppController> controller_;
    std::unique_ptr<messaging::EventPort> port_;
    int alerts_ = 0;
    int quits_ = 0;

private:
    // Both engines write to the same files, so args.txt and source.bin show the latest run of
    // either. A result file that already exists when the engine starts is noted in "stale". The
    // wait on "hold" is capped at 1500 naps of 0.02 s, about 30 seconds, so a forgotten file
    // cannot leave the engine waiting forever.
    void writeEngine(const QString& name) {
        const QString dir = scratch_.path();
        const QString script = QStringLiteral(R"(#!/bin/sh
dir='%1'
printf '%s\n' "$0" "$@" > "$dir/args.txt"
while [ $# -gt 0 ]; do
  case "$1" in
    -r) result="$2"; shift ;;
    -e) source="$2"; shift ;;
  esac
  shift
done
[ -e "$result" ] && echo stale > "$dir/stale"
cp "$source" "$dir/source.bin"
n=0
while [ -e "$dir/hold" ] && [ $n -lt 1500 ]; do sleep 0.02; n=$((n+1)); done
[ -e "$dir/result.plist" ] && cp "$dir/result.plist" "$result"
exit 0
)").arg(dir);
        writeAll(path(name), script.toUtf8());
        // The execute bit is needed because the script is started by its path, as a real engine
        // would be.
        QFile::setPermissions(path(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

}  // namespace rztest
