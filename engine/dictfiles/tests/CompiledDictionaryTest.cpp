/*
 * Compiles source dictionaries into binary images, opens the images as files, and checks that
 * lookups, records and tables give back what the source said. Most tests parse a short text, build
 * and open it through Opened, find an entry by headword, and follow the record offsets from entry
 * to fine POS to paraphrase. The typed tests run once for each format, while the plain tests pin
 * down what belongs to one format. ExpectHoldsEverySourceEntry does the full comparison, both for
 * the built-in sample and for the installed dictionaries. Several tests set flags on an open file
 * or search it repeatedly, so the order of steps within them matters.
 */
#include "engine/dictfiles/tests/DictFileFixture.h"
#include "engine/linguistics/tests/TestText.h"

#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <cstring>

using namespace dictfile;
using namespace dictfile::testing;

namespace {

// Builds an image from a source and opens it in one step. The file member is initialised from
// bytes, so bytes must stay declared first. The image is kept as well, so that a test can open a
// second, fresh reader on the same data.
template <class Format>
struct Opened {
    std::vector<unsigned char> bytes;
    std::unique_ptr<CompiledDictionaryFile<Format>> file;
    explicit Opened(const SourceDictionary& source) : bytes(Build<Format>(source)), file(Open<Format>(bytes)) {}
    CompiledDictionaryFile<Format>* operator->() const { return file.get(); }

