/*
 * Reads the text form of a dictionary into a SourceDictionary. A line starting with "@" opens an
 * entry, a "pos" line adds a fine POS to the latest entry, and "feat", "weights" and "tr" lines
 * fill the latest fine POS, so the order of lines decides what belongs to what. Anything malformed
 * throws a DictionarySourceError with the source's name. When the "dictionary" line asks for
 * derived features, a second pass after the last line gives feature texts to the fine POSes that
 * had no "feat" line, since it needs the translations, base forms and takes= settings already
 * read.
 */
#include "engine/dictfiles/DictionarySourceText.h"

#include "engine/linguistics/CategoryTables.h"
#include "platform/MacJapanese.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace dictfile {

namespace {

// One setting of a line. hasValue tells a bare word such as "primed" from "primed=", whose value
// is empty too.
struct Field {
    std::string key, value;
    bool hasValue = false;
};

// Holds the state of one parse: the dictionary built so far, the current line number for messages,
// and side tables keyed by entry and fine-POS position. Parse moves the dictionary out at its end,
// so a Parser serves for one source.
class Parser {
public:
    Parser(const std::string& name) : fName(name) {}

    // Reports the line being read. After the last line has been read the number no longer points
    // at the cause, which is why DefaultFeatures builds its own message around the headword.
    [[noreturn]] void Fail(const std::string& what) const {
        throw DictionarySourceError(fName + ":" + std::to_string(fLine) + ": " + what);
    }

    // Blank-separated words; a double-quoted run (after "key=" or alone) keeps its blanks.
    std::vector<std::string> Words(const std::string& text) const {
        std::vector<std::string> words;
        std::size_t i = 0;
        while (i < text.size()) {
            while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
            // Blanks at the end of the line would otherwise add an empty word.
            if (i >= text.size()) break;
            std::string word;
            while (i < text.size() && text[i] != ' ' && text[i] != '\t') {
                if (text[i] == '"') {
                    std::size_t close = text.find('"', i + 1);
                    if (close == std::string::npos) Fail("unterminated quote");
                    // The quotes go and the run joins whatever touches it: base="look after"#2
                    // becomes the single word base=look after#2. There is no escape, so a quote
                    // character cannot itself be part of a word.
                    word += text.substr(i + 1, close - i - 1);
                    i = close + 1;
                } else {
                    word += text[i++];
                }
            }
            words.push_back(word);
        }
        return words;
    }

    // Cuts at the first "=", so a value may contain further ones.
    static Field Split(const std::string& word) {
        std::size_t eq = word.find('=');
        if (eq == std::string::npos) return {word, {}, false};
        return {word.substr(0, eq), word.substr(eq + 1), true};
    }

    long Number(const std::string& text, long low, long high) const {
        long value = 0;
        // The whole text must be the number: "12x" stops before the end, an empty text or one too
        // large for long sets ec, and each of these fails like a value out of range. Callers rely
        // on the range check before they narrow the result.
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
            Fail("\"" + text + "\" is not a number from " + std::to_string(low) + " to " + std::to_string(high));
        return value;
    }

    // Refuses text that converts only in part, so no character is silently lost from a headword or
    // translation.
    std::string Sjis(const std::string& utf8) const {
        auto encoded = platform::macjapanese::fromUtf8(utf8);
        if (!encoded.complete) Fail("\"" + utf8 + "\" has a character without a Shift-JIS form");
        return encoded.bytes;
    }

    // A domain is given by name or, if the name is unknown, by number from 1. A name that the
    // table finds at 0 is refused too, as 0 cannot be stored.
    DomainID Domain(const std::string& text) const {
        int d = gDomainIDNameDBase().Find(text);
        if (d < 0) d = int(Number(text, 1, kMaxDomainID));
        if (d < 1) Fail("domain \"" + text + "\" cannot be stored");
        return d;
    }

    // Comma-separated; empty items are skipped, so "a,,b" gives two domains and an empty list
    // gives an empty set.
    DomainIDSet Domains(const std::string& list) const {
        DomainIDSet set;
        std::stringstream in(list);
        std::string name;
        while (std::getline(in, name, ','))
            if (!name.empty()) set.Set(Domain(name));
        return set;
    }

