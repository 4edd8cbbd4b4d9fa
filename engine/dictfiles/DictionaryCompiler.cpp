/*
 * Turns a source dictionary into the byte image of a compiled file, format 50 or 40, and writes it
 * to a descriptor. BuildImage drives a Context, whose image only grows: records get their place
 * through Reserve and are filled in later, while texts and lists go through Blob, which stores
 * equal bytes once. Headwords go in first, then the idiom and grammatical tables, the records, the
 * iteration table and the two indexes. Links between fine POSes can point forward, so BackPatch
 * sets them once each record has its offset. Input that does not fit the format ends the build
 * with an exception before anything is written.
 */
#include "engine/dictfiles/DictionaryCompiler.h"

#include "engine/dictfiles/CompiledDictionaryFile.h"
#include "engine/linguistics/AlmightyIdioms.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <unistd.h>

namespace dictfile {

namespace {

constexpr std::size_t kSortListLineLimit = 1023;
// The most bytes given to one write call: an image of 120000 bytes goes out as 50000, 50000 and
// 20000 if each call takes all it is offered.
constexpr std::size_t kWritePiece = 50000;

// Orders by length first and by bytes only among equals, so memcmp never reads past the shorter
// string and zeros inside a blob count like other bytes. It serves look-up of equal blobs only and
// is not dictionary order.
struct BlobSorter {
    bool operator()(const std::string& a, const std::string& b) const {
        if (a.size() != b.size()) return a.size() < b.size();
        return std::memcmp(a.data(), b.data(), a.size()) < 0;
    }
};

int CompareWhole(const std::string& a, const std::string& b) {
    return StringCompare_E_Source(a.data(), a.data() + a.size(), b.data(), b.data() + b.size());
}

// Changes only A to Z and ignores the locale, so keys come out the same on every machine.
std::string Lowered(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

bool StartsWith(const char* name, const char* prefix) {
    return name && std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

// Adds to the list, so a second call extends the first. Blank lines are skipped.
template <class Format>
void DictionaryCompiler<Format>::SetSortEntriesByList(std::istream& in) {
    std::string line;
    while (std::getline(in, line)) {
        // An overlong line ends the reading and is not just skipped: 1023 characters are accepted,
        // 1024 stop it, and the lines before it are kept.
        if (line.size() > kSortListLineLimit) break;
        if (!line.empty()) fSortList.push_back(line);
    }
}

// The state of one build. It refers to the dictionary and the compiler without owning them, and
// its stats are the compiler's own counters.
template <class Format>
struct DictionaryCompiler<Format>::Context {
    const SourceDictionary& dict;
    DictionaryCompiler& compiler;
    Stats& stats;
    std::vector<unsigned char> image;
    // Next free offset. It starts behind the header, so no record or blob lies at 0, which lets 0
    // stand for "none" in optional fields.
    std::uint32_t position = Format::kHeaderSize;
    // Bytes to offset for everything stored through Blob. Kinds are not kept apart: a text and a
    // word list with the same bytes would share one place.
    std::map<std::string, std::uint32_t, BlobSorter> blobs;
    std::map<FinePOSRef, std::uint32_t> finePOSes;
    std::vector<std::int64_t> entries;  // record offset by entry index, -1 until written
    std::map<FinePOSRef, std::vector<FinePOSRef>> cfMembers;  // base form -> its inflected forms
    std::multimap<std::string, std::uint32_t> byLowerHeadword;

    // Resolves each base form up front, so a looping or dangling reference throws here, before any
    // record is laid out. Inflected forms are collected in entry order, which fixes their order in
    // the chain.
    Context(const SourceDictionary& d, DictionaryCompiler& c)
        : dict(d), compiler(c), stats(c.fStats), image(Format::kHeaderSize, 0), entries(d.entries.size(), -1) {
        for (std::uint32_t e = 0; e < d.entries.size(); ++e) {
            byLowerHeadword.emplace(Lowered(Headword(e)), e);
            for (std::uint32_t f = 0; f < d.entries[e].finePOSes.size(); ++f) {
                FinePOSRef ref{e, f};
                if (auto base = BaseOf(ref)) cfMembers[*base].push_back(ref);
            }
        }
    }

    std::string Headword(std::uint32_t e) const {
        const std::string& h = dict.entries[e].headword;
        // Cuts at the first zero or at 255 bytes, whichever comes first; without a zero, find
        // gives npos and 255 wins. Look-ups, indexes and records all use this cut form, so they
        // agree on the text.
        return h.substr(0, std::min<std::size_t>(h.find('\0'), 255));
    }

    void CheckText(const std::string& text) const {
        // A kMaxText of 0 means the format sets no limit.
        if (Format::kMaxText && text.size() > Format::kMaxText) ThrowBadFileFormat();
    }

    // The root base form of a fine POS that is inflected from another; none for a base form.
    std::optional<FinePOSRef> BaseOf(FinePOSRef ref) const {
        std::optional<FinePOSRef> base;
        // Follows the links to the root: if A comes from B and B from C, A yields C. A fine POS
        // without a base form, or naming itself, is a root. Up to 63 links are followed; a longer
        // chain is treated as a loop.
        for (int hops = 0; hops < 64; ++hops) {
            const SourceFinePOS& f = dict.at(ref);
            if (!f.baseForm || *f.baseForm == ref) return base;
            dict.at(*f.baseForm);  // a reference outside the dictionary throws here
            ref = *f.baseForm;
            base = ref;
        }
        ThrowBadFileFormat();  // a loop of base forms
    }

    // The base form, then its inflected forms. Every member gets the same sequence, so linking
    // each one to its successor makes a single chain: for "go" with "goes" and "went", "go" leads
    // to "goes", "goes" to "went", and "went" has no next.
    std::vector<FinePOSRef> CFSequence(FinePOSRef ref) const {
        FinePOSRef base = BaseOf(ref).value_or(ref);
        std::vector<FinePOSRef> seq{base};
        if (auto it = cfMembers.find(base); it != cfMembers.end()) seq.insert(seq.end(), it->second.begin(), it->second.end());
        return seq;
    }

    // Hands out the next bytes, zeroed and unaligned: at position 600 a request for 20 returns 600
    // and moves on to 620. The sum is made in size_t so that it cannot wrap before the limit test.
    // Growing may move the image, so keep offsets across a call, never pointers.
    std::uint32_t Reserve(std::size_t length) {
        if (std::size_t(position) + length >= kImageLimit) ThrowBadFileFormat();
        std::uint32_t at = position;
        position += std::uint32_t(length);
        if (image.size() < position) image.resize(position, 0);
        return at;
    }

    // Returns the place of these bytes, storing them only if they are new. Several owners may
    // share a blob, so it must not be changed afterwards; whatever is patched later has to come
    // from Reserve.
    std::uint32_t Blob(const std::string& bytes) {
        if (auto it = blobs.find(bytes); it != blobs.end()) {
            stats[10] += 1;
            stats[11] += std::uint32_t(bytes.size());
            return it->second;
        }
        std::uint32_t at = Reserve(bytes.size());
        std::memcpy(image.data() + at, bytes.data(), bytes.size());
        blobs.emplace(bytes, at);
        stats[8] += 1;
        stats[9] += std::uint32_t(bytes.size());
        return at;
    }
    std::uint32_t Text(const std::string& text) {
        CheckText(text);
        // Stops at the first zero and adds one terminator, so "cat" takes 4 bytes.
        return Blob(std::string(text.c_str(), std::strlen(text.c_str()) + 1));
    }
    static std::string Words(const std::vector<std::uint32_t>& words, bool terminated) {
        // The flag counts as one more word, left zero: two words make 8 bytes, or 12 when
        // terminated.
        std::string bytes(4 * (words.size() + terminated), '\0');
        for (std::size_t i = 0; i < words.size(); ++i) PutU32(reinterpret_cast<unsigned char*>(bytes.data()) + 4 * i, words[i]);
        return bytes;
    }
    std::uint32_t EntryIDVector(const std::vector<std::uint32_t>& words) { return Blob(Words(words, true)); }
    void Put32(std::uint32_t at, std::uint32_t value) { PutU32(image.data() + at, value); }
    std::uint32_t Get32(std::uint32_t at) const { return DictionaryCursor({image.data(), image.size()}).u32leAt(at); }

    // Format 50 packs a mark byte and three zero-terminated texts: "AB", "" and "C" take 1 + 3 + 1
    // + 2 = 7 bytes. Format 40 has three zero-padded fields of fixed width, each text cut to leave
    // at least one zero at its end.
    std::string FeatureBlob(const FeatureSets_E_Source& sets) {
        std::string blob;
        if constexpr (Format::kVersion == 50) {
            blob.push_back(char(kPackedFeatureMark));
            for (int i = 0; i < 3; ++i) {
                blob.append(sets.Get(i), strnlen(sets.Get(i), FeatureSets_E_Source::kMaxTextLength));
                blob.push_back('\0');
            }
        } else {
            // The field width decides where the second and third texts start, so this switch
            // changes the layout of each feature blob in the image.
            std::size_t field = compiler.fBug2001 ? kFeatureField40Bug2001 : kFeatureField40;
            blob.assign(3 * field, '\0');
            for (int i = 0; i < 3; ++i) {
                std::string text(sets.Get(i), strnlen(sets.Get(i), field - 1));
                // Only this exact text in the first field is altered: its character at index 13
                // turns from a zero digit into an underscore, and the length stays the same.
                if (i == 0 && text == "SSSC1101110M00_") text[13] = '_';
                std::memcpy(blob.data() + field * i, text.data(), text.size());
            }
        }
        return blob;
    }

    // Stores the variable parts first, because the record holds their offsets, and returns the
    // record's offset. The owner is the offset of the fine POS record, which must already be
    // reserved.
    std::uint32_t WriteParaphrase(const SourceParaphrase& p, std::uint32_t owner) {
        std::uint32_t cooked = Text(p.cooked);
        stats[17] += 1;
        std::uint32_t semantics = 0, transplant = 0, domains = 0;
        if (p.semantics.IsBlank()) {
            stats[16] += 1;
        } else {
            std::size_t length = StoredSemanticsLength(p.semantics);
            // Takes the leading bytes of the object as they lie in memory, so the layout of the
            // struct is also the layout in the file.
            std::string bytes(reinterpret_cast<const char*>(&p.semantics), length);
            // Must be asked before Blob, which adds the bytes and would make the answer true each
            // time.
            bool shared = blobs.count(bytes) != 0;
            semantics = Blob(bytes);
            stats[shared ? 19 : 18] += std::uint32_t(length);
        }
        if (!p.transplant.empty()) transplant = Text(p.transplant);
        std::uint32_t words[3];
        DomainsToFileWords(p.domains, words, Format::kDomainWords);
        if (std::any_of(words, words + Format::kDomainWords, [](std::uint32_t w) { return w != 0; }))
            domains = Blob(Words(std::vector<std::uint32_t>(words, words + Format::kDomainWords), false));
        if (p.transPOS > kTransPOSMask) ThrowBadFileFormat();

        // Only parts that exist get a word. With semantics and domains but no transplant the
        // record grows by 8 bytes, and the bits set below tell which words those are.
        std::size_t size = kParaphraseRecordBase + 4 * ((semantics != 0) + (transplant != 0) + (domains != 0));
        std::uint32_t at = Reserve(size);
        Put32(at, std::uint32_t(p.paraID));
        Put32(at + 4, owner);
        Put32(at + 8, cooked | (semantics != 0) << kHasSemanticsBit | (transplant != 0) << kHasTransplantBit |
                          (domains != 0) << kHasDomainsBit);
        // The cast to 16 bits keeps a negative value out of the upper half, where the other fields
        // lie: -1 becomes 0xFFFF and not 0xFFFFFFFF.
        Put32(at + 12, std::uint16_t(p.pValue) | std::uint32_t(p.transPOS) << kTransPOSShift |
                           std::uint32_t(p.theyTransType & 3) << kTheyShift | std::uint32_t(p.altOnly) << kParaAltOnlyBit);
        std::uint32_t word = at + kParaphraseRecordBase;
        // Writes the words in a fixed order and without gaps, so a part's place depends on which
        // parts before it exist.
        for (std::uint32_t optional : {semantics, transplant, domains})
            if (optional) Put32(word, optional), word += 4;
        stats[6] += 1;
        stats[7] += std::uint32_t(size);
        return at;
    }

    // Writes the record of one fine POS with its features, weights and paraphrases. The entry must
    // have its offset already, since the record names its owner. Links to other fine POSes stay
    // open until BackPatch.
    std::uint32_t WriteFinePOS(FinePOSRef ref) {
        const SourceFinePOS& f = dict.at(ref);
        std::uint32_t owner = std::uint32_t(entries[ref.entry]);
        bool allEmpty = !f.features.Get(0)[0] && !f.features.Get(1)[0] && !f.features.Get(2)[0];
        std::string featureBytes = FeatureBlob(f.features);
        bool featureShared = blobs.count(featureBytes) != 0;
        std::uint32_t features = Blob(featureBytes);
        stats[13] += 1;
        stats[12] += allEmpty;
        // The two counters grow by a flat 303 per feature set, whatever the size of its blob.
        stats[featureShared ? 15 : 14] += 303;

        std::optional<FinePOSRef> base = BaseOf(ref);
        // Weights and paraphrases are stored with the base form only; those the source gives an
        // inflected form are left out.
        bool hasWeights = !base && !f.weights.empty();
        std::vector<FinePOSRef> seq = CFSequence(ref);
        auto me = std::find(seq.begin(), seq.end(), ref);
        bool hasNext = me != seq.end() && me + 1 != seq.end();
        std::size_t size = kFinePOSRecordBase + 4 * hasWeights + 4 * hasNext;
        // Reserved before the paraphrases are written, since each of them stores this offset as
        // its owner.
        std::uint32_t at = Reserve(size);
        finePOSes[ref] = at;

        std::uint32_t list = 0, weights = 0, count = 0;
        if (base) {
            stats[5] += 1;
        } else {
            if (hasWeights) {
                // The count takes a single byte at the front of the blob.
                if (f.weights.size() > 255) ThrowBadFileFormat();
                std::string bytes(1, char(f.weights.size()));
                for (const DomainWeightInfoRecord& w : f.weights) {
                    unsigned char rec[kDomainWeightRecordSize];
                    PutU32(rec, std::uint32_t(w.domain));
                    PutU16(rec + 4, w.weight);
                    bytes.append(reinterpret_cast<const char*>(rec), sizeof rec);
                }
                weights = Blob(bytes);
            }
            std::vector<std::uint32_t> paraphrases;
            for (const SourceParaphrase& p : f.paraphrases) paraphrases.push_back(WriteParaphrase(p, at));
            if (paraphrases.size() > kMaxParaphrases) ThrowBadFileFormat();
            count = std::uint32_t(paraphrases.size());
            list = Blob(Words(paraphrases, false));
        }
        // Values too wide for their bits are refused, as they would run into the paraphrase count
        // stored above them.
        if (f.pos > kFinePOSMask) ThrowBadFileFormat();
        Put32(at, owner | std::uint32_t(f.idiomType & 7) << kIdiomTypeShift | std::uint32_t(f.primed) << kPrimedBit |
                      std::uint32_t(f.quoted) << kQuotedBit | std::uint32_t(f.hidden) << kHiddenBit |
                      std::uint32_t(f.altOnly) << kAltOnlyBit);
        Put32(at + 4, std::uint16_t(f.pValue));
        std::uint32_t w8 = features | std::uint32_t(f.cannotBegin) << kCannotBeginBit |
                           std::uint32_t(f.cannotEnd) << kCannotEndBit | std::uint32_t(hasNext) << Format::kNextCFBit |
                           std::uint32_t(bool(base)) << Format::kBaseFormBit |
                           std::uint32_t(hasWeights) << Format::kWeightsBit;
        // A negative bit number means the format has no room for this flag, which is then not
        // stored.
        if constexpr (Format::kBeginAndEndBit >= 0) w8 |= std::uint32_t(f.cannotBeginAndEnd) << Format::kBeginAndEndBit;
        Put32(at + 8, w8);
        Put32(at + 12, std::uint32_t(f.pos) | count << kParaCountShift);
        // This word has two uses: the paraphrase list for a base form, and the offset of the base
        // record for an inflected one, where it stays 0 until BackPatch.
        Put32(at + 16, list);
        // Weights come before the link to the next form, so that link is at 24 with weights and at
        // 20 without. BackPatch relies on the same rule.
        if (hasWeights) Put32(at + 20, weights);
        stats[3] += 1;
        stats[4] += std::uint32_t(size);
        return at;
    }

    // Writes an entry once; later calls return the same offset, so the passes in BuildImage may
    // overlap freely. The offset is noted before the fine POSes are written, because they read it
    // from entries.
    std::uint32_t WriteEntry(std::uint32_t e) {
        if (entries[e] >= 0) return std::uint32_t(entries[e]);
        std::uint32_t at = Reserve(kEntryRecordSize);
        entries[e] = at;
        std::string headword = Headword(e);
        std::uint32_t text = Text(headword);
        const SourceEntry& entry = dict.entries[e];
        if (entry.finePOSes.size() > Format::kMaxFinePOSes) ThrowBadFileFormat();
        std::vector<std::uint32_t> finePOSList;
        for (std::uint32_t f = 0; f < entry.finePOSes.size(); ++f) finePOSList.push_back(WriteFinePOS({e, f}));
        std::uint32_t list = Blob(Words(finePOSList, false));
        std::uint32_t w0 = text, w4 = list;
        // The count has no word of its own: the format packs it into the two words, which are
        // passed by reference.
        Format::EncodeFinePOSCount(std::uint32_t(finePOSList.size()), w0, w4);
        Put32(at, w0);
        Put32(at + 4, w4);

        stats[0] += 1;
        stats[2] += kEntryRecordSize;
        stats[20] = std::max<std::uint32_t>(stats[20], std::uint32_t(headword.size()));
        stats[21] += std::uint32_t(headword.size() + 1);
        // Counts the starts of letter runs on top of 1, so "take off" gives 3, and so does
        // "don't", which the apostrophe splits.
        std::uint32_t words = 1;
        for (std::size_t i = 0; i < headword.size(); ++i) {
            bool letter = std::isalpha(static_cast<unsigned char>(headword[i])) != 0;
            bool before = i > 0 && std::isalpha(static_cast<unsigned char>(headword[i - 1])) != 0;
            if (letter && !before) ++words;
        }
        stats[1] = std::max(stats[1], words);
        return at;
    }

    std::uint32_t BuildAlmightyIdioms() {
        std::vector<std::string> texts;
        for (std::uint32_t e = 0; e < dict.entries.size(); ++e)
            for (const SourceFinePOS& f : dict.entries[e].finePOSes)
                if (f.idiomType == kIdiomAlmighty) {
                    texts.push_back(Headword(e));
                    // One match is enough; going on would list the headword once per matching fine
                    // POS.
                    break;
                }
        if (texts.empty()) return 0;
        AlmightyIdiomInterfaceCompilerHelper::List lists[8];
        AlmightyIdiomInterfaceCompilerHelper::Compile(texts, lists);
        std::vector<std::uint32_t> directory;
        for (const AlmightyIdiomInterfaceCompilerHelper::List& list : lists) {
            std::vector<std::uint32_t> records;
            for (const AlmightyIdiomEntry& idiom : list) {
                records.push_back(Text(idiom.idiom));
                records.push_back(idiom.position);
            }
            // Each list becomes pairs of text offset and position, and the directory gets its
            // offset and its number of pairs: 3 idioms make 6 words and a count of 3. Eight lists
            // give a directory of 16 words.
            directory.push_back(Blob(Words(records, false)));
            directory.push_back(std::uint32_t(records.size() / 2));
        }
        return Blob(Words(directory, false));
    }

    std::uint32_t BuildGrammaticalForms(std::uint32_t& count) {
        std::vector<std::string> words;
        for (std::uint32_t e = 0; e < dict.entries.size(); ++e)
            for (const SourceFinePOS& f : dict.entries[e].finePOSes) {
                // Names are asked for only below the intermediate categories; beyond them the null
                // counts as no match.
                const char* name = f.pos < kFirstIntermediateCategory ? POS_E_SourceName(f.pos) : nullptr;
                if (StartsWith(name, "ART") || StartsWith(name, "CONJ") || StartsWith(name, "PREP")) {
                    words.push_back(Lowered(Headword(e)));
                    break;
                }
            }
        // Sorting brings equal words together, which unique needs to drop repeats such as "The"
        // and "the" after lowering.
        std::sort(words.begin(), words.end());
        words.erase(std::unique(words.begin(), words.end()), words.end());
        std::vector<std::uint32_t> offsets;
        for (const std::string& w : words) offsets.push_back(Text(w));
        count = std::uint32_t(offsets.size());
        return EntryIDVector(offsets);
    }

    // Fills in the links between fine POSes. It may run only when all entries are written, as at()
    // throws for a fine POS without a record.
    void BackPatch() {
        for (auto [ref, at] : finePOSes) {
            std::uint32_t w8 = Get32(at + 8);
            if (bit(w8, Format::kNextCFBit)) {
                std::vector<FinePOSRef> seq = CFSequence(ref);
                auto me = std::find(seq.begin(), seq.end(), ref);
                // The bit was set only when a successor existed, and the sequence comes out the
                // same now, so me + 1 is valid.
                Put32(at + (bit(w8, Format::kWeightsBit) ? 24 : 20), finePOSes.at(*(me + 1)));
            }
            if (bit(w8, Format::kBaseFormBit)) Put32(at + 16, finePOSes.at(*BaseOf(ref)));
        }
    }

    // Both index tables, in dictionary order of headwords; equal headwords keep entry order.
    void WriteIndexes(std::uint32_t& stringIndex, std::uint32_t& entryIndex, std::uint32_t& count) {
        std::vector<std::uint32_t> order;
        for (std::uint32_t e = 0; e < entries.size(); ++e)
            if (entries[e] >= 0) order.push_back(e);
        std::vector<std::string> heads(entries.size());
        for (std::uint32_t e : order) heads[e] = Headword(e);
        std::stable_sort(order.begin(), order.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return CompareWhole(heads[a], heads[b]) < 0; });
        count = std::uint32_t(order.size());
        // The extra word stays zero and closes the table. Slot i of both tables belongs to the
        // same entry, so they must be filled from the same order.
        stringIndex = Reserve(4 * (order.size() + 1));
        for (std::size_t i = 0; i < order.size(); ++i) Put32(stringIndex + 4 * std::uint32_t(i), Text(heads[order[i]]));
        entryIndex = Reserve(4 * (order.size() + 1));
        for (std::size_t i = 0; i < order.size(); ++i)
            Put32(entryIndex + 4 * std::uint32_t(i), std::uint32_t(entries[order[i]]));
    }
};

template <class Format>
std::vector<unsigned char> DictionaryCompiler<Format>::BuildImage(const SourceDictionary& dictionary) {
    if (!fOptimize) ThrowBadFileFormat();
    Context c(dictionary, *this);
    using F = HeaderField;
    std::memcpy(c.image.data(), Format::Header::kMagicCookie, 64);

    c.Put32(F::headwordsStart, c.position);
    // Storing the headwords before all else keeps them in one stretch, and later calls of Text for
    // the same headword find it there.
    for (std::uint32_t e = 0; e < dictionary.entries.size(); ++e) c.Text(c.Headword(e));
    c.Put32(F::headwordsEnd, c.position);
    // The table is built while the argument is evaluated, before Put32 looks up the image's
    // address, so growth in between does no harm.
    c.Put32(F::almightyDirectory, c.BuildAlmightyIdioms());
    std::uint32_t gramCount = 0;
    c.Put32(F::grammaticalForms, c.BuildGrammaticalForms(gramCount));
    c.Put32(F::grammaticalFormCount, gramCount);

    fStats[24] = c.position;
    // Listed entries are written first and so lie together at the front of the records. A line
    // finds its candidates without regard to case, and CompareWhole then decides.
    for (const std::string& line : fSortList) {
        auto [first, last] = c.byLowerHeadword.equal_range(Lowered(line));
        std::vector<std::uint32_t> found;
        for (auto it = first; it != last; ++it)
            if (CompareWhole(c.Headword(it->second), line) == 0) found.push_back(it->second);
        std::sort(found.begin(), found.end());
        for (std::uint32_t e : found) {
            c.WriteEntry(e);
            // The value before counting is tested, so 9 marks the position after the tenth listed
            // entry and 127 that after the 128th.
            std::uint32_t before = fStats[23]++;
            if (before == 9) fStats[25] = c.position;
            if (before == 127) fStats[26] = c.position;
            if (before == 1713) fStats[27] = c.position;
            if (before == 7364) fStats[28] = c.position;
        }
    }
    fStats[29] = c.position;
    // Next come entries with at most three spaces in the headword; the pass below writes the
    // longer ones and collects the offsets of all.
    for (std::uint32_t e = 0; e < dictionary.entries.size(); ++e)
        if (std::count(dictionary.entries[e].headword.begin(), dictionary.entries[e].headword.end(), ' ') <= 3)
            c.WriteEntry(e);
    std::vector<std::uint32_t> offsets;
    for (std::uint32_t e = 0; e < dictionary.entries.size(); ++e) offsets.push_back(c.WriteEntry(e));
    // The iteration table runs in file order, not in source order.
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());

    if constexpr (Format::kVersion == 50) c.Put32(F::recordEnd, c.position);
    PutU16(c.image.data() + F::id, dictionary.id);
    c.Put32(F::tag, Format::kTag);
    c.Put32(F::iterationTable, c.EntryIDVector(offsets));
    c.Put32(F::entryCount, std::uint32_t(offsets.size()));
    std::uint32_t domains[3];
    DomainsToFileWords(dictionary.domains, domains, Format::kDomainWords);
    for (int i = 0; i < Format::kDomainWords; ++i) c.Put32(F::domains + 4 * i, domains[i]);
    // Has to follow the last WriteEntry, when each fine POS has its offset.
    c.BackPatch();
    std::uint32_t stringIndex, entryIndex, count;
    c.WriteIndexes(stringIndex, entryIndex, count);
    c.Put32(F::stringIndex, stringIndex);
    c.Put32(F::entryIndex, entryIndex);
    c.Put32(F::indexSlots, count);
    if (c.position >= kImageLimit) ThrowBadFileFormat();
    c.image.resize(c.position);
    // The image is a member and not a local variable, so without the move it would be copied.
    return std::move(c.image);
}

template <class Format>
void DictionaryCompiler<Format>::Compile(const SourceDictionary& dictionary, int fd) {
    // Closes the descriptor on every way out, including a failed build, so the caller must not use
    // it again.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    std::vector<unsigned char> image = BuildImage(dictionary);
    for (std::size_t done = 0; done < image.size();) {
        // Cleared so that a write returning 0 is not judged by an error left over from an earlier
        // call.
        errno = 0;
        ssize_t n = ::write(fd, image.data() + done, std::min(kWritePiece, image.size() - done));
        if (n <= 0) {
            if (errno == ENOSPC) throw FileNoSpaceError(nullptr);
            FileException::ThrowLastError(nullptr);
        }
        done += std::size_t(n);
    }
    // EINVAL and EROFS mean the descriptor cannot be synced, as with a pipe, and do not count as a
    // failed write.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) FileException::ThrowLastError(nullptr);
    off_t end = ::lseek(fd, 0, SEEK_END);
    // A descriptor that cannot seek gives -1, recorded as length 0.
    fStats[22] = end < 0 ? 0 : std::uint32_t(end);
}

template class DictionaryCompiler<Format50>;
template class DictionaryCompiler<Format40>;

}  // namespace dictfile