    // For keys that match a single entry. Lookup folds case, so "patient" would fail here because
    // it also finds "Patient". The check is an EXPECT because an ASSERT cannot be used in a
    // function that returns a value; after a failure the caller gets 0 or the first match.
    std::uint32_t Only(const std::string& key) const {
        auto found = file->Lookup(key);
        EXPECT_EQ(found.size(), 1u) << key;
        return found.empty() ? 0 : found[0];
    }
    std::vector<std::uint32_t> FinePOSes(std::uint32_t entry) const { return ListWords(*file, file->FinePOSList(entry)); }
    std::vector<std::uint32_t> Paraphrases(std::uint32_t f) const { return ListWords(*file, file->ParaphraseList(f)); }
    std::vector<std::string> Headwords(const std::vector<std::uint32_t>& entries) const {
        std::vector<std::string> out;
        for (auto e : entries) out.emplace_back(file->Headword(e));
        return out;
    }
};

// Compares each field of each source entry with what the file returns. It must return void because
// it uses ASSERT, and a failed ASSERT leaves only this function: the calling test goes on.
template <class Format>
void ExpectHoldsEverySourceEntry(const CompiledDictionaryFile<Format>& file, const SourceDictionary& source) {
    const CompiledDictionaryFile<Format>* d = &file;
    auto finePOSesOf = [&](std::uint32_t entry) { return ListWords(file, file.FinePOSList(entry)); };
    auto paraphrasesOf = [&](std::uint32_t f) { return ListWords(file, file.ParaphraseList(f)); };
    // Entries sharing a headword stand in the index in source order.
    std::map<std::string, int> seen;
    for (const SourceEntry& entry : source.entries) {
        auto found = d->Lookup(entry.headword);
        // Lookup answers for either case, so entries spelled differently are dropped first. For
        // "Patient" it returns both "patient" and "Patient", and only the second stays.
        std::erase_if(found, [&](std::uint32_t e) { return d->Headword(e) != entry.headword; });
        // Counts how often this exact spelling has come up, so the second source entry with the
        // same headword is compared with the second one found. This relies on Lookup returning
        // entries in index order.
        std::size_t k = std::size_t(seen[entry.headword]++);
        ASSERT_LT(k, found.size()) << entry.headword;
        auto match = found.begin() + std::ptrdiff_t(k);
        auto finePOSes = finePOSesOf(*match);
        ASSERT_EQ(finePOSes.size(), entry.finePOSes.size()) << entry.headword;
        for (std::size_t i = 0; i < finePOSes.size(); ++i) {
            const SourceFinePOS& want = entry.finePOSes[i];
            std::uint32_t f = finePOSes[i];
            EXPECT_EQ(d->OwningEntry(f), *match);
            EXPECT_EQ(d->FinePOS(f), want.pos);
            EXPECT_EQ(d->PValue(f), want.pValue);
            EXPECT_EQ(d->IdiomType(f), want.idiomType);
            EXPECT_EQ(d->Primed(f), want.primed);
            EXPECT_EQ(d->Quoted(f), want.quoted);
            EXPECT_EQ(d->Hidden(f), want.hidden);
            EXPECT_EQ(d->AltOnly(f), want.altOnly);
            EXPECT_EQ(d->CannotBegin(f), want.cannotBegin);
            EXPECT_EQ(d->CannotEnd(f), want.cannotEnd);
            // Only format 50 is expected to keep this flag; in format 40 it must read back as
            // false even where the source sets it, as "Mr. Smith's" does in the sample.
            EXPECT_EQ(d->CannotBeginAndEnd(f), Format::kVersion == 50 && want.cannotBeginAndEnd);
            for (int k = 0; k < 3; ++k) EXPECT_STREQ(d->FeatureSets(f).Get(k), want.features.Get(k));
            // An inflected form has its own part of speech, flags and features, but its weights
            // and paraphrases are those of its base form. In the sample, "takes" has no
            // translation lines and is checked against the two of "take".
            const SourceFinePOS& base = want.baseForm ? source.at(*want.baseForm) : want;
            EXPECT_EQ(d->DomainWeights(f).size(), base.weights.size());
            auto paraphrases = paraphrasesOf(f);
            ASSERT_EQ(paraphrases.size(), base.paraphrases.size());
            for (std::size_t j = 0; j < paraphrases.size(); ++j) {
                const SourceParaphrase& p = base.paraphrases[j];
                std::uint32_t q = paraphrases[j];
                EXPECT_EQ(d->CookedTranslation(q), p.cooked);
                EXPECT_EQ(d->TransPOS(q), p.transPOS);
                EXPECT_EQ(d->ParaphrasePValue(q), p.pValue);
                EXPECT_EQ(d->ParaID(q), p.paraID);
                EXPECT_EQ(d->TheyTransType(q), p.theyTransType);
                EXPECT_EQ(d->ParaphraseAltOnly(q), p.altOnly);
                // Copied to a local so that its bytes can be compared directly. A difference in
                // any of the 138 bytes fails, whichever field it belongs to.
                Dict_Semantics_E_Source got = d->Semantics(q);
                EXPECT_EQ(std::memcmp(&got, &p.semantics, 138), 0) << utf8(p.cooked);
                EXPECT_EQ(d->HasSemantics(q), !p.semantics.IsBlank());
                EXPECT_EQ(d->Transplant(q), p.transplant);
                EXPECT_EQ(d->ParaphraseDomains(q), p.domains);
            }
        }
    }
}

// Each TYPED_TEST on this fixture runs twice, with TypeParam as Format50 and then as Format40, so
// what it expects must hold in both formats.
template <class Format>
class BothFormats : public ::testing::Test {};
using Formats = ::testing::Types<Format50, Format40>;
TYPED_TEST_SUITE(BothFormats, Formats);

}  // namespace

