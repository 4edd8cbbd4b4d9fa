/*
 * Tests compiled dictionaries of both formats through the engine's dictionary model, from compiler
 * to reader. Typically a small dictionary is written as source text, parsed, built into bytes and
 * opened from memory, then questioned through its entries, fine POSes and paraphrases. Whole
 * dictionaries are compared by printing them as text. Other tests damage the bytes before opening
 * them, go past the limits of the compilers or feed in wrong source text, and check which error
 * comes out and what it says.
 */
#include "engine/dictfiles/CompiledDictInterfaces.h"
#include "engine/dictfiles/CompiledEntryRep.h"
#include "engine/dictfiles/DictionaryModelSource.h"
#include "engine/dictfiles/tests/DictFileFixture.h"
#include "engine/dictfiles/tests/FuzzReader.h"
#include "engine/linguistics/RewritingDictionary_EX.h"
#include "engine/linguistics/tests/TestText.h"
#include "platform/testing/support/HexText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>

using namespace dictfile;
using namespace dictfile::testing;

namespace {

// Reads the text of each entry up to the end of the iterator. That reading is what brings out the
// error of a damaged record in DamagedFilesAreRefused.
std::vector<std::string> Headwords(ForwardIterator<Entry_EX> it) {
    std::vector<std::string> out;
    for (; !it.IsAtEnd(); ++it) out.push_back((*it).GetSrcText());
    return out;
}

// Counts how often a look-up reports to its callback. A report can come without a result: it also
// tells that some headword begins with the key.
struct Counter : MaybeAnyLongerCallback {
    int calls = 0;
    MaybeAnyLongerCallback& FoundOne() override {
        ++calls;
        return *this;
    }
    int GetCoreSpeed() const override { return 0; }
};

// What a fine POS says, printed, so two dictionaries can be compared whole.
std::string Describe(const Dictionary_EX& d) {
    // Headwords, fine POSes and paraphrases each get a line of their own, so a caller can sort the
    // lines when two dictionaries iterate in different orders.
    std::ostringstream out;
    for (auto it = d.GetEntryIterator_start(); !it.IsAtEnd(); ++it) {
        Entry_EX e = *it;
        out << "@" << e.GetSrcText() << "\n";
        for (auto f = e.GetFinePOSIterator(); !f.IsAtEnd(); ++f) {
            FinePOS_EX fp = *f;
            // The base form is printed as its headword, which two dictionaries can share, where a
            // handle or a record position would differ between them. Of the domain weights only
            // the number is printed.
            out << fp.GetFinePOS() << " p" << fp.GetPValue() << " i" << int(fp.GetIdiomType()) << fp.GetPrimed()
                << fp.GetQuoted() << fp.GetHidden() << fp.GetAltOnly() << fp.GetCannotBeginSentenceFlag()
                << fp.GetCannotEndSentenceFlag() << " [" << fp.GetFeatureSets().Packed() << "] w"
                << fp.GetDomainWeights().size() << " base=" << fp.GetBaseForm().GetOwningEntry().GetSrcText() << "\n";
            for (auto p = fp.GetParaphraseIterator(); !p.IsAtEnd(); ++p) {
                Paraphrase_EX pp = *p;
                out << "  " << pp.GetCookedTranslation() << " " << pp.GetTransPOS() << " " << pp.GetPValue() << " "
                    << pp.GetParaID() << " " << pp.GetTheyTransType() << pp.GetAltOnly() << " " << pp.GetSemantics()
                    << " " << pp.GetDomainIDSet() << " " << pp.GetTransplant() << "\n";
            }
        }
    }
    return out.str();
}

// `file` is only the name that errors will carry; the content comes from `bytes`. Tests that do
// not look at the name leave it empty.
Dictionary_EX OpenBytes(const std::vector<unsigned char>& bytes, const std::string& file = {}) {
    return OpenCompiledDictionaryInAppropriateFormat(MemoryFile(bytes), file);
}

// Runs `read` and checks that it raises CorruptDictionary naming `file` in its message.
template <class Read>
void ExpectCorruptNaming(const std::string& file, Read read, const std::string& what) {
    try {
        read();
        ADD_FAILURE() << what << ": no CorruptDictionary";
    } catch (const CorruptDictionary& e) {
        EXPECT_EQ(e.file(), file) << what;
        // rfind with position 0 can match only at the very beginning, so this asks whether the
        // message starts with the file name.
        EXPECT_EQ(std::string(e.what()).rfind(file + ": ", 0), 0u) << what << ": " << e.what();
        EXPECT_STREQ(e.Name(), file.c_str()) << what;
    }
}

}  // namespace

