/*
 * Checks the helpers that open a compiled dictionary in one of two formats, clone a fine POS or a
 * paraphrase into another dictionary, find or create an entry by its exact spelling, and raise
 * learning values. The opening tests feed small temporary files to toy readers and compare the
 * process's count of open descriptors before and after, so a leaked or doubly owned descriptor
 * shows up as a wrong count. The cloning and learning tests build their dictionaries in memory,
 * write through one and read back through the other.
 */
#include "engine/linguistics/DictionaryUtilities.h"
#include "engine/linguistics/tests/DictionaryFixtures.h"
#include "engine/tokens/FileUtils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Stand-ins for the compiled-format readers: each knows its format by the first bytes of the
// file, owns the descriptor of a dictionary it opened, and closes it when it refuses the file,
// naming it in the exception.
class FileDictionaryRep : public DictionaryRep_EX_Temporary {
public:
    // The format number becomes the dictionary's ID, which is how the tests tell which of the two
    // readers accepted the file.
    FileDictionaryRep(int fd, std::uint16_t format) : fFd(fd) { SetID(format); }
    ~FileDictionaryRep() override { ::close(fFd); }
    int fFd;
};

// The magic is read with pread at offset 0, because fileWith leaves the file position at the end
// of what it wrote and duplicated descriptors share that position. A file shorter than four bytes
// is refused like one with the wrong magic. On success the descriptor passes to the returned
// dictionary.
Dictionary_EX openFormat(int fd, const std::string& file, const char* magic, std::uint16_t format) {
    char head[4] = {};
    if (::pread(fd, head, sizeof head, 0) != 4 || std::memcmp(head, magic, 4) != 0) {
        ::close(fd);
        throw CorruptFile(file.c_str());
    }
    return Dictionary_EX(new FileDictionaryRep(fd, format));
}
Dictionary_EX open50(int fd, const std::string& file) { return openFormat(fd, file, "D50\n", 50); }
Dictionary_EX open40(int fd, const std::string& file) { return openFormat(fd, file, "D40\n", 40); }
// The order matters: the format-50 reader stands first and gets the original descriptor, the
// format-40 reader gets the duplicate when the first one refuses.
const CompiledDictionaryReaders kReaders{open50, open40};

// The temporary file has no lasting name, so the duplicated descriptor is what keeps its contents
// reachable once the stream is closed. The caller owns the descriptor returned.
int fileWith(const char* content) {
    FILE* file = std::tmpfile();
    std::fputs(content, file);
    std::fflush(file);
    int fd = ::dup(::fileno(file));
    std::fclose(file);
    return fd;
}

// F_GETFD changes nothing and fails on a closed descriptor. It tells that the number is in use,
// not that it still refers to the same file.
bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(CompiledDictionaryFactory, TriesFormat50ThenFormat40) {
    int before = openDescriptors();
    {
        int fd = fileWith("D50\nrest");
        Dictionary_EX dictionary = OpenCompiledDictionaryInAppropriateFormat(fd, kReaders);
        EXPECT_EQ(dictionary.GetID(), 50);
        EXPECT_EQ(static_cast<FileDictionaryRep*>(dictionary.GetRep())->fFd, fd);
        EXPECT_EQ(openDescriptors(), before + 1);  // the duplicate is closed
    }
    // Leaving the block destroyed the dictionary, and its representation closed the descriptor
    // with it.
    EXPECT_EQ(openDescriptors(), before);
    {
        int fd = fileWith("D40\nrest");
        Dictionary_EX dictionary = OpenCompiledDictionaryInAppropriateFormat(fd, kReaders);
        EXPECT_EQ(dictionary.GetID(), 40);
        EXPECT_FALSE(isOpen(fd));  // the format-50 reader closed it; the duplicate is the dictionary's
        EXPECT_NE(static_cast<FileDictionaryRep*>(dictionary.GetRep())->fFd, fd);
        EXPECT_EQ(openDescriptors(), before + 1);
    }
    EXPECT_EQ(openDescriptors(), before);
}

TEST(CompiledDictionaryFactory, AFileOfNeitherFormatThrowsTheFormat40ReadersException) {
    int before = openDescriptors();
    // The content is exactly four bytes long, so both readers get past the length check and refuse
    // it on the comparison with their magic.
    int fd = fileWith("text");
    try {
        OpenCompiledDictionaryInAppropriateFormat(fd, kReaders, "/dicts/medical.dic");
        ADD_FAILURE() << "a file of neither format was opened";
    } catch (const CorruptFile& e) {
        EXPECT_STREQ(e.Name(), "/dicts/medical.dic");  // the name reaches the readers
    }
    EXPECT_EQ(openDescriptors(), before);
}