TEST(CompiledFormat50, EmptyDictionaryIsTheFixed138ByteFile) {
    Dictionary_EX_50Compiler compiler;
    auto bytes = compiler.BuildImage(SourceDictionary{});
    ASSERT_EQ(bytes.size(), 138u);
    // The text is 36 characters long and is compared without a terminator; the next check covers
    // the zero bytes that fill the space up to offset 64.
    EXPECT_EQ(std::memcmp(bytes.data(), "Orvantide E2J 5.0 CompiledDictFormat", 36), 0);
    EXPECT_TRUE(std::all_of(bytes.begin() + 36, bytes.begin() + 64, [](unsigned char c) { return c == 0; }));
    EXPECT_EQ(Word(bytes, 64), 0x05D82A5Du);
    // These offsets are not multiples of four, so the words are read byte by byte. The values 126,
    // 130 and 134 are the places of the three zero words that end the image: 126 bytes and three
    // words of four make 138.
    struct { std::size_t at; std::uint32_t value; } fields[] = {
        {70, 126}, {74, 0}, {78, 134}, {82, 0}, {86, 0}, {90, 130}, {94, 126}, {98, 126}, {102, 126}, {106, 0}, {122, 130}};
    for (auto f : fields) EXPECT_EQ(Word(bytes, f.at), f.value) << "header " << f.at;
    for (std::size_t at = 126; at < 138; at += 4) EXPECT_EQ(Word(bytes, at), 0u);

    const auto& s = compiler.GetStats();
    EXPECT_EQ(s[8], 1u);
    EXPECT_EQ(s[9], 4u);
    EXPECT_EQ(s[10], 1u);
    EXPECT_EQ(s[11], 4u);
    EXPECT_EQ(s[24], 130u);
    EXPECT_EQ(s[29], 130u);

    // The same through a file: its length is counted too.
    int fd = ::memfd_create("empty", 0);
    Dictionary_EX_50Compiler writer;
    // The writer gets a duplicate descriptor, so fd stays open for the reader below whatever
    // Compile does with its own.
    writer.Compile(SourceDictionary{}, ::dup(fd));
    EXPECT_EQ(writer.GetStats()[22], 138u);
    CompiledDictionaryFile50 file(fd);
    EXPECT_EQ(file.EntryCount(), 0u);
    EXPECT_TRUE(file.Lookup("a").empty());
    // With no slots, the lower bound equals the slot count, which is the position past the end.
    // The iteration table holds just its closing zero.
    EXPECT_EQ(file.LowerBound(""), 0u);
    EXPECT_EQ(file.SlotCount(), 0u);
    EXPECT_EQ(file.IterationWord(0), 0u);
}

TYPED_TEST(BothFormats, EveryEntryRoundTrips) {
    using Format = TypeParam;
    SourceDictionary source = Parse(kSampleSource);
    Opened<Format> d(source);
    EXPECT_EQ(d->GetID(), 7);
    DomainIDSet domains;
    domains.Set(gDomainIDNameDBase().Find("medical"));
    domains.Set(gDomainIDNameDBase().Find("biology"));
    EXPECT_EQ(d->GetDomainIDSet(), domains);
    EXPECT_EQ(d->EntryCount(), source.entries.size());

    ExpectHoldsEverySourceEntry(*d.file, source);
}

TYPED_TEST(BothFormats, BaseFormsAndCFSequences) {
    Opened<TypeParam> d(Parse(kSampleSource));
    std::uint32_t take = d.FinePOSes(d.Only("take"))[0];
    std::uint32_t takes = d.FinePOSes(d.Only("takes"))[0];
    std::uint32_t took = d.FinePOSes(d.Only("took"))[0];
    EXPECT_EQ(d->BaseRecord(takes), take);
    // A base form is its own base record, so callers can ask for the base without first testing
    // whether they hold an inflected form.
    EXPECT_EQ(d->BaseRecord(take), take);
    // These are record offsets, so equality means that both forms share the same paraphrase
    // records, not copies with equal contents.
    EXPECT_EQ(d.Paraphrases(took), d.Paraphrases(take));
    EXPECT_EQ(d->DomainWeights(takes).size(), 2u);
    std::vector<std::uint32_t> walk;
    // The chain starts at the base form and ends at 0. Zero can serve as the end mark because
    // offset 0 lies in the file's opening text, where no record can be.
    for (std::uint32_t f = d->BaseRecord(took); f; f = d->NextCF(f)) walk.push_back(f);
    EXPECT_EQ(walk, (std::vector<std::uint32_t>{take, takes, took}));
    // The raw translation is made from the base form's English part of speech.
    EXPECT_EQ(utf8(d->RawTranslation(d.Paraphrases(takes)[0])), "取る");
}

