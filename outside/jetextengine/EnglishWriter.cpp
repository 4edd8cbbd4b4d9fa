/*
 * Turns the parsed reading of a Japanese sentence into a list of English tokens, and joins such
 * tokens into text. Each clause first has its arguments sorted into English roles (subject,
 * objects, complement, phrases with prepositions); then its leading clauses are said, and then its
 * own words. The verbs are built as a list from the outermost to the innermost, where each one
 * decides the form of the next, and are inflected in a second step. Phrases and clauses call each
 * other, since a phrase can hold a relative clause or be a clause itself. The word order is fixed
 * as tokens are appended, so most decisions (not, question, article, left-out subject) have to be
 * made before the first token of their part is written.
 */
#include "outside/jetextengine/EnglishWriter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <initializer_list>

namespace jetextengine {

namespace {

// Compares whole strings, so "drugs" is not found by "drug"; lists that need both forms spell out
// both.
bool oneOf(std::string_view s, std::initializer_list<std::string_view> set) {
    return std::find(set.begin(), set.end(), s) != set.end();
}

// A prefix longer than the text gives a shorter substring, which compares unequal, so no length
// check is needed here.
bool begins(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
// The length check has to come first: without it the start position would wrap below zero and
// substr would throw.
bool ends(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

// Decides between "a" and "an" by sound. The prefix tests come before the letter test because
// spelling misleads there: "unit" begins with a vowel letter but takes "a", "hour" with a
// consonant but takes "an". An empty word counts as no vowel.
bool vowelSound(std::string_view w) {
    if (w.empty()) return false;
    const char c = char(std::tolower(static_cast<unsigned char>(w[0])));
    if (begins(w, "uni") || begins(w, "use") || begins(w, "usu") || begins(w, "one") ||
        begins(w, "eu"))
        return false;
    if (begins(w, "hour") || begins(w, "honest") || begins(w, "honor")) return true;
    // Letters said as letters: an ECG, an MRI, a CT.
    if (w.size() > 1 && std::isupper(static_cast<unsigned char>(w[0])) && std::isupper(static_cast<unsigned char>(w[1])))
        return std::string_view("AEFHILMNORSX").find(w[0]) != std::string_view::npos;
    // The ordinary case, on the lower-cased first letter: "apple" gives true, "tablet" false.
    return std::string_view("aeiou").find(c) != std::string_view::npos;
}

// ---- English verbs ---------------------------------------------------------------------------

using Forms = std::array<std::string, 5>;  // base 3s past participle ing
// Indexes into Forms. The order is that of the forms in the lexicon strings, as in
// "take|takes|took|taken|taking", and the two must change together.
enum FormIndex { kBase = 0, kThird = 1, kPast = 2, kParticiple = 3, kIng = 4 };

// Splits a string of forms at the bars. "take|takes|took|taken|taking" fills all five places; a
// string with fewer forms repeats its last one, so that no place is left empty; forms after the
// fifth are ignored.
Forms formsOf(const std::string& english) {
    Forms f;
    std::size_t from = 0;
    for (std::size_t k = 0; k < 5; ++k) {
        const std::size_t cut = english.find('|', from);
        f[k] = english.substr(from, cut == std::string::npos ? std::string::npos : cut - from);
        if (cut == std::string::npos) {
            // Fills the places still open. With "a|b" the loop stops at the second form, and past,
            // participle and ing all become "b".
            for (std::size_t r = k + 1; r < 5; ++r) f[r] = f[k == 0 ? 0 : k];
            if (k == 0) {
                // A word without forms (a literal): make them by rule.
                const std::string& b = f[0];
                f[kThird] = b;
                f[kPast] = b;
                f[kParticiple] = b;
                f[kIng] = b;
            }
            break;
        }
        from = cut + 1;
    }
    return f;
}

// Gives the forms of the helper verbs this writer brings in itself. A base that is not in the
// table comes back as five equal forms, so a new helper that has to inflect needs an entry here.
Forms verbForms(const std::string& base) {
    static const std::pair<const char*, const char*> table[] = {
        {"want", "want|wants|wanted|wanted|wanting"},   {"try", "try|tries|tried|tried|trying"},
        {"start", "start|starts|started|started|starting"}, {"keep", "keep|keeps|kept|kept|keeping"},
        {"finish", "finish|finishes|finished|finished|finishing"}, {"decide", "decide|decides|decided|decided|deciding"},
        {"intend", "intend|intends|intended|intended|intending"}, {"need", "need|needs|needed|needed|needing"},
        {"make", "make|makes|made|made|making"},       {"come", "come|comes|came|come|coming"},
        {"forget", "forget|forgets|forgot|forgotten|forgetting"}, {"seem", "seem|seems|seemed|seemed|seeming"},
        {"have", "have|has|had|had|having"},           {"do", "do|does|did|done|doing"},
        {"look", "look|looks|looked|looked|looking"},   {"become", "become|becomes|became|become|becoming"},
    };
    for (const auto& [b, f] : table)
        if (base == b) return formsOf(f);
    return formsOf(base);
}

// What a verb has to know of its subject. The third person -s needs all three at once: a known
// subject, not first person, not plural. With the defaults a lexical verb stays in its base form,
// while be still becomes "is".
struct Agreement {
    bool known = false;    // there is a subject
    bool first = false;    // I
    bool plural = false;   // we, you, they, plural nouns
};

std::string beForm(bool past, const Agreement& a) {
    if (past) return a.plural ? "were" : "was";
    if (a.first) return "am";
    return a.plural ? "are" : "is";
}

// The form a verb asks of the verb right after it: can go, want to go, keep going, have gone. None
// stands on the last verb, which has no follower.
enum class Next { Bare, To, Ing, Participle, None };

// One link in the chain of verbs. The list is built by verbItems and read by verbGroup, which
// inflects the first link for tense and subject and the others by the next of the link before.
struct VerbItem {
    Forms forms;
    Next next = Next::None;
    bool aux = false;       // be, have, do, a modal: takes not and inverts
    bool modal = false;     // no forms but present and past
    bool be = false;
    std::vector<Token> after;  // words that follow this verb (the causee, "sure")
};

// Takes forms that are already known. Be is recognised by its base form, so it gets the marks of
// an auxiliary even when it arrives as a main verb.
VerbItem lexical(const Forms& f) {
    VerbItem v;
    v.forms = f;
    v.be = f[kBase] == "be";
    v.aux = v.be;
    return v;
}

// Builds a helper that can carry "not" and stand before the subject. A base other than have, be or
// do would get its forms but not that ability.
VerbItem aux(const char* base, Next next) {
    VerbItem v;
    v.forms = verbForms(base);
    v.next = next;
    v.aux = std::string(base) == "have" || std::string(base) == "be" || std::string(base) == "do";
    v.be = std::string(base) == "be";
    // The table in verbForms has no entry for be, so its forms are set here. The present and past
    // are replaced later by beForm once the subject is known.
    if (v.be) v.forms = {"be", "is", "was", "been", "being"};
    return v;
}

// The present form also fills the third person place, since a modal takes no -s: he can. It asks
// for a bare verb after it.
VerbItem modalItem(const char* present, const char* past) {
    VerbItem v;
    v.forms = {present, present, past, past, past};
    v.next = Next::Bare;
    v.aux = true;
    v.modal = true;
    return v;
}

// ---- Output --------------------------------------------------------------------------------------

struct Out {
    // Tokens in the order they will be read. The parts of a sentence are each built in their own
    // list and then appended, which is what lets a caller drop an empty part or put words in front
    // of a finished one.
    std::vector<Token> tokens;
    // Empty text adds nothing, so callers can pass on a missing article, preposition or form
    // without checking it first.
    void add(const std::string& text, const Word* source = nullptr) {
        if (text.empty()) return;
        // Several words of one source word: each a token of that word.
        tokens.emplace_back(text, source, false);
    }
    // A glued token is joined to the one before without a space, as needed for commas, closing
    // brackets and the possessive ending.
    void glue(const std::string& text) {
        if (!text.empty()) tokens.emplace_back(text, nullptr, true);
    }
    void append(const Out& other) { tokens.insert(tokens.end(), other.tokens.begin(), other.tokens.end()); }
    bool empty() const { return tokens.empty(); }
};

// ---- Words the grammar treats apart --------------------------------------------------------------

bool isMidAdverb(const std::string& e) {
    // These go next to the verb: after the first auxiliary, or in front of a lone verb. Some
    // words, such as "completely", are also in the degree list; mainClause asks this one first, so
    // they are placed here.
    return oneOf(e, {"always", "often", "sometimes", "usually", "never", "already", "still", "just", "also",
                       "only", "really", "probably", "even", "surely", "generally", "occasionally", "certainly",
                       "hardly", "rarely", "seldom", "completely", "almost", "ever", "actually", "mainly", "especially",
                       "particularly", "normally", "frequently", "necessarily", "apparently", "easily"});
}

bool isDegreeAdverb(const std::string& e) {
    // These stand in front of the word they strengthen, but mainClause treats them so only with an
    // adjective or a noun predicate. With a verb the same word goes to the end of the clause.
    return oneOf(e, {"very", "extremely", "a little", "too", "so", "quite", "more", "most", "rather", "fairly",
                       "really", "completely", "very much", "enough", "slightly", "somewhat", "highly"});
}

bool isWh(const std::string& e) {
    // Words that open a question. They are compared whole; whPhrase adds the longer phrases that
    // merely begin with "what " or "how ".
    return oneOf(e, {"what", "who", "whom", "where", "when", "why", "how", "which", "how much", "how many",
                       "how long", "what kind of"});
}

// Works by rule after a short table of irregular words. Order matters: the table first, then
// phrases of several words, then the choice between an ending and "more".
std::string comparative(const std::string& adjective) {
    static const std::pair<const char*, const char*> irregular[] = {
        {"good", "better"}, {"bad", "worse"}, {"many", "more"}, {"much", "more"}, {"few", "fewer"},
        {"little", "less"}, {"far", "farther"}};
    for (const auto& [a, c] : irregular)
        if (adjective == a) return c;
    // An adjective of several words cannot take an ending, so it gets "more" in front.
    if (adjective.find(' ') != std::string::npos) return "more " + adjective;
    // Up to six letters and none of these endings means a suffix: "large" and "heavy" qualify,
    // "useful" does not, although it has six letters.
    const bool shortWord = adjective.size() <= 6 && !ends(adjective, "ful") && !ends(adjective, "ous") &&
                           !ends(adjective, "ive") && !ends(adjective, "al") && !ends(adjective, "ed") &&
                           !ends(adjective, "ing") && !ends(adjective, "ic");
    if (!shortWord) return "more " + adjective;
    if (ends(adjective, "e")) return adjective + "r";
    // The y turns into i: "heavy" becomes "heavier". A word of two letters is left to the rules
    // below.
    if (ends(adjective, "y") && adjective.size() > 2) return adjective.substr(0, adjective.size() - 1) + "ier";
    const auto vowel = [](char c) { return std::string_view("aeiou").find(c) != std::string_view::npos; };
    const std::size_t n = adjective.size();
    // A single vowel between two consonants doubles the last letter: "big" becomes "bigger". Final
    // w, x and y do not double, so "low" becomes "lower".
    if (n >= 3 && !vowel(adjective[n - 1]) && vowel(adjective[n - 2]) && !vowel(adjective[n - 3]) &&
        std::string_view("wxy").find(adjective[n - 1]) == std::string_view::npos)
        return adjective + adjective.back() + "er";
    return adjective + "er";
}

// Built from the comparative, so the spelling rules stand in one place. The irregular words need
// their own table because their comparatives do not end in a replaceable "er", or lead to another
// word.
std::string superlative(const std::string& adjective) {
    static const std::pair<const char*, const char*> irregular[] = {
        {"good", "best"}, {"bad", "worst"}, {"many", "most"}, {"much", "most"}, {"little", "least"}, {"far", "farthest"}};
    for (const auto& [a, c] : irregular)
        if (adjective == a) return c;
    const std::string more = comparative(adjective);
    if (begins(more, "more ")) return "most " + adjective;
    // Swaps the last two letters: "bigger" becomes "biggest", "heavier" becomes "heaviest". This
    // relies on every comparative that gets this far ending in "er".
    return more.substr(0, more.size() - 2) + "est";
}

// ---- The writer -----------------------------------------------------------------------------------

enum class Case { Subject, Object, Possessive };

// What a clause is to say: its subject, objects, complement and the rest.
struct Roles {
    // Empty when the Japanese names no subject, which is common. The callers then choose between a
    // pronoun, "it", "there" or no subject at all.
    std::shared_ptr<Phrase> subject;
    std::shared_ptr<Phrase> subjectOwner;  // X は Y が: X's Y
    // The first entry matters: collocate picks the verb by it, and "no" is put before it in "has
    // no X". That is why a direct object is inserted at the front.
    std::vector<std::shared_ptr<Phrase>> objects;
    std::shared_ptr<Phrase> complement;  // なる, a copula's
    // Said after the verb and its objects, in this order. An empty preposition means the phrase
    // stands without one, like "today".
    std::vector<std::pair<std::string, std::shared_ptr<Phrase>>> others;  // preposition, phrase
    std::shared_ptr<Phrase> agent;       // passive: by
    std::shared_ptr<Phrase> causee;      // causative: make X
    // Its presence alone turns a predicate adjective into its comparative.
    std::shared_ptr<Phrase> than;        // より
    bool existential = false;            // there is
    bool have = false;                   // X has Y
    bool also = false;
    bool even = false;
    // Plain pointers into the clause these roles were read from, which therefore has to outlive
    // them.
    std::vector<const Clause*> quotes;
    std::shared_ptr<Phrase> heldBy;      // the に of "X に Y がある", said once
};

class Writer {
    // Switched on by sentence for one phrase and off again right after. While it is on, neither an
    // article nor "my" is added, and that also holds for phrases nested inside.
    bool bare_ = false;  // saying a phrase that stands alone

public:
    Out sentence(const Reading& r) {
        Out out;
        bool first = true;
        for (const Piece& p : r.pieces) {
            // Each piece is built apart first. An empty one can then be skipped before its comma
            // is written, and first stays true until something has really been said.
            Out part;
            if (p.clause) {
                clause(*p.clause, part, Context{});
            } else if (p.phrase) {
                // A phrase alone (a heading, a list item) is named, not told: no article.
                bare_ = true;
                // The standalone flag makes the phrase say a preposition it carries itself;
                // elsewhere the caller does that.
                phrase(*p.phrase, part, Case::Subject, true);
                bare_ = false;
            } else if (p.word) {
                part.add(p.word->form(0), &*p.word);
            }
            if (part.empty()) continue;
            if (!first) out.glue(p.clause || p.phrase ? "," : ",");
            out.append(part);
            first = false;
        }
        // Words the parser could not place are added in Japanese at the end, so they are not lost.
        // With nothing said before them they are left out here.
        for (const Word& w : r.unread) {
            if (!first && !w.japanese.empty()) out.add(w.japanese, &w);
        }
        // The end mark is glued to the last word and is not written for an empty sentence.
        if (!out.empty() && !r.endMark.empty()) out.glue(r.endMark);
        return out;
    }

    // How a clause is to be said where it stands.
    struct Context {
        // Finite is a full clause; Relative is finite too but follows a head; Gerund, ToInfinitive
        // and Bare carry no tense. Question order and sentence openers are kept for Finite alone.
        enum class Form { Finite, Gerund, ToInfinitive, Bare, Relative } form = Form::Finite;
        // Compared by pointer, not by wording: it takes effect when this clause's subject is the
        // very same phrase object.
        std::shared_ptr<Phrase> omitSubject;  // the subject said already (coordination, relative head)
        bool subjectGap = false;              // a relative clause whose head is its subject
        // Used in place of the clause's own agreement when subjectGap is set, so that "patients
        // who have" gets the plural verb its head asks for.
        Agreement headAgreement;              // of the relative head
        bool objectGap = false;
        bool embedded = false;                // a quote or a clause made a noun: no inversion
    };

    // ---- Phrases ----------------------------------------------------------------------------------

    Agreement agreementOf(const Phrase& p) {
        // Every phrase that exists counts as known. After that each test can only add a mark:
        // joined phrases, a plural flag, certain pronouns, or a number other than one.
        Agreement a;
        a.known = true;
        if (!p.others.empty()) a.plural = true;
        if (p.plural) a.plural = true;
        if (p.isPronoun()) {
            // The subject form identifies the pronoun, so "you" takes plural verbs, as in "you
            // are", even for one person.
            const std::string s = p.nouns.back().form(0);
            if (s == "I") a.first = true;
            if (oneOf(s, {"you", "we", "they", "these", "those"})) a.plural = true;
        }
        // "3" with a counter is plural, "1" and "one" are not. Both spellings are tested because
        // quantities are kept as text.
        if (p.counter && !p.quantity.empty() && p.quantity != "1" && p.quantity != "one") a.plural = true;
        // Mirrors phrase, which makes a noun plural after "these" or "those"; the verb has to
        // follow suit: "these symptoms are".
        for (const auto& owner : p.owners)
            if (owner->isPronoun() && oneOf(owner->nouns.back().form(2), {"these", "those"})) a.plural = true;
        return a;
    }

    // Chooses between "the patient's temperature" and "the effects of the drug". Pronouns, persons
    // and names go in front; an owner that is a clause, a list or marked with its own preposition
    // follows the noun.
    bool possessiveOwner(const Phrase& owner) {
        if (!owner.focus.empty() && begins(owner.focus.front(), "@")) return false;
        if (owner.isPronoun() && owner.relatives.empty() && owner.owners.empty()) return true;
        if (owner.nouns.empty() || owner.clause || !owner.others.empty()) return false;
        const Word& head = owner.nouns.back();
        if (head.wordClass() == WordClass::Person) return true;
        // A name: a capitalised English word that is no sentence start.
        const std::string e = head.form(0);
        // A name shows itself as a literal that starts with a capital; words from the lexicon do
        // not pass this test.
        return !head.literal.empty() && !e.empty() && std::isupper(static_cast<unsigned char>(e[0])) && e != "I";
    }

    // Says the nouns of a compound in order. Only the last one can be plural, as in "blood tests";
    // those before it keep their singular form.
    void nounWords(const Phrase& p, Out& out, bool plural) {
        for (std::size_t k = 0; k < p.nouns.size(); ++k) {
            const Word& w = p.nouns[k];
            const bool last = k + 1 == p.nouns.size();
            std::string text;
            if (w.wordClass() == WordClass::Adjective && !last) {
                text = w.form(0);
            } else if (last && plural && w.sense && (w.wordClass() == WordClass::Noun || w.wordClass() == WordClass::Person)) {
                // The second form in the lexicon is the plural. A noun that has none falls back to
                // its singular instead of vanishing.
                text = w.sense->form(1);
                if (text.empty()) text = w.sense->form(0);
            } else {
                text = w.form(0);
            }
            out.add(text, &w);
        }
    }

    // Whether a noun phrase wants "the" or "a" in front.
    std::string article(const Phrase& p, Case c, bool definite, bool hasDeterminer) {
        // The tests run from the strongest reason for no article to the weakest. A phrase that
        // stands alone, has a determiner or a number, or is a clause gets none: "this drug", "3
        // tablets".
        if (bare_ || hasDeterminer || p.nouns.empty() || p.clause || !p.quantity.empty()) return "";
        const Word& head = p.nouns.back();
        // A word without a lexicon entry gives no clue whether it can be counted, so it stays
        // without an article.
        if (!head.sense) return "";
        const WordClass wc = head.wordClass();
        if (wc != WordClass::Noun && wc != WordClass::Person) return "";
        // "Definite" outweighs uncountable: such a noun has no article by itself but gets "the"
        // once an owner or a relative clause pins it down.
        if (head.sense->has(kUncountable) && !definite) return "";
        if (p.time) return "";
        const std::string e = head.form(0);
        // Capitalised words are taken as names, days or languages, which stand bare.
        if (e.empty() || std::isupper(static_cast<unsigned char>(e[0]))) return "";
        // Words that stand without an article in running English.
        if (oneOf(e, {"home", "school", "work", "bed", "church"}) && p.owners.empty() && p.relatives.empty() && p.adjectives.empty())
            return "";
        // Unlike the short list above, this one holds only while the phrase is indefinite:
        // "treatment" alone, but "the treatment of the patient".
        if (oneOf(e, {"home", "school", "work", "bed", "church", "breakfast", "lunch", "dinner", "money", "water", "time",
                        "music", "information", "advice", "news", "research", "treatment", "health", "medicine",
                        "blood", "weight", "food", "alcohol", "exercise", "care", "surgery", "pain", "fever",
                        "people", "everything", "something", "nothing", "anything", "everyone", "someone",
                        "hospital", "weather", "English", "Japanese", "spring", "summer", "autumn", "winter", "fall",
                        "diabetes", "asthma", "cancer", "hypertension", "obesity", "pregnancy", "glucose", "insulin",
                        "oxygen", "urine", "sugar", "energy", "nausea", "diarrhea", "fatigue", "anxiety", "depression"}) &&
            !definite)
            return "";
        // A plural has no "a" form, so an indefinite one stays bare: "tablets" against "the
        // tablets".
        if (p.plural || (p.counter && false)) return definite ? "the" : "";
        // An object met for the first time gets "a" or "an", a subject falls through to "the". The
        // sound is judged on the word that follows the article: "an apple", but "a red apple" when
        // an adjective comes first.
        if (c == Case::Object && !definite) return vowelSound(p.adjectives.empty() ? e : p.adjectives.front().form(0)) ? "an" : "a";
        return "the";
    }

    void phrase(const Phrase& p, Out& out, Case c, bool standalone = false, bool definite = false) {
        // Prepositions carried by the phrase itself ("@about" of an owner or a fragment).
        std::vector<std::string> focus;
        std::string preposition;
        for (const std::string& f : p.focus) {
            if (begins(f, "@")) {
                if (preposition.empty()) preposition = f.substr(1);
            } else if (f != "also") {
                focus.push_back(f);
            }
        }
        if (standalone && !preposition.empty()) out.add(preposition);
        for (const std::string& f : focus) out.add(f);
        if (p.clause) {
            // A clause used as a noun replaces everything below: no article, number or adjective
            // applies to it, and its joined phrases are added here because afterPhrase is not
            // reached.
            nominalClause(*p.clause, out);
            for (const auto& o : p.others) {
                out.add(p.joiner);
                phrase(*o, out, c);
            }
            return;
        }
        // Determiners and possessors in front.
        bool determined = false;
        // Possessors and determiners are collected apart because the article stands before them
        // but can be chosen only once they are known.
        Out front;
        std::vector<const Phrase*> ofOwners;
        bool manyOwned = false;
        for (const auto& owner : p.owners) {
            // Only one possessor fits in front of a noun. The first that qualifies takes the
            // place; later ones follow with "of".
            if (possessiveOwner(*owner) && !determined) {
                possessive(*owner, front);
                determined = true;
                // これらの症状: these symptoms, not their symptom
                if (owner->isPronoun() && oneOf(owner->nouns.back().form(2), {"these", "those"})) manyOwned = true;
            } else {
                ofOwners.push_back(owner.get());
            }
        }
        for (const Word& d : p.determiners) {
            std::string e = d.form(0);
            // "for the first time" works as an adverb elsewhere; before a noun it becomes "first".
            // It is not in the list below, so the noun can still get its article: "the first
            // test".
            if (e == "for the first time") e = "first";
            if (p.plural && e == "this") e = "these";
            if (p.plural && e == "that") e = "those";
            if (oneOf(e, {"this", "that", "these", "those", "the", "which", "every", "each", "such", "all", "what kind of",
                            "a certain", "the same", "the next", "what", "some", "most", "many", "several", "various",
                            "both", "a lot of", "no", "any", "few", "a few", "another", "other", "much"}))
                determined = true;
            // Words not in the list above are said too, but leave room for an article in front of
            // them.
            front.add(e, &d);
        }
        // Pronouns stand alone.
        if (p.isPronoun()) {
            const Word& w = p.nouns.back();
            // The case is also the index into the pronoun's forms: subject, object, possessive, as
            // in "they|them|their".
            std::size_t form = c == Case::Subject ? 0 : c == Case::Object ? 1 : 2;
            out.append(front);
            out.add(w.form(form), &w);
            afterPhrase(p, out, ofOwners, c);
            return;
        }
        std::string quantityText;
        if (!p.quantity.empty()) quantityText = p.quantity;
        const bool counted = p.counter.has_value();
        std::string unit;
        if (counted) unit = p.counter->form(p.plural ? 1 : 0);
        // Whatever follows the noun makes it definite: "the effects of the drug". Despite its name
        // this covers owners said with "of" as well as relative clauses.
        const bool hasRelatives = !p.relatives.empty() || !ofOwners.empty();
        if (family(p) && !determined && !bare_) {
            front.add("my");
            determined = true;
        }
        // Has to come after the owners, determiners and family test, all of which can fill the
        // place of the article.
        const std::string art = article(p, c, definite || hasRelatives, determined);
        if (!art.empty()) out.add(art);
        out.append(front);
        // 3 mg, 2 days, 5 o'clock; 3 つの apples: the number before the noun.
        if (!quantityText.empty()) {
            // Without a noun the unit is the head: "3 mg". For "times" the numbers one and two
            // have words of their own, so 2 gives "twice" while 3 gives "3 times".
            if (counted && !unit.empty() && p.nouns.empty()) {
                if (unit == "o'clock") {
                    out.add(quantityText, &*p.counter);
                    out.add(unit, &*p.counter);
                } else if (unit == "times" && (quantityText == "1" || quantityText == "one")) {
                    out.add("once", &*p.counter);
                } else if (unit == "times" && (quantityText == "2" || quantityText == "two")) {
                    out.add("twice", &*p.counter);
                } else {
                    out.add(quantityText, &*p.counter);
                    out.add(unit, &*p.counter);
                }
            } else {
                out.add(quantityText, p.counter ? &*p.counter : nullptr);
                // With a noun the unit links to it by "of": "2 cups of" and then the noun.
                // Counters for people are dropped, which leaves the number directly before the
                // noun: "3 patients".
                if (counted && !unit.empty() && !p.nouns.empty() && unit != "person" && unit != "people") {
                    out.add(unit, &*p.counter);
                    out.add("of");
                }
            }
        }
        for (const Word& a : p.adjectives) out.add(a.form(0), &a);
        // A number other than one makes the noun plural even if the phrase was not marked so, and
        // so does "these" or "those" in front of it.
        nounWords(p, out, p.plural || manyOwned || (!quantityText.empty() && quantityText != "1" && quantityText != "one"));
        if (p.aside) {
            Out inner;
            phrase(*p.aside, inner, Case::Subject);
            if (!inner.empty()) {
                out.add("(");
                // The bracket is a token of its own, so the first word inside must be glued to it,
                // or a space would follow the opening bracket.
                inner.tokens.front().glued = true;
                out.append(inner);
                out.glue(")");
            }
        }
        afterPhrase(p, out, ofOwners, c);
    }

    void afterPhrase(const Phrase& p, Out& out, const std::vector<const Phrase*>& ofOwners, Case c) {
        // Everything that comes after the head noun, for nouns and pronouns alike: fixed words,
        // owners with a preposition, relative clauses, and last the joined phrases.
        if (!p.after.empty()) out.add(p.after);
        for (const Phrase* owner : ofOwners) {
            std::string preposition = "of";
            // A preposition set by the reading wins. Otherwise a person combined with an illness
            // takes "with", as in "the patient with diabetes", and everything else "of".
            if (!owner->focus.empty() && begins(owner->focus.front(), "@")) preposition = owner->focus.front().substr(1);
            else if (p.isPerson() && !owner->nouns.empty() && owner->nouns.back().sense &&
                     owner->nouns.back().sense->has(kMedical) && owner->nouns.back().wordClass() == WordClass::Noun)
                preposition = "with";
            // The mark is removed on a copy, because the preposition is said here and the owner
            // itself belongs to the reading.
            Phrase copy = *owner;
            if (!copy.focus.empty() && begins(copy.focus.front(), "@")) copy.focus.erase(copy.focus.begin());
            out.add(preposition);
            // After "of" the owner is treated as definite, "of the drug"; after other prepositions
            // it is not, which keeps "with diabetes" free of an article.
            phrase(copy, out, Case::Object, false, preposition == "of");
        }
        for (const auto& relative : p.relatives) relativeClause(*relative, p, out);
        // Two phrases give "A and B". Three give "A, B, and C": the middle one gets only a comma,
        // the last a comma and the joiner.
        for (std::size_t k = 0; k < p.others.size(); ++k) {
            if (k + 1 == p.others.size()) {
                if (p.others.size() > 1) out.glue(",");
                out.add(p.joiner);
            } else {
                out.glue(",");
            }
            phrase(*p.others[k], out, c);
        }
    }

    // Family words said alone are the speaker's (母 my mother).
    static bool family(const Phrase& p) {
        // One noun with nothing to say whose it is. An owner or a determiner already answers that,
        // so "my" would be wrong beside it.
        if (p.nouns.size() != 1 || !p.owners.empty() || !p.determiners.empty() || p.clause) return false;
        // The words one says of one's own family (母, 兄); 母親 or 父親 is anyone's.
        return oneOf(p.nouns.back().japanese, {"父", "母", "兄", "姉", "弟", "妹", "妻", "夫", "家内", "主人", "息子", "娘",
                                                "両親", "祖父", "祖母", "叔父", "叔母", "伯父", "伯母"});
    }

    // A pronoun has its own possessive form. Any other owner is said in full, with "the" where it
    // takes one, and then gets the ending: "the patient's", or a bare apostrophe after a final s.
    void possessive(const Phrase& owner, Out& out) {
        if (owner.isPronoun()) {
            const Word& w = owner.nouns.back();
            out.add(w.form(2), &w);
            return;
        }
        Out inner;
        phrase(owner, inner, Case::Subject, false, true);
        // Without this an owner that says nothing would hang its ending on whatever stands before
        // it.
        if (inner.tokens.empty()) return;
        out.append(inner);
        out.glue(ends(out.tokens.back().text, "s") ? "'" : "'s");
    }

    // ---- Clauses ------------------------------------------------------------------------------------

    static bool passive(const Predicate& p) { return p.passive && !p.potential; }

    std::string prepositionFor(const Argument& a, const Clause& c) {
        // The particle and the verb give a first answer; the checks below then remove it where
        // English uses no preposition at all.
        const std::string preposition = basePreposition(a, c);
        const Phrase& ph = *a.phrase;
        // ここに, そこで: here and there take none.
        if (ph.isPronoun() && oneOf(ph.nouns.back().form(0), {"here", "there", "where"}) &&
            oneOf(preposition, {"in", "at", "to", "on"}))
            return "";
        // 明日の朝に: tomorrow morning
        for (const Word& a : ph.adjectives)
            if (a.wordClass() == WordClass::Adverb && oneOf(preposition, {"in", "at", "on"})) return "";
        return preposition;
    }

    // Only a person or an animal does a passive's deed with に; a thing with に is where it goes
    // (処方箋に加えられた: added to the prescription).
    static bool doer(const Phrase& ph) {
        // Returns true when there is nothing to judge by, such as a literal without a lexicon
        // entry. Animals and forces of nature are listed because they act without being persons.
        if (ph.isPerson() || ph.isPronoun() || ph.nouns.empty() || !ph.nouns.back().sense) return true;
        return oneOf(ph.nouns.back().form(0), {"dog", "cat", "bee", "mosquito", "insect", "snake", "animal", "bird",
                                               "tick", "horse", "children", "people", "rain", "snow", "storm", "wind",
                                               "wave", "flood", "fire", "earthquake", "lightning"});
    }

    // Goes by the particle first, then by what the phrase or the verb is. Within a particle the
    // first matching test decides, so their order is part of the rule. An empty result means that
    // no preposition is said.
    std::string basePreposition(const Argument& a, const Clause& c) {
        const Predicate& p = c.predicate;
        const Phrase& ph = *a.phrase;
        const std::string verb = p.word.form(0);
        const std::string unit = ph.counter ? ph.counter->form(0) : "";
        const std::string head = ph.nouns.empty() ? "" : ph.nouns.back().form(0);
        switch (a.role) {
        case Role::Ni: {
            // Comes before the tests for time and place, so that a doer is not taken for a goal:
            // "by the doctor".
            if (passive(p) && doer(ph)) return "by";
            // Times are sorted by size, smallest first: at 5 o'clock, on a day, in a month. A
            // counter of another kind ends up with "at".
            if (ph.time || !unit.empty()) {
                if (unit == "o'clock" || unit == "minute") return "at";
                if (oneOf(unit, {"day"}) || oneOf(head, {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
                                                            "Saturday", "weekend", "birthday"}))
                    return "on";
                if (oneOf(unit, {"month", "year", "week"}) ||
                    oneOf(head, {"spring", "summer", "autumn", "winter", "morning", "afternoon", "evening", "future",
                                   "past"}))
                    return "in";
                if (unit == "time" || unit == "times") return "";
                if (ph.nouns.size() == 1 && ph.nouns.back().wordClass() == WordClass::Adverb) return "";
                return "at";
            }
            // With verbs of being or staying, the phrase is where something is rather than where
            // it goes, hence "in" and not the "to" at the end.
            if (p.kind == Predicate::Kind::Exist || oneOf(verb, {"live", "stay", "remain", "be", "work", "sit", "stand",
                                                                   "wait", "lie", "stop", "appear", "occur", "exist"}))
                return "in";
            if (oneOf(verb, {"put", "place", "write", "apply", "hang", "get on", "use", "spend", "depend", "rely"})) return "on";
            if (oneOf(verb, {"arrive", "aim", "look", "point", "smile", "laugh"})) return "at";
            if (oneOf(verb, {"enter", "go into", "put into", "get into", "translate", "change", "turn", "divide", "convert"}))
                return "into";
            return "to";
        }
        case Role::He: return "to";
        case Role::De: {
            // The particle marks means, place and limit alike, so only the noun or unit tells them
            // apart: in 3 days, by bus, in English, with a knife. Anything unlisted is read as a
            // place.
            if (!unit.empty() && oneOf(unit, {"day", "week", "month", "year", "hour", "minute", "second"})) return "in";
            if (oneOf(head, {"car", "bus", "train", "plane", "airplane", "taxi", "bicycle", "bike", "ship", "boat",
                               "subway", "phone", "telephone", "mail", "email", "e-mail", "letter", "fax", "hand",
                               "injection", "mouth"}))
                return "by";
            if (oneOf(head, {"English", "Japanese", "French", "German", "Chinese", "Spanish", "words", "word", "voice"}))
                return "in";
            if (oneOf(head, {"knife", "pen", "pencil", "spoon", "chopsticks", "hands", "medicine", "drug", "drugs",
                               "treatment", "test", "method", "computer", "tool", "scissors", "key", "machine",
                               "exercise", "surgery", "therapy", "diet", "insulin"}))
                return "with";
            return "in";
        }
        case Role::Kara: return passive(p) ? "by" : "from";
        // A limit in time is "until", a limit in space "to".
        case Role::Made: return ph.time || !unit.empty() ? "until" : "to";
        case Role::Madeni: return "by";
        case Role::To: return "with";
        case Role::Yori: return "than";
        case Role::Preposition:
            // 一週間滞在した: for a week
            if (a.preposition.empty() && ph.counter && ph.nouns.empty() && ph.after.empty() &&
                oneOf(unit, {"day", "week", "month", "year", "hour", "minute", "second"}))
                return "for";
            // Usually the preposition was set by the reading. An empty one together with a bare
            // length of time becomes "for", as in "for 3 days".
            return a.preposition;
        default: return "";
        }
    }

    // Works in two passes. The first finds the topic, subject, object and "also" phrases and
    // decides which English role each one takes; the second sorts the remaining arguments into
    // complement, agent and the like, or pairs them with a preposition. Two repairs at the end
    // look for an object among the leftovers.
    Roles roles(const Clause& c) {
        Roles r;
        const Predicate& p = c.predicate;
        // With these predicates the subject particle marks what English calls the object: in
        // 英語が話せる, English is what one can speak.
        const bool frameGa = (p.word.sense && p.word.sense->frame == ObjectFrame::Ga) ||
                             (p.potential && p.kind == Predicate::Kind::Verb);
        const bool frameNi = p.word.sense && p.word.sense->frame == ObjectFrame::Ni;
        const bool frameTo = p.word.sense && p.word.sense->frame == ObjectFrame::To;
        const bool intransitive = p.word.sense && p.word.sense->has(kIntransitive);
        const bool become = p.word.form(0) == "become";
        std::shared_ptr<Phrase> topic, ga, wo, mo;
        bool bothUsed = false;
        std::shared_ptr<Phrase> ni;
        // Keeps the first phrase of each kind. A second topic becomes "as for X", and a second
        // subject or object is kept as a further object.
        for (const Argument& a : c.arguments) {
            if (a.phrase) {
                for (const std::string& f : a.phrase->focus) {
                    if (f == "also") r.also = true;
                }
            }
            switch (a.role) {
            case Role::Topic:
                if (!topic) topic = a.phrase;
                else r.others.emplace_back("as for", a.phrase);
                break;
            case Role::Subject:
                if (!ga) ga = a.phrase;
                else r.objects.push_back(a.phrase);
                break;
            case Role::Object:
                if (!wo) wo = a.phrase;
                else r.objects.push_back(a.phrase);
                break;
            case Role::Mo:
                if (!mo) {
                    mo = a.phrase;
                } else {
                    // 知識も経験も: both ... and ...
                    auto both = std::make_shared<Phrase>(*mo);
                    // Works on copies, since the phrases belong to the clause. The "also" marks go
                    // away and "both" comes in front, which gives "both knowledge and experience".
                    both->focus.erase(std::remove(both->focus.begin(), both->focus.end(), "also"), both->focus.end());
                    both->focus.insert(both->focus.begin(), "both");
                    auto other = std::make_shared<Phrase>(*a.phrase);
                    other->focus.erase(std::remove(other->focus.begin(), other->focus.end(), "also"), other->focus.end());
                    both->others.push_back(other);
                    both->joiner = "and";
                    mo = both;
                    bothUsed = true;
                }
                break;
            case Role::Quote:
                break;
            default:
                break;
            }
        }
        // "both ... and" already says what "also" would, so it is not said a second time.
        if (bothUsed) r.also = false;
        // この薬は食後に飲んでください: in a request, the thing spoken of is what is done.
        if (topic && !wo && !ga && !topic->isPerson() && !topic->isPronoun() && !intransitive &&
            p.kind == Predicate::Kind::Verb && (p.mood == Mood::Request || p.mood == Mood::Imperative)) {
            // Moved before the subject is chosen below; otherwise the thing to be taken would end
            // up as the one who is asked: "take this medicine".
            wo = topic;
            topic.reset();
        }
        // A time word as the topic (今日は, 昨日は) is when, unless it is all there is to say
        // (昨日は日曜日でした).
        if (topic && topic->time && (ga || (p.kind != Predicate::Kind::Copula))) {
            // The empty preposition makes it a bare time word, and clearing the topic frees the
            // place of the subject.
            r.others.emplace_back("", topic);
            topic.reset();
        }
        // も: the subject if there is none, else the object.
        if (mo) {
            // With no other candidate the phrase is the subject. The tests after this one fill the
            // first place still open, and an object is tried only with a verb that can have one.
            if (!topic && !ga) topic = mo;
            else if (!wo && !intransitive && p.kind == Predicate::Kind::Verb) wo = mo;
            else if (!ga) ga = mo;
            else r.objects.push_back(mo);
        }
        // The subject.
        if (p.kind == Predicate::Kind::Exist) {
            // X に/は Y が ある: X has Y, or there is Y in X.
            std::shared_ptr<Phrase> holder = topic;
            if (!holder) {
                // A person marked with に owns the thing: 患者に熱がある gives "the patient has a fever".
                // If several persons are marked, the last one is taken.
                for (const Argument& a : c.arguments)
                    if (a.role == Role::Ni && a.phrase->isPerson()) holder = a.phrase;
            }
            if (!holder && ga && !r.objects.empty()) {
                // アメリカ人がX万人が糖尿病がある: the first has the second.
                holder = ga;
                ga = r.objects.front();
                r.objects.erase(r.objects.begin());
            }
            if (ga && holder && holder->isPronoun() && holder != topic &&
                oneOf(holder->nouns.back().form(0), {"you"})) {
                // 君に良い知らせがある: there is good news for you
                r.existential = true;
                // What exists is kept as the subject so that the verb can agree with it, although
                // it is said after the verb.
                r.subject = ga;
                r.others.emplace_back("for", holder);
                r.heldBy = holder;
            } else if (ga && holder && (holder->isPerson() || !holder->time)) {
                r.have = true;
                // The holder leads and the thing becomes the object. It is also noted in heldBy,
                // so that the second pass does not add it again as "to the patient".
                r.subject = holder;
                r.heldBy = holder;
                r.objects.insert(r.objects.begin(), ga);
            } else if (ga) {
                r.existential = true;
                r.subject = ga;
                if (topic) r.others.emplace_back(topic->time ? "" : "in", topic);
            } else if (topic && !topic->isPerson() && !topic->isPronoun()) {
                // 見込みはありますか: is there hope
                r.existential = true;
                r.subject = topic;
            } else if (topic) {
                r.subject = topic;
            }
        } else if (frameGa || (p.kind == Predicate::Kind::Adjective && p.word.sense && p.word.sense->frame == ObjectFrame::Ga)) {
            // The topic alone is the subject here and may be missing. Both insertions go to the
            // front, so an explicit object ends up before the one marked by the subject particle.
            r.subject = topic;
            if (ga) r.objects.insert(r.objects.begin(), ga);
            if (wo) r.objects.insert(r.objects.begin(), wo);
        } else if (ga) {
            r.subject = ga;
            if (topic) {
                // When the predicate describes, topic and subject belong together: 象は鼻が長い is about
                // the elephant's nose. With an action the topic is more likely what is acted on,
                // so it fills the object's place if that is free.
                const bool describes = p.kind == Predicate::Kind::Adjective || p.kind == Predicate::Kind::Copula ||
                                       intransitive || passive(p);
                if (describes) r.subjectOwner = topic;
                else if (!wo) wo = topic;
                else r.others.emplace_back("as for", topic);
            }
            if (wo) r.objects.insert(r.objects.begin(), wo);
        } else {
            r.subject = topic;
            if (wo) r.objects.insert(r.objects.begin(), wo);
        }
        // The other roles.
        for (const Argument& a : c.arguments) {
            // Skips what the first pass has placed. The letters only serve to test the role
            // against four values at once.
            if (!a.phrase) continue;
            if (oneOf(std::string(a.role == Role::Topic ? "t" : a.role == Role::Subject ? "s" : a.role == Role::Object ? "o" : a.role == Role::Mo ? "m" : "x"),
                        {"t", "s", "o", "m"}))
                continue;
            if (a.role == Role::Ni) {
                // With "become", this particle marks the result rather than a goal: 医者になる, become
                // a doctor. It is tested first, since the later tests would take the phrase away.
                if (become && !r.complement && !p.complement) {
                    r.complement = a.phrase;
                    continue;
                }
                if (become && p.complement) {
                    // 計画には多額の金が必要となる: necessary for the plan
                    r.others.emplace_back("for", a.phrase);
                    continue;
                }
                // Some verbs take with に what English has as a direct object. Only the first such
                // phrase qualifies, and only while there is no object.
                if (frameNi && r.objects.empty()) {
                    r.objects.push_back(a.phrase);
                    continue;
                }
                if (p.causative && !r.causee) {
                    // The person made to act is held back here, since he is said between "make"
                    // and the verb, not with a preposition.
                    r.causee = a.phrase;
                    continue;
                }
                if (passive(p) && !r.agent && doer(*a.phrase)) {
                    r.agent = a.phrase;
                    continue;
                }
            }
            if (a.phrase == r.heldBy) continue;
            // For verbs whose partner is a plain object in English, such as marrying someone,
            // "with" would be wrong.
            if (a.role == Role::To && frameTo && r.objects.empty()) {
                r.objects.push_back(a.phrase);
                continue;
            }
            if (a.role == Role::Yori && (p.kind == Predicate::Kind::Adjective || frameGa)) {
                // Kept apart from the other phrases because it also changes the adjective: "larger
                // than", not "large than".
                r.than = a.phrase;
                continue;
            }
            r.others.emplace_back(prepositionFor(a, c), a.phrase);
        }
        // 一つ選ぶ: a number said alone is what is chosen.
        if (r.objects.empty() && p.kind == Predicate::Kind::Verb && !intransitive) {
            for (auto it = r.others.begin(); it != r.others.end(); ++it) {
                const Phrase& o = *it->second;
                // The conditions describe a bare number that was read as a time: one literal noun
                // without a lexicon entry, without a counter and without a preposition.
                if (it->first.empty() && o.nouns.size() == 1 && !o.nouns.front().sense && !o.nouns.front().literal.empty() &&
                    o.time && !o.counter) {
                    r.objects.push_back(it->second);
                    r.others.erase(it);
                    // Erasing from the list makes the iterator invalid, so the loop has to end
                    // here.
                    break;
                }
            }
        }
        // 彼はフランス語は知らない: a second topic of a verb with no object is what the verb is done to.
        if (r.objects.empty() && p.kind == Predicate::Kind::Verb && !intransitive && !passive(p) && !p.potential &&
            !become && !r.complement &&
            std::none_of(c.leading.begin(), c.leading.end(), [](const auto& l) { return l.first == Link::Quote; })) {
            for (auto it = r.others.begin(); it != r.others.end(); ++it) {
                if (it->first == "as for" && !it->second->time) {
                    r.objects.push_back(it->second);
                    r.others.erase(it);
                    break;
                }
            }
        }
        if (p.causative && !r.causee && !r.objects.empty() && !passive(p)) {
            // A causative may mark the one made to act as its object: 子供を行かせる, make the child go.
            // Taking it out of the list keeps it from being said again after the verb.
            r.causee = r.objects.front();
            r.objects.erase(r.objects.begin());
        }
        for (const auto& [link, lead] : c.leading)
            if (link == Link::Quote) r.quotes.push_back(lead.get());
        return r;
    }

    // The verbs of a predicate, outermost first, and whether the clause wants do-support.
    std::vector<VerbItem> verbItems(const Predicate& p, const Roles& r, bool& comparativeDone, bool nonFinite = false) {
        // Builds the verbs from the inside out but returns them outermost first: modal, perfect,
        // catenatives, voice and aspect, main verb. "may have wanted to go" is may, have, want,
        // go. The main verb is always pushed, so the list is never empty.
        std::vector<VerbItem> items;
        comparativeDone = false;
        // The lexical verb (or be for adjectives and copulas).
        VerbItem main;
        std::vector<Token> complementTokens;
        if (p.kind == Predicate::Kind::Verb && p.word.known()) {
            // Forms come from the lexicon, "take|takes|took|taken|taking", and are read here after
            // collocate has had its chance to replace them.
            Forms f = formsOf(p.word.sense ? p.word.sense->english : p.word.form(0));
            if (!p.word.sense && !p.word.literal.empty()) {
                // "do X": the first word inflects
                const std::string rest = p.word.literal.substr(p.word.literal.find(' ') == std::string::npos ? p.word.literal.size() : p.word.literal.find(' '));
                // Splits at the first space: "do exercise" gives "do" and " exercise". The verb is
                // inflected and the rest is put back on all five forms, which makes "does
                // exercise" and "did exercise".
                const std::string head = p.word.literal.substr(0, p.word.literal.size() - rest.size());
                f = verbForms(head);
                for (auto& x : f) x += rest;
            }
            if (f[kBase] == "can do") {
                f = verbForms("do");
            }
            // "become pregnant" in the state after the change (妊娠している): is pregnant
            const bool afterChange = p.progressive && !p.passive && p.word.sense && p.word.sense->has(kResultState);
            // "become pregnant" loses its first seven characters, "become ", and turns into "be
            // pregnant", which the next test splits again.
            if (afterChange && begins(f[kBase], "become ")) f = formsOf("be " + f[kBase].substr(7));
            // "be tired": be and its complement
            if (begins(f[kBase], "be ")) {
                main = aux("be", Next::None);
                // The words after be are kept outside its forms. That is what lets "not" and
                // adverbs slip in between: "is not tired", "is often tired".
                main.after.push_back({f[kBase].substr(3), &p.word, false});
            } else {
                main = lexical(f);
                main.after.clear();
            }
            if (!main.be) {
                // The lexical verb's tokens carry the source word.
            }
        } else if (p.kind == Predicate::Kind::Verb) {
            // An unknown verb is said in Japanese, the same in every form, and helpers are still
            // put around it.
            main = lexical(formsOf(p.word.japanese));
        } else if (p.kind == Predicate::Kind::Exist && r.have) {
            main = lexical(verbForms("have"));
        } else {
            main = aux("be", Next::None);
            if (p.looks && p.kind == Predicate::Kind::Adjective) {
                main = lexical(verbForms("look"));
            }
        }
        // Stative verbs do not take the progressive, even though Japanese uses its progressive
        // form for them: 知っている is "knows".
        const bool stative = p.word.sense && p.word.sense->has(kStative);
        const bool resultState = p.word.sense && p.word.sense->has(kResultState);
        // Voice and aspect on the main verb.
        std::vector<VerbItem> inner;
        // Wanting, intending and needing are states, and then the chain as a whole is not made
        // progressive.
        const bool chainStative = !p.chain.empty() && oneOf(p.chain.front(), {"want", "intend to", "need to", "come to"});
        if (p.progressive && !stative && !p.passive && !chainStative) {
            // For verbs that leave a result, the same Japanese form tells the state after the
            // event, so it becomes be with a participle rather than with an -ing form. A main verb
            // that is be already says a state and gets neither.
            if (resultState && !main.be) {
                inner.push_back(aux("be", Next::Participle));
            } else if (!main.be) {
                inner.push_back(aux("be", Next::Ing));
            }
        }
        if (passive(p) && !(main.be && p.kind == Predicate::Kind::Verb)) {
            // Made to act: be and "made" come first, and the verb after them needs "to", as in "is
            // made to go". The active form below takes a bare verb: "makes him go".
            if (p.causative) {
                inner.push_back(aux("be", Next::Participle));
                VerbItem made = lexical(verbForms("make"));
                made.next = Next::To;
                inner.push_back(made);
            } else {
                inner.push_back(aux("be", Next::Participle));
            }
        } else if (p.causative) {
            VerbItem make = lexical(verbForms("make"));
            make.next = Next::Bare;
            if (r.causee) {
                Out causee;
                phrase(*r.causee, causee, Case::Object);
                // The causee sits in the words that follow "make", so it comes out before the next
                // verb.
                make.after = causee.tokens;
            }
            inner.push_back(make);
        }
        // Catenatives, outermost first.
        std::vector<VerbItem> chain;
        std::vector<Token> trailing;
        // Each entry adds one verb that governs the next, in the order given. The form it asks for
        // is part of its meaning: "want to eat" but "keep eating".
        for (const std::string& c : p.chain) {
            if (c == "want") {
                VerbItem v = lexical(verbForms("want"));
                v.next = Next::To;
                chain.push_back(v);
            } else if (c == "try" || c == "start") {
                VerbItem v = lexical(verbForms(c));
                v.next = Next::To;
                chain.push_back(v);
            } else if (c == "keep" || c == "finish") {
                VerbItem v = lexical(verbForms(c));
                v.next = Next::Ing;
                chain.push_back(v);
            } else if (c == "decide to" || c == "intend to" || c == "need to" || c == "come to" || c == "forget to") {
                // Cuts off " to", three characters, leaving a base that verbForms knows. The "to"
                // comes back through the form asked of the next verb.
                VerbItem v = lexical(verbForms(c.substr(0, c.size() - 3)));
                v.next = Next::To;
                chain.push_back(v);
            } else if (c == "make it a rule to") {
                VerbItem v = lexical(verbForms("make"));
                for (const char* w : {"it", "a", "rule"}) v.after.push_back({w, nullptr, false});
                v.next = Next::To;
                chain.push_back(v);
            } else if (c == "make sure to" || c == "make sure not to") {
                VerbItem v = lexical(verbForms("make"));
                v.after.push_back({"sure", nullptr, false});
                // This "not" belongs to what one makes sure of, so it is fixed here and does not
                // go through the negation of the clause.
                if (c == "make sure not to") v.after.push_back({"not", nullptr, false});
                v.next = Next::To;
                chain.push_back(v);
            } else if (c == "be about to") {
                VerbItem v = aux("be", Next::To);
                v.after.push_back({"about", nullptr, false});
                chain.push_back(v);
            } else if (c == "easy to" || c == "hard to") {
                VerbItem v = aux("be", Next::To);
                v.after.push_back({c.substr(0, c.size() - 3), nullptr, false});
                chain.push_back(v);
            } else {
                // An entry with no rule is not dropped: it is said as it stands after the main
                // verb.
                trailing.push_back({c, nullptr, false});
            }
        }
        // Modality and the perfect, outermost.
        std::string modal = p.modal;
        // An explicit modal has priority, and these flags fill the place only while it is empty.
        // Since they run in order, ability wins over possibility, and both win over the future.
        if (p.potential && modal.empty()) modal = "can";
        if (p.sometimes && modal.empty() && !p.negative) modal = "can";
        if (p.may && modal.empty()) modal = "may";
        if ((p.probably || p.future) && modal.empty() && !p.past) modal = "will";
        if (p.volitional && modal.empty() && p.mood == Mood::Statement) modal = "will";
        if (!modal.empty()) {
            if (modal == "can" || modal == "cannot") items.push_back(modalItem("can", "could"));
            else if (modal == "must") items.push_back(p.past ? [] { VerbItem v = lexical(verbForms("have")); v.next = Next::To; return v; }()
                                                              : modalItem("must", "must"));
            else if (modal == "should") items.push_back(modalItem("should", "should"));
            else if (modal == "may") items.push_back(modalItem("may", "might"));
            else if (modal == "will" && !nonFinite) {
                items.push_back(modalItem("will", "would"));
            }
            else if (modal == "need not") {
                VerbItem v = lexical(verbForms("need"));
                // Not a modal but a plain verb. Together with the "not" that mainClause sets, it
                // comes out as "does not need to".
                v.next = Next::To;
                items.push_back(v);
            } else if (modal == "not necessarily") {
            }
        }
        // A finished event told in the past without a modal is said in the simple past: "went".
        // After a modal the perfect is needed to show the past: "may have gone".
        const bool perfect = p.perfect && !(p.past && !p.sometimes && modal.empty());
        if (perfect) items.push_back(aux("have", Next::Participle));
        items.insert(items.end(), chain.begin(), chain.end());
        items.insert(items.end(), inner.begin(), inner.end());
        items.push_back(main);
        // Goes after the words the main verb already has, so the verb and its own complement stay
        // together.
        if (!trailing.empty()) items.back().after.insert(items.back().after.end(), trailing.begin(), trailing.end());
        (void)complementTokens;
        return items;
    }

    // Says the verbs: the first finite (tense, agreement, not, do-support), the others in the
    // form the one before asks for. `front` receives the word that goes before the subject in a
    // question.
    std::vector<Token> verbGroup(const Predicate& p, std::vector<VerbItem> items, const Agreement& subject,
                                 bool negative, bool question, bool past, Context::Form form, Token* front,
                                 const std::vector<Token>& midAdverbs) {
        // Example: want and go, with a singular subject and "not". Do is put in front and takes
        // the -s, "not" follows it, want is bare after do, and go gets "to" from want: "does not
        // want to go".
        std::vector<Token> out;
        const Word* source = &p.word;
        // do-support for a finite verb with not or a question.
        const bool finite = form == Context::Form::Finite || form == Context::Form::Relative;
        // Only an auxiliary can carry "not" or stand before the subject. When the first verb is
        // none, do takes over its tense, and the verb after it falls back to its base form.
        if (finite && (negative || question) && !items.front().aux) {
            items.insert(items.begin(), aux("do", Next::Bare));
        }
        // The form asked for by the verb before. It is set at the end of each round, so the first
        // round does not use it and goes by the form of the clause.
        Next required = Next::None;
        bool midPlaced = false;
        for (std::size_t k = 0; k < items.size(); ++k) {
            const VerbItem& v = items[k];
            std::string word;
            if (k == 0) {
                switch (form) {
                case Context::Form::Finite:
                case Context::Form::Relative:
                    if (v.be) word = beForm(past, subject);
                    else if (v.modal) word = past ? v.forms[kPast] : v.forms[kBase];
                    else if (past) word = v.forms[kPast];
                    else if (subject.known && !subject.plural && !subject.first) word = v.forms[kThird];
                    else word = v.forms[kBase];
                    break;
                // Modals have no gerund or infinitive. "can go" becomes "being able to go", and
                // the next verb stays bare because the "to" is already part of the phrase.
                case Context::Form::Gerund: word = v.modal ? "being able to" : v.forms[kIng]; break;
                case Context::Form::ToInfinitive: word = v.modal ? "be able to" : v.forms[kBase]; break;
                case Context::Form::Bare: word = v.modal ? "be able to" : v.forms[kBase]; break;
                }
                // The "not" goes before "to": "not to go". In the other tenseless forms it comes
                // directly before the verb.
                if (form == Context::Form::ToInfinitive) {
                    if (negative) out.push_back({"not", nullptr, false});
                    out.push_back({"to", nullptr, false});
                } else if (form == Context::Form::Gerund && negative) {
                    out.push_back({"not", nullptr, false});
                }
                if (form == Context::Form::Bare && negative) {
                    out.push_back({"not", nullptr, false});
                }
            } else {
                switch (required) {
                case Next::Bare: word = v.forms[kBase]; break;
                case Next::To:
                    // Pushed before the verb itself, so the "to" lands between the words that
                    // follow the verb before and this verb, as in "make sure to take".
                    out.push_back({"to", nullptr, false});
                    word = v.forms[kBase];
                    break;
                case Next::Ing: word = v.forms[kIng]; break;
                case Next::Participle: word = v.forms[kParticiple]; break;
                case Next::None: word = v.forms[kBase]; break;
                }
            }
            // The Japanese verb is tied to the lexical verb and not to its helpers. For an
            // adjective or a noun predicate, be gets no source, since the adjective or noun
            // carries it.
            const bool lexicalVerb = k + 1 == items.size() && !v.be;
            const Token token{word, lexicalVerb || (v.be && k + 1 == items.size() && p.kind == Predicate::Kind::Verb) ? source : nullptr, false};
            if (k == 0 && finite && question && v.aux && front) {
                *front = token;
                if (v.modal && word == "can" && negative) front->text = "can't";
            } else {
                // Reached by every word that is not moved in front of the subject. In a question
                // only the first auxiliary is moved; the others stay behind the subject.
                out.push_back(token);
            }
            if (k == 0 && finite && negative) {
                if (front && question && v.aux) {
                    // "Don't you": the not goes with the inverted word
                    if (front->text != "can't") front->text += "n't";
                    if (front->text == "willn't") front->text = "won't";
                    if (front->text == "amn't") front->text = "aren't";
                } else if (v.modal && word == "can") {
                    // Written as one word for the present only; "could" takes a separate "not" in
                    // the branch below.
                    out.back().text = "cannot";
                } else {
                    out.push_back({"not", nullptr, false});
                }
            }
            // Adverbs of frequency after the first auxiliary, or before a lexical verb alone.
            if (k == 0 && !midPlaced && finite && !midAdverbs.empty() && (v.aux || items.size() > 1)) {
                // Comes after "not" has been written and before the words that follow the verb:
                // "is not always tired".
                out.insert(out.end(), midAdverbs.begin(), midAdverbs.end());
                midPlaced = true;
            }
            out.insert(out.end(), v.after.begin(), v.after.end());
            required = v.next;
        }
        // For a lone lexical verb, or a form without tense, the adverbs lead the group: "often
        // goes".
        if (!midPlaced && !midAdverbs.empty()) out.insert(out.begin(), midAdverbs.begin(), midAdverbs.end());
        return out;
    }

    bool whPhrase(const Phrase& p) {
        // A question word counts as a determiner too, "which drug", or as the first noun. Later
        // nouns are not looked at.
        if (p.nouns.empty()) return false;
        for (const Word& d : p.determiners)
            if (isWh(d.form(0))) return true;
        const Word& w = p.nouns.front();
        return isWh(w.form(0)) || begins(w.form(0), "what ") || begins(w.form(0), "how ");
    }

    void clause(const Clause& c, Out& out, const Context& ctx) {
        const Predicate& p = c.predicate;
        // Roles are read from the arguments each time they are needed, so a change made to a
        // copied clause below takes effect when clause runs on that copy.
        Roles r = roles(c);
        // Conjunctions and interjections at the head.
        if (ctx.form == Context::Form::Finite && !ctx.embedded) {
            // Openers belong to the whole sentence. A clause inside another one would otherwise
            // say them in the middle.
            for (const Word& w : c.interjections) {
                out.add(w.form(0), &w);
                out.glue(",");
            }
            for (const Word& w : c.conjunctions) {
                out.add(w.form(0), &w);
                // Phrases and the heavier words get a comma, "for example,"; short ones such as
                // "so" run on.
                if (w.form(0).find(' ') != std::string::npos || oneOf(w.form(0), {"however", "therefore", "moreover"}))
                    out.glue(",");
            }
        }
        // Leading clauses said in front: if, when, because, although, even if, until, and.
        std::vector<std::pair<Link, const Clause*>> before, after;
        // Splits the leading clauses by where English puts them. "if" and "because" stay in front;
        // purpose, manner, "before" and "after" follow the main clause. Quotes are skipped, as
        // they are said as part of it.
        for (const auto& [link, lead] : c.leading) {
            if (link == Link::Quote) continue;
            if (oneOf(std::string(linkWord(link)), {"to", "without", "while", "before", "after", "so that", "as", "for"}))
                after.emplace_back(link, lead.get());
            else
                before.emplace_back(link, lead.get());
        }
        // The subject is said once for clauses joined by "and".
        std::shared_ptr<Phrase> subject = r.subject;
        std::shared_ptr<Phrase> shared;
        // The clauses joined by "and" right before the main one share its subject, said with the
        // first of them: "type 1 diabetes develops quickly and is more common ...".
        std::size_t andFrom = before.size();
        while (andFrom > 0 && before[andFrom - 1].first == Link::And) --andFrom;
        // The last run of "and" clauses ends right before the main one. With if, and, and in the
        // list, andFrom is 1. The subject is shared only when the first clause of that run names
        // none of its own.
        if (andFrom < before.size() && subject && ctx.form == Context::Form::Finite && !roles(*before[andFrom].second).subject)
            shared = subject;
        std::size_t index = 0;
        bool first = true;
        for (const auto& [link, lead] : before) {
            // True for one clause only, the first of the run; the others in it say no subject.
            first = index++ == andFrom;
            Context sub;
            sub.embedded = true;
            Out part;
            const std::string word = linkWord(link);
            Roles leadRoles = roles(*lead);
            Predicate leadPredicate = lead->predicate;
            Clause copy = *lead;
            if (link == Link::And) {
                // Japanese says the tense once, at the end.
                if (p.past && !copy.predicate.past) copy.predicate.past = true;
                if (p.mood != Mood::Statement && copy.predicate.mood == Mood::Statement) copy.predicate.mood = p.mood;
                if (p.polite) copy.predicate.polite = true;
                if (first && shared && !leadRoles.subject) {
                    // The main clause's subject leads: "I went to school and studied".
                    Argument a;
                    a.role = Role::Topic;
                    a.phrase = shared;
                    // Added as an argument, so that the roles of the copy find it and the verb
                    // agrees with it as usual.
                    copy.arguments.insert(copy.arguments.begin(), a);
                }
                clause(copy, part, sub);
                out.append(part);
                out.add("and");
                continue;
            } else {
                if (link == Link::If && p.past && !copy.predicate.past) {
                    // たら with a past main clause: when it happened
                    out.add("when");
                    // The clause has to follow into the past with its new opener: "when he went",
                    // not "when he goes".
                    copy.predicate.past = true;
                } else if (link != Link::But) {
                    out.add(word);
                }
                // Left alone if the clause names its own subject or is no plain statement.
                if (!leadRoles.subject && subject && copy.predicate.mood == Mood::Statement) {
                    // The main clause's subject, said again as a pronoun (もし使われない場合は、薬は…: if
                    // it is not used, the medicine...).
                    Argument a;
                    a.role = Role::Topic;
                    if (subject->isPronoun()) {
                        a.phrase = subject;
                    } else {
                        // Number decides between "it" and "they" for things. It is taken from the
                        // main subject, so that both clauses speak of the same number.
                        const Agreement agreement = agreementOf(*subject);
                        a.phrase = pronoun(subject->isPerson() && !agreement.plural ? "he or she|him or her|their|theirs|themselves"
                                           : agreement.plural || subject->isPerson() ? "they|them|their|theirs|themselves"
                                                                                      : "it|it|its|its|itself");
                        // Replaces the choice made just above: a single person is also taken up
                        // again by "they", which then takes a plural verb.
                        if (subject->isPerson() && !agreement.plural) a.phrase = pronoun("they|them|their|theirs|themselves");
                    }
                    copy.arguments.insert(copy.arguments.begin(), a);
                }
                clause(copy, part, sub);
                out.append(part);
                out.glue(",");
                // "but" goes between the two clauses and not in front of the first, which is why
                // it was held back above.
                if (link == Link::But) out.add("but");
            }
        }
        // A conjunction said between the leading clauses and this one (…, or …).
        if (!c.between.empty() && !before.empty()) {
            // The stated conjunction takes the place of an "and" or "but" this method added. Those
            // can be told by having no source word; one that comes from the Japanese stays.
            if (!out.tokens.empty() && (out.tokens.back().text == "and" || out.tokens.back().text == "but") &&
                !out.tokens.back().source)
                out.tokens.pop_back();
            if (!out.tokens.empty() && out.tokens.back().text != ",") out.glue(",");
            for (const Word& w : c.between) out.add(w.form(0), &w);
        }
        Context mine = ctx;
        // The first clause of the run has said the subject. The main clause still uses it for
        // agreement but does not repeat it.
        if (shared) mine.omitSubject = shared;
        mainClause(c, r, out, mine);
        for (const auto& [link, lead] : after) {
            Out part;
            Context sub;
            sub.embedded = true;
            const Roles leadRoles = roles(*lead);
            // A clause has its own subject only if that is a different phrase object from the main
            // one.
            const bool ownSubject = leadRoles.subject && !(subject && leadRoles.subject == subject);
            // No link word is written here, since the infinitive brings its own "to".
            if (link == Link::InOrderTo) {
                sub.form = Context::Form::ToInfinitive;
                clause(*lead, part, sub);
            } else if ((!ownSubject && (link == Link::Without || link == Link::While || link == Link::Before || link == Link::After)) ||
                       link == Link::For) {
                // With the same subject, English shortens the clause to an -ing form: "before
                // eating", "without waiting". A clause with a subject of its own goes to the last
                // branch and stays finite.
                out.add(linkWord(link));
                sub.form = Context::Form::Gerund;
                sub.omitSubject = leadRoles.subject;
                clause(*lead, part, sub);
            } else if (link == Link::As && !ownSubject && lead->predicate.passive && lead->predicate.kind == Predicate::Kind::Verb &&
                       !lead->predicate.negative) {
                // 処方されたとおりに: as prescribed
                out.add("as");
                Clause bare = *lead;
                for (auto& a : bare.arguments)
                    if (a.role == Role::Topic || a.role == Role::Subject) a.phrase = nullptr;
                bare.arguments.erase(std::remove_if(bare.arguments.begin(), bare.arguments.end(),
                                                    [](const Argument& a) { return !a.phrase; }),
                                     bare.arguments.end());
                // Clears the flags on the copy, since only the bare participle is said: "as
                // prescribed", without be and without tense.
                bare.predicate.passive = false;
                bare.predicate.past = false;
                Out said;
                for (const Word& a : bare.adverbs) said.add(a.form(0), &a);
                // Takes the fourth form straight from the lexicon string:
                // "prescribe|prescribes|prescribed|prescribed|prescribing" gives "prescribed".
                said.add(formsOf(bare.predicate.word.sense ? bare.predicate.word.sense->english : bare.predicate.word.form(0))[kParticiple],
                         &bare.predicate.word);
                part = said;
            } else {
                out.add(linkWord(link));
                clause(*lead, part, sub);
            }
            out.append(part);
        }
    }

    static const char* linkWord(Link l) {
        // These words are also used by clause to decide whether a link goes before or after the
        // main clause, so changing one here can move the clause. Links without a word give an
        // empty string, which adds nothing.
        switch (l) {
        case Link::And: return "and";
        case Link::If: return "if";
        case Link::When: return "when";
        case Link::Because: return "because";
        case Link::But: return "but";
        case Link::Although: return "although";
        case Link::EvenIf: return "even if";
        case Link::While: return "while";
        case Link::Without: return "without";
        case Link::InOrderTo: return "to";
        case Link::SoThat: return "so that";
        case Link::Before: return "before";
        case Link::After: return "after";
        case Link::Until: return "until";
        case Link::As: return "as";
        case Link::For: return "for";
        default: return "";
        }
    }

    // A verb whose English depends on its object: 薬を飲む takes medicine, 風邪を引く catches a cold.
    static void collocate(Predicate& p, const Roles& r) {
        // Needs a verb from the lexicon and an object with a noun; otherwise the verb keeps its
        // usual English.
        if (!p.word.sense || p.word.sense->wordClass != WordClass::Verb || r.objects.empty()) return;
        const Phrase& o = *r.objects.front();
        if (o.nouns.empty()) return;
        const std::string object = o.nouns.back().form(0);
        // One row: the Japanese verb, the English objects it applies to, and the five forms to use
        // with them.
        struct Collocation {
            std::string_view verb;
            std::initializer_list<std::string_view> objects;
            std::string_view english;
        };
        static const Collocation table[] = {
            {"飲む", {"medicine", "drug", "pill", "tablet", "capsule", "medication", "painkiller", "antibiotic", "dose",
                      "aspirin", "vitamin", "supplement", "contraceptive"}, "take|takes|took|taken|taking"},
            {"服用", {"medicine", "drug", "pill", "tablet", "medication"}, "take|takes|took|taken|taking"},
            {"引く", {"cold", "flu", "influenza"}, "catch|catches|caught|caught|catching"},
            {"受ける", {"test", "examination", "surgery", "operation", "treatment", "checkup", "check-up", "screening",
                        "vaccination", "therapy", "injection", "diagnosis", "exam", "scan", "biopsy", "interview"},
             "have|has|had|had|having"},
            {"取る", {"rest", "break", "vacation", "holiday", "nap", "sleep"}, "take|takes|took|taken|taking"},
            {"とる", {"rest", "break", "vacation", "holiday", "nap", "sleep"}, "take|takes|took|taken|taking"},
            {"かける", {"phone", "telephone", "call"}, "make|makes|made|made|making"},
            {"立てる", {"plan", "plans", "schedule"}, "make|makes|made|made|making"},
            {"送る", {"life", "lives"}, "lead|leads|led|led|leading"},
        };
        for (const Collocation& col : table) {
            if (p.word.japanese != col.verb) continue;
            // Compares the head noun with each listed object and with its plain plural. 薬を飲む has
            // the object "medicine", so the forms for drink give way to those of take.
            for (std::string_view known : col.objects)
                if (object == known || object == std::string(known) + "s") {
                    // Has to happen before verbItems reads the forms. The caller passes its own
                    // copy of the predicate.
                    p.word.sense->english = std::string(col.english);
                    return;
                }
        }
    }

    // There is no X, I have no X.
    static Phrase withNo(const Phrase& p) {
        Phrase none = p;
        Word no;
        no.literal = "no";
        // As a determiner, "no" also keeps the article away, since phrase counts it among the
        // words that fill that place.
        none.determiners.insert(none.determiners.begin(), no);
        return none;
    }

    static std::shared_ptr<Phrase> pronoun(const char* forms) {
        // Takes all forms in one string, in the order subject, object, possessive, as phrase picks
        // them by index. The result can be used like any phrase from the reading.
        auto phrase = std::make_shared<Phrase>();
        Word w;
        LexSense sense;
        sense.wordClass = WordClass::Pronoun;
        sense.english = forms;
        w.sense = sense;
        phrase->nouns.push_back(w);
        return phrase;
    }

    void mainClause(const Clause& c, Roles& r, Out& out, const Context& ctx) {
        // A copy, because the choice of verb and the future of a humble verb are written into it
        // before the verbs are built.
        Predicate p = c.predicate;
        collocate(p, r);
        const bool finite = ctx.form == Context::Form::Finite || ctx.form == Context::Form::Relative;
        // Only a full clause on its own is turned into question order. An embedded one keeps the
        // order of a statement.
        bool question = p.question && ctx.form == Context::Form::Finite && !ctx.embedded;
        if (p.question && ctx.embedded && ctx.form == Context::Form::Finite) {
            // an embedded question: whether
        }
        Mood mood = p.mood;
        if (p.volitional && mood == Mood::Statement && ctx.form == Context::Form::Finite && !ctx.embedded) {
            // 行こう without a subject, or with "we", is a proposal. With another subject it stays a
            // statement.
            const bool we = r.subject && r.subject->isPronoun() && r.subject->nouns.back().form(0) == "we";
            if (!r.subject || we) mood = Mood::LetUs;
        }
        // A request put as a question gets "could you" further down, so it needs neither do nor an
        // inverted verb.
        if (mood == Mood::Request && question) question = false;
        // Seems, hearsay: said in front.
        if (finite && !ctx.embedded && (p.seems || p.hearsay)) {
            out.add("it");
            out.add(p.hearsay ? "is said" : "seems");
            out.add("that");
        }
        // Subject.
        std::shared_ptr<Phrase> subject = r.existential ? nullptr : r.subject;
        Agreement agreement;
        // Taken before the subject can be dropped in the next step. A left-out subject still
        // decides the form of the verb.
        if (subject) agreement = agreementOf(*subject);
        // Said already with the clause before ("… and influences"): the verb still agrees with it.
        if (ctx.omitSubject && subject == ctx.omitSubject) subject.reset();
        if (r.existential && r.subject) agreement = agreementOf(*r.subject);
        // 思う without a thinker: I think.
        if (!subject && !ctx.subjectGap && !r.quotes.empty() && p.word.sense &&
            oneOf(p.word.japanese, {"思う", "考える", "感じる", "信じる"}) && ctx.form == Context::Form::Finite) {
            static const std::shared_ptr<Phrase> me = [] {
                auto phrase = std::make_shared<Phrase>();
                Word w;
                LexSense sense;
                sense.wordClass = WordClass::Pronoun;
                sense.english = "I|me|my|mine|myself";
                w.sense = sense;
                phrase->nouns.push_back(w);
                return phrase;
            }();
            subject = me;
            agreement = agreementOf(*me);
        }
        if (ctx.subjectGap) agreement = ctx.headAgreement;
        bool negative = p.negative;
        if (negative) {
            // 誰も来ない: no one came; 何も食べない: ate nothing.
            const auto none = [&](std::shared_ptr<Phrase>& ph) {
                // The pattern is one question word marked with も. In a negated clause it means
                // "nobody" or "nothing" rather than a question.
                if (!ph || ph->nouns.size() != 1 || std::find(ph->focus.begin(), ph->focus.end(), "also") == ph->focus.end())
                    return false;
                const std::string e = ph->nouns.front().form(0);
                const char* replacement = e == "who" ? "no one" : e == "what" ? "nothing" : e == "where" ? "nowhere" : nullptr;
                if (!replacement) return false;
                auto copy = std::make_shared<Phrase>(*ph);
                copy->nouns.front().literal = replacement;
                // Dropping the lexicon entry turns the word into a literal, so its replacement is
                // said as it is, without article or plural.
                copy->nouns.front().sense.reset();
                copy->focus.erase(std::remove(copy->focus.begin(), copy->focus.end(), "also"), copy->focus.end());
                ph = copy;
                return true;
            };
            // "No one" already negates the clause, so "not" has to go: "no one came".
            bool cancelled = none(subject);
            // The call stands before the "or", so every object is looked at even after an earlier
            // one has matched.
            for (auto& o : r.objects) cancelled = none(o) || cancelled;
            // 誰にも言わない: not tell anyone
            for (auto& [prep, o] : r.others) {
                // After a preposition the other way is used: "not" stays and the word becomes
                // "anyone", as in "did not tell anyone".
                if (!o || o->nouns.size() != 1 || std::find(o->focus.begin(), o->focus.end(), "also") == o->focus.end()) continue;
                const std::string e = o->nouns.front().form(0);
                const char* any = e == "who" ? "anyone" : e == "what" ? "anything" : e == "where" ? "anywhere" : nullptr;
                if (!any) continue;
                auto copy = std::make_shared<Phrase>(*o);
                copy->nouns.front().literal = any;
                copy->nouns.front().sense.reset();
                copy->focus.erase(std::remove(copy->focus.begin(), copy->focus.end(), "also"), copy->focus.end());
                o = copy;
                r.also = false;
                // "anywhere" takes no preposition: "did not go anywhere".
                if (e == "where") prep.clear();
            }
            if (cancelled) {
                negative = false;
                r.also = false;
                if (subject) agreement = agreementOf(*subject);
                // "no one" and "nothing" take a singular verb, whatever the replaced phrase was.
                agreement.plural = false;
                agreement.first = false;
            }
        }
        Out subjectOut;
        // Gerunds and infinitives are said without their subject, even if there is one.
        if (subject && ctx.form != Context::Form::Gerund && ctx.form != Context::Form::ToInfinitive) {
            if (r.subjectOwner && r.subjectOwner != subject) {
                // The topic becomes an owner on a copy of the subject, so phrase itself chooses
                // between an ending and "of".
                Phrase owned = *subject;
                owned.owners.insert(owned.owners.begin(), r.subjectOwner);
                phrase(owned, subjectOut, Case::Subject);
            } else {
                phrase(*subject, subjectOut, Case::Subject);
            }
        } else if (r.subjectOwner && ctx.form == Context::Form::Finite && !subject && !ctx.subjectGap) {
            phrase(*r.subjectOwner, subjectOut, Case::Subject);
        }
        // English needs a word before the verb even if Japanese has none. This covers
        // descriptions, existence, the weather and passives with a quote; the word itself, "it" or
        // "there", is chosen when the clause is put together.
        const bool dummy = !subject && !ctx.subjectGap && finite && mood == Mood::Statement &&
                           (p.kind == Predicate::Kind::Copula || p.kind == Predicate::Kind::Adjective || r.existential ||
                            (p.kind == Predicate::Kind::Exist && !r.have) || p.looks || (p.passive && !r.quotes.empty()) ||
                            (p.word.form(0) == "become" && r.complement) ||
                            oneOf(p.word.form(0), {"rain", "snow", "rain heavily", "get dark", "get light"}));
        if (dummy) {
            agreement = Agreement{};
            agreement.known = true;
            // "there" agrees with what follows: "there are two problems".
            if (r.existential && r.subject && agreementOf(*r.subject).plural) agreement.plural = true;
        }
        // A humble verb (いたします) with no subject: the speaker.
        if (!subject && !ctx.subjectGap && p.humble && finite && mood == Mood::Statement && !ctx.embedded) {
            subject = pronoun("I|me|my|mine|myself");
            agreement = agreementOf(*subject);
            phrase(*subject, subjectOut, Case::Subject);
            if (!p.past && p.modal.empty()) p.future = true;
        }
        // Feelings said with no one feeling them: I am glad.
        if (!subject && !ctx.subjectGap && finite && mood == Mood::Statement && !ctx.embedded &&
            p.kind == Predicate::Kind::Adjective &&
            oneOf(p.word.form(0), {"glad", "happy", "sad", "sorry", "lonely", "afraid", "scared", "surprised", "tired",
                                   "disappointed", "relieved", "ashamed", "anxious", "worried", "hungry", "thirsty"})) {
            subject = pronoun("I|me|my|mine|myself");
            agreement = agreementOf(*subject);
            phrase(*subject, subjectOut, Case::Subject);
        }
        // Mid adverbs and the rest.
        std::vector<Token> mid;
        std::vector<const Word*> degree, endAdverbs;
        // The order in this list is the order in which the words are said, with the adverbs of the
        // clause last.
        if (r.also) mid.push_back({"also", nullptr, false});
        if (p.just) mid.push_back({"just", nullptr, false});
        if (p.only) mid.push_back({"only", nullptr, false});
        if (p.modal == "not necessarily") mid.push_back({"necessarily", nullptr, false});
        if (p.probably && (p.past || !p.modal.empty())) mid.push_back({"probably", nullptr, false});
        if (p.probably && !p.past && p.modal.empty()) mid.push_back({"probably", nullptr, false});
        if (p.sometimes && p.negative) {
        }
        for (const Word& a : c.adverbs) {
            // Sorted into three groups by their English. The verb's group is asked first, so a
            // word listed in both groups goes to the verb.
            const std::string e = a.form(0);
            if (isMidAdverb(e)) mid.push_back({e, &a, false});
            else if (isDegreeAdverb(e) && (p.kind == Predicate::Kind::Adjective || p.kind == Predicate::Kind::Copula)) degree.push_back(&a);
            else endAdverbs.push_back(&a);
        }
        // There is no X, I have no X: "no" in place of "not".
        const bool noInstead = negative && (r.existential || r.have) && p.modal.empty() && p.chain.empty() &&
                               (r.existential ? r.subject : (r.objects.empty() ? nullptr : r.objects.front())) &&
                               [&] {
                                   const Phrase& x = r.existential ? *r.subject : *r.objects.front();
                                   return x.determiners.empty() && x.owners.empty() && x.quantity.empty() && !x.isPronoun();
                               }();
        // The negation moves from the verb to the noun: "there is no cure". It applies only while
        // the noun has no determiner, owner or number, because "no" would need that place.
        if (noInstead) negative = false;
        bool never = false;
        if (p.perfect && p.negative && p.modal.empty()) {
            // An experience denied, 行ったことがない, is "have never gone". "never" replaces "not",
            // otherwise the clause would be negated twice.
            never = true;
            negative = false;
        }
        if (p.sometimes && p.negative) {
            never = true;
            negative = false;
        }
        if (never) mid.push_back({"never", nullptr, false});
        // Comes after the steps above that take the negation away, so a negated modal keeps its
        // "not".
        if (p.modalNegative) negative = true;
        // "cannot" sets the negation in any case, while "need not" flips it: a plain "need not"
        // becomes "do not need to".
        if (p.modal == "need not" || p.modal == "cannot") negative = !negative || p.modal == "cannot";
        if (p.modal == "not necessarily") negative = true;
        bool past = p.past;
        if (p.modal == "must" && !p.modalNegative && p.past) past = true;
        // Wh-word in a question goes first.
        std::shared_ptr<Phrase> whObject;
        std::string whPreposition;
        const Word* whAdverb = nullptr;
        if (question) {
            // An object is preferred; phrases with a preposition are looked at only if no object
            // asks. The preposition is kept, as it moves to the front along with the phrase.
            for (auto& o : r.objects)
                if (whPhrase(*o)) whObject = o;
            for (auto& [prep, o] : r.others)
                if (!whObject && whPhrase(*o)) {
                    whObject = o;
                    whPreposition = prep;
                }
            for (const Word* a : endAdverbs)
                if (isWh(a->form(0))) whAdverb = a;
            // For "what is this" the question word is the complement. It is stored like an object,
            // so the later steps know it has been said.
            if (p.kind == Predicate::Kind::Copula && p.complement && whPhrase(*p.complement)) whObject = p.complement;
        }
        // When the question word is the subject, the order stays that of a statement and no do is
        // added: "who came".
        const bool whSubject = question && subject && whPhrase(*subject);
        // The verbs.
        bool comparativeDone = false;
        std::vector<VerbItem> items = verbItems(p, r, comparativeDone, !finite);
        Token front{"", nullptr, false};
        // Decides both whether do is added and whether the first verb is handed out through front.
        const bool invert = question && !whSubject;
        std::vector<Token> verbs;
        // Requests, imperatives, let's.
        Context::Form form = ctx.form;
        // The opening words of a request or command. They stand before the verb in place of a
        // subject.
        Out head;
        if (finite && !ctx.embedded && (mood == Mood::Request || mood == Mood::Imperative || mood == Mood::Prohibition ||
                                        mood == Mood::LetUs)) {
            if (mood == Mood::Request) head.add(p.question ? "could you" : "please");
            if (mood == Mood::LetUs) head.add("let's");
            if (mood == Mood::Prohibition) negative = true;
            // "do not" is put in front as a whole, so a modal cannot stay behind it. The main verb
            // is last in the list and is not a modal, so at least one verb remains.
            if (negative && items.front().modal) items.erase(items.begin());
            if (negative && mood != Mood::LetUs) {
                head.add("do");
                head.add("not");
            }
            if (negative && mood == Mood::LetUs) head.add("not");
            // Negation is passed as false because the head has said it already, and tense as false
            // because a command has none.
            verbs = verbGroup(p, items, agreement, false, false, false, Context::Form::Bare, nullptr, mid);
            subject.reset();
            // The one addressed is not named, so words already prepared for a subject are thrown
            // away.
            subjectOut = Out{};
            form = Context::Form::Bare;
        } else {
            verbs = verbGroup(p, items, agreement, negative, invert, past, form, invert ? &front : nullptr, mid);
        }
        // Say it: [wh] [aux] subject verbs objects complement others adverbs.
        if (whObject) {
            Out wh;
            // When and where need no preposition of their own.
            const std::string w = whObject->nouns.empty() ? "" : whObject->nouns.front().form(0);
            // "to" with "what time" becomes "at what time"; where, when, why and how stand alone.
            if (!whPreposition.empty() && !oneOf(w, {"where", "when", "why", "how"})) wh.add(whPreposition == "to" && w == "what time" ? "at" : whPreposition);
            phrase(*whObject, wh, Case::Object);
            out.append(wh);
        } else if (whAdverb) {
            out.add(whAdverb->form(0), whAdverb);
        }
        out.append(head);
        // Empty unless a verb was moved, so statements pass straight to the subject.
        if (!front.text.empty()) out.tokens.push_back(front);
        if (ctx.subjectGap) {
            // a relative clause: who/that said by the caller
        } else if (!subjectOut.empty()) {
            out.append(subjectOut);
        } else if (dummy) {
            // Reached only if no subject was written above. "there" is for existence, "it" for the
            // rest.
            out.add(r.existential || p.kind == Predicate::Kind::Exist ? "there" : "it");
        }
        for (const Token& t : verbs) out.tokens.push_back(t);
        // Existential: there is X (there is no X).
        if (r.existential && r.subject) {
            Out x;
            // Said as an object, so it can take "a": "there is a problem". The copy with "no"
            // gives "there is no problem".
            if (noInstead) {
                phrase(withNo(*r.subject), x, Case::Object);
            } else {
                phrase(*r.subject, x, Case::Object);
            }
            if (!x.empty() && p.negative && !x.tokens.empty()) {
                // there is no X: said with not already
            }
            out.append(x);
        }
        const auto sayObjects = [&] {
            for (std::size_t k = 0; k < r.objects.size(); ++k) {
                const auto& o = r.objects[k];
                // The phrase asked about was already said at the front.
                if (o == whObject) continue;
                // Only the first object takes the "no", as it is the one looked at when the choice
                // was made.
                if (k == 0 && noInstead && r.have) {
                    phrase(withNo(*o), out, Case::Object);
                    continue;
                }
                phrase(*o, out, Case::Object);
            }
        };
        // Objects, after the verb; an adjective's after the adjective (good at singing).
        if (p.kind != Predicate::Kind::Adjective) sayObjects();
        // Quotes: (that) clause.
        for (const Clause* q : r.quotes) {
            Out part;
            Context sub;
            sub.embedded = true;
            // An intention without a subject of its own belongs to the thinker or speaker and is
            // said as an -ing form instead of a "that" clause.
            if (q->predicate.volitional && !roles(*q).subject) {
                // 釣りに行こうと提案した: suggested going fishing; 行こうと思う: thinks of going
                Clause plain = *q;
                // Cleared on the copy, so that the will to do something is not said a second time
                // by a modal.
                plain.predicate.volitional = false;
                if (oneOf(p.word.form(0), {"think", "consider"})) out.add("of");
                sub.form = Context::Form::Gerund;
                clause(plain, part, sub);
                out.append(part);
                continue;
            }
            out.add("that");
            // A copy, because the future may have to be set on it. It is set only for a plain
            // verb: a modal, the progressive, a chain or a state already fixes the time.
            Clause quoted = *q;
            Predicate& qp = quoted.predicate;
            if (oneOf(p.word.form(0), {"think", "believe", "expect", "hope", "guess", "suppose"}) && !qp.past &&
                qp.kind == Predicate::Kind::Verb && qp.modal.empty() && !qp.progressive && !qp.potential && qp.chain.empty() &&
                !(qp.word.sense && qp.word.sense->has(kStative)))
                qp.future = true;  // 彼が来ると思う: I think he will come
            clause(quoted, part, sub);
            out.append(part);
        }
        // Complement: adjective or noun after be.
        if (p.kind == Predicate::Kind::Adjective) {
            for (const Word* d : degree) out.add(d->form(0), d);
            std::string e = p.word.form(0);
            // "large" with a phrase to compare becomes "larger" here, and "than" follows after the
            // objects.
            if (r.than && !comparativeDone) e = comparative(e);
            if (p.too) out.add("too");
            // 最も良い: the best
            if (!out.tokens.empty() && out.tokens.back().text == "most" && superlative(e) != "most " + e) {
                // "most good" is mended to "the best". Where the superlative is itself made with
                // "most", as in "most important", the words are left as they are.
                out.tokens.back().text = "the";
                e = superlative(e);
            }
            out.add(e, &p.word);
            sayObjects();
        } else if (p.kind == Predicate::Kind::Copula && p.complement && p.complement != whObject) {
            for (const Word* d : degree) out.add(d->form(0), d);
            phrase(*p.complement, out, Case::Object);
        } else if (p.complement) {
            // なる with an adjective: becomes ADJ
            for (const Word& a : p.complement->adjectives) {
                std::string e = a.form(0);
                out.add(e, &a);
            }
        }
        // The result marked with に, set only for "become": "becomes a doctor".
        if (r.complement) phrase(*r.complement, out, Case::Object);
        if (r.than) {
            out.add("than");
            phrase(*r.than, out, Case::Object);
        }
        if (r.agent) {
            out.add("by");
            phrase(*r.agent, out, Case::Object);
        }
        for (const auto& [prep, o] : r.others) {
            if (o == whObject) continue;
            if (!prep.empty()) out.add(prep);
            // A phrase behind a preposition counts as definite and gets "the": "in the room". One
            // without, such as a time word, does not.
            phrase(*o, out, Case::Object, false, !prep.empty());
        }
        for (const Word* a : endAdverbs) {
            // Already said at the front of the question.
            if (a == whAdverb) continue;
            std::string e = a->form(0);
            // "very" cannot stand alone after a verb: "hurts very much".
            if (e == "very" && p.kind == Predicate::Kind::Verb) e = "very much";
            out.add(e, a);
        }
        for (const Word* d : degree) (void)d;
    }

    void relativeClause(const Clause& rc, const Phrase& head, Out& out) {
        const Predicate& p = rc.predicate;
        // Its subject decides which word opens the clause and whether the head fills the gap in
        // front of the verb.
        Roles r = roles(rc);
        // A bare adjective: in front would be better, but the phrase is said already; "that is".
        Context ctx;
        ctx.form = Context::Form::Relative;
        ctx.embedded = true;
        const bool person = head.isPerson();
        // If the clause names no subject, the head noun is it: "the patient who came".
        // Descriptions are always read this way, even when a subject was found.
        if (!r.subject || p.kind == Predicate::Kind::Adjective || p.kind == Predicate::Kind::Copula) {
            // The head is the subject: the man who came.
            out.add(person ? "who" : "that");
            ctx.subjectGap = true;
            // The verb inside agrees with the noun outside: "patients who have", "a patient who
            // has".
            ctx.headAgreement = agreementOf(head);
            Clause copy = rc;
            clause(copy, out, ctx);
            return;
        }
        out.add(person && false ? "whom" : "that");
        // Here the clause keeps its own subject: "the medicine that the doctor prescribed".
        clause(rc, out, ctx);
    }

    void nominalClause(const Clause& c, Out& out) {
        // Chooses among four ways to make a clause a noun: "how to", a question word, "whether",
        // and an -ing form or "that". The subject is looked up first, since most of them depend on
        // whether there is one.
        Roles r = roles(c);
        Context ctx;
        ctx.embedded = true;
        if (c.predicate.howTo) {
            // 弾き方: how to play
            out.add("how");
            // The infinitive supplies the "to", so only "how" is written before it.
            ctx.form = Context::Form::ToInfinitive;
            clause(c, out, ctx);
            return;
        }
        if (c.predicate.question) {
            // どこで食べるか: where to eat; 来るかどうか: whether they come
            for (const Argument& a : c.arguments) {
                // Looks for the phrase that asks. A topic or subject is passed over, as it already
                // stands at the front of its clause.
                if (!a.phrase || !whPhrase(*a.phrase) || a.role == Role::Topic || a.role == Role::Subject) continue;
                Clause rest = c;
                // The address difference gives the index of the argument, which holds for the copy
                // too, as both lists have the same order. Taking it out keeps it from being said
                // again inside the clause.
                rest.arguments.erase(rest.arguments.begin() + (&a - c.arguments.data()));
                rest.predicate.question = false;
                phrase(*a.phrase, out, Case::Object);
                // Without a subject the question is about what to do: "where to eat". With one it
                // stays finite.
                if (!r.subject) ctx.form = Context::Form::ToInfinitive;
                clause(rest, out, ctx);
                return;
            }
            for (std::size_t k = 0; k < c.adverbs.size(); ++k) {
                if (!isWh(c.adverbs[k].form(0))) continue;
                Clause rest = c;
                // The same for a question word that is an adverb, such as "when" or "how".
                rest.adverbs.erase(rest.adverbs.begin() + std::ptrdiff_t(k));
                rest.predicate.question = false;
                out.add(c.adverbs[k].form(0), &c.adverbs[k]);
                if (!r.subject) ctx.form = Context::Form::ToInfinitive;
                clause(rest, out, ctx);
                return;
            }
            out.add("whether");
            Clause rest = c;
            rest.predicate.question = false;
            clause(rest, out, ctx);
            return;
        }
        if (!r.subject || r.existential) {
            // With no one named, the action itself is the noun: "eating", "taking medicine".
            ctx.form = Context::Form::Gerund;
            clause(c, out, ctx);
            return;
        }
        out.add("that");
        clause(c, out, ctx);
    }
};

}  // namespace

std::vector<Token> EnglishWriter::write(const Reading& reading) {
    // A new writer for each reading, so the flag for standing alone cannot carry over from one
    // sentence to the next.
    Writer w;
    return w.sentence(reading).tokens;
}

std::string joinTokens(const std::vector<Token>& tokens, bool capital) {
    std::string text;
    for (const Token& t : tokens) {
        // Skipped before the space is added, so an empty token does not leave a double space.
        if (t.text.empty()) continue;
        if (!text.empty() && !t.glued) text += ' ';
        text += t.text;
    }
    // Looks for the first letter and raises it, passing over signs: "(fever" becomes "(Fever". It
    // runs only when a capital is asked for and changes one letter at most.
    for (std::size_t k = 0; capital && k < text.size(); ++k) {
        if (std::isdigit(static_cast<unsigned char>(text[k]))) break;  // "29 million", not "29 Million"
        if (std::isalpha(static_cast<unsigned char>(text[k]))) {
            text[k] = char(std::toupper(static_cast<unsigned char>(text[k])));
            break;
        }
        // A byte of 0x80 or more belongs to a character outside ASCII, such as Japanese text kept
        // as UTF-8. The search ends there, so a Latin word later in the line is not raised by
        // mistake.
        if (static_cast<unsigned char>(text[k]) >= 0x80) break;
    }
    return text;
}

}  // namespace jetextengine