    // The fine POS that "feat", "weights" and "tr" lines add to. Straight after an "@" line the
    // new entry has none, so such a line fails instead of landing on the entry before. The
    // reference holds only until another fine POS is pushed.
    SourceFinePOS& CurrentFinePOS() {
        if (fDict.entries.empty() || fDict.entries.back().finePOSes.empty()) Fail("no \"pos\" line before this one");
        return fDict.entries.back().finePOSes.back();
    }

    void Dictionary(const std::vector<std::string>& words) {
        if (!fDict.entries.empty()) Fail("\"dictionary\" after the first entry");
        for (std::size_t i = 1; i < words.size(); ++i) {
            Field f = Split(words[i]);
            if (f.key == "id") fDict.id = std::uint16_t(Number(f.value, 0, 65535));
            else if (f.key == "domains") fDict.domains = Domains(f.value);
            else if (f.key == "features" && f.value == "derived") fDeriveFeatures = true;
            else if (f.key == "features") Fail("features are \"derived\" or given on each fine POS");
            else Fail("unknown dictionary setting \"" + f.key + "\"");
        }
    }

    // Builds the fine POS apart and adds it only when its settings have been read, so a base= on
    // this line can name earlier fine POSes of the same entry but never itself.
    void Pos(const std::vector<std::string>& words) {
        if (fDict.entries.empty()) Fail("\"pos\" before the first entry");
        if (words.size() < 2) Fail("\"pos\" without a part of speech");
        SourceFinePOS fine;
        fine.pos = FindPOS_E_Source(words[1].c_str());
        if (fine.pos == 0) Fail("unknown part of speech \"" + words[1] + "\"");
        std::vector<int> takes;
        for (std::size_t i = 2; i < words.size(); ++i) {
            Field f = Split(words[i]);
            if (f.key == "p") fine.pValue = std::int16_t(Number(f.value, -32768, 32767));
            else if (f.key == "idiom") fine.idiomType = Idiom(f.value);
            else if (f.key == "primed") fine.primed = true;
            else if (f.key == "quoted") fine.quoted = true;
            else if (f.key == "hidden") fine.hidden = true;
            else if (f.key == "altonly") fine.altOnly = true;
            else if (f.key == "nobegin") fine.cannotBegin = true;
            else if (f.key == "noend") fine.cannotEnd = true;
            else if (f.key == "nobeginend") fine.cannotBeginAndEnd = true;
            else if (f.key == "base") fine.baseForm = Base(f.value);
            else if (f.key == "takes") takes = Takes(fine.pos, f.value);
            else Fail("unknown fine-POS setting \"" + f.key + "\"");
        }
        fDict.entries.back().finePOSes.push_back(fine);
        // The key is taken after the push, so it names the fine POS just added. The positions are
        // kept aside because SourceFinePOS has no place for them; they act only when features are
        // derived.
        if (!takes.empty())
            fTakes[{std::uint32_t(fDict.entries.size() - 1), std::uint32_t(fDict.entries.back().finePOSes.size() - 1)}] =
                takes;
    }

    // "takes=clause,bare_infinitive": what a verb takes after it, as named positions of its
    // feature set that derived features then mark "+" (also on the verb's inflected forms).
    std::vector<int> Takes(POS_E_Source pos, const std::string& text) const {
        // The category table holds three set numbers for a part of speech, one per feature slot,
        // and the first decides what kind of word it is. The number is checked against the table
        // size before it is used as an index.
        const unsigned set = kCatFeatI[pos * 3];
        if (set >= kNumFeatureSets || std::string(kFeatSets[set].name) != "XVP")
            Fail("takes= is for a verb");
        std::vector<int> positions;
        std::stringstream in(text);
        std::string name;
        while (std::getline(in, name, ',')) {
            int found = -1;
            for (int j = 0; j < kFeatSets[set].positionCount; ++j)
                if (name == kFeatPosNames[kFeatSets[set].firstPosition + j]) found = j;
            // A position is stored relative to the start of its feature set, which makes it
            // directly the character index in the feature text.
            if (found < 0) Fail("a verb takes no \"" + name + "\"");
            positions.push_back(found);
        }
        return positions;
    }

