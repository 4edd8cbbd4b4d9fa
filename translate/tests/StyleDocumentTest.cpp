/*
 * Checks how translation styles travel between property-list values, the XML style document and
 * the service. Fixture styles are written and compared with golden XML, then documents are read
 * back, which shows where the round trip adds, drops or repeats values. The last tests run
 * download, upload and check requests against a FakeService whose replies are queued before the
 * call that uses them, and compare the captured log. Medical and general styles follow different
 * rules, so the flag given to QKTStyle or to the reading context must suit the fixture.
 */
#include "TestSupport.h"

#include "translate/client/QKTSoapHelper.h"
#include "translate/client/QKTStyle.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace translate;
using namespace translate::testing;
using platform::PlistArray;
using platform::PlistDict;
using platform::PlistValue;

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Pairs is a vector and not a map because the writer's order of the options is part of what is
// compared. Values are not escaped here.
std::string opt(const Pairs& pairs) {
    std::string out = "<Opt>";
    for (const auto& [k, v] : pairs) out += "<key>" + k + "</key><val>" + v + "</val>";
    return out + "</Opt>";
}

PlistArray strings(std::initializer_list<const char*> items) {
    PlistArray out;
    for (const char* s : items) out.emplace_back(s);
    return out;
}

// Holds the cases that the medical writer must sort out. Of the two JE user dictionaries only
// Local2 is in serverList(). "life science" differs from the table's name in case, and "Unknown"
// has no entry and must vanish. TOpt1 stands beside the text option GENE_LIST, yet the expected
// XML has GENE_LIST just once.
PlistValue medicalStyle() {
    PlistDict je;
    je["UD"] = strings({"/Users/u/Dic/Local1.jud2", "/Users/u/Dic/Local2.jud2"});
    je["TD"] = strings({"life science", "Unknown"});
    je["UserTMA"] = strings({"tm1.tma"});
    je["PARS_SAHEN"] = "1";
    je["number"] = "1";
    je["kigou"] = "1";
    je["alphabet"] = "0";
    je["KATA2"] = "1";
    je["GENE_LIST"] = "gerund";
    je["TRAN_ABBR"] = "yes";
    je["TOpt1"] = 2;
    PlistDict ej;
    ej["UD"] = strings({"E1.eud2"});
    ej["TD"] = strings({"Tech.dic"});
    ej["Opt1"] = 1;
    ej["Opt2"] = 2;
    ej["Opt3"] = 0;
    PlistDict style;
    style["ID"] = 3;
    style["Name"] = "Cardiology & Co";
    style["JE"] = je;
    style["EJ"] = ej;
    return style;
}

// A general style gives its options as numbers, which the writer turns into words: TOpt1 2 becomes
// "gerund", TOpt2 0 "not_human", TOpt3 3 "Default" and TOpt4 false "no". It has no UD list, so the
// default user dictionary must appear.
PlistValue plainStyle() {
    PlistDict je;
    je["TD"] = strings({"Pharmacology"});
    je["TOpt1"] = 2;
    je["TOpt2"] = 0;
    je["TOpt3"] = 3;
    je["TOpt4"] = false;
    PlistDict ej;
    ej["Opt1"] = 0;
    ej["Opt2"] = 1;
    PlistDict style;
    style["ID"] = 0;
    style["Name"] = "Standard";
    style["JE"] = je;
    style["EJ"] = ej;
    return style;
}

// The key differs in case from the fixture's "Local2.jud2" and has no folder, so a match shows
// that the lookup ignores both.
PlistArray serverList() {
    PlistDict pair;
    pair["local2.JUD2"] = "M_0002.jud2";
    return PlistArray{PlistValue(pair)};
}