// A modifiable dictionary that keeps no learning values.
class ForgetfulDictionaryRep : public DictionaryRep_EX_Temporary {
public:
    DictionaryInterface_* GetNamedInterface(const std::string&) override { return nullptr; }
};

TEST(ShallowClone, CopiesTheAttributesOfAFinePOS) {
    Dictionary_EX_Temporary from, to;
    FinePOS_EX source = from.CreateNewEntry("cat").CreateNewFinePOS();
    // Each attribute gets a value that differs from what a fresh fine POS is expected to hold, so
    // one left out of the clone would be noticed.
    source.SetFinePOS(FindPOS_E_Source("N"));
    source.SetPrimed(true);
    source.SetQuoted(true);
    source.SetIdiomType(eIdiomPreferential);
    source.SetAltOnly(true);
    source.SetHidden(true);
    source.SetCannotBeginSentenceFlag(true);
    source.SetCannotEndSentenceFlag(true);
    source.SetCannotBeginAndEndSentenceFlag(true);
    source.SetPValue(-1234);
    FeatureSets_E_Source sets;
    sets.Set(0, "abc");
    source.SetFeatureSets(sets);
    source.SetDomainWeights({DomainWeightInfoRecord{7, 3}});
    // Given to the source so that the empty paraphrase list of the clone proves the copy is
    // shallow.
    source.CreateNewParaphrase();

    FinePOS_EX clone = ShallowCloneFinePOS(source, to.CreateNewEntry("cat"));
    EXPECT_EQ(clone.GetFinePOS(), source.GetFinePOS());
    EXPECT_TRUE(clone.GetPrimed() && clone.GetQuoted() && clone.GetAltOnly() && clone.GetHidden());
    EXPECT_EQ(clone.GetIdiomType(), eIdiomPreferential);
    EXPECT_TRUE(clone.GetCannotBeginSentenceFlag());
    EXPECT_TRUE(clone.GetCannotEndSentenceFlag());
    // The source had this flag set, yet the clone is expected without it, unlike the two separate
    // begin and end flags.
    EXPECT_FALSE(clone.GetCannotBeginAndEndSentenceFlag());
    EXPECT_EQ(clone.GetPValue(), -1234);
    EXPECT_STREQ(clone.GetFeatureSets().Get(0), "abc");
    EXPECT_EQ(clone.PeekDomainWeightsListSize(), 1u);
    EXPECT_TRUE(clone.GetParaphraseIterator().IsAtEnd());
    // The clone is its own base form; it does not point back into the source's dictionary.
    EXPECT_TRUE(clone.GetBaseForm() == clone);

    // An empty domain-weight list leaves the target's own.
    FinePOS_EX bare = from.CreateNewEntry("dog").CreateNewFinePOS();
    // This overload writes into a fine POS that exists already. The bare source's P value of 0
    // replaces the -1234 from before, while the one domain weight survives because the source has
    // none to offer.
    ShallowCloneFinePOS(bare, clone);
    EXPECT_EQ(clone.PeekDomainWeightsListSize(), 1u);
    EXPECT_EQ(clone.GetPValue(), 0);
}

TEST(ShallowClone, CopiesAParaphraseAndItsLearningValueWhenBothDictionariesLearn) {
    Dictionary_EX_Temporary from, to;
    Dictionary_EX forgetful(new ForgetfulDictionaryRep);
    FinePOS_EX source = from.CreateNewEntry("cat").CreateNewFinePOS();
    Paraphrase_EX paraphrase = source.CreateNewParaphrase();
    paraphrase.SetCookedTranslation("cooked");
    paraphrase.SetTransplant("plant");
    paraphrase.SetTheyTransType(eTheyHuman);
    paraphrase.SetAltOnly(true);
    DomainIDSet domains;
    domains.Set(12);
    paraphrase.SetDomainIDSet(domains);
    paraphrase.SetParaID(77);
    paraphrase.SetPValue(300);
    // The learning value is kept by the dictionary's learning interface under the pair of fine POS
    // and paraphrase, not in the paraphrase. The clone therefore has to look it up under the
    // source pair and store it again under the target pair. 0.75 is exact in binary, so it can be
    // compared with plain equality.
    from.GetDictionaryLearningInterface(true)->SetLearningValue(source, paraphrase, 0.75f);

    FinePOS_EX target = to.CreateNewEntry("cat").CreateNewFinePOS();
    Paraphrase_EX clone = ShallowCloneParaphrase(source, paraphrase, target);
    EXPECT_EQ(clone.GetCookedTranslation(), paraphrase.GetCookedTranslation());
    EXPECT_EQ(clone.GetTransplant(), "plant");
    EXPECT_EQ(clone.GetTheyTransType(), eTheyHuman);
    EXPECT_TRUE(clone.GetAltOnly());
    EXPECT_EQ(clone.GetDomainIDSet(), domains);
    EXPECT_EQ(clone.GetParaID(), 77);
    EXPECT_EQ(clone.GetPValue(), 300);
    float value = 0;
    EXPECT_TRUE(to.GetDictionaryLearningInterface(true)->GetLearningValue(target, clone, &value));
    EXPECT_EQ(value, 0.75f);

    // Both one-sided cases follow. First the target dictionary has no learning interface and the
    // paraphrase is still copied; then the source has none, and nothing may be recorded for the
    // new clone in a target that does learn.
    FinePOS_EX unlearned = forgetful.CreateNewEntry("cat").CreateNewFinePOS();
    Paraphrase_EX noValue = ShallowCloneParaphrase(source, paraphrase, unlearned);
    EXPECT_EQ(noValue.GetCookedTranslation(), paraphrase.GetCookedTranslation());
    Paraphrase_EX back = ShallowCloneParaphrase(unlearned, noValue, target);
    EXPECT_FALSE(to.GetDictionaryLearningInterface(true)->IsRecorded(target, back));
}

