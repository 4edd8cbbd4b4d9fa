#include "engine/driver/PostEdit.h"

#include "engine/linguistics/linguistics_e_source.h"


namespace {

// The gross classes the result reports, from the English gross class of the word.
std::int32_t ReportedGrossClass(std::uint32_t eposn) {
    POS_E_Source pos = EPOSNToPOS_E_Source(static_cast<EPOSN>(eposn));
    if (pos == POS_E_Source(0)) return 0;
    switch (FindGrossEPOS(pos)) {
    case 27: return 1;  // noun
    case 28: return 2;  // verb
    case 29: return 3;  // adjective
    case 32: return 4;  // adverb
    case 34: return 5;  // conjunction
    case 31: return 6;  // prepositional phrase
    case 33: return 7;  // preposition
    default: return 0;
    }
}

bool Within(const std::string& text, std::uint32_t offset, std::uint32_t length) {
    return offset <= text.size() && length <= text.size() - offset;
}

}  // namespace

void CPostEdit::GetPostInfo(std::vector<PostIF>& records, std::string source, std::string translation) const {
    for (const Word_X& w : fSourceWords) {
        PostIF r;
        r.sPtr = static_cast<std::int32_t>(w.offset);
        r.sLen = static_cast<std::int32_t>(w.length);
        r.sPOS = static_cast<std::int32_t>(w.pos);
        r.sGPOS = ReportedGrossClass(w.pos);
        // Records are read against the texts the caller gives: a word outside them is left out
        // rather than read past the end.
        if (!Within(source, w.offset, w.length)) continue;
        for (const Word_X& t : fTargetWords) {
            if (t.index != w.index) continue;
            if (!Within(translation, t.offset, t.length)) break;
            r.rPtr = static_cast<std::int32_t>(t.offset);
            r.rLen = static_cast<std::int32_t>(t.length);
            r.rPOS = static_cast<std::int32_t>(t.pos);
            break;
        }
        // A source word that produced no target word may stand past the last shared entry.
        if (w.index < fShared.size()) {
            r.dID = fShared[w.index].dictionaryID;
            r.bLen = static_cast<std::int32_t>(fShared[w.index].dictionaryWordLength);
        }
        records.push_back(r);
    }
}