TYPED_TEST(BothFormats, LookupFollowsDictionaryOrder) {
    Opened<TypeParam> d(Parse(kSampleSource));
    // Case folds: both "patient" entries answer either spelling, in index order.
    EXPECT_EQ(d.Headwords(d->Lookup("PATIENT")).size(), 2u);
    // The flag tells whether some headword begins with the key, not whether an entry was found.
    // "tak" finds nothing but begins "take", and "heart" begins "heart attack", so both set it;
    // "taz" begins nothing. The empty key begins every headword, yet matches none.
    struct Case { const char* key; std::size_t found; bool foundOne; } cases[] = {
        {"take", 1, true}, {"Take", 1, true}, {"tak", 0, true}, {"taz", 0, false},
        {"zzz", 0, false}, {"heart", 0, true}, {"heart attack", 1, true}, {"", 0, true}};
    for (auto c : cases) {
        bool foundOne = false;
        EXPECT_EQ(d->Lookup(c.key, &foundOne).size(), c.found) << c.key;
        EXPECT_EQ(foundOne, c.foundOne) << c.key;
    }
    EXPECT_TRUE(d->Lookup(std::string(1024, 'a')).empty());

    // Keys that extend the previous one use the cache and give the same answers.
    for (const char* key : {"patie", "patien", "patient", "patienz", "pa", "patient"})
        EXPECT_EQ(d->LowerBound(key), Open<TypeParam>(d.bytes)->LowerBound(key)) << key;

    // Index order covers every entry; the iteration table lists each record once, ascending.
    std::vector<std::string> slots;
    for (std::uint32_t s = 0; s < d->SlotCount(); ++s) slots.emplace_back(d->SlotText(s));
    // Only a later slot that compares less than the one before it breaks the order. "patient" and
    // "Patient" compare equal, so they may stand side by side.
    EXPECT_TRUE(std::is_sorted(slots.begin(), slots.end(), [](const std::string& a, const std::string& b) {
        return StringCompare_E_Source(a.data(), a.data() + a.size(), b.data(), b.data() + b.size()) < 0;
    }));
    std::vector<std::uint32_t> iteration;
    // A zero word closes the table, so it can be walked without knowing its length; the count is
    // then compared with the number of entries.
    for (std::uint32_t i = 0; d->IterationWord(i); ++i) iteration.push_back(d->IterationWord(i));
    EXPECT_EQ(iteration.size(), d->EntryCount());
    EXPECT_TRUE(std::is_sorted(iteration.begin(), iteration.end()));

    // Prefix walk.
    std::vector<std::string> prefixed;
    // The loop has no bound of its own and stops when a slot no longer begins with the prefix.
    // Here the slots run "take", "takes", "the", so it ends at the third.
    for (std::uint32_t s = d->LowerBound("ta"); d->SlotBeginsWith(s, "ta"); ++s) prefixed.emplace_back(d->SlotText(s));
    EXPECT_EQ(prefixed, (std::vector<std::string>{"take", "takes"}));
}