// Dictionaries are numbered without gaps after the dropped ones, and the builtin one comes last.
// The single name "life science" expands to three files. M_0002.jud2 becomes
// AB12CD34EF56_M_0002.lpuje: account prefix in front, new extension behind. E1.eud2 is written
// although serverList() does not hold it. Flags set to "1" are joined by a slash, so alphabet,
// which is "0", is missing from "number/kigou".
const std::string kMedicalStyleXml =
    "<Style No=\"3\" Name=\"Cardiology &amp; Co\"><Dir Lang=\"JE\">" +
    opt({{"Dictionary_0", "file:///AB12CD34EF56_M_0002.lpuje"},
         {"Dictionary_1", "file:///LSjat01.lptje"},
         {"Dictionary_2", "file:///LSjau02.lptje"},
         {"Dictionary_3", "file:///+LSTerms.dic"},
         {"Dictionary_4", "builtin://Orvantide J to E Dictionary.sdje"},
         {"TMA_0", "tm1.tma"},
         {"HTML", "0"},
         {"UseLearning", "1"},
         {"LearningFile_0", "file:///AB12CD34EF56_selfCheck_.lpuje"},
         {"PARS_SAHEN", "1"},
         {"META_HEADER_FIX", "number/kigou"},
         {"FLEX_MODE", "KATA2"},
         {"GENE_LIST", "gerund"},
         {"TRAN_ABBR", "yes"}}) +
    "</Dir><Dir Lang=\"EJ\">" +
    opt({{"Dictionary_0", "file:///AB12CD34EF56_E1.lpuej"},
         {"Dictionary_1", "file:///Tech.dic"},
         {"Dictionary_2", "builtin://Orvantide E to J Dictionary.sdej"},
         {"HTML", "0"},
         {"Politeness", "Desu"},
         {"TheyTransType", "Combined"},
         {"LearningStrength", "Strong"},
         {"UseLearning", "1"},
         {"LearningFile_0", "file:///_AB12CD34EF56_selfCheck.lpuej"}}) +
    "</Dir></Style>";

// With no UD list, each direction starts with the account's user1 dictionary. The EJ part has no
// learning entries here, since the fixture sets no Opt3 there.
const std::string kPlainStyleXml =
    "<Style No=\"0\" Name=\"Standard\"><Dir Lang=\"JE\">" +
    opt({{"Dictionary_0", "file:///AB12CD34EF56_user1.lpuje"},
         {"Dictionary_1", "file:///PHjat10.lptje"},
         {"Dictionary_2", "file:///+PharmNames.dic"},
         {"Dictionary_3", "builtin://Orvantide J to E Dictionary.sdje"},
         {"HTML", "0"},
         {"UseLearning", "1"},
         {"LearningFile_0", "file:///AB12CD34EF56_selfCheck_.lpuje"},
         {"GENE_LIST", "gerund"},
         {"TRAN_NO_SUBJ", "not_human"},
         {"GENE_ARTCL", "Default"},
         {"TRAN_ABBR", "no"}}) +
    "</Dir><Dir Lang=\"EJ\">" +
    opt({{"Dictionary_0", "file:///AB12CD34EF56_user1.lpuej"},
         {"Dictionary_1", "builtin://Orvantide E to J Dictionary.sdej"},
         {"HTML", "0"},
         {"Politeness", "Da"},
         {"TheyTransType", "Human"}}) +
    "</Dir></Style>";

std::string document(const std::string& time, const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Prefs QKTime=\"" + time + "\" QKVersionUpKit=\"false\">" + body +
           "</Prefs>";
}

// The document travels as text inside strResult, so its markup is escaped once more. The & pass
// must run first, or it would escape the ampersands of the new &lt; and &gt;. The name's "&amp;"
// becomes "&amp;amp;", and one decoding gives valid XML again.
std::string getTranStyleReply(const std::string& doc) {
    std::string escaped = doc;
    replaceAll(escaped, "&", "&amp;");
    replaceAll(escaped, "<", "&lt;");
    replaceAll(escaped, ">", "&gt;");
    return FakeService::envelope("GetTranStyle", {{"GetTranStyleResult", "0"}, {"strResult", escaped}});
}

}  // namespace