    std::uint8_t Idiom(const std::string& text) const {
        // The order is the stored number: "almighty" is 4. A text that matches no name is read as
        // a number from 0 to 5.
        static const char* const kNames[] = {"normal", "preferential", "preferredpos", "quasialmighty", "almighty", "preferredalways"};
        for (int i = 0; i < 6; ++i)
            if (text == kNames[i]) return std::uint8_t(i);
        return std::uint8_t(Number(text, 0, 5));
    }

    // Resolves "headword#n" to a position, with n counted from 1 and taken as 1 when left out:
    // "look#2" gives fine POS index 1 of the first entry "look". The headword must already have
    // been read.
    FinePOSRef Base(const std::string& text) const {
        // The last "#" starts the index, so a headword that itself contains one needs the index
        // written out: "C##1" means the first fine POS of "C#".
        std::size_t hash = text.rfind('#');
        std::string head = hash == std::string::npos ? text : text.substr(0, hash);
        std::uint32_t index = hash == std::string::npos ? 1 : std::uint32_t(Number(text.substr(hash + 1), 1, 1023));
        auto it = fFirstEntry.find(head);
        if (it == fFirstEntry.end()) Fail("base form \"" + head + "\" is not an earlier entry");
        const SourceEntry& entry = fDict.entries[it->second];
        if (index > entry.finePOSes.size()) Fail("entry \"" + head + "\" has no fine POS " + std::to_string(index));
        // Keeps base references one step deep: a base is never inflected itself, so its
        // translations, weights and takes= positions are found without following a chain.
        if (entry.finePOSes[index - 1].baseForm) Fail("base form \"" + text + "\" is itself inflected");
        return {it->second, index - 1};
    }

    // Takes the raw rest of the line because "|" separates the texts before blanks and quotes are
    // looked at. An empty part or "-" leaves its slot empty: "feat A|-|B" fills slots 0 and 2.
    void Feat(const std::string& rest) {
        SourceFinePOS& fine = CurrentFinePOS();
        // Marks the fine POS even if the texts turn out empty, so that derivation does not replace
        // what the line says.
        fExplicitFeatures.insert(
            {std::uint32_t(fDict.entries.size() - 1), std::uint32_t(fDict.entries.back().finePOSes.size() - 1)});
        std::stringstream in(rest);
        std::string part;
        int slot = 0;
        while (std::getline(in, part, '|')) {
            // Tested before the part is stored: slot 3 is reached only by a fourth text.
            if (slot == 3) Fail("more than three feature texts");
            auto words = Words(part);
            if (words.size() > 1) Fail("a feature text has no blanks");
            std::string text = words.empty() || words[0] == "-" ? std::string() : words[0];
            if (text.size() > FeatureSets_E_Source::kMaxTextLength) Fail("feature text longer than 100 bytes");
            fine.features.Set(slot++, text.c_str());
        }
    }

    void Weights(const std::vector<std::string>& words) {
        SourceFinePOS& fine = CurrentFinePOS();
        for (std::size_t i = 1; i < words.size(); ++i) {
            std::size_t colon = words[i].find(':');
            if (colon == std::string::npos) Fail("a weight is domain:weight");
            fine.weights.push_back({Domain(words[i].substr(0, colon)),
                                    std::uint16_t(Number(words[i].substr(colon + 1), 0, 65535))});
        }
    }