TEST(CompiledDictionaryModel, TemporaryDictionaryCompilesToTheSameDictionary) {
    Dictionary_EX temporary = MakeTemporaryDictionary(Parse(kSampleSource));
    for (bool format40 : {false, true}) {
        // The compiler writes through a duplicate while the test keeps `fd`. Both refer to the
        // same memory file, so `fd` can be opened as the finished dictionary.
        int fd = ::memfd_create("dictionary", 0);
        if (format40) Dictionary_EX_40Compiler().Compile(temporary, ::dup(fd));
        else Dictionary_EX_50Compiler().Compile(temporary, ::dup(fd));
        Dictionary_EX compiled = OpenCompiledDictionaryInAppropriateFormat(fd);
        EXPECT_EQ(compiled.GetID(), temporary.GetID());
        std::string want = Describe(temporary), got = Describe(compiled);
        // The temporary dictionary iterates in headword order, the file in record order.
        std::vector<std::string> wantLines, gotLines;
        std::istringstream a(want), b(got);
        for (std::string l; std::getline(a, l);) wantLines.push_back(l);
        for (std::string l; std::getline(b, l);) gotLines.push_back(l);
        std::sort(wantLines.begin(), wantLines.end());
        std::sort(gotLines.begin(), gotLines.end());
        EXPECT_EQ(gotLines, wantLines) << (format40 ? "format 40" : "format 50");
        // And back: the compiled dictionary compiles to the same bytes.
        auto again = Build<Format50>(SourceFromDictionary(compiled));
        // Compared without sorting, so the order of the records must survive as well. In the
        // second round a format 40 dictionary is rebuilt as format 50 and still has to print the
        // same.
        EXPECT_EQ(Describe(OpenBytes(again)), got);
    }
}

TEST(CompiledDictionaryModel, TextsReadInPlaceAreTheTextsOfTheEntries) {
    Dictionary_EX temporary = MakeTemporaryDictionary(Parse(kSampleSource));
    int inflected = 0;
    for (bool format40 : {false, true}) {
        int fd = ::memfd_create("dictionary", 0);
        if (format40) Dictionary_EX_40Compiler().Compile(temporary, ::dup(fd));
        else Dictionary_EX_50Compiler().Compile(temporary, ::dup(fd));
        Dictionary_EX compiled = OpenCompiledDictionaryInAppropriateFormat(fd);
        for (auto it = compiled.GetEntryIterator_start(); !it.IsAtEnd(); ++it) {
            const Entry_EX entry = *it;
            const char* own = entry.GetRep()->SrcTextInPlace();
            ASSERT_NE(own, nullptr);
            // Comparing a char pointer with a std::string compares the characters, so the text in
            // place must also end where the headword ends.
            EXPECT_EQ(own, entry.GetSrcText());
            for (auto f = entry.GetFinePOSIterator(); !f.IsAtEnd(); ++f) {
                const FinePOS_EX finePOS = *f;
                const std::string base = finePOS.GetBaseForm().GetOwningEntry().GetSrcText();
                const char* inPlace = finePOS.BaseFormSrcTextInPlace();
                ASSERT_NE(inPlace, nullptr);
                EXPECT_EQ(inPlace, base) << entry.GetSrcText();
                // Adds one for a form such as "took", whose base form belongs to the entry "take".
                // Without such forms the comparison above would only ever see an entry's own
                // headword.
                inflected += base != entry.GetSrcText();
            }
        }
    }
    EXPECT_GT(inflected, 0);  // the sample has forms whose base is another entry
    // Representations that cannot hand the texts out so say so.
    Entry_EX entry = *temporary.GetEntryIterator_start();
    // The temporary dictionary does hand out its headword in place; it is the text of the base
    // form that it answers with null, so callers need another way to get that one.
    EXPECT_EQ(entry.GetRep()->SrcTextInPlace(), entry.GetSrcText());
    EXPECT_EQ((*entry.GetFinePOSIterator()).BaseFormSrcTextInPlace(), nullptr);
}

