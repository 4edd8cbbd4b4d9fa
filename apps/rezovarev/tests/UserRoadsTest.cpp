// The translation server as its clients meet it: a Japanese-to-English request that a user's
// dictionary should answer, a style the manager writes while the server runs, an office
// client that quits holding the lock, a payload sent under another keyword.
#include "RezovarevTestSupport.h"

#include <sqlite3.h>

#include <QDir>

#include <algorithm>
#include <cctype>

using namespace rztest;
using messaging::AppleEvent;
using messaging::Descriptor;

namespace {

class ServerUserRoads : public ServerTest {
protected:
    // The user's Japanese-to-English dictionary in the user-dictionary folder, as the manager
    // creates it and the dictionary editor fills it.
    void writeUserDictionary(const QString& name, const std::vector<std::pair<const char*, const char*>>& entries) {
        const QString folder = home_.path() + "/Library/Application Support/Orvantide/Hesperon/UserDictionary";
        ASSERT_TRUE(QDir().mkpath(folder));
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((folder + "/" + name).toUtf8().constData(), &db), SQLITE_OK);
        std::string sql =
            "CREATE TABLE JEuser (pos TEXT, src TEXT, trn TEXT, str1 TEXT, str2 TEXT, str3 TEXT, str4 TEXT, str5 TEXT,"
            " str6 TEXT, str7 TEXT, str8 TEXT, str9 TEXT, str10 TEXT, str11 TEXT, str12 TEXT, str13 TEXT, str14 TEXT,"
            " str15 TEXT, str16 TEXT, str17 TEXT, UNIQUE(pos, src));"
            "CREATE TABLE JEtime (lastUpdate TEXT); INSERT INTO JEtime VALUES ('0');";
        for (const auto& [src, trn] : entries)
            sql += std::string("INSERT INTO JEuser (pos, src, trn) VALUES ('名詞', '") + src + "', '" + trn + "');";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    // Every style's Japanese-to-English side lists these user dictionaries.
    void useUserDictionaries(const std::vector<std::string>& names) {
        platform::PlistArray list;
        for (const std::string& n : names) list.emplace_back(n);
        for (platform::PlistValue& style : stylePlist_["Style"].array()) style["JE"]["UD"] = list;
    }
    // The installation's own Japanese-to-English engine instead of the recording stand-in.
    void useRealJapaneseEngine() {
        const auto installed =
            platform::readPlistFile(platform::resolveInstallPath(std::string(kZelkoMedicalPathPlist) + ".plist"));
        pathPlist_["ModulePath"]["PathTJModule"] = installed.find("ModulePath")->stringAt("PathTJModule").value_or("");
    }
};

TEST_F(ServerUserRoads, JapaneseToEnglishUsesTheStylesUserDictionary) {
    useRealJapaneseEngine();
    writeUserDictionary("Cardiology.jud2", {{"心房細動", "atrial fibrillation"}, {"抗凝固療法", "anticoagulation"}});
    useUserDictionaries({"Cardiology.jud2"});
    start();
    const auto reply = request("svBJ", Descriptor::text(sjis("心房細動には抗凝固療法。")));
    ASSERT_EQ(status(reply), 1);
    std::string english = platform::macjapanese::toUtf8(text(reply).toStdString());
    std::transform(english.begin(), english.end(), english.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_NE(english.find("atrial fibrillation"), std::string::npos) << english;
    EXPECT_NE(english.find("anticoagulation"), std::string::npos) << english;
    EXPECT_EQ(english.find("心房細動"), std::string::npos) << english;
}

// What a client gets back for Japanese is English to read: the particles as roles, the verbs
// inflected, sentences apart, no Japanese left.
TEST_F(ServerUserRoads, JapaneseToEnglishReadsAsEnglish) {
    useRealJapaneseEngine();
    start();
    const auto reply = request("svBJ", Descriptor::text(sjis("患者は頭が痛い。医師に相談してください。")));
    ASSERT_EQ(status(reply), 1);
    const std::string english = platform::macjapanese::toUtf8(text(reply).toStdString());
    EXPECT_EQ(english, "The patient's head hurts. Please consult a doctor.");
}

TEST_F(ServerUserRoads, StyleWrittenAfterStartIsFollowedAtOnce) {
    // The user has no style file yet: the server starts on the installation's.
    pathPlist_["TranslationStylePath"] = path("Later").toStdString();
    start();
    giveResult(sentences({{"", "訳"}}));
    ASSERT_EQ(status(request("svBE", Descriptor::text("Take it."))), 1);
    const QStringList before = engineArguments();
    ASSERT_GE(before.size(), 5);
    EXPECT_NE(before[3], path("Later.plist"));

    // The manager writes the user's style: the launcher's applications now use style 0.
    stylePlist_["Selection"]["ZM"] = 0;
    platform::writePlistFile(path("Later.plist").toStdString(), stylePlist_);
    ASSERT_EQ(status(request("svBE", Descriptor::text("Take it."))), 1);
    const QStringList after = engineArguments();
    ASSERT_GE(after.size(), 5);
    EXPECT_EQ(after[3], path("Later.plist"));
    EXPECT_EQ(after[5], "0");
}

TEST_F(ServerUserRoads, OfficeLockOfAClientThatQuitIsReleased) {
    start();
    giveResult(sentences({{"", "訳"}}));
    OtherProcess office;
    ASSERT_EQ(status(request("svOS", std::nullopt, office.pid())), 1);
    // While it lives, it holds the server.
    EXPECT_EQ(status(request("svBE", Descriptor::text("x"))), 0);
    EXPECT_EQ(status(request("svBS")), 1);

    office.end();  // quits without 'svOE'
    EXPECT_EQ(status(request("svBS")), 0);
    const auto reply = request("svBE", Descriptor::text("x"));
    EXPECT_EQ(status(reply), 1);
    EXPECT_EQ(text(reply), sjis("訳"));
    EXPECT_FALSE(controller_->officeLock());
}

TEST_F(ServerUserRoads, PayloadUnderAnotherKeywordIsTranslated) {
    start();
    giveResult(sentences({{"", "訳"}}));
    AppleEvent e;
    e.eventClass = kRezovarevEventClass;
    e.eventID = messaging::fourCC("svBE");
    e.setParam(messaging::fourCC("TEXT"), Descriptor::text("Take it."));
    e.senderPid = ::getpid();
    const auto reply = port_->dispatch(e);
    EXPECT_EQ(status(reply), 1);
    EXPECT_EQ(text(reply), sjis("訳"));
    EXPECT_EQ(engineSource(), QByteArray("Take it."));
}

}  // namespace