// The search narrows before it reads headwords: a small index through the first bytes its
// headwords begin with, a large one through samples of the index. Either must answer exactly
// what a walk over every slot answers, whatever the case, the double-byte characters (whose
// second bytes may look like capitals) or the length of the key.
TYPED_TEST(BothFormats, SampledSearchAnswersAsAWalkOverEverySlot) {
    // Every key is looked up; every stride-th is checked against the walk, before and after the
    // file has been searched often enough to gather the first bytes of its headwords.
    auto check = [](int variants, std::size_t stride) {
        SourceDictionary source;
        source.id = 1;
        std::vector<std::string> words;
        // The pairs 83 41 and 83 61 differ only in a second byte that looks like "A" or "a";
        // folding case byte by byte would wrongly make them equal. One literal is split before "b"
        // because a hex escape would otherwise take that letter as another digit.
        const char* stems[] = {"heart", "Heart", "HEART", "he", "h", "abdomen", "abdominal", "ab", "zz", "\x83\x41",
                               "\x83\x41\x83\x5a", "\x82\x60\x82\x61", "\x83\x61", "a\x83\x61" "b", "hypertension",
                               "HyperTension", "hypertens\x83\x41", "hypertens\x83\x61", "abdominalgia",
                               // Eight bytes and a double-byte character across the eighth.
                               "abdomina", "abcdefg\x83\x41", "ABCDEFG\x83\x61", "abcdefgh"};
        for (const char* stem : stems)
            for (int i = 0; i < variants; ++i) {
                // Gives each stem many different endings: for "heart", 0 makes "heart a", 1 makes
                // "heartb" and 27 makes "heart bQ27". The number keeps the endings apart once the
                // alphabet has been used up.
                words.push_back(std::string(stem) + (i % 3 == 0 ? " " : "") + std::string(1, char('a' + i % 26)) +
                                (i >= 26 ? "Q" + std::to_string(i) : ""));
                // The bare stem is added again in each round, giving long runs of equal headwords.
                // With 40 variants, "heart", "Heart" and "HEART" together make at least 120
                // entries that a single lookup must return in full.
                words.push_back(stem);
            }
        words.push_back(std::string(240, 'q'));
        for (const std::string& word : words) {
            SourceFinePOS fine;
            fine.pos = FindPOS_E_Source("N");
            source.entries.push_back({word, {fine}});
        }
        Opened<TypeParam> d(source);

        auto compare = [](std::string_view text, std::string_view key) {
            return StringCompare_E_Source(text.data(), text.data() + text.size(), key.data(), key.data() + key.size());
        };
        std::vector<std::string> keys = words;
        for (const std::string& word : words) {
            // Swaps the case of each byte without regard to double-byte characters. A second byte
            // of 41 becomes 61, so such a key names a different character and must not find the
            // original.
            std::string flipped = word;
            for (char& c : flipped)
                c = std::isupper(static_cast<unsigned char>(c)) ? char(std::tolower(c)) : char(std::toupper(c));
            keys.push_back(flipped);
            // Prefixes are cut at every byte, so some end in the middle of a double-byte character
            // and leave a lone first byte as the end of the key.
            for (std::size_t n = 1; n < word.size(); ++n) keys.push_back(word.substr(0, n));
            keys.push_back(word + "x");
        }
        // Each of these edge keys is added stride times in a row. Any run of that length holds
        // exactly one index divisible by stride, so each key is certain to be checked and not just
        // looked up. The 241 and 300 letter keys run past the longest "q" headword, which has 240.
        for (const std::string& other : {std::string(), std::string("0"), std::string("~"), std::string("\xfc\xfc"),
                                         std::string("\x83"), std::string("heart\x83"), std::string("zzzzzzzzzz"),
                                         std::string("Zz"), std::string("a\x83"), std::string(300, 'q'),
                                         std::string(241, 'q'), std::string("abcdefg\x83")})
            for (std::size_t copy = 0; copy < stride; ++copy) keys.push_back(other);

        auto lookUpAndCheck = [&] {
            for (std::size_t k = 0; k < keys.size(); ++k) {
                const std::string& key = keys[k];
                bool foundOne = false;
                // The lookup comes before the stride test on purpose: skipped keys still count as
                // searches and still change what the file remembers from the previous key.
                const std::vector<std::uint32_t> found = d->Lookup(key, &foundOne);
                if (k % stride != 0) continue;
                std::vector<std::uint32_t> expected;
                bool beginsOne = false;
                // The plain answer, found without any search structure. Equal slots are collected
                // in index order. A slot cut to the key's length shows whether it begins with the
                // key: "heart a" cut to two bytes equals "he", so it sets the flag without being a
                // match.
                for (std::uint32_t slot = 0; slot < d->SlotCount(); ++slot) {
                    const std::string_view text = d->SlotText(slot);
                    if (compare(text, key) == 0) expected.push_back(d->SlotEntry(slot));
                    if (compare(text.substr(0, std::min(text.size(), key.size())), key) == 0) beginsOne = true;
                }
                EXPECT_EQ(found, expected) << key;
                EXPECT_EQ(foundOne, beginsOne) << key;
                // Asks again straight after the same key, this time without the flag; neither the
                // repeat nor the missing argument may change the answer.
                EXPECT_EQ(d->Lookup(key), expected) << key;
            }
        };
        lookUpAndCheck();
        // Searched on until the first bytes of every headword are gathered, then checked again.
        for (int pass = 0; pass < 1000 && !d->SearchesByPrefixes(); ++pass)
            for (const std::string& key : keys) d->Lookup(key);
        // The passes before this are capped at 1000, so a file that does not switch its way of
        // searching fails here instead of looping for ever.
        EXPECT_TRUE(d->SearchesByPrefixes());
        lookUpAndCheck();
        return d->SlotCount();
    };
    // The sizes are checked so that later edits to the stems cannot quietly shrink the index. Here
    // 23 stems, 40 variants and two words each, plus the long word, make 1841 source entries.
    EXPECT_GT(check(40, 1), 500u);
    // The same sum with 240 variants gives 11041 entries. Each checked key walks the whole index,
    // so only every 29th is compared.
    EXPECT_GT(check(240, 29), 8000u);
}