TEST(CompiledDictionaryModel, LookupsCallbacksAndIteration) {
    Dictionary_EX d = OpenBytes(Build<Format50>(Parse("@ abc\npos N\n@ abd\npos N\n@ abd\npos ADJ\n@ abd\npos ADV\n")));
    // Each case gives the key, the entries found and the calls to the callback. "ab" is no
    // headword but begins some, so it finds nothing and still reports once. "abd" finds three
    // separate entries with a single report, and "ABC" finds "abc" because capitals in the key do
    // not matter here.
    struct Case { const char* key; std::size_t found; int calls; } cases[] = {
        {"ab", 0, 1}, {"abe", 0, 0}, {"zzz", 0, 0}, {"abd", 3, 1}, {"ABC", 1, 1}};
    for (auto c : cases) {
        Counter counter;
        EXPECT_EQ(Headwords(d.Lookup(c.key, &counter)).size(), c.found) << c.key;
        EXPECT_EQ(counter.calls, c.calls) << c.key;
        // Without a callback the look-up must find the same entries.
        EXPECT_EQ(Headwords(d.Lookup(c.key)).size(), c.found) << c.key;
    }
    // The empty prefix matches every headword, which makes it a walk over the whole dictionary.
    EXPECT_EQ(Headwords(d.LookupPrefix("")), (std::vector<std::string>{"abc", "abd", "abd", "abd"}));
    EXPECT_TRUE(Headwords(d.LookupPrefix("b")).empty());

    auto start = d.GetEntryIterator_start(), end = d.GetEntryIterator_end();
    int count = 0;
    for (auto it = start; !it.IsAtEnd(); ++it) ++count;
    EXPECT_EQ(count, 4);
    auto back = end;
    --back;
    EXPECT_FALSE(back.IsAtEnd());
    // With the step above this makes eleven steps back over four entries. The fourth reaches the
    // first entry, and the seven left over must not carry the iterator any further.
    for (int i = 0; i < 10; ++i) --back;
    EXPECT_TRUE(back.IsAtStart());  // stops at its start

    Entry_EX found = *d.Lookup("abc");
    auto from = d.GetEntryIterator_from(found);
    // Looking an entry up and iterating to it give different handles, so the representations are
    // asked whether they stand for the same entry.
    EXPECT_TRUE((*from).GetRep()->Equal(*found.GetRep()));
    Dictionary_EX other = OpenBytes(Build<Format50>(Parse("@ abc\npos N\n")));
    // The other dictionary has the same headword, but its entry is not one of this dictionary's.
    // The answer is the end, not an entry with equal text.
    EXPECT_TRUE(d.GetEntryIterator_from(*other.Lookup("abc")).IsAtEnd());

    Dictionary_EX empty = OpenBytes(Build<Format50>(SourceDictionary{}));
    EXPECT_TRUE(empty.GetEntryIterator_start() == empty.GetEntryIterator_end());
    EXPECT_TRUE(empty.LookupPrefix("").IsAtEnd());
}