TEST(StyleDocumentWriter, MedicalStyle) {
    FakeService service;
    QKTStyle style(kAccount, true);
    PlistArray servers = serverList();
    // Only the second user dictionary is on the service: it alone is written, as Dictionary_0.
    EXPECT_EQ(style.createXmlFromDictionary(medicalStyle(), &servers).toString(), kMedicalStyleXml);
    // The names go out just as the list holds them, with the upper-case extension kept.
    EXPECT_EQ(style.createXmlFromArray(servers).toString(),
              "<UDName><key>local2.JUD2</key><val>M_0002.jud2</val></UDName>");
}

TEST(StyleDocumentWriter, GeneralStyle) {
    FakeService service;
    QKTStyle style(kAccount);
    // isMedical() is asked of the class, not of an object, so the mode is shared state.
    // Constructing without the second argument must leave it false, even after a test that passed
    // true.
    EXPECT_FALSE(QKTStyle::isMedical());
    EXPECT_EQ(style.createXmlFromDictionary(plainStyle(), nullptr).toString(), kPlainStyleXml);
}

TEST(StyleDocumentWriter, FlagListsWithNothingSetAreNull) {
    FakeService service;
    QKTStyle style(kAccount, true);
    PlistDict bare;
    bare["ID"] = 1;
    bare["Name"] = "Bare";
    bare["JE"] = PlistDict{};
    bare["EJ"] = PlistDict{};
    std::string xml = style.createXmlFromDictionary(bare, nullptr).toString();
    // An empty flag list is written as the word "Null" and not left out; the reader takes that
    // word as all flags cleared.
    EXPECT_NE(xml.find("<key>META_HEADER_FIX</key><val>Null</val><key>FLEX_MODE</key><val>Null</val>"),
              std::string::npos);
    EXPECT_EQ(xml.find("LearningStrength"), std::string::npos);
    // The user1 default belongs to general styles. A medical style without user dictionaries must
    // not get it.
    EXPECT_EQ(xml.find("Dictionary_0</key><val>file:///AB12CD34EF56_user1"), std::string::npos);
}

TEST(StyleDocumentReader, ReadsBackWhatTheWriterWrote) {
    FakeService service;
    QKTStyle style(kAccount, true);
    PlistArray servers = serverList();
    PlistArray styles{medicalStyle()};
    // The context points into style and its lambda refers to it, so style has to outlive both the
    // writing and the reading.
    std::string doc = styleDocument("2026-05-01 10:00:00", false, styles, &servers,
                                    {true, kAccountBare, &style.jeTech(),
                                     [&](std::string_view n) { return style.localDictName(n); }});
    StyleDocument read = readStyleDocument(doc, {true, kAccountBare, &style.jeTech(),
                                                 [&](std::string_view n) { return style.localDictName(n); }});
    EXPECT_EQ(read.time, "2026-05-01 10:00:00");
    ASSERT_EQ(read.styles.size(), 1u);
    const PlistValue& s = read.styles[0];
    EXPECT_EQ(s.integerAt("ID"), 3);
    EXPECT_EQ(s.stringAt("Name"), "Cardiology & Co");
    const PlistValue& je = *s.find("JE");
    // The account prefix is stripped exactly, whatever the account's length.
    EXPECT_EQ(*je.arrayAt("UD"), strings({"M_0002.jud2"}));
    // Each of the three files written for "life science" maps back to the same name, and the
    // reader does not merge the repeats.
    EXPECT_EQ(*je.arrayAt("TD"), strings({"Life Science", "Life Science", "Life Science"}));
    EXPECT_EQ(*je.arrayAt("UserTMA"), strings({"tm1.tma"}));
    // The two joined lists are spread out again: a flag named in "number/kigou" or "KATA2" reads
    // as "1", and the others of its group as "0", even those the fixture never set.
    const Pairs expectedJe = {{"PARS_SAHEN", "1"}, {"GENE_LIST", "gerund"}, {"TRAN_ABBR", "yes"}, {"number", "1"},
                              {"maru_num", "0"},   {"roma_num", "0"},       {"alphabet", "0"},    {"katakana", "0"},
                              {"kigou", "1"},      {"KATA1", "0"},          {"KATA2", "1"},       {"KIGOU_CNV", "0"}};
    for (const auto& [key, value] : expectedJe) EXPECT_EQ(je.stringAt(key), value) << key;
    EXPECT_FALSE(je.find("TOpt1"));
    // The JE fixture holds none of Opt1 to Opt4, so these come from the reader. Opt3 goes with
    // UseLearning: "1" reads as 1 here, and "0" reads as 2 in the general test below.
    EXPECT_EQ(je.integerAt("Opt1"), 1);
    EXPECT_EQ(je.integerAt("Opt2"), 0);
    EXPECT_EQ(je.integerAt("Opt3"), 1);
    EXPECT_EQ(je.booleanAt("Opt4"), true);
    const PlistValue& ej = *s.find("EJ");
    EXPECT_EQ(*ej.arrayAt("UD"), strings({"E1.eud2"}));
    EXPECT_TRUE(ej.arrayAt("TD")->empty());  // plain file names of E-to-J dictionaries are not read back
    EXPECT_EQ(ej.integerAt("Opt1"), 1);
    EXPECT_EQ(ej.integerAt("Opt2"), 2);
    // The fixture had 0 here, so this option does not come back as it went in.
    EXPECT_EQ(ej.integerAt("Opt3"), 1);
    EXPECT_FALSE(ej.find("Opt4"));
    ASSERT_EQ(read.serverUD.size(), 1u);
    EXPECT_EQ(read.serverUD[0], servers[0]);
}

