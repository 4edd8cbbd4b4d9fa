// The word records a client exchanges with the look-up facade when it browses and edits a user
// dictionary, one class per word class. The client implements them: getters hand out
// zero-terminated Shift-JIS texts that stay valid during the call, setters copy what they get.
#pragma once

#include <cstdint>

class VadoreUserNoun {
public:
    virtual ~VadoreUserNoun() = default;
    virtual const char* GetEnglish() = 0;
    virtual const char* GetPlural() = 0;
    virtual const char* GetJapanese() = 0;
    virtual void SetEnglish(const char* text) = 0;
    virtual void SetPlural(const char* text) = 0;
    virtual void SetJapanese(const char* text) = 0;
};

class VadoreUserVerb {
public:
    // 0 plain (transitivity not marked), 1 transitive, 2 intransitive.
    enum VerbKind { kPlainVerb = 0, kTransitiveVerb = 1, kIntransitiveVerb = 2 };

    virtual ~VadoreUserVerb() = default;
    virtual const char* GetEnglish() = 0;
    virtual const char* GetPast() = 0;
    virtual const char* GetPastParticiple() = 0;
    virtual const char* GetThirdPerson() = 0;
    virtual const char* GetGerund() = 0;
    virtual const char* GetPostposition() = 0;
    virtual const char* GetJapanese() = 0;
    virtual const char* GetJPOSAnswer() = 0;
    virtual std::int32_t GetVerbKind() = 0;
    virtual void SetEnglish(const char* text) = 0;
    virtual void SetPast(const char* text) = 0;
    virtual void SetPastParticiple(const char* text) = 0;
    virtual void SetThirdPerson(const char* text) = 0;
    virtual void SetGerund(const char* text) = 0;
    virtual void SetPostposition(const char* text) = 0;
    virtual void SetJapanese(const char* text) = 0;
    virtual void SetJPOSAnswer(const char* text) = 0;
    virtual void SetVerbKind(std::int32_t kind) = 0;
};

// Adjectives and prepositional phrases.
class VadoreUserAdj {
public:
    virtual ~VadoreUserAdj() = default;
    virtual const char* GetEnglish() = 0;
    virtual const char* GetJapanese() = 0;
    virtual const char* GetJPOSAnswer() = 0;
    virtual void SetEnglish(const char* text) = 0;
    virtual void SetJapanese(const char* text) = 0;
    virtual void SetJPOSAnswer(const char* text) = 0;
};

// Adverbs and conjunctions.
class VadoreUserAdv {
public:
    virtual ~VadoreUserAdv() = default;
    virtual const char* GetEnglish() = 0;
    virtual const char* GetJapanese() = 0;
    virtual void SetEnglish(const char* text) = 0;
    virtual void SetJapanese(const char* text) = 0;
};

class VadoreUserPrepos {
public:
    virtual ~VadoreUserPrepos() = default;
    virtual const char* GetEnglish() = 0;
    virtual const char* GetJapanese() = 0;
    // YouhouFukushi or YouhouKeiyoushi.
    virtual const char* GetUsage() = 0;
    virtual void SetEnglish(const char* text) = 0;
    virtual void SetJapanese(const char* text) = 0;
    virtual void SetUsage(const char* text) = 0;
};

// The usage texts of a preposition (Shift-JIS): adverbial use and adjectival use.
inline constexpr char YouhouFukushi[] = "\x95\x9B\x8E\x8C\x93\x49\x97\x70\x96\x40";
inline constexpr char YouhouKeiyoushi[] = "\x8C\x60\x97\x65\x8E\x8C\x93\x49\x97\x70\x96\x40";
