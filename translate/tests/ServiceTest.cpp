// The client against the stand-in service, over real HTTP on the loopback interface.
#include "TestSupport.h"

#include "translate/client/QKTDictionary.h"
#include "translate/client/QKTEngine.h"
#include "translate/client/QKTStyle.h"

#include <gtest/gtest.h>

#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace translate;
using namespace translate::testing;
using platform::PlistArray;
using platform::PlistDict;
using platform::PlistValue;

namespace {

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a fake transport the calls go out over HTTP, which is what these tests are
        // about.
        setSoapTransport(nullptr);
        setServiceSettings(service.settings());
    }
    // The settings are global. They are cleared while the service is still alive, so that later
    // tests do not call a port that has closed.
    void TearDown() override { setServiceSettings(ServiceSettings{}); }
    StandInService service;
};

// A loopback port that takes connections into its backlog and never answers.
class SilentPort {
public:
    SilentPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port is 0 and the system picks a free one; a fixed number could collide
        // with another process.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // The order counts, and each step runs only if the one before it succeeded: bind obtains
        // the port, listen lets the kernel complete connections without an accept, and getsockname
        // writes the chosen port back into addr. A client can therefore connect, but then waits
        // for an answer in vain.
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error("cannot listen on loopback");
        // The address holds the port in network byte order.
        port_ = ntohs(addr.sin_port);
    }
    ~SilentPort() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Builds a document with a single entry. The two texts are pasted in without escaping, so they
// must not contain markup characters. The lifecycle test relies on the entry ending right before
// the closing root tag.
std::string entryXml(const std::string& headword, const std::string& translation) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DictEntryExportData version=\"2.0JE\"><Entry>"
           "<Language Name=\"Japanese\"><POS Name=\"Noun\"><Inflections><Base-Form>" + headword +
           "</Base-Form></Inflections><Features/></POS></Language><Language Name=\"English\"><POS Name=\"noun\">"
           "<Inflections><Base-Form>" + translation + "</Base-Form></Inflections><Features/></POS></Language>"
           "</Entry></DictEntryExportData>";
}

// Moves on by one character after each hit, so overlapping hits would count as well; the tags
// searched for here cannot overlap.
std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

}  // namespace

TEST_F(ServiceTest, TranslatesJapaneseSentences) {
    QKTEngine engine(kAccount);
    // The space between the sentences is dropped by the split, so the Src of the second record
    // below starts with its first character.
    auto result = engine.translatingSentencesJ("患者は発熱を訴えた。 血圧は正常である。", 0);
    ASSERT_TRUE(result);
    const PlistArray& list = *result->arrayAt("Sentence");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].stringAt("Rst"), "The patient complained of fever.");
    EXPECT_EQ(list[1].stringAt("Src"), "血圧は正常である。");
    EXPECT_EQ(list[1].stringAt("Rst"), "Blood pressure is normal.");
    EXPECT_TRUE(result->find("DictInfoJE"));
    EXPECT_EQ(*result->arrayAt("Checker"), PlistArray{PlistValue(false)});

    // Signs inside the returned values survive the decoding of the reply.
    result = engine.translatingSentencesJ("値<5&>3。", 0);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->arrayAt("Sentence")->at(0).stringAt("Rst"), "値<5&>3。");

    result = engine.translatingSentencesJ("翻訳できない文。", 0);
    ASSERT_TRUE(result);
    // The service's refusal arrives as a sentence record, not as an empty result, just as with the
    // canned replies in the engine tests.
    EXPECT_EQ(result->arrayAt("Sentence")->at(0).stringAt("Rst"), "Translation failed(3)");

    auto alternatives = engine.translatingAltSentencesJ("血圧は正常である。", 0);
    ASSERT_TRUE(alternatives);
    ASSERT_EQ(alternatives->arrayAt("Alternate")->size(), 2u);
    EXPECT_EQ(alternatives->arrayAt("Alternate")->at(1).stringAt("Rst"), "The blood pressure is within normal limits.");

    EXPECT_EQ(engine.lookup(0, "発熱"), "fever; pyrexia");
    EXPECT_TRUE(engine.clearLearningDic(0));
    engine.learningChoice("患者は発熱を訴えた。", 0, "fever", 3, 2, 100, 1, 12, 0);
    // The call's result is not looked at, so the test reads the service's own learning file, which
    // is named after the account without dashes.
    EXPECT_NE(readFile(service.storage() / "learning" / (std::string(kAccountBare) + ".txt")).find("fever"),
              std::string::npos);
}

