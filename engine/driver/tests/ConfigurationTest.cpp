// The configuration step as the program reports it, on installations made for each case.
#include "TextEngineRun.h"

#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <algorithm>

using platform::PlistArray;
using platform::PlistDict;
using platform::PlistValue;

namespace {

using Lines = std::vector<std::string>;

PlistValue strings(std::initializer_list<const char*> items) {
    PlistArray a;
    for (const char* s : items) a.push_back(PlistValue(s));
    return PlistValue(a);
}

// An installation root with a medical path plist and a registered-dictionary list.
class Installation {
public:
    // Writes only the list of registered dictionaries. The path plist is left to writePathPlist,
    // which a test calls before its first run. The folders named here are not created, and neither
    // is the registered Cardio file, so loads from them fail.
    Installation() {
        dictionaryPath_["UserDictionaryFolder"] = PlistValue(dir_ / "user");
        dictionaryPath_["TechnicalDictionaryEJFolder"] = PlistValue(dir_ / "tech");
        dictionaryPath_["LearningDictionaryFolder"] = PlistValue("~/learning");
        dictionaryPath_["UserTMAFolder"] = PlistValue(dir_ / "tma");
        PlistValue trInfo(PlistDict{});
        trInfo["TRPath"] = strings({"/Library/Dictionaries/Cardio.sdej"});
        write("Library/Application Support/Orvantide/QKDictionary/TRInfo.plist", trInfo);
    }
    // Changes made through this reference reach the program only after the next writePathPlist
    // call.
    PlistValue& dictionaryPath() { return dictionaryPath_; }
    // Each flag leaves out one top-level item, so a test can take away a single requirement. A
    // later call replaces the same file.
    void writePathPlist(bool withDocuments = true, bool withDictionaryPath = true) {
        PlistValue paths(PlistDict{});
        if (withDictionaryPath) paths["DictionaryPath"] = dictionaryPath_;
        if (withDocuments) paths["DocumentsFolder"] = PlistValue("~/Documents");
        write("Library/Application Support/Orvantide/Hesperon/HesperonPath.plist", paths);
    }
    // Wraps the settings as the one style in the list, with ID 0, and returns the path to pass
    // after -i.
    std::string style(const PlistValue& ej) {
        PlistValue styles(PlistDict{});
        styles["Style"] = PlistValue(PlistArray{PlistValue(PlistDict{{"ID", PlistValue(0)}, {"EJ", ej}})});
        return dir_.file("style.plist", platform::toXmlPlist(styles));
    }
    EngineRun run(std::vector<std::string> args) {
        // The root variable points the program at the scratch directory, under which write() has
        // placed the plists.
        return runTextEngine(args, {{"ORVANTIDE_ROOT", dir_.path().string()}});
    }

private:
    void write(const std::string& relative, const PlistValue& plist) {
        std::filesystem::path p = dir_.path() / relative;
        // The plists lie several folders below the scratch root, so their parent folders are made
        // first.
        std::filesystem::create_directories(p.parent_path());
        platform::writePlistFile(p, plist);
    }
    ScratchDir dir_;
    PlistValue dictionaryPath_{PlistDict{}};
};

PlistValue sampleEJ() {
    PlistValue ej(PlistDict{});
    ej["Opt1"] = PlistValue(1);
    ej["Opt3"] = PlistValue(1);  // learning on
    // Seven entries with an empty third one: the first five are u1, u2, the empty name, u3 and u4,
    // which gives four load errors and leaves u5 and u6 untried.
    ej["UD"] = strings({"u1.dic", "u2.dic", "", "u3.dic", "u4.dic", "u5.dic", "u6.dic"});
    // Three names fail, each in its own way, and the empty one gives no message, so three
    // technical errors are expected.
    ej["TD"] = strings({"Other.SDEJ", "Cardio.sdej", "plain.dic", ""});
    ej["UserTMA"] = strings({"first.tma"});
    return ej;
}

TEST(TextEngineConfiguration, DictionariesThatCannotBeAddedAreReportedAndPassedOver) {
    Installation inst;
    inst.writePathPlist();
    EngineRun run = inst.run({"-m", "-i", inst.style(sampleEJ()), "-E", "Rest."});
    // Failed user, technical and memory files do not stop the run: the job still prints its result
    // and ends with status 0.
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.lines(), (Lines{
                               // the first five names only, the empty one passed over
                               "User dictionary load error", "User dictionary load error",
                               "User dictionary load error", "User dictionary load error",
                               // an .sdej name that no registered path holds
                               "Tech dictionary load error",
                               // a registered one, which cannot be opened here
                               "sdej(dicID:0) OK", "Tech dictionary load error",
                               "Tech dictionary load error",
                               "User TMA(0) load error",
                               "1", "1[Rest.]", "2[]"}));

