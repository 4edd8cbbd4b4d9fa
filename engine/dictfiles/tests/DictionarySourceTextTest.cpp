#include "engine/dictfiles/tests/DictFileFixture.h"

#include <gtest/gtest.h>

using namespace dictfile;
using namespace dictfile::testing;

namespace {

// The first feature text of each fine POS of an entry, in order.
std::vector<std::string> Features(const SourceDictionary& d, const std::string& headword) {
    for (const SourceEntry& e : d.entries)
        if (e.headword == headword) {
            std::vector<std::string> texts;
            for (const SourceFinePOS& f : e.finePOSes) texts.push_back(f.features.Get(0));
            return texts;
        }
    ADD_FAILURE() << "no entry " << headword;
    return {};
}

const char* const kDerived = R"(dictionary id=1 features=derived
@ patient
pos N
tr {患者} jpos=N
@ patients
pos N base="patient#1"
@ Tokyo
pos N
tr {東京} jpos=N
@ water
pos N
feat S3 | +
tr {水} jpos=N
@ stop
pos VT01
tr {止め}- jpos=VV
@ stops
pos VT01 base="stop#1"
@ stopped
pos VT01 base="stop#1"
pos ADJ
tr {止まった} jpos=NAno
@ stopping
pos VT01 base="stop#1"
@ try
pos VT01
tr {試み}- jpos=VV
@ tries
pos VT01 base="try#1"
@ tried
pos VT01 base="try#1"
@ take
pos VT01
tr {取}r- jpos=VCr
@ took
pos VT01 base="take#1"
feat P0M
@ high
pos ADJ
tr {高}- jpos=ADJ
@ higher
pos ADJ base="high#1"
@ highest
pos ADJ base="high#1"
@ very
pos ADV
tr {とても} jpos=ADV
@ in
pos PREP
tr {で} jpos=PostP
@ Ken
pos N
tr {ケン} jpos=N sem="N human"
)";

}  // namespace

TEST(DictionarySourceText, DerivedFeaturesComeFromThePartOfSpeechAndTheInflection) {
    SourceDictionary d = Parse(kDerived);
    struct Case {
        const char* headword;
        std::vector<std::string> features;
    } cases[] = {
        {"patient", {"S3"}},
        {"patients", {"P3"}},
        {"Tokyo", {"S3??+"}},          // a name
        {"Ken", {"S3??++"}},           // a person's name
        {"water", {"S3"}},             // given: the mass mark stays in its own slot
        {"stop", {"B0M"}},
        {"stops", {"R3S"}},
        {"stopped", {"P0M", "P", "E0M"}},  // past and participle; the second goes last
        {"stopping", {"G0M"}},
        {"tries", {"R3S"}},
        {"tried", {"P0M", "E0M"}},
        {"took", {"P0M"}},
        {"high", {"P"}},
        {"higher", {"C"}},
        {"highest", {"S"}},
        {"very", {"P"}},
        {"in", {""}},  // other parts of speech take nothing
    };
    for (const Case& c : cases) EXPECT_EQ(Features(d, c.headword), c.features) << c.headword;
    // The second reading keeps the base form; the entry's own fine POSes keep their places.
    const SourceEntry& stopped = d.entries[6];
    ASSERT_EQ(stopped.finePOSes.size(), 3u);
    EXPECT_EQ(stopped.finePOSes[2].baseForm, stopped.finePOSes[0].baseForm);
    EXPECT_EQ(POS_E_SourceName(stopped.finePOSes[1].pos), std::string("ADJ"));
    EXPECT_LT(stopped.finePOSes[2].pValue, stopped.finePOSes[0].pValue);
    // Every part the category has is written: given texts keep theirs, the rest say "#".
    EXPECT_STREQ(d.entries[3].finePOSes[0].features.Get(1), "+");
    EXPECT_STREQ(d.entries[3].finePOSes[0].features.Get(2), "#");
    EXPECT_STREQ(d.entries[0].finePOSes[0].features.Get(1), "#");
    EXPECT_STREQ(d.entries[4].finePOSes[0].features.Get(1), "");  // a verb has one part
}

TEST(DictionarySourceText, WithoutTheSettingNothingIsDerived) {
    std::string text = kDerived;
    text.replace(0, text.find('\n'), "dictionary id=1");
    SourceDictionary d = Parse(text);
    EXPECT_EQ(Features(d, "patient"), (std::vector<std::string>{""}));
    EXPECT_EQ(Features(d, "stopped"), (std::vector<std::string>{"", ""}));
}

TEST(DictionarySourceText, IrregularFormsMustGiveTheirFeatures) {
    for (const char* source : {"dictionary features=derived\n@ go\npos VI01\ntr {行}k- jpos=VCk\n@ went\npos VI01 base=go#1\n",
                               "dictionary features=derived\n@ bad\npos ADJ\ntr {悪}- jpos=ADJ\n@ worse\npos ADJ base=bad#1\n",
                               "dictionary features=all\n"}) {
        EXPECT_THROW(Parse(source), DictionarySourceError) << source;
    }
}

TEST(DictionarySourceText, WhatAVerbTakesMarksItAndItsForms) {
    SourceDictionary d = Parse(R"(dictionary id=1 features=derived
@ think
pos VT01 takes=clause
tr {思}w- jpos=VCw
@ thinks
pos VT01 base="think#1"
@ thought
pos VT01 base="think#1"
feat P0M
@ help
pos VT01 takes=bare_infinitive,clause
tr {助け}- jpos=VV
@ helped
pos VT01 base="help#1"
@ treat
pos VT01
tr {治療}s- jpos=Vsus
)");
    // The positions between keep their defaults ("?"); a form given its own features keeps them
    // and still takes what its verb takes; a verb without takes= is left as it was.
    EXPECT_EQ(Features(d, "think"), (std::vector<std::string>{"B0M?????+"}));
    EXPECT_EQ(Features(d, "thinks"), (std::vector<std::string>{"R3S?????+"}));
    EXPECT_EQ(Features(d, "thought"), (std::vector<std::string>{"P0M?????+"}));
    EXPECT_EQ(Features(d, "help"), (std::vector<std::string>{"B0M?????++"}));
    EXPECT_EQ(Features(d, "helped"), (std::vector<std::string>{"P0M?????++", "E0M?????++"}));
    EXPECT_EQ(Features(d, "treat"), (std::vector<std::string>{"B0M"}));
    for (const char* bad : {"dictionary features=derived\n@ dog\npos N takes=clause\n",
                            "dictionary features=derived\n@ go\npos VI01 takes=object\n"})
        EXPECT_THROW(Parse(bad), DictionarySourceError) << bad;
}