TEST(StyleDocumentReader, GeneralStyleOptionsAndDefaults) {
    FakeService service;
    QKTStyle style(kAccount);
    StyleXmlContext ctx{false, kAccountBare, &style.jeTech(), [&](std::string_view n) { return style.localDictName(n); }};
    StyleDocument read = readStyleDocument(document("2026-01-01 00:00:00", kPlainStyleXml), ctx);
    ASSERT_EQ(read.styles.size(), 1u);
    const PlistValue& je = *read.styles[0].find("JE");
    EXPECT_EQ(*je.arrayAt("TD"), strings({"Pharmacology", "Pharmacology"}));
    // The user1 dictionary that the writer put in by default is not reported as a choice of the
    // user.
    EXPECT_FALSE(je.find("UD"));
    EXPECT_EQ(je.integerAt("TOpt1"), 2);
    EXPECT_EQ(je.integerAt("TOpt2"), 0);
    EXPECT_EQ(je.integerAt("TOpt3"), 3);
    EXPECT_EQ(je.booleanAt("TOpt4"), false);
    const PlistValue& ej = *read.styles[0].find("EJ");
    EXPECT_EQ(ej.integerAt("Opt1"), 0);
    EXPECT_EQ(ej.integerAt("Opt2"), 1);
    EXPECT_FALSE(ej.find("Opt3"));

    // Texts outside the tables read as the tables' last numbers; "Null" clears every flag.
    std::string odd = "<Style No=\"x\" Name=\"Odd\"><Dir Lang=\"JE\">" +
                      opt({{"GENE_LIST", "weird"}, {"TRAN_NO_SUBJ", "?"}, {"GENE_ARTCL", ""}, {"UseLearning", "0"},
                           {"Dictionary_0", "file:///Abbreviations.ZRet"}, {"Dictionary_1", "file:///Other.ZRet"}}) +
                      "</Dir></Style>";
    read = readStyleDocument(document("t", odd), ctx);
    const PlistValue& oddJe = *read.styles[0].find("JE");
    // A style number that is not numeric reads as 0.
    EXPECT_EQ(read.styles[0].integerAt("ID"), 0);
    EXPECT_EQ(oddJe.integerAt("TOpt1"), 4);
    EXPECT_EQ(oddJe.integerAt("TOpt2"), 4);
    EXPECT_FALSE(oddJe.find("TOpt3"));  // an empty value changes nothing
    EXPECT_EQ(oddJe.integerAt("Opt3"), 2);
    // A known .ZRet file gets its display name, while an unknown one keeps its file name.
    EXPECT_EQ(*oddJe.arrayAt("TD"), strings({"Abbreviation dictionary", "Other.ZRet"}));

    ctx.medical = true;
    read = readStyleDocument(
        document("t", "<Style No=\"1\" Name=\"M\"><Dir Lang=\"JE\">" + opt({{"META_HEADER_FIX", "Null"}}) + "</Dir></Style>"),
        ctx);
    for (const char* flag : {"number", "maru_num", "roma_num", "alphabet", "katakana", "kigou"})
        EXPECT_EQ(read.styles[0].find("JE")->stringAt(flag), "0") << flag;
}