    void Tr(const std::vector<std::string>& words) {
        SourceFinePOS& fine = CurrentFinePOS();
        if (words.size() < 2) Fail("\"tr\" without a translation");
        SourceParaphrase p;
        p.cooked = Sjis(words[1]);
        // Translations are numbered from 1 in their order unless id= says otherwise.
        p.paraID = std::int32_t(fine.paraphrases.size() + 1);
        for (std::size_t i = 2; i < words.size(); ++i) {
            Field f = Split(words[i]);
            if (f.key == "jpos") {
                p.transPOS = FindPOS_J_Target(f.value.c_str());
                if (p.transPOS == 0) Fail("unknown Japanese part of speech \"" + f.value + "\"");
            } else if (f.key == "p") p.pValue = std::int16_t(Number(f.value, -32768, 32767));
            else if (f.key == "id") p.paraID = std::int32_t(Number(f.value, -2147483647, 2147483647));
            else if (f.key == "they") p.theyTransType = They(f.value);
            else if (f.key == "altonly") p.altOnly = true;
            else if (f.key == "sem") p.semantics = Dict_Semantics_E_Source(Semantics_E_Source(f.value.c_str()));
            else if (f.key == "transplant") p.transplant = Sjis(f.value);
            else if (f.key == "domains") p.domains = Domains(f.value);
            else Fail("unknown translation setting \"" + f.key + "\"");
        }
        // An inflected form shares its base's paraphrases, so a list of its own would contradict
        // the reference.
        if (fine.baseForm) Fail("an inflected form takes its translations from its base form");
        fine.paraphrases.push_back(p);
    }

    std::uint8_t They(const std::string& text) const {
        static const char* const kNames[] = {"any", "human", "nonhuman", "combined"};
        for (int i = 0; i < 4; ++i)
            if (text == kNames[i]) return std::uint8_t(i);
        return std::uint8_t(Number(text, 0, 3));
    }

    // The line loop and the only place where entries are opened. Every line is trimmed on the
    // left, and blank lines and those beginning with "#" are skipped; a "#" further on is ordinary
    // text, as base=look#2 needs.
    SourceDictionary Parse(std::istream& in) {
        std::string line;
        while (std::getline(in, line)) {
            ++fLine;
            // Lines ending in CR LF leave the CR behind, which would otherwise become part of the
            // last word or headword.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::size_t start = line.find_first_not_of(" \t");
            if (start == std::string::npos || line[start] == '#') continue;
            line = line.substr(start);
            if (line[0] == '@') {
                // The whole rest of the line is the headword, inner blanks and quotes included;
                // only the blanks around it are cut. If nothing but blanks is there, both erase
                // calls leave an empty string, which fails below.
                std::string head = line.substr(1);
                head.erase(0, head.find_first_not_of(" \t"));
                head.erase(head.find_last_not_of(" \t") + 1);
                if (head.empty()) Fail("an entry without a headword");
                SourceEntry entry;
                entry.headword = Sjis(head);
                // The limit counts the encoded Shift-JIS bytes, not the characters of the source.
                if (entry.headword.size() > 255) Fail("headword longer than 255 bytes");
                // emplace keeps the first position when a headword occurs again, so base= refers
                // to the first entry of that spelling. The key is the source text, not the
                // Shift-JIS form, as Base compares it with source text.
                fFirstEntry.emplace(head, std::uint32_t(fDict.entries.size()));
                fDict.entries.push_back(std::move(entry));
                continue;
            }
            std::string keyword = line.substr(0, line.find_first_of(" \t"));
            std::string rest = line.substr(keyword.size());
            // Handled before Words splits the line, since Feat cuts at "|" first and needs the
            // text as written.
            if (keyword == "feat") {
                Feat(rest);
                continue;
            }
            auto words = Words(line);
            if (keyword == "dictionary") Dictionary(words);
            else if (keyword == "pos") Pos(words);
            else if (keyword == "weights") Weights(words);
            else if (keyword == "tr") Tr(words);
            else Fail("unknown line \"" + keyword + "\"");
        }
        if (fDeriveFeatures) GiveDefaultFeatures();
        // fDict is a member, so returning it without the move would copy the whole dictionary.
        return std::move(fDict);
    }

private:
    // ---- Features a fine POS without a "feat" line takes from its category and inflection ----

    static std::string SetName(POS_E_Source pos) {
        const unsigned set = kCatFeatI[pos * 3];
        return set < kNumFeatureSets ? kFeatSets[set].name : "";
    }

    // Needs at least one character before the ending, so the word "ing" does not count as ending
    // in "ing".
    static bool EndsWith(const std::string& word, const char* tail) {
        const std::size_t n = std::char_traits<char>::length(tail);
        return word.size() > n && word.compare(word.size() - n, n, tail) == 0;
    }