TEST(CompiledDictionaryModel, KeysWithMoreBlanksThanAnyHeadwordFindNothing) {
    Dictionary_EX d = OpenBytes(Build<Format50>(Parse("@ well known\npos ADJ\n@ patient\npos N\n")));
    // Counts the blanks of the headword that has the most: "well known" has one. A dictionary
    // without entries gives 0.
    EXPECT_EQ(d.GetRep()->LongestKeyBlanks(), 1);
    EXPECT_EQ(OpenBytes(Build<Format50>(SourceDictionary{})).GetRep()->LongestKeyBlanks(), 0);

    // Through the engine's rewriting levels: a hyphen still joins words across blanks.
    Dictionary_EX view = mkRewritingCompositeDictionary({d});
    // "well - known" has two blanks, more than any headword, and must still be found, because a
    // rewriting level joins it to "well known". A limit on blanks therefore cannot be applied to
    // the key before it is rewritten. The last two keys have two blanks as well, but no rewriting
    // makes a headword of them.
    struct Case { const char* key; std::vector<std::string> found; int calls; } cases[] = {
        {"well known", {"well known"}, 1},
        {"Well known", {"well known"}, 1},
        {"well - known", {"well known"}, 1},
        {"the well known", {}, 0},
        {"the patient s", {}, 0},
    };
    for (const Case& c : cases) {
        Counter counter;
        EXPECT_EQ(Headwords(view.Lookup(c.key, &counter)), c.found) << c.key;
        // Only whether the callback was told is compared, not how often, since a view searches
        // through several rewriting levels.
        EXPECT_EQ(counter.calls > 0, c.calls > 0) << c.key;
    }
}

// A view remembers which keys find nothing in a compiled dictionary; asked again, it must answer
// and tell its callback as the first time, and what it remembers of one dictionary must not
// stand for another that the same rewriting levels search.
TEST(CompiledDictionaryModel, ARewritingViewAnswersAKeyAgainAsItDidTheFirstTime) {
    Dictionary_EX first = OpenBytes(Build<Format50>(Parse("@ well known\npos ADJ\n@ took\npos N\n")));
    Dictionary_EX second = OpenBytes(Build<Format50>(Parse("@ well\npos ADV\n@ take\npos VT01\n")));
    // The two flags say whether the callback must be told for each dictionary. "well" finds
    // nothing in the first but begins "well known", so a remembered empty result must not silence
    // the callback.
    struct Case { const char* key; std::vector<std::string> first, second; bool firstTold, secondTold; } cases[] = {
        {"well", {}, {"well"}, true, true},          // a headword's beginning in the first only
        {"well known", {"well known"}, {}, true, false},
        {"Took", {"took"}, {}, true, false},         // found through a rewriting level
        {"zzz", {}, {}, false, false},
    };
    // The first round meets each key fresh and the later ones meet it again. The innermost loop
    // switches between the dictionaries for the same key, so a memory shared by mistake would give
    // one the answer of the other.
    for (int round = 0; round < 3; ++round)
        for (const Case& c : cases)
            for (int which = 0; which < 2; ++which) {
                // A fresh view each time, as each sentence gets one: only the keys' memory is kept.
                Dictionary_EX view = mkRewritingCompositeDictionary({which ? second : first});
                Counter counter;
                EXPECT_EQ(Headwords(view.Lookup(c.key, &counter)), which ? c.second : c.first) << c.key << round;
                EXPECT_EQ(counter.calls > 0, which ? c.secondTold : c.firstTold) << c.key << " " << which << round;
                // Asked once more without a callback, the view must find the same entries.
                EXPECT_EQ(Headwords(view.Lookup(c.key, nullptr)), which ? c.second : c.first) << c.key << round;
            }
}

