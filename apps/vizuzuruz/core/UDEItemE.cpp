/*
 * Moves a dictionary entry between its fixed-size record and the controls of an
 * English-to-Japanese pane. showData decodes a record into the text fields and the strings behind
 * them and keeps a copy; typing reaches the strings through controlTextDidChange; makeData checks
 * the strings, not the fields, and encodes them into the caller's record. alertKey turns its
 * negative status into a message key by position, so the two must change together. The verb and
 * adjective panes also post their translation, and the candidates that come back fill a pop-up in
 * which the choice from the kept record is selected again.
 */
#include "apps/vizuzuruz/core/UDEItemE.h"

#include "platform/MacJapanese.h"
#include "platform/MacJapaneseFolding.h"

#include <algorithm>

namespace vizuzuruz {

namespace mj = platform::macjapanese;
using namespace ejrecord;

// A dictionary's words are what the engine looks up: folded as the engine's text is.
QByteArray ejToSjis(const QString& text) { return QByteArray::fromStdString(mj::engineBytes(text.toStdU16String())); }

QString ejFromSjis(std::string_view bytes) { return QString::fromStdString(mj::toUtf8(bytes)); }

// The limit counts encoded bytes, not characters: 127 characters of two bytes each make 254 and
// pass, 128 make 256 and are refused. The longest text accepted, 255 bytes, leaves one byte of 256
// for a closing NUL.
bool limitsEString(const QString& text) { return ejToSjis(text).size() < 256; }

// A form above the visible part is aligned with its top; otherwise the view moves down by just the
// amount the form sticks out below. With y = 100 and h = 200, a form at 40 gives 40, while a form
// at 280 of height 50 ends at 330, 30 past the visible end at 300, and gives 130. A form at 0
// gives nothing, even when it is out of sight.
std::optional<double> moveTopIteOrigin(double y, double h, double fy, double fh) {
    if (fy >= y && y + h >= fy + fh) return std::nullopt;
    const double origin = y > fy ? fy : y + (fy + fh - (y + h));
    if (origin <= 0) return std::nullopt;
    return origin;
}

void fillCandidates(TJPopUp& popup, int count, const char* block, int blockSize, const QString& stored) {
    popup.removeAll();
    // A count past the block would read beyond it: only whole taken inside the block count.
    const int taken = std::clamp(std::min(count, blockSize / kCandidateSlot), 0, kMaxCandidates);
    // The division drops a slot that is only partly there: a count of 5 with a block of 600 bytes
    // takes 600 / 256 = 2 titles. A negative count takes none, and the pop-up stays empty.
    for (int i = 0; i < taken; ++i)
        popup.addItem(ejFromSjis(fieldBytes(block, Field{i * kCandidateSlot, kCandidateSlot})), i);
    if (taken == 0) return;
    // selectTitle is tried only with a stored text; when there is none, or it is not among the new
    // candidates, the first one is chosen.
    if (stored.isEmpty() || !popup.selectTitle(stored)) popup.selectFirst();
}

// ---- base ----

UDEItemEBase::UDEItemEBase(const TJStrings& strings) : s_(strings) {
    // The place in this list becomes the item's tag, and awakeFromNib selects by code(), so the
    // order must follow the record codes.
    fill(partOfSpeech, {"ENoun", "EVerb", "EAdjective", "EAdverb", "EPreposition", "EConjunctive", "EPrePhrase"});
}

void UDEItemEBase::fill(TJPopUp& popup, std::initializer_list<const char*> keys) {
    popup.removeAll();
    int tag = 0;
    for (const char* key : keys) popup.addItem(s_(QString::fromLatin1(key)), tag++);
    popup.selectFirst();
}

// Status -1 is the first key, -2 the second and so on: -3 gives index 2. Status 0 gives index -1
// and so an empty key, as does a status past the list.
QString UDEItemEBase::keyFor(int status, std::initializer_list<const char*> keys) const {
    const int index = -status - 1;
    if (index < 0 || index >= static_cast<int>(keys.size())) return {};
    return QString::fromLatin1(keys.begin()[index]);
}

void UDEItemEBase::awakeFromNib() {
    setEditMode(0);
    originalString.clear();
    translateString.clear();
    // A zeroed record of full size passes the size checks in makeData and in the candidate
    // setters, so a new entry starts from zeros and has no stored choice. It is made here and not
    // in the constructor because the size comes from code(), which is pure virtual in the base.
    record = QByteArray(recordSize(), '\0');
    partOfSpeech.selectTag(code());
}

void UDEItemEBase::selectPartOfSpeech() {
    if (notePartOfSpeech) notePartOfSpeech(partOfSpeech.selectedTag());
}

void UDEItemEBase::setStringToOriginalField(const QString& text) {
    // Every pane keeps its string with the field, so that a headword set from outside (an
    // added word) is what gets stored.
    originalField.text = text;
    originalString = text;
}

// Mode 0 locks the pane, mode 1 opens it for a new entry's headword and part of speech as well,
// and mode 2 opens the translation alone and gives it the focus. Another mode changes nothing,
// which the overriding panes have to repeat for their own controls.
void UDEItemEBase::setEditMode(int mode) {
    switch (mode) {
    case 0:
        originalField.editable = translationField.editable = false;
        partOfSpeech.enabled = false;
        translationIsFirstResponder = false;
        break;
    case 1:
        originalField.editable = translationField.editable = true;
        partOfSpeech.enabled = true;
        translationIsFirstResponder = false;
        break;
    case 2:
        originalField.editable = false;
        partOfSpeech.enabled = false;
        translationField.editable = true;
        translationIsFirstResponder = true;
        break;
    default: break;
    }
}

// Fields are told apart by address, so the argument must be the pane's own field and not a copy of
// it.
void UDEItemEBase::controlTextDidChange(TJTextField* field) {
    if (field == &originalField) originalString = field->text;
    if (field == &translationField) translateString = field->text;
}

// Field and string are set together because makeData reads only the string; a field filled without
// its copy would be shown but not saved.
void UDEItemEBase::showField(TJTextField& field, QString* copy, Field f, const char* rec) {
    field.text = ejFromSjis(fieldBytes(rec, f));
    if (copy) *copy = field.text;
}

// There is no length check here: makeData puts each typed text through limitsEString before it
// comes to this point.
void UDEItemEBase::writeField(char* rec, Field f, const QString& text) { setFieldBytes(rec, f, ejToSjis(text).toStdString()); }

// ---- noun ----

void UDEItemENoun::setEditMode(int mode) {
    UDEItemEBase::setEditMode(mode);
    // The plural stays open in mode 2, where the headword is locked. The range is tested again
    // because the base ignores a wrong mode without reporting it.
    if (mode >= 0 && mode <= 2) inflectionField.editable = mode != 0;
}

void UDEItemENoun::showData(const char* rec) {
    record = QByteArray(rec, noun::kSize);
    partOfSpeech.selectTag(kNoun);
    showField(originalField, &originalString, noun::e_genkei, rec);
    showField(inflectionField, &inflectionString, noun::e_fukusuukei, rec);
    showField(translationField, &translateString, noun::j_yakugo, rec);
}

// The first failing check decides the status, and fields are written as their checks pass, so
// after a negative status rec may be half written and is not to be used. The plural may be empty;
// the headword and the translation may not.
int UDEItemENoun::makeData(char* rec) {
    if (originalString.isEmpty()) return -1;
    if (!limitsEString(originalString)) return -2;
    writeField(rec, noun::e_genkei, originalString);
    if (!limitsEString(inflectionString)) return -3;
    writeField(rec, noun::e_fukusuukei, inflectionString);
    if (translateString.isEmpty()) return -4;
    if (!limitsEString(translateString)) return -5;
    writeField(rec, noun::j_yakugo, translateString);
    return 0;
}

void UDEItemENoun::controlTextDidChange(TJTextField* field) {
    UDEItemEBase::controlTextDidChange(field);
    if (field == &inflectionField) inflectionString = field->text;
}

QString UDEItemENoun::alertKey(int status) const {
    // A plural that is too long is reported with the past tense's text.
    return keyFor(status, {"EOriginalError", "EOriginalLongError", "EVerbPastLongError", "ETranslateError",
                           "ETranslateLongError"});
}

// ---- verb ----

UDEItemEVerb::UDEItemEVerb(const TJStrings& strings) : UDEItemEBase(strings) {
    // The tag of the choice is written into the record as a number, so reordering these keys would
    // change the meaning of stored entries.
    fill(sentencePatternPopup, {"ESentenceTransitive", "ESentenceIntransitive", "ESentenceBoth"});
    // The particle, unlike the sentence pattern, is stored and found again by its title.
    fill(particlePopup, {"EJoshiWo", "EJoshiNi", "EJoshiGa", "EJoshiTo", "EJoshiKara", "EJoshiDe", "EJoshiHe"});
}

void UDEItemEVerb::setEditMode(int mode) {
    UDEItemEBase::setEditMode(mode);
    if (mode < 0 || mode > 2) return;
    const bool on = mode != 0;
    sentencePatternPopup.enabled = jPastPopup.enabled = particlePopup.enabled = on;
    pastField.editable = pastparticipleField.editable = thirdPersonField.editable = ingField.editable = on;
}

void UDEItemEVerb::showData(const char* rec) {
    // The record is kept before the translation is posted below: the handler may answer at once
    // through setYakuKakokei, which reads the stored past form from this copy.
    record = QByteArray(rec, verb::kSize);
    sentencePatternPopup.selectTag(readInt32(rec, verb::e_jita));
    showField(originalField, &originalString, verb::e_genkei, rec);
    showField(pastField, &pastString, verb::e_kakokei, rec);
    showField(pastparticipleField, &pastParticipleString, verb::e_kakobunshi, rec);
    showField(thirdPersonField, &thirdPersonString, verb::e_sannin, rec);
    showField(ingField, &ingString, verb::e_ingkei, rec);
    showField(translationField, &translateString, verb::j_yakugo, rec);
    if (noteTranslation) noteTranslation(kNoteVerbKakokei, translateString);
    const auto joshi = fieldBytes(rec, verb::j_joshi);
    if (!joshi.empty()) particlePopup.selectTitle(ejFromSjis(joshi));
}

int UDEItemEVerb::makeData(char* rec) {
    // Starting from the record last shown carries over the bytes this pane has no control for. The
    // size test keeps a missing copy from being taken for a record.
    if (record.size() == verb::kSize) std::copy(record.cbegin(), record.cend(), rec);
    if (originalString.isEmpty()) return -1;
    if (!limitsEString(originalString)) return -2;
    writeField(rec, verb::e_genkei, originalString);
    writeInt32(rec, verb::e_jita, sentencePatternPopup.selectedTag());
    const std::pair<const QString*, Field> forms[] = {{&pastString, verb::e_kakokei},
                                                      {&pastParticipleString, verb::e_kakobunshi},
                                                      {&thirdPersonString, verb::e_sannin},
                                                      {&ingString, verb::e_ingkei}};
    // Each form has its own status, counted down along the list from -3 for the past to -6 for the
    // ing form. An empty form passes; only its length is checked. The order must match the keys in
    // alertKey.
    int status = -3;
    for (const auto& [text, field] : forms) {
        if (!limitsEString(*text)) return status;
        writeField(rec, field, *text);
        --status;
    }
    if (translateString.isEmpty()) return -7;
    if (!limitsEString(translateString)) return -8;
    writeField(rec, verb::j_yakugo, translateString);
    const QString past = jPastPopup.selectedTitle();
    if (past == s_(QStringLiteral("FuseiGobi"))) return -9;
    // The JidouSuitei choice is stored as an empty field, which setYakuKakokei later reads as no
    // stored choice and answers with the first candidate. The FuseiGobi title is refused above, so
    // it never reaches the record.
    writeField(rec, verb::j_yakugokakokei, past == s_(QStringLiteral("JidouSuitei")) ? QString() : past);
    writeField(rec, verb::j_joshi, particlePopup.selectedTitle());
    return 0;
}

void UDEItemEVerb::controlTextDidChange(TJTextField* field) {
    // The base goes first because it updates translateString, which is posted at the end.
    UDEItemEBase::controlTextDidChange(field);
    if (field == &pastField) pastString = field->text;
    if (field == &pastparticipleField) pastParticipleString = field->text;
    if (field == &thirdPersonField) thirdPersonString = field->text;
    if (field == &ingField) ingString = field->text;
    if (field == &translationField && noteTranslation) noteTranslation(kNoteVerbKakokei, translateString);
}

QString UDEItemEVerb::alertKey(int status) const {
    return keyFor(status, {"EOriginalError", "EOriginalLongError", "EVerbPastLongError", "EVerbPastParticpleLongError",
                           "EVerbThirdPersonLongError", "EVerbIngLongError", "ETranslateError", "ETranslateLongError",
                           "EYakugoKakokeiError"});
}

// The stored form comes from the record last shown, not from the current selection, so each new
// list of candidates falls back to what the entry held. Without a full record the stored form is
// empty.
void UDEItemEVerb::setYakuKakokei(int count, const char* block, int blockSize) {
    fillCandidates(jPastPopup, count, block, blockSize,
                   record.size() == verb::kSize ? ejFromSjis(fieldBytes(record.constData(), verb::j_yakugokakokei))
                                                : QString());
}

// ---- adjective and prepositional phrase ----

void UDEItemEAdjective::showData(const char* rec) {
    // As in the verb pane, the copy has to be in place before the note goes out, since
    // setYakuDoushi reads it. translationNote is virtual, which lets the prepositional phrase pane
    // share this code under its own notification name.
    record = QByteArray(rec, adj::kSize);
    showField(originalField, &originalString, adj::e_genkei, rec);
    showField(translationField, &translateString, adj::j_yakugo, rec);
    // Like the verb pane: the candidates come again and the stored form is selected, so that
    // saving the entry unchanged keeps it.
    if (noteTranslation) noteTranslation(translationNote(), translateString);
}

// Works as in the verb pane, but without inflected forms the translation takes -3 and -4 and a
// refused base verb -5. The numbers match the shorter key list in alertKey.
int UDEItemEAdjective::makeData(char* rec) {
    if (record.size() == adj::kSize) std::copy(record.cbegin(), record.cend(), rec);
    if (originalString.isEmpty()) return -1;
    if (!limitsEString(originalString)) return -2;
    writeField(rec, adj::e_genkei, originalString);
    if (translateString.isEmpty()) return -3;
    if (!limitsEString(translateString)) return -4;
    writeField(rec, adj::j_yakugo, translateString);
    const QString base = jVerbPopup.selectedTitle();
    if (base == s_(QStringLiteral("FuseiGobi"))) return -5;
    writeField(rec, adj::j_motoninaru, base == s_(QStringLiteral("JidouSuitei")) ? QString() : base);
    return 0;
}

void UDEItemEAdjective::controlTextDidChange(TJTextField* field) {
    UDEItemEBase::controlTextDidChange(field);
    if (field == &translationField && noteTranslation) noteTranslation(translationNote(), translateString);
}

QString UDEItemEAdjective::alertKey(int status) const {
    return keyFor(status,
                  {"EOriginalError", "EOriginalLongError", "ETranslateError", "ETranslateLongError", "EYakugoKakokeiError"});
}

void UDEItemEAdjective::setYakuDoushi(int count, const char* block, int blockSize) {
    fillCandidates(jVerbPopup, count, block, blockSize,
                   record.size() == adj::kSize ? ejFromSjis(fieldBytes(record.constData(), adj::j_motoninaru))
                                               : QString());
}

// ---- adverb and conjunctive ----

void UDEItemEAdverb::showData(const char* rec) {
    record = QByteArray(rec, adv::kSize);
    showField(originalField, &originalString, adv::e_genkei, rec);
    showField(translationField, &translateString, adv::j_yakugo, rec);
}

int UDEItemEAdverb::makeData(char* rec) {
    // The conjunctive pane inherits this method, so both kinds rely on the adverb layout and its
    // size.
    if (record.size() == adv::kSize) std::copy(record.cbegin(), record.cend(), rec);
    if (originalString.isEmpty()) return -1;
    if (!limitsEString(originalString)) return -2;
    writeField(rec, adv::e_genkei, originalString);
    if (translateString.isEmpty()) return -3;
    if (!limitsEString(translateString)) return -4;
    writeField(rec, adv::j_yakugo, translateString);
    return 0;
}

QString UDEItemEAdverb::alertKey(int status) const {
    return keyFor(status, {"EOriginalError", "EOriginalLongError", "ETranslateError", "ETranslateLongError"});
}

// ---- preposition ----

UDEItemEPreposition::UDEItemEPreposition(const TJStrings& strings) : UDEItemEBase(strings) {
    // The usage is stored as the title itself, so showData finds it again only while the string
    // table gives the same text.
    fill(usingPopup, {"EUsageAdjectival", "EUsageAdverbial"});
}

void UDEItemEPreposition::showData(const char* rec) {
    record = QByteArray(rec, prepos::kSize);
    showField(originalField, &originalString, prepos::e_genkei, rec);
    showField(translationField, &translateString, prepos::j_yakugo, rec);
    // The usage is shown as stored, so that saving the entry unchanged keeps it.
    const auto usage = fieldBytes(rec, prepos::j_youhou);
    // An empty usage leaves the pop-up's selection as it is.
    if (!usage.empty()) usingPopup.selectTitle(ejFromSjis(usage));
}

int UDEItemEPreposition::makeData(char* rec) {
    if (record.size() == prepos::kSize) std::copy(record.cbegin(), record.cend(), rec);
    if (originalString.isEmpty()) return -1;
    if (!limitsEString(originalString)) return -2;
    writeField(rec, prepos::e_genkei, originalString);
    writeField(rec, prepos::j_youhou, usingPopup.selectedTitle());
    if (translateString.isEmpty()) return -3;
    if (!limitsEString(translateString)) return -4;
    writeField(rec, prepos::j_yakugo, translateString);
    return 0;
}

QString UDEItemEPreposition::alertKey(int status) const {
    return keyFor(status, {"EOriginalError", "EOriginalLongError", "ETranslateError", "ETranslateLongError"});
}

}  // namespace vizuzuruz