    // The first word of a headword, in lower case ("looked" of "looked after").
    static std::string FirstWord(const std::string& headword) {
        std::string word = headword.substr(0, headword.find(' '));
        for (char& c : word)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        return word;
    }

    // The feature texts of an inflected verb form, read from its ending; empty for an irregular
    // form, which must say its features itself.
    static std::vector<std::string> VerbFormFeatures(const std::string& form, const std::string& base) {
        // Equality comes first, so a base such as "sing" is not taken for an "ing" form. A past
        // spelled like its base, such as "put", therefore needs a "feat" line to be told apart.
        if (form == base) return {"B0M"};
        if (EndsWith(form, "ing")) return {"G0M"};
        // For "carry" the stem is "carr", which makes "carries" and "carried" regular; for "stop"
        // the doubled stem "stopp" admits "stopped". "taken" from "take" fits no pattern and gives
        // an empty list.
        const std::string y = !base.empty() && base.back() == 'y' ? base.substr(0, base.size() - 1) : base;
        if (form == base + "s" || form == base + "es" || form == y + "ies") return {"R3S"};
        const std::string doubled = base.empty() ? base : base + base.back();
        if (form == base + "ed" || form == base + "d" || form == y + "ied" || form == doubled + "ed")
            return {"P0M", "E0M"};
        return {};
    }

    // Judged by the ending alone, so "better" and "best" pass as well as regular forms, while
    // "worse" gives an empty text and so an error in DefaultFeatures.
    static std::string GradeFeatures(const std::string& form, const std::string& base) {
        if (form == base) return "P";
        if (EndsWith(form, "er")) return "C";
        if (EndsWith(form, "st")) return "S";
        return {};
    }

    // Runs once after the last line. Positions of existing fine POSes must not change here, since
    // fExplicitFeatures, fTakes and the baseForm references all name them by index.
    void GiveDefaultFeatures() {
        for (std::uint32_t e = 0; e < fDict.entries.size(); ++e) {
            SourceEntry& entry = fDict.entries[e];
            // A form of two readings (a regular past is also the participle) becomes two fine
            // POSes; the second goes after the entry's own, whose positions base forms name.
            // Where both readings fit, the past is the likelier: the participle's PValue is lower.
            std::vector<SourceFinePOS> second;
            for (std::uint32_t f = 0; f < entry.finePOSes.size(); ++f) {
                SourceFinePOS& fine = entry.finePOSes[f];
                if (fExplicitFeatures.count({e, f})) {
                    // An irregular form says its features itself; what its verb takes still holds.
                    std::string text = fine.features.Get(0);
                    if (!text.empty()) {
                        MarkTaken(text, e, f, fine);
                        fine.features.Set(0, text.c_str());
                    }
                    continue;
                }
                std::vector<std::string> texts = DefaultFeatures(entry, fine);
                // Done before the texts are shared out, while f still names the fine POS they come
                // from: the second reading has no entry of its own in fTakes.
                for (std::string& text : texts) MarkTaken(text, e, f, fine);
                for (std::size_t k = 0; k < texts.size(); ++k) {
                    // The first text goes to the fine POS itself, a further one to a copy with the
                    // same base form and flags. "looked" keeps "P0M" and its copy gets "E0M".
                    SourceFinePOS& target = k == 0 ? fine : second.emplace_back(fine);
                    target.features.Set(0, texts[k].c_str());
                    // A PValue of 0 becomes -512 for the second reading; the clamp keeps low
                    // values from wrapping round in 16 bits.
                    if (k > 0) target.pValue = std::int16_t(std::max(-32768, target.pValue - kSecondReadingPenalty));
                }
            }
            // Added only now because growing the vector inside the loop would invalidate the
            // reference to the current fine POS and make the loop derive features for the copies
            // too.
            for (SourceFinePOS& fine : second) entry.finePOSes.push_back(std::move(fine));
            // A block with a part missing passes every test on that part: the parts a category
            // has are written, "#" for their defaults.
            for (SourceFinePOS& fine : entry.finePOSes) {
                // Without a first text the fine POS has no features to complete, so its other
                // slots stay as they are.
                if (!fine.features.Get(0)[0]) continue;
                for (int slot = 1; slot < FeatureSets_E_Source::kSlots; ++slot) {
                    const unsigned set = kCatFeatI[fine.pos * 3 + slot];
                    if (!fine.features.Get(slot)[0] && set >= 1 && set <= 13) fine.features.Set(slot, "#");
                }
            }
        }
    }

