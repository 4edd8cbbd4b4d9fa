// What the dictionaries answered for the look-up texts of chart spans, kept from sentence to
// sentence of a run. The same texts (single words above all) come back sentence after
// sentence, and each search through every dictionary's rewriting levels costs far more than
// reading its answer back. Each sentence looks its words up in a composite of its own, so only
// answers that came whole from the dictionaries themselves are kept: an entry that a rewriting
// level made belongs to that sentence's view. Answers are kept only over compiled dictionaries,
// which nothing changes while they are open; any other member turns the cache off.
#pragma once

#include "engine/linguistics/Dictionary_EX.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class SpanLookupCache {
public:
    struct Answer {
        std::vector<Entry_EX> entries;  // in the order the look-up gave them
        bool foundLonger = false;       // the look-up told of a headword that begins with the text
    };

    // Ready for sentences looked up over these dictionaries: what was kept over others is
    // forgotten. Answers nothing after this when a member is not a compiled dictionary.
    void Prepare(const std::vector<Dictionary_EX>& dictionaries);
    bool Active() const { return fActive; }
    // Forgets every answer (the dictionaries or what they hold may change).
    void Clear();

    // The answer kept for the text at the speed level (the levels search less at high
    // levels), or null.
    const Answer* Find(std::string_view text, int speed);
    // Whether an entry the look-up gave may be kept: it belongs to one of the dictionaries.
    bool Keepable(const Entry_EX& entry) const;
    void Keep(std::string_view text, int speed, Answer answer);

    // A look-up's entries gathered as they come, kept as the text's answer at the end only if
    // every one came from the dictionaries and the look-up wrote nothing into a rewriting view.
    class Recording {
    public:
        explicit Recording(SpanLookupCache* cache);  // null records nothing
        void Add(const Entry_EX& entry);
        void Finish(std::string_view text, int speed, bool foundLonger);

    private:
        SpanLookupCache* fCache;
        bool fKeep;
        std::uint64_t fWrites;
        Answer fAnswer;
    };

    // Keys a generation holds before it becomes the older one, whose answers are taken over
    // as they are asked for and dropped with it at the next turn: memory stays bounded however
    // long the run.
    static constexpr std::size_t kKeysPerGeneration = 8192;

private:
    // A text and speed as one key, with its hash worked out once: a look-up that misses asks
    // both generations, and its answer is kept under the same key.
    struct Key {
        std::string text;
        std::size_t hash = 0;
        bool operator==(const Key& other) const { return hash == other.hash && text == other.text; }
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const { return key.hash; }
    };
    const Key& KeyOf(std::string_view text, int speed);
    // Starts a new generation when the current one is full.
    void MakeRoom();

    std::vector<const void*> fMembers;  // the dictionaries' representations
    bool fActive = false;
    Key fKey;
    std::unordered_map<Key, Answer, KeyHash> fCurrent, fOlder;
};
