// What the Japanese reader makes of a sentence and the English writer reads: noun phrases with
// their modifiers, clauses with a predicate, its arguments by role and the clauses that lead
// into it. Japanese word order and particles are gone by here; what is left is what English
// needs to say the same thing.
#pragma once

#include "outside/jetextengine/JeLexicon.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace jetextengine {

// Dictionary numbers of a word's English (as the result plist gives them).
inline constexpr int kLexiconID = 2;

// A content word of the source and the English chosen for it.
struct Word {
    std::size_t start = 0, length = 0;  // bytes of the sentence
    std::string japanese;               // as looked up
    std::optional<LexSense> sense;      // none: no dictionary knows it
    std::string literal;                // the English when the grammar makes it (numbers, names)
    std::vector<std::string> alternatives;
    int dictionaryID = 0;

    bool known() const { return sense.has_value() || !literal.empty(); }
    WordClass wordClass() const { return sense ? sense->wordClass : WordClass::Noun; }
    // The i-th English form (literal words have one form).
    std::string form(std::size_t i) const;
};

struct Clause;

struct Phrase {
    std::vector<Word> nouns;  // a compound, the head last
    std::vector<std::shared_ptr<Phrase>> owners;    // 〜の in front, nearest last
    std::vector<Word> determiners;                  // この その
    std::vector<Word> adjectives;                   // 大きい 静かな 急性の
    std::vector<std::shared_ptr<Clause>> relatives;  // clauses in front of the noun
    std::shared_ptr<Clause> clause;                 // a clause used as a noun (〜こと, 〜の)
    std::string quantity;                           // "3", "three"
    std::optional<Word> counter;                    // the unit of the quantity: 3 人
    bool plural = false;
    bool time = false;  // a time expression: 月曜日, 3時, 昨日 (no preposition for some)
    bool place = false;
    std::vector<std::shared_ptr<Phrase>> others;  // A と B や C: the phrases after the first
    std::string joiner = "and";
    std::vector<std::string> focus;   // "only", "even", "also", "about" in front
    std::string after;                // "each", "or so", "and so on" behind

    bool empty() const { return nouns.empty() && !clause && quantity.empty() && determiners.empty(); }
    bool isPronoun() const { return nouns.size() == 1 && nouns.back().wordClass() == WordClass::Pronoun; }
    bool topical = false;  // には, では: waits for the main clause as a topic does
    std::shared_ptr<Phrase> aside;  // 慢性閉塞性肺疾患（COPD）: what the brackets after it say
    bool isPerson() const;
};

enum class Role {
    Topic,      // は
    Subject,    // が
    Object,     // を
    Ni,         // に
    He,         // へ
    De,         // で
    Kara,       // から
    Made,       // まで
    Madeni,     // までに
    To,         // と
    Yori,       // より
    Mo,         // も (stands for は, が or を)
    Quote,      // 〜と (what is said or thought)
    Preposition,  // a compound particle with its English (について about)
};

struct Argument {
    Role role = Role::Subject;
    std::string preposition;  // for Role::Preposition
    std::shared_ptr<Phrase> phrase;
    std::shared_ptr<Clause> quote;  // for Role::Quote
    std::size_t order = 0;  // place in the source
};

// How a clause leads into what follows it.
enum class Link {
    Final,      // ends the sentence
    Relative,   // in front of a noun
    Noun,       // made a noun (こと, の)
    And,        // て, the 連用形 and 、, し, たり
    If,         // ば, たら, なら, と, 場合
    When,       // 時, とき, たら with a past
    Because,    // から, ので, ため
    But,        // が, けど
    Although,   // のに
    EvenIf,     // ても
    While,      // ながら, 間, うちに
    Without,    // ずに, ないで
    InOrderTo,  // ために, ように (purpose)
    SoThat,     // ように
    Before,     // 前に
    After,      // てから, 後で
    Until,      // まで
    Quote,      // 〜と思う
    As,         // 〜ように (as ... says)
    For,        // 〜てありがとう: thanks for doing
};

enum class Mood { Statement, Question, Imperative, Request, Prohibition, LetUs, Offer };

struct Predicate {
    enum class Kind { Verb, Adjective, Copula, Exist, None } kind = Kind::None;
    Word word;                          // the verb or adjective
    std::shared_ptr<Phrase> complement;  // for Copula: what the subject is
    // Grammar of the Japanese, innermost first where it stacks.
    bool past = false, negative = false, polite = false;
    bool passive = false, causative = false, potential = false;
    bool progressive = false;      // ている
    bool perfect = false;          // てしまう, たことがある
    bool probably = false;         // だろう でしょう
    bool may = false;              // かもしれない
    bool seems = false;            // ようだ らしい みたい
    bool hearsay = false;          // そうだ after a sentence
    bool looks = false;            // そうだ after the 連用形
    bool explanatory = false;      // のだ んです
    bool sometimes = false;        // ことがある after the plain form
    bool volitional = false;       // よう, ましょう
    bool question = false;
    bool future = false;           // つもり, a time ahead
    std::vector<std::string> chain;  // catenatives, outermost first: "want", "try", "have to"...
    std::string modal;             // "can" "must" "should" "may" "need to"
    bool modalNegative = false;    // must not (てはいけない), need not
    bool otherDoes = false;        // てほしい てもらう: someone else does it
    Mood mood = Mood::Statement;
    bool only = false;             // しか ... ない
    bool too = false;              // 〜すぎる after an adjective: too
    bool humble = false;           // いたす, 申す, 参る: the speaker does it
    bool howTo = false;            // 〜方: how to do it
    bool just = false;             // 〜たところだ: has just done it
};

struct Clause {
    Predicate predicate;
    std::vector<Argument> arguments;  // in source order
    std::vector<Word> adverbs;
    std::vector<std::pair<Link, std::shared_ptr<Clause>>> leading;  // clauses that lead into this one
    Link link = Link::Final;
    std::vector<Word> conjunctions;  // しかし そして at its head
    std::vector<Word> between;       // または, しかし after the clauses that lead into it
    std::vector<Word> interjections;
    std::size_t start = 0;  // bytes of the sentence where it begins
};

// A whole sentence: its main clauses, phrases no predicate took and words standing alone, in the
// order of the source.
struct Piece {
    std::shared_ptr<Clause> clause;
    std::shared_ptr<Phrase> phrase;
    std::optional<Word> word;
    std::size_t order = 0;
};

struct Reading {
    std::vector<Piece> pieces;
    std::vector<Word> unread;  // words kept as they stand
    std::string endMark;  // empty for a title
    bool question = false;
};

}  // namespace jetextengine
