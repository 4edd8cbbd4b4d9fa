/*
 * Puts a translation-memory file behind an archive that the global matcher can hold. Editing,
 * walking and searching go through OpenFile and so throw when no file is open, whereas Flush,
 * OverWriteIt and CancelIt do nothing then. An entry that is found, walked to or updated is given
 * this archive through SetArchive. ExactMatch and PrefixMatch also write to gTBE_Matcher, which
 * all archives share, so the outcome of one search has to be read before the next.
 */
#include "engine/lookup/TBEDictionary.h"

#include "engine/lookup/TBE_Matcher.h"

QuernelTBEFile_Helper sQuernelTBEFile_HelperObj;
QuernelTBE_BusyIndicator sQuernelTBEBusy_Cursor;

TBEDictionary::~TBEDictionary() { gTBE_Matcher.Unregister(this); }

TBE_File& TBEDictionary::OpenFile() const {
    if (!file) throw TBE_File::TBEFileNotOpenErrorException("translation memory is not open");
    return *file;
}

bool TBEDictionary::OverWriteIt() { return file && file->OverWriteIt(); }

bool TBEDictionary::CancelIt() { return file && file->CancelIt(); }

void TBEDictionary::Open(const FFSSpec& path, bool writable, UserChoice choice) {
    auto opened = std::make_unique<TBE_File>(busyIndicator, fileHelper);
    // The new file replaces the current one only once it is open; if opening throws, the archive
    // keeps the file it had.
    opened->Open(path, writable, choice);
    file = std::move(opened);
}

void TBEDictionary::Close() {
    gTBE_Matcher.Unregister(this);
    file.reset();
}

void TBEDictionary::Flush() {
    if (file) file->Flush();
}

void TBEDictionary::RegisterIntoCore() { gTBE_Matcher.Register(this); }

void TBEDictionary::SetCorePriority(short priority) { gTBE_Matcher.SetPriority(this, priority); }

bool TBEDictionary::Add(TBE_Entry& entry) { return OpenFile().Add(entry.GetEnglish(), entry); }

bool TBEDictionary::Remove(TBE_Entry& entry) { return OpenFile().Remove(entry); }

bool TBEDictionary::Update(TBE_Entry& entry) {
    bool ok = OpenFile().Update(entry);
    if (ok) entry.SetArchive(this);
    return ok;
}

unsigned long TBEDictionary::CountEntries() const { return OpenFile().CountEntries(); }

namespace {

// Sets the archive only on success; after a failure the entry stays as the file layer left it.
bool Walked(bool ok, TBE_Entry& entry, TBEDictionary* archive) {
    if (ok) entry.SetArchive(archive);
    return ok;
}

}  // namespace

bool TBEDictionary::First(TBE_Entry& entry) const {
    return Walked(OpenFile().GetFirstAlphabeticEntry(entry), entry, const_cast<TBEDictionary*>(this));
}

bool TBEDictionary::Last(TBE_Entry& entry) const {
    return Walked(OpenFile().GetLastAlphabeticEntry(entry), entry, const_cast<TBEDictionary*>(this));
}

bool TBEDictionary::Next(TBE_Entry& entry) const {
    return Walked(OpenFile().GetNextAlphabeticEntry(entry), entry, const_cast<TBEDictionary*>(this));
}

bool TBEDictionary::Prev(TBE_Entry& entry) const {
    return Walked(OpenFile().GetPrevAlphabeticEntry(entry), entry, const_cast<TBEDictionary*>(this));
}

bool TBEDictionary::FindExactMatch(std::string& key, TBE_Entry& entry) const {
    return Walked(OpenFile().GetExactMatchEntry(key, entry, true), entry, const_cast<TBEDictionary*>(this));
}

bool TBEDictionary::ExactMatch(std::string& key, TBE_Entry& entry, int politeness, bool relaxed) const {
    TBE_File& f = OpenFile();
    // Taken before the searches, which receive the key as a modifiable reference: a key of 12
    // bytes gives the span 0 to 12.
    std::vector<EXTENT> spans{{0, static_cast<unsigned short>(key.size())}};
    // A search over an empty index leaves the entry alone; the number comparison must then
    // see no stored sentence rather than whatever the caller passed in.
    entry = TBE_Entry();
    bool found = f.GetExactMatchEntry(key, entry, true);
    if (found) {
        gTBE_Matcher.RegisterExt(spans, 100);
        gTBE_Matcher.matchType = TBE_Matcher::MatchExact;
    } else {
        // The match type outlives the call, so a miss has to overwrite what an earlier search
        // left.
        gTBE_Matcher.matchType = TBE_Matcher::MatchNone;
    }
    // The relaxed steps run in turn, each only if nothing has matched so far: number substitution
    // on the entry the first search left, a search with the flag off, then number substitution on
    // what that search left.
    if (relaxed) {
        if (!found && f.AutomaticNumberSubstitutions(key, entry, politeness)) {
            found = true;
            gTBE_Matcher.matchType = TBE_Matcher::MatchNumbersSubstituted;
        }
        if (!found) {
            // Clears what the first search left, so that the second number comparison sees only
            // the result of the second search.
            entry = TBE_Entry();
            if (f.GetExactMatchEntry(key, entry, false)) {
                found = true;
                gTBE_Matcher.RegisterExt(spans, 100);
                gTBE_Matcher.matchType = TBE_Matcher::MatchExact;
            }
        }
        if (!found && f.AutomaticNumberSubstitutions(key, entry, politeness)) {
            found = true;
            gTBE_Matcher.matchType = TBE_Matcher::MatchNumbersSubstituted;
        }
    }
    if (found) entry.SetArchive(const_cast<TBEDictionary*>(this));
    return found;
}

bool TBEDictionary::PrefixMatch(std::string& key, TBE_Entry& entry) const {
    TBE_File& f = OpenFile();
    gTBE_Matcher.ClearMatches();
    // The suffix search runs only when the prefix search finds nothing.
    bool found = f.GetPrefixMatchEntry(key, entry) || f.GetSuffixMatchEntry(key, entry);
    return Walked(found, entry, const_cast<TBEDictionary*>(this));
}

TBE_Archive::MyTBEDictionary::MyTBEDictionary(const FFSSpec& path, unsigned short id, bool writable)
    : TBEDictionary(&sQuernelTBEBusy_Cursor, &sQuernelTBEFile_HelperObj, id) {
    Open(path, writable, kRefuseOldFormat);
}

// Close unregisters and the base destructor does so again, so Unregister has to accept an archive
// that is no longer registered.
TBE_Archive::MyTBEDictionary::~MyTBEDictionary() { Close(); }

TBE_Archive::TBE_Archive(const FFSSpec& path, unsigned short id, bool writable)
    : rep(std::make_shared<MyTBEDictionary>(path, id, writable)) {}
