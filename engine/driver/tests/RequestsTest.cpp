/*
 * Checks how request property lists are read: each test writes one to a temporary file, passes its
 * path to a reader and examines the result. The reader for alternates returns an optional, empty
 * when the request is unusable, while the one for learning returns either a request or an error
 * message. They treat positions differently: the first takes them as byte offsets, the second
 * converts them from characters to bytes. The learning tests start from one complete request and
 * change single keys of it.
 */
#include "engine/driver/Requests.h"

#include "platform/MacJapanese.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

using platform::PlistArray;
using platform::PlistDict;
using platform::PlistValue;

namespace {

// Keeps a property list on disk for as long as the object lives. The reader has to run before it
// goes out of scope, since the destructor deletes the file.
class RequestFile {
public:
    // The process id keeps test programs running side by side apart, and the counter does so for
    // the files of one program, as a test may hold several at once.
    explicit RequestFile(const PlistValue& plist) : path_(testing::TempDir() + "request-" + std::to_string(::getpid()) + "-" + std::to_string(++n_) + ".plist") {
        platform::writePlistFile(path_, plist);
    }
    ~RequestFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    static inline int n_ = 0;
    std::string path_;
};

// Expected texts are written in UTF-8 here, while the requests hold Mac Japanese bytes.
std::string sjis(std::string_view utf8) { return platform::macjapanese::fromUtf8(utf8).bytes; }

TEST(AlternateRequest, DefaultsAndUnreadableNumbers) {
    PlistValue plist(PlistDict{});
    plist["Source"] = PlistValue("\u8840\u5727 is high.");  // two kanji, then ASCII
    RequestFile plain(plist);
    auto request = readAlternateRequest(plain.path());
    // Asserted, not just expected, because the lines below dereference the optional.
    ASSERT_TRUE(request);
    EXPECT_EQ(request->source, sjis("\u8840\u5727 is high."));
    EXPECT_EQ(request->start, 0);
    EXPECT_EQ(request->end, 13);  // the byte length, positions are not converted
    EXPECT_EQ(request->number, 5);

    // The same plist gets further keys. A string, a zero End and a boolean Number all fall back to
    // the defaults, so an End of 0 means the end of the source and not an empty range.
    plist["Start"] = PlistValue("three");
    plist["End"] = PlistValue(0);
    plist["Number"] = PlistValue(true);
    RequestFile odd(plist);
    request = readAlternateRequest(odd.path());
    ASSERT_TRUE(request);
    EXPECT_EQ(request->start, 0);
    EXPECT_EQ(request->end, 13);
    EXPECT_EQ(request->number, 5);

    // Usable numbers come through as they are. Taken as characters, 2 and 6 would have become 4
    // and 8, because the two kanji in front take two bytes each.
    plist["Start"] = PlistValue(2);
    plist["End"] = PlistValue(6);
    plist["Number"] = PlistValue(3);
    RequestFile given(plist);
    request = readAlternateRequest(given.path());
    ASSERT_TRUE(request);
    EXPECT_EQ(request->start, 2);
    EXPECT_EQ(request->end, 6);
    EXPECT_EQ(request->number, 3);
}

TEST(AlternateRequest, RefusedWithoutAUsableSource) {
    EXPECT_FALSE(readAlternateRequest(testing::TempDir() + "no-such-request.plist"));
    PlistValue plist(PlistDict{});
    RequestFile noSource(plist);
    EXPECT_FALSE(readAlternateRequest(noSource.path()));
    plist["Source"] = PlistValue("\U0001F600");  // no Mac Japanese form
    RequestFile notJapanese(plist);
    EXPECT_FALSE(readAlternateRequest(notJapanese.path()));
}

// Builds a complete request anew on each call, so a test may damage its copy. Positions and
// lengths count characters. The second element of AltInf lacks "Wd" and the third lacks "mID",
// which sets up the fill-in rules checked below.
PlistValue learningPlist() {
    PlistValue plist(PlistDict{});
    plist["Src"] = PlistValue("\u8840\u5727 dose");
    plist["Rst"] = PlistValue("\u91CF\u3092\u6E1B\u3089\u3059");
    plist["AltIdx"] = PlistValue(1);
    PlistValue word(PlistDict{});
    word["sPtr"] = PlistValue(3);  // "dose" after two kanji and a blank
    word["sLen"] = PlistValue(4);
    word["rPtr"] = PlistValue(0);
    word["rLen"] = PlistValue(1);
    word["sPOS"] = PlistValue(11);
    word["sGPOS"] = PlistValue(1);
    word["rPOS"] = PlistValue(21);
    word["dID"] = PlistValue(1);
    word["bLen"] = PlistValue(4);
    word["AltInf"] = PlistValue(PlistArray{
        PlistValue(PlistDict{{"mID", PlistValue(1)}, {"Wd", PlistValue("\u7528\u91CF")}}),
        PlistValue(PlistDict{{"mID", PlistValue(2)}}),
        PlistValue(PlistDict{{"Wd", PlistValue("\u6295\u4E0E\u91CF")}}),
    });
    plist["PosInf"] = word;
    return plist;
}

TEST(LearningRequest, PositionsBecomeBytesAndWordsAreCut) {
    RequestFile file(learningPlist());
    auto read = readLearningRequest(file.path());
    // The message is evaluated only when the assertion fails. On success the variant holds no
    // string, and std::get would throw.
    ASSERT_TRUE(std::holds_alternative<LearningRequest>(read)) << std::get<std::string>(read);
    const LearningRequest& r = std::get<LearningRequest>(read);
    // Three characters become five bytes: two kanji of two bytes each and a blank.
    EXPECT_EQ(r.record.sPtr, 5);
    EXPECT_EQ(r.record.sLen, 4);
    EXPECT_EQ(r.sourceWord, "dose");
    EXPECT_EQ(r.record.rPtr, 0);
    // Lengths are converted too: one kanji is two bytes.
    EXPECT_EQ(r.record.rLen, 2);
    EXPECT_EQ(r.targetWord, sjis("\u91CF"));
    EXPECT_EQ(r.record.sPOS, 11);
    EXPECT_EQ(r.record.rPOS, 21);
    EXPECT_EQ(r.record.bLen, 4);
    EXPECT_EQ(r.index, 1);
    EXPECT_FALSE(r.clear);
    ASSERT_EQ(r.record.count, 3u);
    EXPECT_EQ(r.record.alternatives[0].id, 1);
    EXPECT_EQ(r.record.alternatives[0].word, sjis("\u7528\u91CF"));
    // Without "Wd" an element repeats the word before it; without "mID" its id is 0.
    EXPECT_EQ(r.record.alternatives[1].id, 2);
    EXPECT_EQ(r.record.alternatives[1].word, sjis("\u7528\u91CF"));
    EXPECT_EQ(r.record.alternatives[2].id, 0);
    EXPECT_EQ(r.record.alternatives[2].word, sjis("\u6295\u4E0E\u91CF"));
    EXPECT_TRUE(r.notes.empty());
}

TEST(LearningRequest, ClearingNeedsNoAlternatives) {
    PlistValue plist = learningPlist();
    plist["AltClear"] = PlistValue(true);
    // A missing AltIdx refuses an ordinary request; with AltClear set it is not needed. The source
    // word is cut out all the same.
    plist.dict().erase("AltIdx");
    RequestFile file(plist);
    auto read = readLearningRequest(file.path());
    ASSERT_TRUE(std::holds_alternative<LearningRequest>(read));
    EXPECT_TRUE(std::get<LearningRequest>(read).clear);
    EXPECT_EQ(std::get<LearningRequest>(read).sourceWord, "dose");
}

TEST(LearningRequest, MoreAlternativesThanARecordHoldsAreLeftOutAndSaidSo) {
    PlistValue plist = learningPlist();
    PlistArray many;
    // The ids equal the positions, so the id found in a slot tells which element was stored there.
    for (int i = 0; i < 300; ++i) many.push_back(PlistValue(PlistDict{{"mID", PlistValue(i)}, {"Wd", PlistValue("w")}}));
    plist["PosInf"]["AltInf"] = PlistValue(many);
    RequestFile file(plist);
    auto read = readLearningRequest(file.path());
    ASSERT_TRUE(std::holds_alternative<LearningRequest>(read));
    const LearningRequest& r = std::get<LearningRequest>(read);
    EXPECT_EQ(r.record.count, PostIF::kMaxAlternatives);
    // Elements 0 to 255 are kept in order and the other 44 dropped. The request still succeeds,
    // and the loss shows only in notes.
    EXPECT_EQ(r.record.alternatives[255].id, 255);
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_NE(r.notes[0].find("256"), std::string::npos);
}

TEST(LearningRequest, IncompleteRequestsAreRefusedWithTheMissingKey) {
    // damage spoils one thing in a complete request, so the message can only come from that. The
    // lambdas capture nothing, which lets them convert to plain function pointers.
    struct Case {
        const char* name;
        void (*damage)(PlistValue&);
        std::string message;
    } cases[] = {
        {"no Src", [](PlistValue& p) { p.dict().erase("Src"); }, "Learning plist item error (Src)"},
        {"Rst no string", [](PlistValue& p) { p["Rst"] = PlistValue(3); }, "Learning plist item error (Rst)"},
        {"no PosInf", [](PlistValue& p) { p.dict().erase("PosInf"); }, "Learning plist item error (PosInf)"},
        {"no bLen", [](PlistValue& p) { p["PosInf"].dict().erase("bLen"); }, "Learning plist item error (bLen)"},
        {"no AltIdx", [](PlistValue& p) { p.dict().erase("AltIdx"); }, "Learning plist item error (AltIdx)"},
        {"Src too long", [](PlistValue& p) { p["Src"] = PlistValue(std::string(1024, 'a')); },
         "Learning plist item too long (Src)"},
        {"Wd too long",
         [](PlistValue& p) {
             // The length is counted in bytes of Mac Japanese: 1000 letters and 12 kanji are 1012
             // characters but 1000 + 24 = 1024 bytes, as long as the Src case above.
             p["PosInf"]["AltInf"] = PlistValue(PlistArray{PlistValue(PlistDict{{"Wd", PlistValue(std::string(1000, 'a') + "\u85AC\u85AC\u85AC\u85AC\u85AC\u85AC\u85AC\u85AC\u85AC\u85AC\u85AC\u85AC")}})});
         },
         "Learning plist item too long (Wd)"},
    };
    for (const Case& c : cases) {
        // A fresh plist for each case, so that damage does not add up.
        PlistValue plist = learningPlist();
        c.damage(plist);
        RequestFile file(plist);
        auto read = readLearningRequest(file.path());
        ASSERT_TRUE(std::holds_alternative<std::string>(read)) << c.name;
        EXPECT_EQ(std::get<std::string>(read), c.message) << c.name;
    }
    // A file that cannot be read has its own message, which names no key.
    auto missing = readLearningRequest(testing::TempDir() + "no-such-learning.plist");
    ASSERT_TRUE(std::holds_alternative<std::string>(missing));
    EXPECT_EQ(std::get<std::string>(missing), "Learning path plist error");
}

}  // namespace