TEST(CompiledDictionaryModel, ReadOnlyEverywhere) {
    Dictionary_EX d = OpenBytes(Build<Format50>(Parse(kSampleSource)));
    Entry_EX take = *d.Lookup("take");
    FinePOS_EX fp = *take.GetFinePOSIterator();
    Paraphrase_EX pp = *fp.GetParaphraseIterator();
    using RO = NotSupportedOnReadOnlyDictionary<Dictionary_EX>;
    // Changes are tried on the dictionary, an entry, a fine POS and a paraphrase, and each must
    // raise the same exception type.
    EXPECT_THROW(d.SetID(3), RO);
    EXPECT_THROW(d.CreateNewEntry("x"), RO);
    EXPECT_THROW(d.RemoveEntry(take), RO);
    EXPECT_THROW(take.CreateNewFinePOS(), RO);
    EXPECT_THROW(fp.SetPValue(1), RO);
    EXPECT_THROW(fp.SetCannotBeginAndEndSentenceFlag(true), RO);
    EXPECT_THROW(pp.SetCookedTranslation("x"), RO);
    // The ID and the preference value must be unchanged after the refused calls above.
    EXPECT_EQ(d.GetID(), 7);
    EXPECT_EQ(fp.GetPValue(), 100);
    EXPECT_FALSE(d.IsModifyable());

    // Peeks: semantics present -> null; absent -> the empty value.
    auto paras = fp.GetParaphraseIterator();
    // The first paraphrase of "take" gives a pointer to its semantics and the second gives null,
    // so a caller must test the pointer before using it.
    EXPECT_NE(pp.PeekSemantics(), nullptr);
    ++paras;
    EXPECT_EQ((*paras).PeekSemantics(), nullptr);
    EXPECT_NE(fp.PeekFeatureSets(), nullptr);
    EXPECT_STREQ(fp.PeekFeatureSets()->Get(0), "____");
    EXPECT_EQ(utf8(pp.GetRawTranslation()), "取る");
    EXPECT_TRUE(IsBaseForm(take));
    // "takes" is an entry of its own, but its base form is "take".
    EXPECT_FALSE(IsBaseForm(*d.Lookup("takes")));
    EXPECT_FALSE(IsHidden(take));
    EXPECT_TRUE(IsHidden(*d.Lookup("Mr. Smith's")) == false);

    // The CF walk from any member starts at the base form.
    std::vector<std::string> walk;
    for (auto it = (*(*d.Lookup("took")).GetFinePOSIterator()).GetCFIterator_start(); !it.IsAtEnd(); ++it)
        walk.push_back((*it).GetOwningEntry().GetSrcText());
    EXPECT_EQ(walk, (std::vector<std::string>{"take", "takes", "took"}));
}

