/*
 * Gives an editor numbered access to a user dictionary file, converting between the dictionary's
 * entry groups and fixed-layout records, one layout per word class or pair of classes. groupOf()
 * and recordOf() are the two directions and must treat the same fields alike. Before it uses a
 * position, an operation checks whether the file at the remembered path is still the one that was
 * opened. If not, the dictionary is opened afresh, and changes aimed at an old position are
 * refused with kReplaced.
 */
#include "outside/udmodule/UDModule.h"

#include "engine/dictfiles/UserDictionary.h"
#include "engine/linguistics/JapaneseCooking.h"
#include "framework/protocols/EJRecords.h"
#include "platform/MacJapanese.h"
#include "platform/PlistMerge.h"

#include <cstring>

namespace udmodule {

namespace er = vizuzuruz::ejrecord;
using Kind = UDEntryGroupInfo_EX;

namespace {

// Characters that Mac Japanese cannot hold are replaced, so the conversion yields bytes for
// whatever text it is given.
std::string sjis(const QString& text) {
    return platform::macjapanese::fromUtf8(text.toStdString(), platform::macjapanese::OnError::Replace).bytes;
}

std::string get(const QByteArray& record, er::Field f) { return std::string(er::fieldBytes(record.constData(), f)); }
void put(QByteArray& record, er::Field f, const std::string& bytes) { er::setFieldBytes(record.data(), f, bytes); }

int kindOf(int code) {
    switch (code) {
    case er::kNoun: return Kind::kNoun;
    case er::kVerb: return Kind::kVerb;
    case er::kAdjective: return Kind::kAdjective;
    case er::kAdverb: return Kind::kAdverb;
    case er::kPreposition: return Kind::kPreposition;
    case er::kConjunctive: return Kind::kConjunction;
    case er::kPrePhrase: return Kind::kPhrase;
    default: return Kind::kNone;
    }
}

// Searches kindOf() for the reverse mapping instead of keeping a second table, so the two cannot
// disagree. -1 means that no code from 0 to 6 has this kind.
int codeOf(int kind) {
    for (int code = 0; code <= 6; ++code)
        if (kindOf(code) == kind) return code;
    return -1;
}

// The cooking class of a group's translation.
CookTableGrossPOS grossOf(int kind, int prepUse) {
    // Indexed by kind, 0 to 7: kind 1 gives class 0 and kind 4 gives 3. A preposition with prepUse
    // set skips the table and gets 6.
    static const int kGross[] = {2, 0, 1, 2, 3, 4, 5, 0};
    if (kind < 0 || kind > 7) return -1;
    return kind == Kind::kPreposition && prepUse ? 6 : kGross[kind];
}

// The stored reading, or the class's default one when the record asks for it (empty).
std::string readingOf(int kind, int prepUse, const std::string& translation, const std::string& chosen) {
    // A reading that was given wins; only an empty one is worked out from the translation.
    if (!chosen.empty()) return chosen;
    std::string answer;
    DefaultJPOSAnswer(&answer, grossOf(kind, prepUse), translation);
    return answer;
}

}  // namespace

bool UDModule::open(const std::string& path) {
    if (dict_ && path == path_) {
        // The return value only says whether the file was replaced, so success is judged by
        // whether a dictionary is open afterwards.
        reopenWhenReplaced();
        return dict_ != nullptr;
    }
    // The old dictionary is let go before the new one is tried, so after a failure nothing is open
    // and path_ is empty.
    dict_.reset();
    path_.clear();
    try {
        dict_ = std::make_unique<EJUserDict>(OpenUserDictionaryFile(path, true));
        path_ = path;
        // Device and inode are noted at opening so that reopenWhenReplaced() can later tell this
        // file from another one under the same path.
        const platform::FileIdentity opened = platform::FileIdentity::of(path);
        device_ = opened.device;
        inode_ = opened.inode;
        return true;
    } catch (...) {
        return false;
    }
}

// Returns true when the opened file is no longer the one at its path, even if nothing could be
// opened in its place. A file swapped in by renaming has another inode and is noticed; one changed
// in place keeps its inode and is not.
bool UDModule::reopenWhenReplaced() {
    if (!dict_) return false;
    const platform::FileIdentity now = platform::FileIdentity::of(path_);
    if (now.exists && now.device == device_ && now.inode == inode_) return false;
    // Never on into a file that has gone: what is there now, or nothing.
    const std::string path = path_;
    // The copy made above is what open() gets. It takes the path by reference and clears path_
    // itself, so passing path_ would empty the argument before it is used.
    dict_.reset();
    path_.clear();
    if (now.exists) open(path);
    return true;
}

int UDModule::count() {
    reopenWhenReplaced();
    return dict_ ? static_cast<int>(dict_->EntryGroups().GetCount()) : 0;
}

std::optional<std::pair<int, QByteArray>> UDModule::read(int index) {
    // count() may itself reopen or drop the dictionary. In the latter case it returns 0, so no
    // index passes and dict_ is not touched below.
    if (!dict_ || index < 0 || index >= count()) return std::nullopt;
    try {
        const UDEntryGroupInfo_EX group = dict_->GroupAt(static_cast<std::uint32_t>(index));
        auto [code, record] = recordOf(group);
        // The group's kind has no record code, so there is no layout to show it in.
        if (code < 0) return std::nullopt;
        return std::make_pair(code, record);
    } catch (...) {
        return std::nullopt;
    }
}

int UDModule::write(int loc, int code, const QByteArray& record) {
    // A loc of -1 adds an entry and depends on no position, so it goes on into the file that is
    // there now. Any other loc was counted in the old file and could hit a different entry.
    if (reopenWhenReplaced() && loc != -1) return kReplaced;
    if (!dict_) return EJUserDict::kOtherRefusal;
    auto group = groupOf(code, record);
    if (!group) return EJUserDict::kOtherRefusal;
    try {
        if (loc == -1) return dict_->CreateEntry(*group);
        // GetIterator() has to come first: UpdateEntry() is given no position and works on the
        // entry selected here. An update that succeeds reports kCreated as well.
        if (!dict_->GetIterator(static_cast<std::uint32_t>(loc))) return EJUserDict::kOtherRefusal;
        return dict_->UpdateEntry(*group) ? EJUserDict::kCreated : EJUserDict::kOtherRefusal;
    } catch (...) {
        return EJUserDict::kOtherRefusal;
    }
}

int UDModule::remove(int loc) {
    if (reopenWhenReplaced()) return kReplaced;
    // As in write(), the entry is selected first, because EraseEntry() takes no position.
    if (!dict_ || loc < 0 || !dict_->GetIterator(static_cast<std::uint32_t>(loc))) return EJUserDict::kOtherRefusal;
    return dict_->EraseEntry() ? EJUserDict::kCreated : EJUserDict::kOtherRefusal;
}

std::optional<UDEntryGroupInfo_EX> UDModule::groupOf(int code, const QByteArray& record) const {
    // The fields are read at fixed places, so a record shorter than its layout is refused; a size
    // of 0 marks a code without a layout.
    if (record.size() < er::sizeOf(code) || er::sizeOf(code) == 0) return std::nullopt;
    UDEntryGroupInfo_EX g;
    g.kind = kindOf(code);
    switch (code) {
    case er::kNoun:
        g.forms[0] = get(record, er::noun::e_genkei);
        g.forms[1] = get(record, er::noun::e_fukusuukei);
        g.translation = get(record, er::noun::j_yakugo);
        // The noun record carries no reading, so the default is worked out again from the
        // translation on each save.
        g.jposAnswer = readingOf(g.kind, 0, g.translation, {});
        break;
    case er::kVerb: {
        const er::Field forms[] = {er::verb::e_genkei, er::verb::e_kakokei, er::verb::e_kakobunshi,
                                   er::verb::e_sannin, er::verb::e_ingkei};
        for (int i = 0; i < 5; ++i) g.forms[i] = get(record, forms[i]);
        const int jita = er::readInt32(record.constData(), er::verb::e_jita);
        // Values outside 0 to 2 become 0; a record holding 5 is stored as 0.
        g.transitivity = jita >= 0 && jita <= 2 ? jita : 0;
        g.translation = get(record, er::verb::j_yakugo);
        g.jposAnswer = readingOf(g.kind, 0, g.translation, get(record, er::verb::j_yakugokakokei));
        // With transitivity 1 the record's particle is ignored and the group's stays empty.
        if (g.transitivity != 1) g.postposition = get(record, er::verb::j_joshi);
        break;
    }
    case er::kAdjective:
    case er::kPrePhrase:
        // Both classes use the adjective layout; only g.kind, set from the code above, keeps them
        // apart.
        g.forms[0] = get(record, er::adj::e_genkei);
        g.translation = get(record, er::adj::j_yakugo);
        g.jposAnswer = readingOf(g.kind, 0, g.translation, get(record, er::adj::j_motoninaru));
        break;
    case er::kAdverb:
    case er::kConjunctive:
        g.forms[0] = get(record, er::adv::e_genkei);
        g.translation = get(record, er::adv::j_yakugo);
        g.jposAnswer = readingOf(g.kind, 0, g.translation, {});
        break;
    case er::kPreposition:
        g.forms[0] = get(record, er::prepos::e_genkei);
        g.translation = get(record, er::prepos::j_yakugo);
        // The usage is recognised by its display text, so this must be the same text that
        // recordOf() writes; anything else counts as 0.
        g.prepUse = get(record, er::prepos::j_youhou) == sjis(texts_.usageAdverbial) ? 1 : 0;
        g.jposAnswer = readingOf(g.kind, g.prepUse, g.translation, {});
        break;
    }
    return g;
}

std::pair<int, QByteArray> UDModule::recordOf(const UDEntryGroupInfo_EX& g) const {
    const int code = codeOf(g.kind);
    // Starts zero-filled, so a field that is not put below reads as empty.
    QByteArray record(er::sizeOf(code), '\0');
    switch (code) {
    case er::kNoun:
        put(record, er::noun::e_genkei, g.forms[0]);
        put(record, er::noun::e_fukusuukei, g.forms[1]);
        put(record, er::noun::j_yakugo, g.translation);
        break;
    case er::kVerb: {
        // Same order as in groupOf(); if the two lists differed, a read followed by a save would
        // swap the verb's forms.
        const er::Field forms[] = {er::verb::e_genkei, er::verb::e_kakokei, er::verb::e_kakobunshi,
                                   er::verb::e_sannin, er::verb::e_ingkei};
        for (int i = 0; i < 5; ++i) put(record, forms[i], g.forms[i]);
        er::writeInt32(record.data(), er::verb::e_jita, g.transitivity);
        put(record, er::verb::j_yakugo, g.translation);
        // The default reading reads back as "ask for the default", so an entry saved unchanged
        // stays as it was.
        if (g.jposAnswer != readingOf(g.kind, 0, g.translation, {}))
            put(record, er::verb::j_yakugokakokei, g.jposAnswer);
        put(record, er::verb::j_joshi, g.postposition);
        break;
    }
    case er::kAdjective:
    case er::kPrePhrase:
        put(record, er::adj::e_genkei, g.forms[0]);
        put(record, er::adj::j_yakugo, g.translation);
        if (g.jposAnswer != readingOf(g.kind, 0, g.translation, {})) put(record, er::adj::j_motoninaru, g.jposAnswer);
        break;
    case er::kAdverb:
    case er::kConjunctive:
        put(record, er::adv::e_genkei, g.forms[0]);
        put(record, er::adv::j_yakugo, g.translation);
        break;
    case er::kPreposition:
        put(record, er::prepos::e_genkei, g.forms[0]);
        put(record, er::prepos::j_yakugo, g.translation);
        if (g.prepUse) put(record, er::prepos::j_youhou, sjis(texts_.usageAdverbial));
        break;
    // read() takes the -1 as "no such entry".
    default: return {-1, {}};
    }
    return {code, record};
}

// Lists the readings offered for a translation as titles packed into equal slots of one block; the
// number returned says how many slots are filled.
std::pair<int, QByteArray> UDModule::candidates(bool verb, const std::string& translation) const {
    QByteArray block(er::kCandidateBlock, '\0');
    int n = 0;
    auto add = [&](const std::string& title) {
        // The offset uses n before it is raised, so the third title, with n at 2, starts at 2 *
        // kCandidateSlot. Titles beyond kMaxCandidates are dropped and not counted.
        if (n < er::kMaxCandidates) er::setFieldBytes(block.data(), {n++ * er::kCandidateSlot, er::kCandidateSlot}, title);
    };
    const CookTableGrossPOS gross = grossOf(verb ? Kind::kVerb : Kind::kAdjective, 0);
    JPOSMenuQueryType type = 0;
    JPOSMenu menu;
    // An empty translation is not looked up and gives no candidates; one that the menu refuses
    // gives the single line fuseiGobi.
    if (translation.empty() || GetJPOSMenu(&type, &menu, gross, translation) != kCookOK) {
        if (!translation.empty()) add(sjis(texts_.fuseiGobi));
        return {n, block};
    }
    add(sjis(texts_.jidouSuitei));
    // With type 0 the line added above is the only candidate. Empty menu lines take no slot, and
    // strnlen keeps a line that fills its whole buffer from being read past its end.
    if (type != 0)
        for (const auto& line : menu.lines)
            if (line[0]) add(std::string(line, ::strnlen(line, kJPOSMenuLineSize)));
    return {n, block};
}

}  // namespace udmodule
