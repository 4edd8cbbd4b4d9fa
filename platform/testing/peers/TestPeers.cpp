/*
 * Turns descriptions a test holds in memory into files on disk, which the fake programs read once
 * they run: an application bundle for the peer, a script plist for the engine. The paths of the
 * built programs come from macros set at compile time, and the bundle maker copies its executable
 * from one of them.
 */
#include "platform/testing/peers/TestPeers.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace testpeers {

QString fakePeerProgram() { return QStringLiteral(TESTPEERS_FAKEPEER); }
QString fakeEngineProgram() { return QStringLiteral(TESTPEERS_FAKEENGINE); }
QString sendProgram() { return QStringLiteral(TESTPEERS_SEND); }

// The name serves as bundle folder, executable file and CFBundleExecutable, which must agree:
// "Rezovarev" gives Rezovarev.app/Contents/MacOS/Rezovarev. The folders must exist before the copy
// and the plists go into them.
QString makeFakePeerApplication(const QString& folder, const FakePeerSpec& spec) {
    const fs::path bundle = fs::path(folder.toStdString()) / (spec.name.toStdString() + ".app");
    const fs::path macos = bundle / "Contents" / "MacOS";
    const fs::path resources = bundle / "Contents" / "Resources";
    fs::create_directories(macos);
    fs::create_directories(resources);
    // A copy, not a link: the program finds its bundle from its own path.
    fs::copy_file(fakePeerProgram().toStdString(), macos / spec.name.toStdString(), fs::copy_options::overwrite_existing);

    platform::PlistValue info;
    info["CFBundleExecutable"] = spec.name.toStdString();
    info["CFBundleIdentifier"] = "jp.orvantide.test." + spec.name.toStdString();
    info["CFBundleName"] = spec.name.toStdString();
    info["CFBundlePackageType"] = "APPL";
    info["CFBundleSignature"] = spec.creator.toStdString();
    info["FakePeerLifetime"] = spec.lifetimeMs;
    info["FakePeerRegisterDelay"] = spec.registerDelayMs;
    // The key is left out rather than written empty, because its absence is what means no record.
    if (!spec.record.isEmpty()) info["FakePeerRecord"] = spec.record.toStdString();
    platform::writePlistFile(bundle / "Contents" / "Info.plist", info);
    platform::writePlistFile(resources / "FakePeerReplies.plist", spec.replies);
    return QString::fromStdString(bundle.string());
}

void writeFakeEngineScript(const QString& file, const FakeEngineScript& script) {
    platform::PlistValue plist;
    if (!script.arguments.isEmpty()) plist["Arguments"] = script.arguments.toStdString();
    if (!script.processes.isEmpty()) plist["Processes"] = script.processes.toStdString();
    // Written even without chunks, as an empty array; the order of the vector is kept.
    plist["Chunks"] = platform::PlistArray(script.chunks.begin(), script.chunks.end());
    plist["ChunkDelayMs"] = script.chunkDelayMs;
    if (!script.result.isEmpty()) plist["Result"] = script.result.toStdString();
    plist["ExitStatus"] = script.exitStatus;
    platform::writePlistFile(file.toStdString(), plist);
}

}  // namespace testpeers