TEST(CompiledDictionaryModel, NamedInterfaces) {
    Dictionary_EX d50 = OpenBytes(Build<Format50>(Parse(kSampleSource)));
    Dictionary_EX d40 = OpenBytes(Build<Format40>(Parse(kSampleSource)));
    for (const char* name : {"DictionaryLearningInterface", "MiscelaneousDictionaryInfoInterface_X", "AlmightyIdiomInterface_",
                             "GrammaticalFormWordsInterface_", "LowerCaseWordsInterface_", "CannotBeginSentInterface_",
                             "CannotEndSentInterface_", "CanUseUpPeriodInterface_", "SingleWordsWithPeriodsInterface_"}) {
        for (const Dictionary_EX& d : {d50, d40}) {
            DictionaryInterface_* first = d.GetNamedInterface(name);
            EXPECT_NE(first, nullptr) << name;
            // Asking again must give the same object, so a setting made through one pointer is
            // seen through the next.
            EXPECT_EQ(d.GetNamedInterface(name), first) << name;
        }
    }
    EXPECT_NE(d50.GetNamedInterface("CannotBeginAndEndSentInterface_"), nullptr);
    // Format 40 has no such interface. The answer is null, as for an unknown name, and not an
    // exception.
    EXPECT_EQ(d40.GetNamedInterface("CannotBeginAndEndSentInterface_"), nullptr);
    EXPECT_EQ(d50.GetNamedInterface("Unknown"), nullptr);
    // A known name can give null too: this dictionary holds a single plain noun and offers no such
    // idiom interface. Callers must test the pointer in either format.
    EXPECT_EQ(OpenBytes(Build<Format50>(Parse("@ a\npos N\n"))).GetNamedInterface("AlmightyIdiomInterface_"), nullptr);

    // The name passed in decides the real type of the object and static_cast does not check it, so
    // the name and the type here must be kept in step.
    auto* misc50 = static_cast<Dictionary<Entry_EX>::MiscelaneousDictionaryInfoInterface_*>(
        d50.GetNamedInterface("MiscelaneousDictionaryInfoInterface_X"));
    auto* misc40 = static_cast<Dictionary<Entry_EX>::MiscelaneousDictionaryInfoInterface_*>(
        d40.GetNamedInterface("MiscelaneousDictionaryInfoInterface_X"));
    misc50->SetFixedPValue(5);
    misc40->SetFixedPValue(5);
    // Format 50 ignores the value 5 and keeps answering -32768, the lowest 16-bit number, while
    // format 40 stores it.
    EXPECT_EQ(misc50->GetFixedPValue(), -32768);
    EXPECT_EQ(misc40->GetFixedPValue(), 5);
    EXPECT_EQ(misc50->GetEntryCount(), 11u);
    EXPECT_FALSE(misc50->GetModifyable());
    // Set through the interface but read back through a fine POS, which shows that the setting
    // reaches entries looked up afterwards.
    misc50->SetFixedIdiomType(true);
    EXPECT_EQ((*(*d50.Lookup("as a rule")).GetFinePOSIterator()).GetIdiomType(), eIdiomQuasiAlmighty);

    auto* almighty = d50.GetAlmightyIdiomInterface();
    ASSERT_NE(almighty, nullptr);
    auto* list = almighty->GetIdiomList(AlmightyIdiomInterface_::kFullStop);
    // The list is built once and kept, so a second request returns the same pointer.
    EXPECT_EQ(list, almighty->GetIdiomList(AlmightyIdiomInterface_::kFullStop));
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].idiom, "Mr. Smith's");
    EXPECT_TRUE(d50.GetGrammaticalFormWordsInterface()->IsWordThere("The"));
    EXPECT_TRUE(d50.GetCannotBeginSentInterface()->IsInInitialStringTable("took"));
    EXPECT_FALSE(d50.GetCannotBeginSentInterface()->IsInInitialStringTable("take"));
    EXPECT_TRUE(d50.GetSingleWordsWithPeriodsInterface()->IsInInitialStringTable("Mr. Smith's") == false);
    EXPECT_TRUE(d50.GetLowerCaseWordsInterface()->IsWordThere("patient"));
}