TYPED_TEST(BothFormats, NamedInterfaceData) {
    Opened<TypeParam> d(Parse(kSampleSource));
    // In the sample "the" is an article and "in" a preposition. The match ignores case but takes
    // whole words, so "inn" does not count, and neither does the verb "take".
    EXPECT_TRUE(d->IsGrammaticalFormWord("The"));
    EXPECT_TRUE(d->IsGrammaticalFormWord("in"));
    EXPECT_FALSE(d->IsGrammaticalFormWord("inn"));
    EXPECT_FALSE(d->IsGrammaticalFormWord("take"));
    ASSERT_NE(d->AlmightyDirectory(), 0u);
    // The lists are kept by punctuation mark, and position is the mark's offset in the idiom,
    // counted from 0. In "Mr. Smith's" the full stop is at 2 and the apostrophe at 9. "as a rule"
    // is almighty too but has neither mark, so each list holds one idiom.
    auto fullStops = d->AlmightyIdiomList(0), apostrophes = d->AlmightyIdiomList(5);
    ASSERT_EQ(fullStops.size(), 1u);
    EXPECT_EQ(fullStops[0].idiom, "Mr. Smith's");
    EXPECT_EQ(fullStops[0].position, 2u);
    ASSERT_EQ(apostrophes.size(), 1u);
    EXPECT_EQ(apostrophes[0].position, 9u);
    EXPECT_TRUE(d->AlmightyIdiomList(1).empty());

    SourceDictionary none = Parse("@ word\npos N\n");
    // A dictionary without almighty idioms has no directory, which is reported as 0.
    EXPECT_EQ(Opened<TypeParam>(none)->AlmightyDirectory(), 0u);
    EXPECT_FALSE(Opened<TypeParam>(none)->IsGrammaticalFormWord("word"));
}

TEST(CompiledFormat50, FixedIdiomTypeRaisesAlmightyIdioms) {
    Opened<Format50> d(Parse("@ as a rule\npos ADV idiom=almighty p=100\n@ a lot\npos ART idiom=almighty p=-1\n"));
    std::uint32_t adv = d.FinePOSes(d.Only("as a rule"))[0], art = d.FinePOSes(d.Only("a lot"))[0];
    EXPECT_EQ(d->IdiomType(adv), 4);
    // The flag is set on the open file and acts when records are read, so the same record first
    // gives type 4 and then 3. The article gives 1 instead.
    d.file->fixedIdiomType = true;
    EXPECT_EQ(d->IdiomType(adv), 3);
    EXPECT_EQ(d->IdiomType(art), 1);
    // While the flag is on, almighty idioms read 8192 higher than their source p-value: 100
    // becomes 8292, and -1 becomes 8191.
    EXPECT_EQ(d->PValue(adv), 8292);
    d.file->fixedPValue = 5;  // format 50 has no fixed p-value
    EXPECT_EQ(d->PValue(art), 8191);
}