TEST_F(ServiceTest, TranslatesOnSeveralThreadsAtOnce) {
    std::vector<std::thread> workers;
    // Atomic because all four workers add to it. They only count, and the expectation runs on the
    // main thread after the joins.
    std::atomic<int> translated{0};
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            QKTEngine engine(kAccount);
            // A missing reply is tested before it is dereferenced, so it lowers the count instead
            // of crashing the worker. Four workers with five calls each make the 20 expected
            // below.
            for (int i = 0; i < 5; ++i)
                if (auto r = engine.translatingSentencesJ("投与量を減らした。", 0);
                    r && r->arrayAt("Sentence")->at(0).stringAt("Rst") == "The dose was reduced.")
                    ++translated;
        });
    for (auto& w : workers) w.join();
    EXPECT_EQ(translated, 20);
}

TEST_F(ServiceTest, UploadsThenDownloadsStyles) {
    QKTStyle style(kAccount, true);
    // Nothing has been uploaded for this account yet; the same call turns true after the upload.
    EXPECT_FALSE(style.checkStyle());

    PlistDict je;
    je["UD"] = PlistArray{PlistValue("Cardio.jud2")};
    je["TD"] = PlistArray{PlistValue("Pharmacology")};
    je["number"] = "1";
    PlistDict ej;
    ej["Opt1"] = 2;
    PlistDict s;
    s["ID"] = 1;
    s["Name"] = "Cardiology 2 (adult)";
    s["JE"] = je;
    s["EJ"] = ej;
    PlistDict pair;
    // Pairs the local dictionary name with its name on the server. The style is sent with
    // Cardio.jud2 in UD and comes back with M_0001.jud2.
    pair["Cardio.jud2"] = "M_0001.jud2";
    const PlistArray styles{PlistValue(s)};
    const PlistArray servers{PlistValue(pair)};
    std::string sent;
    // Fills sent with the time of this upload, which the rest of the test uses as its reference.
    ASSERT_TRUE(style.sendRegistStyle(styles, &servers, sent, false));
    EXPECT_TRUE(style.checkStyle());

    // The service's copy is not newer than the one just sent.
    PlistArray gotStyles, gotServers;
    // The time goes in as the last synchronisation and may be overwritten, so sent itself is not
    // passed. With equal times the service has nothing newer, and the call returns false and
    // leaves the arrays empty.
    std::string update = sent;
    EXPECT_FALSE(style.requestStyle(gotStyles, &gotServers, update));
    EXPECT_TRUE(gotStyles.empty());

    // A second machine that last synchronised a second earlier takes it over.
    update = formatStyleTime(*parseStyleTime(sent) - 1);
    ASSERT_TRUE(style.requestStyle(gotStyles, &gotServers, update));
    EXPECT_EQ(update, sent);
    ASSERT_EQ(gotStyles.size(), 1u);
    EXPECT_EQ(gotStyles[0].stringAt("Name"), "Cardiology 2 (adult)");
    const PlistValue& gotJe = *gotStyles[0].find("JE");
    EXPECT_EQ(*gotJe.arrayAt("UD"), PlistArray{PlistValue("M_0001.jud2")});
    EXPECT_EQ(*gotJe.arrayAt("TD"), (PlistArray{PlistValue("Pharmacology"), PlistValue("Pharmacology")}));
    EXPECT_EQ(gotJe.stringAt("number"), "1");
    EXPECT_EQ(gotStyles[0].find("EJ")->integerAt("Opt1"), 2);
    EXPECT_EQ(gotServers, servers);

    // The document travels with its ampersands unescaped, so the service cannot read a name
    // that holds one: the upload says so, and the stored styles stay as they were.
    LogCapture log;
    // A copy, so the valid style stays as it was and only the name differs.
    PlistDict odd = s;
    odd["Name"] = "R&D";
    std::string oddTime;
    EXPECT_FALSE(style.sendRegistStyle(PlistArray{PlistValue(odd)}, oddTime));
    EXPECT_EQ(log.lines, std::vector<std::string>{"SetTranStyle:not a style document"});
    // Set back again because the last download moved it forward; otherwise the request would find
    // nothing newer and could not show that the stored styles are unchanged.
    update = formatStyleTime(*parseStyleTime(sent) - 1);
    ASSERT_TRUE(style.requestStyle(gotStyles, update));
    EXPECT_EQ(gotStyles[0].stringAt("Name"), "Cardiology 2 (adult)");
}