TEST(CompiledDictionaryModel, DamagedFilesAreRefused) {
    auto good = Build<Format50>(Parse(kSampleSource));
    auto good40 = Build<Format40>(Parse(kSampleSource));
    // Each edit is applied to a fresh copy of a format 50 and of a format 40 image, so an offset
    // written here has to suit the headers of both.
    struct Case {
        const char* what;
        std::function<void(std::vector<unsigned char>&)> damage;
    } cases[] = {
        {"empty", [](auto& b) { b.clear(); }},
        {"short header", [](auto& b) { b.resize(100); }},
        {"wrong magic", [](auto& b) { b[4] = 'X'; }},
        {"wrong tag", [](auto& b) { SetWord(b, 64, 0x12345678); }},
        {"no iteration table", [](auto& b) { SetWord(b, 70, 0); }},
        {"no string index", [](auto& b) { SetWord(b, 90, 0); }},
        {"index past the end", [](auto& b) { SetWord(b, 78, std::uint32_t(b.size() - 2)); }},
        {"too many slots", [](auto& b) { SetWord(b, 82, 0x10000000); }},
        {"truncated", [](auto& b) { b.resize(b.size() - 6); }},
    };
    // Never opened, as the bytes come from memory. It is there to be found again in the errors.
    const std::string file = "/dicts/damaged.dic";
    for (auto& c : cases) {
        for (auto* base : {&good, &good40}) {
            auto bytes = *base;
            c.damage(bytes);
            ExpectCorruptNaming(file, [&] { OpenBytes(bytes, file); }, c.what);
        }
    }
    // Records pointing outside the file fail on use, not on opening, and still name the file
    // the dictionary was opened from.
    for (auto* base : {&good, &good40}) {
        auto bytes = *base;
        // The header word at 78 leads to a table, the first word of the table leads to a record,
        // and the first word of that record is replaced. The header stays whole, so opening
        // succeeds.
        std::uint32_t entry = Word(bytes, Word(bytes, 78));
        SetWord(bytes, entry, 0x01FFFFF0);
        Dictionary_EX d = OpenBytes(bytes, file);
        // The empty prefix visits every entry and so is certain to reach the damaged one.
        ExpectCorruptNaming(file, [&] { Headwords(d.LookupPrefix("")); }, "headword outside");
    }
}

TEST(CompiledDictionaryModel, Format40IsOpenedOnTheDuplicate) {
    Dictionary_EX d = OpenBytes(Build<Format40>(Parse(kSampleSource)));
    EXPECT_NE(dynamic_cast<DictionaryRep_EX_40Compiled*>(d.GetRep()), nullptr);
    // A look-up made after the factory has returned shows that the reader still holds a file it
    // can read.
    EXPECT_EQ(Headwords(d.Lookup("heart attack")).size(), 1u);
}

TEST(CompiledDictionaryCompiler, LimitsOfTheFormats) {
    // Makes one entry, "many", with n noun fine POSes and no paraphrases, so that their number is
    // the only thing near a limit.
    auto withFinePOSes = [](int n) {
        SourceDictionary s;
        s.entries.push_back({"many", std::vector<SourceFinePOS>(n)});
        for (auto& f : s.entries[0].finePOSes) f.pos = FindPOS_E_Source("N");
        return s;
    };
    // Each pair tries the last number accepted and the first refused: 1023 and 1024 for format 50,
    // 254 and 255 for format 40.
    EXPECT_NO_THROW(Build<Format50>(withFinePOSes(1023)));
    EXPECT_THROW(Build<Format50>(withFinePOSes(1024)), CorruptDictionary);
    EXPECT_NO_THROW(Build<Format40>(withFinePOSes(254)));
    EXPECT_THROW(Build<Format40>(withFinePOSes(255)), CorruptDictionary);
    {
        auto d = Open<Format50>(Build<Format50>(withFinePOSes(1023)));
        // Reading the count back shows that a large number is stored whole and not cut down on the
        // way.
        EXPECT_EQ(d->FinePOSList(d->Lookup("many")[0]).second, 1023u);
        auto d40 = Open<Format40>(Build<Format40>(withFinePOSes(200)));
        EXPECT_EQ(d40->FinePOSList(d40->Lookup("many")[0]).second, 200u);
    }
    SourceDictionary paraphrases = withFinePOSes(1);
    // A fine POS in format 50 cannot hold 64 paraphrases.
    paraphrases.entries[0].finePOSes[0].paraphrases.resize(64);
    EXPECT_THROW(Build<Format50>(paraphrases), CorruptDictionary);
    // The same long texts, 200 characters of headword and 300 of translation, fit format 50 but
    // not format 40.
    SourceDictionary longText = Parse("@ " + std::string(200, 'a') + "\npos N\ntr {" + std::string(300, 'b') + "} jpos=N\n");
    EXPECT_NO_THROW(Build<Format50>(longText));
    EXPECT_THROW(Build<Format40>(longText), CorruptDictionary);

    // A failed compilation leaves the file empty.
    int fd = ::memfd_create("failed", 0);
    // The compiler gets a duplicate so that `fd` is still there to measure the file: seeking to
    // its end returns its length.
    EXPECT_THROW(Dictionary_EX_50Compiler().Compile(withFinePOSes(1024), ::dup(fd)), CorruptDictionary);
    EXPECT_EQ(::lseek(fd, 0, SEEK_END), 0);
    ::close(fd);
}