    // The positions a verb takes (its own takes=, else its base form's) become "+"; the
    // positions between keep their defaults ("?").
    void MarkTaken(std::string& text, std::uint32_t e, std::uint32_t f, const SourceFinePOS& fine) const {
        // One step to the base is enough, as Base refuses a base that is itself inflected. A
        // form's own takes= replaces that of its base; the two are not merged.
        auto it = fTakes.find({e, f});
        if (it == fTakes.end() && fine.baseForm) it = fTakes.find({fine.baseForm->entry, fine.baseForm->finePOS});
        if (it == fTakes.end()) return;
        for (int j : it->second) {
            if (text.size() <= std::size_t(j)) text.resize(std::size_t(j) + 1, '?');
            text[std::size_t(j)] = '+';
        }
    }

    // Whether a translation of the fine POS is said of a person: its noun semantics name "human".
    static bool OfAPerson(const SourceFinePOS& fine) {
        static const unsigned short human = FindSemanticAtom("human");
        for (const SourceParaphrase& p : fine.paraphrases)
            if (p.semantics.slots[kSUBJ].Names(human)) return true;
        return false;
    }

    // Chooses feature texts by the name of the category's first feature set. Two texts mean two
    // readings; an empty list means the category has no default and the fine POS is left without
    // features.
    std::vector<std::string> DefaultFeatures(const SourceEntry& entry, const SourceFinePOS& fine) const {
        const std::string set = SetName(fine.pos);
        const std::string form = FirstWord(entry.headword);
        const std::string base = fine.baseForm ? FirstWord(fDict.entries[fine.baseForm->entry].headword) : form;
        const bool inflected = fine.baseForm.has_value();
        auto fail = [&](const char* what) {
            throw DictionarySourceError(fName + ": \"" + entry.headword + "\" is " + what +
                                        " that needs a \"feat\" line");
        };
        if (set == "XNP1" && std::string(kE_Source_POSNames[fine.pos]) == "N") {
            // A capitalised headword is a name; one whose translation is said of a person ("N
            // human") is a person's name, who can be spoken to ("Come here, Tom.").
            const bool name = !entry.headword.empty() && entry.headword[0] >= 'A' && entry.headword[0] <= 'Z';
            return {std::string(inflected ? "P3" : "S3") + (name ? (OfAPerson(fine) ? "??++" : "??+") : "")};
        }
        if (set == "XVP") {
            // Only an inflected form is compared with its base; any other verb is taken as the
            // base form itself.
            std::vector<std::string> texts = inflected ? VerbFormFeatures(form, base) : std::vector<std::string>{"B0M"};
            if (texts.empty()) fail("an irregular verb form");
            return texts;
        }
        if (set == "XADJ" || set == "XADV") {
            std::string text = inflected ? GradeFeatures(form, base) : "P";
            if (text.empty()) fail("an irregular comparison");
            return {text};
        }
        return {};
    }

    static constexpr int kSecondReadingPenalty = 512;
    bool fDeriveFeatures = false;
    // Both tables are keyed by entry index and fine-POS index, the same pair as a FinePOSRef.
    std::set<std::pair<std::uint32_t, std::uint32_t>> fExplicitFeatures;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<int>> fTakes;

    std::string fName;
    int fLine = 0;
    SourceDictionary fDict;
    std::map<std::string, std::uint32_t> fFirstEntry;
};

}  // namespace

// The name is used only in error messages. A new Parser for each call keeps state from passing
// between sources.
SourceDictionary ParseDictionarySource(std::istream& in, const std::string& name) {
    return Parser(name).Parse(in);
}

SourceDictionary LoadDictionarySource(const std::string& path) {
    std::ifstream in(path);
    // A file that cannot be opened is reported here; the parser would see it as an empty
    // dictionary.
    if (!in) throw DictionarySourceError(path + ": cannot be read");
    return ParseDictionarySource(in, path);
}

}  // namespace dictfile