TEST(CompiledFormat40, FixedPValueAndDomainsUpTo57) {
    SourceDictionary source = Parse("dictionary domains=medical,email\n@ a\npos N p=-1688\ntr {ア} jpos=N domains=email\n@ b\npos N p=-1689\n");
    Opened<Format40> d(source);
    DomainIDSet medical;
    medical.Set(gDomainIDNameDBase().Find("medical"));
    EXPECT_EQ(d->GetDomainIDSet(), medical);  // "email" (78) does not fit format 40
    EXPECT_FALSE(d->HasSemantics(d.Paraphrases(d.FinePOSes(d.Only("a"))[0])[0]));
    // The paraphrase's only domain is the one that does not fit. It is dropped without an error,
    // which leaves an empty set.
    EXPECT_EQ(d->ParaphraseDomains(d.Paraphrases(d.FinePOSes(d.Only("a"))[0])[0]), DomainIDSet{});
    std::uint32_t a = d.FinePOSes(d.Only("a"))[0], b = d.FinePOSes(d.Only("b"))[0];
    // The two p-values stand on either side of the limit: -1688 is replaced by the fixed value,
    // while -1689 is kept as written.
    d.file->fixedPValue = 50;
    EXPECT_EQ(d->PValue(a), 50);
    EXPECT_EQ(d->PValue(b), -1689);
}

TEST(CompiledFormat40, FeatureBlocksAndTheirQuirks) {
    // Counted from 0, byte 13 of the first text is the second of the two zeros after "M"; the zero
    // at 12 is kept. "abc" is too short to have a byte 13 and comes back unchanged.
    SourceDictionary source = Parse("@ a\npos N\nfeat SSSC1101110M00_ | x | ____y\n@ b\npos N\nfeat abc | - | ____\n");
    Opened<Format40> d(source);
    auto a = d->FeatureSets(d.FinePOSes(d.Only("a"))[0]);
    EXPECT_STREQ(a.Get(0), "SSSC1101110M0__");  // byte 13 is stored as '_'
    EXPECT_STREQ(a.Get(1), "x");
    EXPECT_STREQ(a.Get(2), "____y");
    auto b = d->FeatureSets(d.FinePOSes(d.Only("b"))[0]);
    EXPECT_STREQ(b.Get(0), "abc");
    EXPECT_STREQ(b.Get(2), "____");

    Dictionary_EX_40Compiler bug2001;
    // The flag has to be set before BuildImage, which lays out the feature blocks. The first text
    // has 40 characters, and the third is read as well to show that the long one did not disturb
    // what follows it.
    bug2001.SetBug2001Flag(true);
    auto wide = Open<Format40>(bug2001.BuildImage(Parse("@ a\npos N\nfeat 0123456789012345678901234567890123456789 | - | z\n")));
    auto [list, n] = wide->FinePOSList(wide->Lookup("a").at(0));
    ASSERT_EQ(n, 1u);
    auto sets = wide->FeatureSets(wide->ListWord(list));
    EXPECT_STREQ(sets.Get(0), "0123456789012345678901234567890123456789");
    EXPECT_STREQ(sets.Get(2), "z");
}