TEST(ShallowClone, AReadOnlyTargetRefuses) {
    Dictionary_EX_Temporary from;
    // The raw pointer is kept because Fill is called on the representation itself; the handle made
    // from it on the next line owns it.
    auto* readOnlyRep = new ReadOnlyDictionaryRep;
    Dictionary_EX readOnly(readOnlyRep);
    Entry_EX sealed = readOnlyRep->Fill("cat", 1);
    FinePOS_EX source = from.CreateNewEntry("cat").CreateNewFinePOS();
    EXPECT_THROW(ShallowCloneFinePOS(source, sealed), NotSupportedOnReadOnlyDictionary<Dictionary_EX>);
}

// The key order treats "apple" and "Apple" as equal, so a lookup by key alone would return the
// wrong entry here. The second spelling must get an entry of its own, and asking again must return
// that one instead of adding a third.
TEST(MakeOrCreateEntry, OnlyTheEntryWrittenExactlySo) {
    Dictionary_EX_Temporary dictionary;
    Entry_EX apple = dictionary.CreateNewEntry("apple");
    EXPECT_TRUE(MakeOrCreateEntry(dictionary, "apple") == apple);
    Entry_EX capital = MakeOrCreateEntry(dictionary, "Apple");
    EXPECT_FALSE(capital == apple);
    EXPECT_EQ(capital.GetSrcText(), "Apple");
    EXPECT_TRUE(MakeOrCreateEntry(dictionary, "Apple") == capital);
    EXPECT_EQ(allHeadwords(dictionary).size(), 2u);
}

TEST(BumpUpLearning, ApproachesOneAndNeverPassesIt) {
    struct Case {
        // The expected values fit a step of 0.0025 of the distance left to 1: 0.5 + 0.0025 * 0.5 =
        // 0.50125. At 1 there is no distance left, and 2, which is already past the limit, comes
        // back as 1.
        float value, expected;
    } cases[] = {{0.0f, 0.0025f}, {0.5f, 0.50125f}, {1.0f, 1.0f}, {2.0f, 1.0f}};
    for (const Case& c : cases) EXPECT_EQ(NewDictLearningInterfaceHelper::BumpUpLearning(c.value), c.expected) << c.value;

    float value = 0.99f;
    // Ten thousand steps from just under the limit would reveal rounding that creeps past 1.
    for (int i = 0; i < 10000; ++i) value = NewDictLearningInterfaceHelper::BumpUpLearning(value);
    EXPECT_LE(value, 1.0f);

    Dictionary_EX_Temporary dictionary;
    FinePOS_EX finePOS = dictionary.CreateNewEntry("cat").CreateNewFinePOS();
    Paraphrase_EX paraphrase = finePOS.CreateNewParaphrase();
    auto* learning = dictionary.GetDictionaryLearningInterface(true);
    learning->SetLearningValue(finePOS, paraphrase, 0.5f);
    // This overload reads the stored value, raises it and writes it back under the same pair, so
    // 0.5 becomes the 0.50125 of the table above.
    NewDictLearningInterfaceHelper::BumpUpLearning(*learning, finePOS, paraphrase);
    float stored = 0;
    ASSERT_TRUE(learning->GetLearningValue(finePOS, paraphrase, &stored));
    EXPECT_EQ(stored, 0.50125f);
}

}  // namespace