TEST_F(ServiceTest, ServerUserDictionaryLifecycle) {
    QKTStyle style(kAccount, true);
    QKTDictionary dictionary(kAccount);
    const std::string name = "M_0001.jud2";

    auto created = style.createUsrDic(name);
    ASSERT_TRUE(created);
    // A returned string does not by itself mean success, because a failure also comes back as text
    // with the marker **(code). That is why the calls below are checked both for a value and for
    // the missing marker.
    EXPECT_EQ(created->find("**("), std::string::npos);
    EXPECT_NE(style.createUsrDic(name)->find("**("), std::string::npos);  // exists already

    const std::string heart = entryXml("心筋梗塞", "heart attack");
    auto added = dictionary.addEntry(heart, name);
    ASSERT_TRUE(added);
    // Base 0 lets stoull read decimal as well as 0x numbers, so the stamps are compared as values
    // and not as text. The stamp must grow with a change.
    EXPECT_GT(std::stoull(*added, nullptr, 0), std::stoull(*created, nullptr, 0));
    EXPECT_EQ(dictionary.getUsrDicLastUpdate(name), added);

    auto exported = dictionary.exportUsrDic(name);
    ASSERT_TRUE(exported);
    EXPECT_EQ(count(*exported, "<Entry>"), 1u);
    EXPECT_NE(exported->find("heart attack"), std::string::npos);

    // A whole dictionary keeps the spaces of its attributes and translations.
    std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DictEntryExportData version=\"2.0JE\">\n";
    // Takes only the entry out of each single-entry document, leaving its declaration and root
    // element behind, so that both entries end up under the one root opened above. The length is
    // the distance from the entry to the closing root tag.
    for (const auto& [ja, en] : {std::pair{"心筋梗塞", "heart attack"}, std::pair{"高血圧", "high blood pressure"}}) {
        std::string one = entryXml(ja, en);
        auto begin = one.find("<Entry>");
        document += one.substr(begin, one.find("</DictEntryExportData>") - begin);
    }
    document += "</DictEntryExportData>\n";
    auto imported = dictionary.importUsrDic(document, name);
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->find("**("), std::string::npos) << *imported;
    exported = dictionary.exportUsrDic(name);
    ASSERT_TRUE(exported);
    // The dictionary already held the heart attack entry and the import brings it again with one
    // more. The count of 2 shows that it was not doubled.
    EXPECT_EQ(count(*exported, "<Entry>"), 2u);
    EXPECT_NE(exported->find("high blood pressure"), std::string::npos);
    EXPECT_NE(exported->find("version=\"2.0JE\""), std::string::npos);

    // The old entry comes first, then the one that replaces it. The service has to find the old
    // one, which is why the same heart document can no longer be deleted further down.
    auto changed = dictionary.modEntryOldXml(heart, entryXml("心筋梗塞", "myocardial infarction"), name);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->find("**("), std::string::npos);
    auto removed = dictionary.delEntry(entryXml("高血圧", "high blood pressure"), name);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->find("**("), std::string::npos);
    exported = dictionary.exportUsrDic(name);
    // Two entries were imported, one was changed in place and the other removed, which leaves the
    // changed one.
    EXPECT_EQ(count(*exported, "<Entry>"), 1u);
    EXPECT_NE(exported->find("myocardial infarction"), std::string::npos);
    EXPECT_NE(dictionary.delEntry(heart, name)->find("**("), std::string::npos);  // no longer there

    EXPECT_EQ(style.deleteUsrDic(name), "deleted");
    // Code 2 is what this service gives for a dictionary that is not there. The export carries no
    // message and can be compared whole; the time query below is only searched for the marker.
    EXPECT_EQ(dictionary.exportUsrDic(name), "**(2)");
    EXPECT_NE(dictionary.getUsrDicLastUpdate(name)->find("**(2)"), std::string::npos);
}

// The test asks the service the styles go to: a maker's site that cannot be reached (as from a
// hospital's own network) says nothing of a service that answers, and the other way round.
TEST_F(ServiceTest, TheConnectionTestAsksTheServiceNotTheSite) {
    SilentPort silent;
    ServiceSettings settings = service.settings();
    settings.siteURL = "http://127.0.0.1:" + std::to_string(silent.port()) + "/";
    // Keeps the test short: a request sent to the silent port fails after a second instead of
    // after the default limit.
    settings.timeoutSeconds = 1;
    setServiceSettings(settings);
    EXPECT_TRUE(QKTStyle::checkConnectionWithCurl());

    // Starts again from the service's own settings, so that the site address is no longer the
    // silent one and only the service fails to answer.
    settings = service.settings();
    settings.serviceAddress = "http://127.0.0.1:" + std::to_string(silent.port());
    settings.timeoutSeconds = 1;
    setServiceSettings(settings);
    EXPECT_FALSE(QKTStyle::checkConnectionWithCurl());
}