TEST(CompiledFormat50, FeatureTextsReadAgainAreEachFilesOwn) {
    // Files of one layout keep their feature blocks at the same offsets; what one file's texts
    // read there must never answer for another's, nor for a file opened later at the same place.
    auto source = [](const char* first) {
        // The texts given for the first feature are all four characters long, so the images differ
        // in content but not in layout.
        return Parse(std::string("@ a\npos N\nfeat ") + first + " | x | ____\n@ b\npos N\nfeat ____ | y | ____\n");
    };
    auto one = Open<Format50>(Build<Format50>(source("SSSC")));
    auto two = Open<Format50>(Build<Format50>(source("TTTD")));
    const std::uint32_t a1 = one->ListWord(one->FinePOSList(one->Lookup("a").at(0)).first);
    const std::uint32_t a2 = two->ListWord(two->FinePOSList(two->Lookup("a").at(0)).first);
    // The rest of the test means nothing unless both files keep this record at the same offset.
    ASSERT_EQ(a1, a2);
    // The second round reads what the first may have left behind, with the two files taking turns.
    for (int round = 0; round < 2; ++round) {
        EXPECT_STREQ(one->FeatureSets(a1).Get(0), "SSSC");
        EXPECT_STREQ(two->FeatureSets(a2).Get(0), "TTTD");
        EXPECT_STREQ(two->FeatureSets(a2).Get(1), "x");
    }
    // The first file is destroyed before the third is opened, so the new one may land at the same
    // address. The offset a1 is still valid for it because the layout is the same.
    one.reset();
    auto three = Open<Format50>(Build<Format50>(source("UUUE")));
    EXPECT_STREQ(three->FeatureSets(a1).Get(0), "UUUE");
    EXPECT_STREQ(two->FeatureSets(a2).Get(0), "TTTD");
}

TEST(SampleDictionaries, TheInstalledFilesHoldEverySourceEntry) {
    const std::string sources = std::string(ORVANTIDE_TEST_DATA) + "/../../../../data/dictionaries/";
    const std::string installed = "/Library/Application Support/Orvantide/Hesperon/";
    struct Case { const char* source; const char* file; } cases[] = {
        {ORVANTIDE_GENERAL_DICTIONARY_SOURCE, "Dictionaries/SystemEJ.dic"}, {"system2.dict", "Dictionaries/SystemEJ2.dic"},
        {ORVANTIDE_PROPER_NOUN_SOURCE, "Dictionaries/ProperNounEJ.dic"}, {"medical.dict", "Dictionaries/MedicalEJ.dic"},
        {ORVANTIDE_CLINICAL_DICTIONARY_SOURCE, "TechnicalDictionary/Clinical Medicine.ZRet"}};
    for (auto c : cases) {
        SCOPED_TRACE(c.source);
        // A source may be given as an absolute path, which is used as it is; other names are taken
        // relative to the source directory.
        const std::string path = c.source[0] == '/' ? c.source : sources + c.source;
        SourceDictionary source = LoadDictionarySource(path);
        int fd = ::open(platform::resolveInstallPath(installed + c.file).c_str(), O_RDONLY);
        // A missing file ends the whole test, so the dictionaries after it in the table are not
        // checked. Nothing is compiled here: a source edited without rebuilding its installed file
        // shows up as a mismatch below.
        ASSERT_GE(fd, 0);
        CompiledDictionaryFile50 file(fd);
        EXPECT_EQ(file.GetID(), source.id);
        EXPECT_EQ(file.EntryCount(), source.entries.size());
        ExpectHoldsEverySourceEntry(file, source);
        // Index order covers every entry once, in dictionary order.
        EXPECT_EQ(file.SlotCount(), source.entries.size());
        // Starts at 1 so that each slot has one before it; an index with no slots or just one
        // skips the loop. Equal neighbours are allowed, since headwords may repeat or differ only
        // in case.
        for (std::uint32_t s = 1; s < file.SlotCount(); ++s) {
            std::string_view a = file.SlotText(s - 1), b = file.SlotText(s);
            EXPECT_LE(StringCompare_E_Source(a.data(), a.data() + a.size(), b.data(), b.data() + b.size()), 0);
        }
    }
}
