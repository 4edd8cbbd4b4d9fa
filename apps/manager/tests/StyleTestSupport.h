// What the style tests share: a service that answers from a script and records what it was
// asked, and a style storage on files of the test's own (the user's plist in a private home,
// the installed seed, a user-dictionary folder under the build tree, where extended attributes
// work).
#pragma once

#include "apps/manager/core/ServerUDNameRelation.h"
#include "apps/manager/core/StyleStorage.h"

#include "apps/manager/tests/ManagerTestSupport.h"

#include "framework/services/ZelkoStyle.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"
#include "platform/appkit/AppDefaults.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace mgtest {

// Stands in for the style service by answering from a State and noting each request there. The
// storage owns the service object while the test keeps its own pointer to the same State, so
// answers can be changed and records read after the storage is built.
class ScriptedStyleService : public manager::StyleService {
public:
    struct State {
        bool reachable = false;
        bool hasStyles = true;
        bool stores = true;
        // Handed back as the update time by every upload, including one that stores is set to
        // refuse.
        std::string sendTime = "2026-12-12 10:00:00";
        // A download: styles, dictionaries and time; nothing for "not newer".
        std::optional<std::tuple<platform::PlistArray, platform::PlistArray, std::string>> download;
        // While this is empty, createUsrDic returns nothing, though the name it was asked for is
        // still recorded.
        std::optional<std::string> createAnswer;
        int connectionChecks = 0;
        std::vector<platform::PlistArray> uploads;
        std::vector<std::string> requestedWith;
        std::vector<QString> created, deleted;
    };
    explicit ScriptedStyleService(std::shared_ptr<State> state) : s(std::move(state)) {}

    bool checkConnection() override {
        ++s->connectionChecks;
        return s->reachable;
    }
    bool checkStyle() override { return s->hasStyles; }
    bool requestStyle(platform::PlistArray& styles, platform::PlistArray& serverUD, std::string& update) override {
        // The caller's time has to be recorded first, because update is both input and output and
        // the download below overwrites it.
        s->requestedWith.push_back(update);
        if (!s->download) return false;
        // Copies the script without using it up, so a second request gets the same styles,
        // dictionaries and time until the test changes download.
        std::tie(styles, serverUD, update) = *s->download;
        return true;
    }
    // Keeps only the styles; the dictionary array is ignored, so a test can't check it through
    // State.
    bool sendRegistStyle(const platform::PlistArray& styles, const platform::PlistArray&, std::string& update) override {
        s->uploads.push_back(styles);
        update = s->sendTime;
        return s->stores;
    }
    std::optional<std::string> createUsrDic(const QString& name) override {
        s->created.push_back(name);
        return s->createAnswer;
    }
    std::optional<std::string> deleteUsrDic(const QString& name) override {
        s->deleted.push_back(name);
        return std::string("deleted");
    }

private:
    std::shared_ptr<State> s;
};

inline QString seedPlist() {
    return QString::fromStdString(platform::resolveInstallPath(std::string("/Library/Application Support/Orvantide/Hesperon/") +
                                                               kZelkoStyleFileName + ".plist")
                                      .string());
}

// A storage on a private home and folders of its own, with a scripted service.
class StyleFixture : public ::testing::Test {
protected:
    // Fills in files, which makeStorage passes on, so a derived fixture has to run this before it
    // builds a storage.
    void SetUp() override {
        loadRegistries();
        // The relation is global to the process, so it is emptied here and again in TearDown to
        // keep one test's entries out of the next.
        manager::gServerUDNameRelation().clear();
        ASSERT_TRUE(scratch.isValid());
        files.userPlist = home.path() + "/Library/Preferences/Orvantide/" + kZelkoStyleFileName + ".plist";
        files.seedPlist = seedPlist();
        files.userDicFolder = scratch.path() + "/UserDictionary";
        files.userTmaFolder = scratch.path() + "/UserTMA";
        files.techEJFolder = scratch.path() + "/TechEJ";
        files.techJEFolder = scratch.path() + "/TechJE";
        for (const QString& f : {files.userDicFolder, files.userTmaFolder, files.techEJFolder, files.techJEFolder})
            QDir().mkpath(f);
        files.jeStationery = stagedBundle().resourcePath(QStringLiteral("JEStationery"), QStringLiteral("jud2"));
        defaults.load();
    }
    void TearDown() override { manager::gServerUDNameRelation().clear(); }

    // Each call wraps the same State in a new service and uses the same files. Two storages
    // therefore act like two programs on one home, and their requests add up in one record.
    std::unique_ptr<manager::StyleStorage> makeStorage(QMap<QString, QString> strings = {}) {
        return std::make_unique<manager::StyleStorage>(defaults, resources(strings), files,
                                                       std::make_unique<ScriptedStyleService>(service));
    }
    platform::PlistValue userFile() const { return platform::readPlistFile(files.userPlist.toStdString()); }
    void writeUserFile(const platform::PlistValue& plist) const {
        // SetUp makes the scratch folders but not the one for the user's plist, so it is created
        // here before the write.
        QDir().mkpath(QFileInfo(files.userPlist).absolutePath());
        platform::writePlistFile(files.userPlist.toStdString(), plist);
    }
    static platform::PlistValue seed() { return platform::readPlistFile(seedPlist().toStdString()); }

    TemporaryHome home;  // first: the defaults file lives in it
    // The X's become a unique suffix, so runs side by side don't share folders; the directory is
    // removed with the fixture.
    QTemporaryDir scratch{QStringLiteral(ORVANTIDE_BINARY_DIR "/manager-style-XXXXXX")};
    manager::StyleFiles files;
    // Members are destroyed in reverse order, so this goes before the home that holds its file.
    appkit::AppDefaults defaults{QStringLiteral("jp.orvantide.StyleTest")};
    std::shared_ptr<ScriptedStyleService::State> service = std::make_shared<ScriptedStyleService::State>();
};

}  // namespace mgtest
