// Translation-memory archives: a TBEDictionary is one open ".tma" file with its archive id and
// the matching operations; a TBE_Archive is a counted handle on one, as the engine keeps them.
#pragma once

#include "engine/lookup/Array.h"
#include "engine/linguistics/Extent.h"
#include "engine/lookup/TBE_Entry.h"
#include "engine/lookup/TBE_File.h"

#include <memory>
#include <string>
#include <vector>

// Archive ids of translation memories; the engine opens every archive as the first.
inline constexpr unsigned short kMinTBEDictionaryID = 1000;
inline constexpr unsigned short kMaxTBEDictionaryID = 4999;

class TBEDictionary {
public:
    TBEDictionary() = default;
    TBEDictionary(TBE_BusyIndicator* busy, TBEFile_Helper* helper, unsigned short id)
        : busyIndicator(busy), fileHelper(helper), id(id) {}
    // Also unregisters: the matcher must never keep an archive that is gone.
    virtual ~TBEDictionary();
    TBEDictionary(const TBEDictionary&) = delete;
    TBEDictionary& operator=(const TBEDictionary&) = delete;

    virtual bool OverWriteIt();
    virtual bool CancelIt();
    virtual void Open(const FFSSpec& path, bool writable, UserChoice choice);
    virtual void Close();
    virtual void Flush();
    virtual void RegisterIntoCore();
    virtual void SetCorePriority(short priority);

    bool Ready() const { return file && file->Ready(); }
    unsigned short GetID() const { return id; }
    TBE_File* GetFile() const { return file.get(); }

    bool Add(TBE_Entry& entry);
    bool Remove(TBE_Entry& entry);
    bool Update(TBE_Entry& entry);
    unsigned long CountEntries() const;
    bool First(TBE_Entry& entry) const;
    bool Last(TBE_Entry& entry) const;
    bool Next(TBE_Entry& entry) const;
    bool Prev(TBE_Entry& entry) const;

    bool FindExactMatch(std::string& key, TBE_Entry& entry) const;
    bool ExactMatch(std::string& key, TBE_Entry& entry, int politeness, bool relaxed) const;
    bool ExactMatchAnyPoliteness(std::string& key, TBE_Entry& entry, int politeness,
                                 bool relaxed) const {
        return ExactMatch(key, entry, politeness, relaxed);
    }
    bool PrefixMatch(std::string& key, TBE_Entry& entry) const;
    bool ExactMatchWithPunctuationMarks(std::string& key, TBE_Entry& entry, int politeness) const;
    bool FuzzyMatch(std::string& key, Array<TBE_Entry>& out, Array<unsigned long>& seen,
                    unsigned short fuzziness, int politeness) const;

protected:
    TBE_File& OpenFile() const;

    std::unique_ptr<TBE_File> file;
    TBE_BusyIndicator* busyIndicator = nullptr;  // not owned
    TBEFile_Helper* fileHelper = nullptr;        // not owned
    unsigned short id = kMinTBEDictionaryID;
};

// The engine's callbacks: nothing is shown, and every question of the file layer is answered
// with "go on".
class QuernelTBEFile_Helper : public TBEFile_Helper {
public:
    int HandleError(eTBEFileErrors, const char*, const char*, const char*, const char*) override {
        return 1;
    }
};

class QuernelTBE_BusyIndicator : public TBE_BusyIndicator {};

extern QuernelTBEFile_Helper sQuernelTBEFile_HelperObj;
extern QuernelTBE_BusyIndicator sQuernelTBEBusy_Cursor;

// A counted handle on an open archive; copies share one open file, and the last one closes it.
class TBE_Archive {
public:
    // Opens the file (refusing the old format); throws what opening throws.
    TBE_Archive(const FFSSpec& path, unsigned short id, bool writable);
    TBE_Archive(const std::string& path, unsigned short id, bool writable)
        : TBE_Archive(FFSSpec(path), id, writable) {}

    TBEDictionary* operator->() const { return rep.get(); }
    TBEDictionary& operator*() const { return *rep; }
    TBEDictionary* Get() const { return rep.get(); }
    long UseCount() const { return rep.use_count(); }

    class MyTBEDictionary : public TBEDictionary {
    public:
        MyTBEDictionary(const FFSSpec& path, unsigned short id, bool writable);
        ~MyTBEDictionary() override;
    };

private:
    std::shared_ptr<MyTBEDictionary> rep;
};