TEST(StyleDocumentReader, NeverExpandsDeclaredOrExternalEntities) {
    TempDir dir;
    std::filesystem::path secret = dir.path() / "secret.txt";
    { std::ofstream(secret) << "SECRET"; }
    // One entity refers to a real file and the other holds its text in the document, so expanding
    // either would put a recognisable word into the value.
    std::string doc = "<?xml version=\"1.0\"?><!DOCTYPE Prefs [<!ENTITY ext SYSTEM \"file://" + secret.string() +
                      "\"><!ENTITY x \"INTERNAL\">]><Prefs QKTime=\"2026-01-01 00:00:00\"><Style No=\"1\" Name=\"A\">"
                      "<Dir Lang=\"JE\"><Opt><key>PARS_SAHEN</key><val>v&ext;&x;</val></Opt></Dir></Style>"
                      "<Style No=\"2\" Name=\"B\"/></Prefs>";
    StyleDocument read = readStyleDocument(doc, {true, kAccountBare, nullptr, {}});
    EXPECT_EQ(read.time, "2026-01-01 00:00:00");
    ASSERT_GE(read.styles.size(), 1u);
    // The value may be missing or cut short; the test only demands that neither word shows up in
    // it.
    auto value = read.styles[0].find("JE")->stringAt("PARS_SAHEN");
    EXPECT_TRUE(!value || value->find("SECRET") == std::string::npos);
    EXPECT_TRUE(!value || value->find("INTERNAL") == std::string::npos);
}

TEST(StyleDownload, OnlyNewerStylesReplaceTheCallersOwn) {
    FakeService service;
    QKTStyle style(kAccount, true);
    const std::string doc = document("2026-05-01 10:00:00", kMedicalStyleXml + "<UDName><key>a.jud2</key><val>M_0001.jud2</val></UDName>");
    // A bare string is no style, so it cannot be mistaken for something read from the reply.
    const PlistArray mine{PlistValue("mine")};
    // The service's time must be strictly later: an equal time keeps the caller's lists. A local
    // time that is empty or cannot be parsed counts as older, so the download wins.
    const struct {
        const char* local;
        bool newer;
    } cases[] = {{"2026-05-01 10:00:00", false}, {"2026-05-01 10:00:01", false}, {"2026-05-01 09:59:59", true},
                 {"", true},                     {"yesterday", true}};
    for (const auto& c : cases) {
        service.reply(getTranStyleReply(doc));
        // Fresh copies are needed on each pass because the call overwrites its arguments when the
        // download is newer.
        PlistArray styles = mine;
        PlistArray servers = mine;
        std::string update = c.local;
        EXPECT_EQ(style.requestStyle(styles, &servers, update), c.newer) << c.local;
        if (c.newer) {
            ASSERT_EQ(styles.size(), 1u);
            EXPECT_EQ(styles[0].stringAt("Name"), "Cardiology & Co");
            ASSERT_EQ(servers.size(), 1u);
            EXPECT_EQ(servers[0].stringAt("a.jud2"), "M_0001.jud2");
            EXPECT_EQ(update, "2026-05-01 10:00:00");
        } else {
            EXPECT_EQ(styles, mine);
            EXPECT_EQ(servers, mine);
            EXPECT_EQ(update, c.local);
        }
    }
    // No reply, an error code, a document without Prefs time: nothing changes.
    LogCapture log;
    // One outcome is queued for each pass of the loop below. The local time is empty there, so a
    // refusal must come from the reply and not from the comparison of times.
    service.noReply();
    service.reply(FakeService::envelope("GetTranStyle", {{"GetTranStyleResult", "2"}, {"strResult", "no styles"}}));
    service.reply(getTranStyleReply("<?xml version=\"1.0\"?><Prefs><Style No=\"1\" Name=\"x\"/></Prefs>"));
    for (int i = 0; i < 3; ++i) {
        PlistArray styles = mine;
        std::string update;
        EXPECT_FALSE(style.requestStyle(styles, update));
        EXPECT_EQ(styles, mine);
    }
    // Only the reply with an error code is logged, as operation and text; silence and a missing
    // time leave no line.
    EXPECT_EQ(log.lines, std::vector<std::string>{"GetTranStyle:no styles"});
}

