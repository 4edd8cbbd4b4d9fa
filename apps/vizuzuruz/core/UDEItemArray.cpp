/*
 * Keeps the rows of the entry list and answers questions about row n in either translation
 * direction. An English-to-Japanese row holds a copy of its raw record, from which a text is cut
 * and decoded each time it is asked for; a Japanese-to-English row holds ready texts. The
 * accessors go through row(n), and its null for an index out of range becomes their empty answer.
 */
#include "apps/vizuzuruz/core/UDEItemArray.h"

#include "apps/vizuzuruz/core/UDEItemE.h"

namespace vizuzuruz {

namespace er = ejrecord;

namespace {

// The translation field of a record kind.
er::Field yakugoField(int code) {
    switch (code) {
    case er::kNoun: return er::noun::j_yakugo;
    case er::kVerb: return er::verb::j_yakugo;
    case er::kAdjective:
    case er::kPrePhrase: return er::adj::j_yakugo;
    case er::kAdverb:
    case er::kConjunctive: return er::adv::j_yakugo;
    // Codes without a record also end here; translateLoc rules them out through sizeOf first.
    default: return er::prepos::j_yakugo;
    }
}

}  // namespace

const char* ejPartOfSpeechKey(int code) {
    static const char* const keys[] = {"Noun", "Verb", "Adj", "Adv", "Prepos", "Conj", "PreposP"};
    return code >= 0 && code <= 6 ? keys[code] : nullptr;
}

UDEItemArray::UDEItemArray(const TJStrings& strings) : strings_(strings) {}

void UDEItemArray::addData(const char* data, int size, short pos, int loc, bool dirE) {
    Row r;
    r.data = QByteArray(data, size);
    r.pos = pos;
    r.loc = loc;
    r.dir = dirE;
    rows_.append(r);
}

void UDEItemArray::addMidashi(const QString& midashi, const QString& yakugo, short pos, int loc, bool dirE) {
    Row r;
    r.midashi = midashi;
    r.yakugo = yakugo;
    r.pos = pos;
    r.loc = loc;
    r.dir = dirE;
    rows_.append(r);
}

QString UDEItemArray::originalLoc(int n) const {
    const Row* r = row(n);
    if (!r) return {};
    if (!r->dir) return r->midashi;
    if (r->data.size() < er::sizeOf(r->pos) || er::sizeOf(r->pos) == 0) return {};
    // The noun's headword field serves every kind here, which holds only while all the records
    // keep the headword in the same place.
    return ejFromSjis(er::fieldBytes(r->data.constData(), er::noun::e_genkei));
}

QString UDEItemArray::translateLoc(int n) const {
    const Row* r = row(n);
    if (!r) return {};
    if (!r->dir) return r->yakugo;
    if (r->data.size() < er::sizeOf(r->pos) || er::sizeOf(r->pos) == 0) return {};
    return ejFromSjis(er::fieldBytes(r->data.constData(), yakugoField(r->pos)));
}

QString UDEItemArray::posNameLoc(int n) const {
    const Row* r = row(n);
    if (!r) return {};
    const char* key = nullptr;
    // Each direction has its own numbering of parts of speech, so a code means nothing without the
    // row's direction.
    if (r->dir) {
        key = ejPartOfSpeechKey(r->pos);
    } else if (const TJPartOfSpeech* pos = tjPartOfSpeech(r->pos)) {
        key = pos->key;
    }
    return key ? strings_(QString::fromLatin1(key)) : QString();
}

short UDEItemArray::posLoc(int n) const {
    const Row* r = row(n);
    return r ? r->pos : -1;
}

int UDEItemArray::locLoc(int n) const {
    const Row* r = row(n);
    return r ? r->loc : -1;
}

bool UDEItemArray::dirELoc(int n) const {
    const Row* r = row(n);
    return r && r->dir;
}

const char* UDEItemArray::dataLoc(int n) {
    const Row* r = row(n);
    if (!r || !r->dir) return nullptr;
    const int size = er::sizeOf(r->pos);
    if (size == 0) return nullptr;
    scratch_ = r->data.left(size);
    // A row shorter than its record is filled up with zeros, so the full size can be read: 100
    // bytes of a 300-byte record get 200 zeros. The pointer leads into scratch_, which the next
    // call overwrites.
    scratch_.append(QByteArray(size - scratch_.size(), '\0'));
    return scratch_.constData();
}

}  // namespace vizuzuruz