TEST_F(ServiceTest, AReplyLongerThanTheLimitIsNoReply) {
    ServiceSettings settings = service.settings();
    // One byte is less than any real envelope, so each reply breaks the limit. The connection test
    // is held to the same limit.
    settings.maxReplyBytes = 1;
    setServiceSettings(settings);
    EXPECT_FALSE(QKTEngine(kAccount).translatingSentencesJ("患者は発熱を訴えた。", 0));
    EXPECT_FALSE(QKTStyle::checkConnectionWithCurl());
    // The same call succeeds with the normal limit, which shows that the limit and not the service
    // caused the failure.
    setServiceSettings(service.settings());
    EXPECT_TRUE(QKTEngine(kAccount).translatingSentencesJ("患者は発熱を訴えた。", 0));
}

TEST(ServiceTimeout, AServiceThatNeverAnswersIsNoReply) {
    SilentPort silent;
    ServiceSettings settings;
    settings.serviceAddress = "http://127.0.0.1:" + std::to_string(silent.port());
    settings.timeoutSeconds = 1;
    // The silent port does accept connections, so this limit should not be the one that ends the
    // calls; it is timeoutSeconds that does.
    settings.connectTimeoutSeconds = 1;
    setServiceSettings(settings);
    setSoapTransport(nullptr);
    QKTEngine engine(kAccount);
    QKTDictionary dictionary(kAccount);
    // Each call gives up at its time limit (a call that waited for ever would hang the test).
    EXPECT_FALSE(engine.translatingSentencesJ("患者は発熱を訴えた。", 0));
    // True although nothing was received, because this call takes a missing reply for success.
    EXPECT_TRUE(engine.clearLearningDic(0));
    EXPECT_EQ(dictionary.exportUsrDic("M_0001.jud2"), std::nullopt);
    // There is no fixture here to clear the global settings, so the test does it itself.
    setServiceSettings(ServiceSettings{});
}

TEST(ServiceAddress, PlainHttpOnlyOnThisMachine) {
    // Encrypted addresses pass for any host, and the scheme may be in capitals. Plain HTTP passes
    // only if the whole host is a loopback address or localhost: a name that merely begins with
    // the digits of one is turned down, and so is a private network address. Other schemes fail
    // even for this machine.
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://translate.example/Ombrix/Med201602/Service.asmx", true},
        {"HTTPS://translate.example/", true},
        {"http://127.0.0.1:8080/x", true},
        {"http://127.8.9.10/x", true},
        {"http://localhost:1/x", true},
        {"http://[::1]:8080/x", true},
        {"http://translate.example/x", false},
        {"http://10.0.0.1/x", false},
        {"http://127.0.0.1.example.com/x", false},
        {"ftp://127.0.0.1/x", false},
        {"file:///etc/passwd", false},
        {"not a url", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isAllowedServiceURL(c.url), c.allowed) << c.url;

    ServiceSettings settings;
    settings.serviceAddress = "http://192.0.2.1:9";
    setServiceSettings(settings);
    setSoapTransport(nullptr);
    LogCapture log;
    QKTEngine engine(kAccount);
    EXPECT_EQ(engine.lookup(0, "x"), std::nullopt);
    ASSERT_EQ(log.lines.size(), 1u);
    // Nothing comes back for an unreachable service either, so the log line is what shows that the
    // address was refused.
    EXPECT_NE(log.lines[0].find("refusing"), std::string::npos);
    setServiceSettings(ServiceSettings{});
}

TEST(ServiceSettingsFile, KeysAndDefaults) {
    TempDir dir;
    PlistDict plist;
    plist["ServiceAddress"] = "https://svc.example/";
    plist["Account"] = "ab-12";
    plist["SiteURL"] = "https://www.example/";
    plist["Timeout"] = 7;
    platform::writePlistFile(dir.path() / "s.plist", plist);
    ServiceSettings s = readServiceSettings(dir.path() / "s.plist");
    // The address ends in a slash and the path begins with one; the endpoint must hold only one of
    // them.
    EXPECT_EQ(serviceEndpoint(s), "https://svc.example/Ombrix/Med201602/Service.asmx");
    EXPECT_EQ(s.account, "ab-12");
    EXPECT_EQ(s.siteURL, "https://www.example/");
    EXPECT_EQ(s.timeoutSeconds, 7);
    // The file does not set this key, so the default stays.
    EXPECT_EQ(s.connectTimeoutSeconds, 15);
    // A file that does not exist raises no error: it gives the defaults and an empty endpoint,
    // with which calls end as no reply.
    ServiceSettings missing = readServiceSettings(dir.path() / "none.plist");
    EXPECT_EQ(serviceEndpoint(missing), "");
    EXPECT_EQ(missing.timeoutSeconds, 60);
}