    // -a: no translation memory is tried.
    EngineRun general = inst.run({"-a", "-m", "-i", inst.style(sampleEJ()), "-E", "Rest."});
    Lines lines = general.lines();
    // Counts only the memory message, so the dictionary errors that still appear do not matter
    // here.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "User TMA(0) load error"), 0);
}

TEST(TextEngineConfiguration, LookUpJobAddsOnlyTechnicalAndSystemDictionaries) {
    Installation inst;
    inst.writePathPlist();
    EngineRun run = inst.run({"-m", "-w", "-i", inst.style(sampleEJ()), "-E", "aspirin"});
    EXPECT_EQ(run.status, 0) << run.output;
    // The same style as for translation, but the user dictionary and translation memory errors are
    // gone, and the registered .sdej name gives its error without the "OK" line. The three errors
    // match the three non-empty technical names.
    EXPECT_EQ(run.lines(), (Lines{"Tech dictionary load error", "Tech dictionary load error",
                                  "Tech dictionary load error", "><", "1[aspirin]", "2[]"}));
}

TEST(TextEngineConfiguration, SystemDictionariesAreRequiredWhenNamed) {
    Installation inst;
    // Unlike the optional dictionaries, a named system dictionary that cannot be loaded ends the
    // run. The error is the only line printed, so the job itself never gives output.
    inst.dictionaryPath()["SystemDictionaryEJ2Name"] = PlistValue("/Library/Dictionaries/Missing.dic");
    inst.writePathPlist();
    for (const char* job : {"-j", "-w"}) {
        EngineRun run = inst.run({"-m", job, "-E", "Rest."});
        EXPECT_NE(run.status, 0) << job;
        EXPECT_EQ(run.lines(), Lines{"System dictionary load error"}) << job;
    }
    // The system name is taken out so that the medical dictionary is the only required one left to
    // fail. The plist must then be written again, since the program reads the file and not this
    // object.
    inst.dictionaryPath().dict().erase("SystemDictionaryEJ2Name");
    inst.dictionaryPath()["MedicalDictionaryEJName"] = PlistValue("/Library/Dictionaries/Missing.dic");
    inst.writePathPlist();
    EXPECT_EQ(inst.run({"-m", "-E", "Rest."}).lines(), Lines{"Medical dictionary load error"});
}

TEST(TextEngineConfiguration, RequiredPathPlistItems) {
    Installation inst;
    // Leaves out DictionaryPath and keeps DocumentsFolder; the second half does the reverse, so
    // each run lacks exactly one item and the message must name that one.
    inst.writePathPlist(true, false);
    EngineRun noDictionaryPath = inst.run({"-m", "-E", "Rest."});
    EXPECT_NE(noDictionaryPath.status, 0);
    EXPECT_EQ(noDictionaryPath.lines(), Lines{"ZelkoEiwa path plist item error (DictionaryPath)"});
    inst.writePathPlist(false, true);
    EngineRun noDocuments = inst.run({"-m", "-E", "Rest."});
    EXPECT_NE(noDocuments.status, 0);
    EXPECT_EQ(noDocuments.lines(), Lines{"ZelkoEiwa path plist item error (DocumentsFolder)"});
}

}  // namespace