TEST(CompiledDictionaryCompiler, SortListAndShortWordsDecideTheRecordOrder) {
    // The source order is five words, "alpha", "beta", four words, so none of the orders checked
    // below comes about just by keeping it.
    SourceDictionary s = Parse("@ one two three four five\npos N\n@ alpha\npos N\n@ beta\npos N\n@ a b c d\npos N\n");
    Dictionary_EX_50Compiler compiler;
    std::istringstream list("beta\n\nnothing\nBETA\n");
    compiler.SetSortEntriesByList(list);
    auto d = Open<Format50>(compiler.BuildImage(s));
    // These numbers are record positions, so comparing them compares the order in which the
    // records were written.
    std::uint32_t five = d->Lookup("one two three four five")[0], alpha = d->Lookup("alpha")[0], beta = d->Lookup("beta")[0],
                  four = d->Lookup("a b c d")[0];
    // "beta" comes first because the list names it. The others follow from fewer words to more:
    // one, four, five.
    EXPECT_LT(beta, alpha);
    EXPECT_LT(alpha, four);
    EXPECT_LT(four, five);
    EXPECT_EQ(compiler.GetStats()[23], 2u);
    compiler.SetOptimizeFlag(false);
    // Setting the flag to false has no effect; it still reads true.
    EXPECT_TRUE(compiler.GetOptimizeFlag());
}

TEST(DictionarySourceText, ErrorsNameTheLine) {
    // A message gives the source name, the line counted from 1, and the reason. The case with
    // "base=b#1" shows that a base form must stand earlier in the text than the entry that refers
    // to it.
    struct Case { const char* text; const char* message; } cases[] = {
        {"pos N\n", "test.dict:1: \"pos\" before the first entry"},
        {"@ a\npos NOSUCH\n", "test.dict:2: unknown part of speech \"NOSUCH\""},
        {"@ a\npos N p=99999\n", "test.dict:2: \"99999\" is not a number from -32768 to 32767"},
        {"@ a\npos N base=b#1\n", "test.dict:2: base form \"b\" is not an earlier entry"},
        {"@ a\ntr {x} jpos=N\n", "test.dict:2: no \"pos\" line before this one"},
        {"@ a\npos N\ntr {x} jpos=ZZ\n", "test.dict:3: unknown Japanese part of speech \"ZZ\""},
        {"@ a\npos N\nbogus\n", "test.dict:3: unknown line \"bogus\""},
    };
    for (auto c : cases) {
        try {
            Parse(c.text);
            ADD_FAILURE() << c.text;
        } catch (const DictionarySourceError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// Inputs the fuzzer kept (damaged and odd files): reading them ends without a crash, in a
// result or in CorruptDictionary.
TEST(CompiledDictionaryModel, FuzzFindingsReadSafely) {
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(ORVANTIDE_TEST_DATA) + "/fuzz")) {
        if (entry.path().extension() != ".hex") continue;
        const std::vector<unsigned char> bytes = testsupport::readHexFile(entry.path());
        // Adds the file name to any failure below, since one test covers the whole directory.
        SCOPED_TRACE(entry.path().filename().string());
        // ReadEverything has to deal with CorruptDictionary itself: a refused file counts as a
        // pass here, and an exception that gets out is a failure.
        EXPECT_NO_THROW(ReadEverything(bytes.data(), bytes.size()));
        ++files;
    }
    // Without this, a directory holding no .hex files would pass with nothing read.
    EXPECT_GT(files, 0u);
}
