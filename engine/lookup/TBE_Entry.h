// One translation-memory entry in memory: an English sentence and its Japanese at the three
// politeness levels, with the ids that place it in its archive's two indexes.
#pragma once

#include <string>

class TBEDictionary;

// Politeness levels of the Japanese texts, as the linguistic options number them.
inline constexpr int kTBEInformal = 21;
inline constexpr int kTBEPolite = 22;
inline constexpr int kTBEFormal = 23;

// The id of an entry that lies in no file.
inline constexpr long kUnknown_TBE_EntryID = 0;

class TBE_Entry {
public:
    TBE_Entry() = default;
    TBE_Entry(TBEDictionary* archive, long id, long idRevIdx)
        : archive_(archive), id_(id), idRevIdx_(idRevIdx) {}
    // A null Japanese text becomes empty; the English text must be given.
    TBE_Entry(TBEDictionary* archive, long id, long idRevIdx, const char* english,
              const char* formal, const char* polite, const char* informal);

    // Copies of the texts.
    std::string GetEnglish() const { return english_; }
    std::string GetFormalJapanese() const { return formal_; }
    std::string GetPoliteJapanese() const { return polite_; }
    std::string GetInformalJapanese() const { return informal_; }

    const char* PeekAtEnglish() const { return english_.c_str(); }
    const char* PeekAtFormalJapanese() const { return formal_.c_str(); }
    const char* PeekAtPoliteJapanese() const { return polite_.c_str(); }
    const char* PeekAtInformalJapanese() const { return informal_.c_str(); }

    // Store a copy (null stores the empty text) and return the stored text.
    const char* SetEnglish(const char* text) { return Store(english_, text); }
    const char* SetFormalJapanese(const char* text) { return Store(formal_, text); }
    const char* SetPoliteJapanese(const char* text) { return Store(polite_, text); }
    const char* SetInformalJapanese(const char* text) { return Store(informal_, text); }

    TBEDictionary* GetArchive() const { return archive_; }
    TBEDictionary* SetArchive(TBEDictionary* archive) { return archive_ = archive; }
    long GetEntryID() const { return id_; }
    long SetEntryID(long id) { return id_ = id; }
    long GetEntryIDRevIdx() const { return idRevIdx_; }
    long SetEntryIDRevIdx(long id) { return idRevIdx_ = id; }

    // The Japanese at a politeness level (21 informal, 22 polite, 23 formal).
    const std::string& JapaneseAt(int politeness) const;
    void SetJapaneseAt(int politeness, const std::string& text);
    bool HasAnyJapanese() const { return !formal_.empty() || !polite_.empty() || !informal_.empty(); }

    // Store through the entry's archive; the archive's answer.
    bool Add();
    bool Update();

    // Same archive and the same four texts; the ids do not count.
    friend bool operator==(const TBE_Entry& a, const TBE_Entry& b) {
        return &a == &b || (a.archive_ == b.archive_ && a.english_ == b.english_ &&
                            a.formal_ == b.formal_ && a.polite_ == b.polite_ &&
                            a.informal_ == b.informal_);
    }

private:
    static const char* Store(std::string& field, const char* text) {
        field = text ? text : "";
        return field.c_str();
    }

    TBEDictionary* archive_ = nullptr;  // not owned
    long id_ = kUnknown_TBE_EntryID;
    long idRevIdx_ = kUnknown_TBE_EntryID;
    std::string english_, formal_, polite_, informal_;
};