TEST(StyleUpload, SendsTheDocumentAndReportsTheServicesAnswer) {
    FakeService service;
    QKTStyle style(kAccount, true);
    LogCapture log;
    PlistArray styles{medicalStyle()};
    PlistArray servers = serverList();
    std::string update;
    service.reply(FakeService::envelope("SetTranStyle", {{"SetTranStyleResult", "0"}, {"strResult", "true"}}));
    EXPECT_TRUE(style.sendRegistStyle(styles, &servers, update, true));
    // The call fills in update, and the same text must stand in the document as QKTime, so client
    // and service agree on the time.
    EXPECT_TRUE(parseStyleTime(update));
    const std::string& body = service.lastBody();
    EXPECT_NE(body.find("<strSerialNo>AB12-CD34-EF56</strSerialNo><tranStyle>&lt;?xml version=\"1.0\" "
                        "encoding=\"UTF-8\"?&gt;&lt;Prefs QKTime=\"" + update + "\" QKVersionUpKit=\"true\"&gt;"),
              std::string::npos);
    EXPECT_NE(body.find("&lt;UDName&gt;&lt;key&gt;local2.JUD2&lt;/key&gt;"), std::string::npos);

    service.reply(FakeService::envelope("SetTranStyle", {{"SetTranStyleResult", "3"}, {"strResult", "refused"}}));
    EXPECT_FALSE(style.sendRegistStyle(styles, update));
    service.noReply();
    EXPECT_FALSE(style.sendRegistStyle(styles, update));
    EXPECT_EQ(log.lines, std::vector<std::string>{"SetTranStyle:refused"});
}

TEST(StyleCheck, TheServiceHoldsStylesOnlyWhenItSaysTrue) {
    FakeService service;
    QKTStyle style(kAccount);
    LogCapture log;
    const struct {
        // nullopt stands for no reply at all, so the table can mix it with real envelopes.
        std::optional<std::string> reply;
        bool has;
    } cases[] = {
        {FakeService::envelope("HasTranStyle", {{"HasTranStyleResult", "0"}, {"hasStyle", "true"}}), true},
        {FakeService::envelope("HasTranStyle", {{"HasTranStyleResult", "0"}, {"hasStyle", "false"}}), false},
        {FakeService::envelope("HasTranStyle", {{"HasTranStyleResult", "0"}, {"hasStyle", " true"}}), false},
        {FakeService::envelope("HasTranStyle", {{"HasTranStyleResult", "1"}, {"hasStyle", "denied"}}), false},
        {std::nullopt, false},
    };
    for (const auto& c : cases) {
        service.transport().replies.push_back(c.reply);
        EXPECT_EQ(style.checkStyle(), c.has);
    }
    // The comparison with "true" is exact, so " true" counts as no, but only the nonzero result
    // code leaves a log line.
    EXPECT_EQ(log.lines, std::vector<std::string>{"HasTranStyle:denied"});
}
