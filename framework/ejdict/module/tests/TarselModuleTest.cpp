// The dictionary window's module: loading through the path registry, the direct look-up, the
// records of a result list, and the look-up through our stand-in of the outside server.
#include "framework/ejdict/module/TarselData.h"
#include "framework/ejdict/module/TarselModule.h"

#include "platform/messaging/ProcessRegistry.h"
#include "framework/services/QkcProcess.h"
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoPath.h"

#include "platform/Paths.h"
#include "platform/PropertyList.h"
#include "platform/testing/support/SpinUntil.h"
#include "platform/testing/support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace {

QByteArray sjis(const char* utf8) {
    char buffer[256];
    ZelkoCommonModule::getSjisFromNSString(QString::fromUtf8(utf8), buffer, sizeof buffer);
    return QByteArray(buffer);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The general edition's sample path plist, completed with the system dictionaries a full
// installation lists, loaded into the registry; the server stand-in reads the same file. The
// server is a link to the stand-in under a name of this test process: an application is found by
// its name among all of the user's processes, and test runs of other build trees start theirs
// meanwhile. A server the test started ends with it.
struct Registry {
    testsupport::TempDir folder{"ejdict-module"};
    std::filesystem::path app;  // the server's application

    Registry() {
        auto plist = platform::readPlistFile(platform::resolveInstallPath(std::string(kZelkoGeneralPathPlist) + ".plist"));
        for (const char* key : {"SystemDictionaryEJName", "SystemDictionaryEJ2Name", "ProperNounDictionaryEJName"})
            if (!plist["DictionaryPath"].find(key))
                plist["DictionaryPath"][key] = std::string("/Library/Application Support/Orvantide/") + key + ".dic";
        const std::string name = "OstrelHelper" + std::to_string(::getpid());
        app = folder / (name + ".app");
        std::filesystem::create_directories(app / "Contents/MacOS");
        const auto installed = plist["HelperPath"].stringAt("PathOstrelDictionary");
        EXPECT_TRUE(installed);
        const auto helper = platform::resolveInstallPath(installed.value_or("")) / "Contents/MacOS/OstrelHelper";
        std::error_code ec;
        std::filesystem::create_hard_link(helper, app / "Contents/MacOS" / name, ec);
        if (ec) {
            EXPECT_TRUE(std::filesystem::copy_file(helper, app / "Contents/MacOS" / name)) << helper;
        }
        plist["HelperPath"]["PathOstrelDictionary"] = app.string();
        const std::string path = (folder / "ZelkoPath").string();
        platform::writePlistFile(path + ".plist", plist);
        ::setenv("ORVANTIDE_PATH_PLIST", path.c_str(), 1);
        zelkoPathInitialize();
        EXPECT_EQ(zelkoPathLoadDictAndHelper(QString::fromStdString(path)), 0);
    }
    ~Registry() {
        zelkoPathTerminate();
        if (auto server = messaging::ProcessRegistry::find(messaging::fourCC("ZXds"))) {
            ::kill(server->pid, SIGTERM);
            // Gone before the test program clears its runtime folder.
            testsupport::spinUntil([&] { return !messaging::ProcessRegistry::processStartTime(server->pid); }, 10000);
        }
    }
};

}  // namespace

TEST(TarselModule, LoadsAndLooksUp) {
    Registry registry;
    {
        TarselModule first;
        ASSERT_TRUE(first.load("tarsel-module.txt"));
        QFile f(first.cachePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    TarselModule module;
    ASSERT_TRUE(module.load("tarsel-module.txt"));
    EXPECT_TRUE(module.cachePath().endsWith("/tarsel-module.txt"));
    EXPECT_TRUE(readAll(module.cachePath()).isEmpty());  // replaced by an empty file
    ASSERT_NE(module.objectODM(), nullptr);
    EXPECT_TRUE(module.objectODM()->initialised());

    ASSERT_TRUE(module.simpleLookup("apple", 0, true, 14));
    QByteArray text = readAll(module.cachePath());
    EXPECT_TRUE(text.contains(sjis("りんご")));
    EXPECT_EQ(module.objectODM()->fontName(), "Osaka");
    EXPECT_FALSE(readAll(module.cachePath() + ".styl").isEmpty());
    EXPECT_FALSE(module.simpleLookup("zzzz", 0, true, 14));
    EXPECT_TRUE(module.simpleLookup(sjis("かき"), 0, false, 14));
}

TEST(TarselModule, ResultListRecords) {
    QByteArray label = sjis("cat [ネコ]");
    label.append('\0');
    TarselData d(label.constData(), int(label.size()), "cat", 3, true);
    EXPECT_EQ(d.indexTitle(), QString::fromUtf8("cat [ネコ]"));
    EXPECT_EQ(d.iPodTitle(), "cat");
    EXPECT_EQ(d.midashiLength(), label.size());
    EXPECT_TRUE(d.english());
    TarselData copy = d.copyWithZone();
    EXPECT_EQ(copy.midashiLength(), 0);
    EXPECT_EQ(copy.indexTitle(), d.indexTitle());
    copy.setData(sjis("かき"), "/tmp/x");
    EXPECT_EQ(copy.indexTitle(), QString::fromUtf8("かき"));
    EXPECT_EQ(copy.cacheFile(), "/tmp/x");
}

TEST(TarselModule, LookupThroughTheServer) {
    Registry registry;
    QString path = TarselModule::tarselLookup("apple", 0, true, 12, "tarsel-server.txt");
    ASSERT_FALSE(path.isNull());
    EXPECT_EQ(path, zelkoPathCacheFolderURL() + "/tarsel-server.txt");
    EXPECT_TRUE(readAll(path).contains(sjis("りんご")));
    EXPECT_FALSE(TarselModule::tarselLookup(sjis("かき"), 0, false, 12, "tarsel-server.txt").isNull());
    // A request without a key is refused by the server (-2, logged as error 3); nothing found
    // is a reply of 0 (error 1).
    EXPECT_TRUE(TarselModule::tarselLookup("", 0, true, 12, "tarsel-server.txt").isNull());
    EXPECT_TRUE(TarselModule::tarselLookup("zzzz", 0, true, 12, "tarsel-server.txt").isNull());
    // The server that answered is the one this test started (the registry ends it).
    auto server = messaging::ProcessRegistry::find(messaging::fourCC("ZXds"));
    ASSERT_TRUE(server);
    QkcProcessInfo info;
    ASSERT_TRUE(qkcGetProcessInformation(ProcessSerialNumber::forPid(server->pid), info));
    EXPECT_EQ(info.applicationPath.toStdString(), registry.app.string());
}
