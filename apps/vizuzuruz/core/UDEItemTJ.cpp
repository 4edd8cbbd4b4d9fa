/*
 * Models the Japanese-to-English entry panes and writes a finished entry as XML nodes for the
 * exchange document. Each pane adds its controls to those of its parent class, and clearItem,
 * setEditMode and checkValue call the parent's version before handling the added ones. checkValue
 * answers 0 or the number of the first failing check; makeXML checks nothing itself, so checkValue
 * has to come first, all the more as it may rewrite the headword. makeXML builds an Entry with a
 * Japanese and an English Language element, whose features are derived from pop-up titles. Those
 * titles are compared with the same string-table texts that filled the pop-ups.
 */
#include "apps/vizuzuruz/core/UDEItemTJ.h"

namespace vizuzuruz {

namespace {

// Both limits count UTF-16 units, as QString::size does, so a character outside the basic plane
// counts as two. The limit itself is allowed: 39 units pass as a word, 40 do not.
constexpr int kMaxWord = 39;
constexpr int kMaxText = 131;

xmlNodePtr child(xmlNodePtr parent, const char* name, const QString& value = {})
{
    const QByteArray utf8 = value.toUtf8();
    // xmlNewTextChild escapes characters such as & and <, which xmlNewChild would leave to the
    // caller; that matters because value may be typed text. An empty value becomes an element
    // without content, not a missing one.
    return xmlNewTextChild(parent, nullptr, BAD_CAST name,
                           value.isEmpty() ? nullptr : BAD_CAST utf8.constData());
}

xmlNodePtr namedChild(xmlNodePtr parent, const char* element, const char* name)
{
    // The plain call is enough here, as the element gets no content.
    xmlNodePtr node = xmlNewChild(parent, nullptr, BAD_CAST element, nullptr);
    xmlNewProp(node, BAD_CAST "Name", BAD_CAST name);
    return node;
}

// A "POS" block with its Base-Form; answers its Features element.
xmlNodePtr block(xmlNodePtr language, const char* posName, const QString& baseForm)
{
    xmlNodePtr pos = namedChild(language, "POS", posName);
    xmlNodePtr inflections = xmlNewChild(pos, nullptr, BAD_CAST "Inflections", nullptr);
    child(inflections, "Base-Form", baseForm);
    return xmlNewChild(pos, nullptr, BAD_CAST "Features", nullptr);
}

bool tooLong(const QString& text, int limit) { return text.size() > limit; }

}  // namespace

// ---- UDEItemTJBase

UDEItemTJBase::UDEItemTJBase(const TJStrings& strings) : s_(strings)
{
    // The tag is the part-of-speech code, not the position, so clearItem can select by code
    // whatever the order of the table.
    for (const auto& pos : kTJPartsOfSpeech)
        tjHinshi.addItem(s_(pos.key), pos.code);
    fill(tjSentoHatsuon, {"JidouSuitei", "Shion", "Boon"});
    // The dash keeps the pop-up from being empty before a translation is typed. As the only item
    // it is also the last one, for which katsuyougo writes nothing.
    tjMotoTango.addItem(QStringLiteral("-"));
    tjMotoTango.selectFirst();
}

// Items are appended without clearing the pop-up first, and no tag is passed, so the code
// recognises these choices by their titles.
void UDEItemTJBase::fill(TJPopUp& popup, std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        popup.addItem(s_(key));
    popup.selectFirst();
}

void UDEItemTJBase::actionTJHinshi()
{
    // The code is posted with 100 added, so code 6 goes out as 106, while the English-to-Japanese
    // panes post their tags unchanged.
    if (notePartOfSpeech)
        notePartOfSpeech(tjHinshi.selectedTag() + 100);
}

// The base-word list is rebuilt and not just reset, because its items come from the translation
// that has been cleared.
void UDEItemTJBase::clearItem(int partOfSpeech)
{
    tjMidashiField.text.clear();
    tjHinshi.selectTag(partOfSpeech);
    tjYakugoField.text.clear();
    tjSentoHatsuon.selectFirst();
    tjMotoTango.removeAll();
    tjMotoTango.addItem(QStringLiteral("-"));
    tjMotoTango.selectFirst();
}

// Pop-ups are switched through enabled but fields through editable. The enabled flag of a field is
// left alone because the action methods use it to show whether an irregular form is wanted.
void UDEItemTJBase::setMode(int mode, std::initializer_list<TJPopUp*> popups, std::initializer_list<TJTextField*> fields)
{
    if (!validMode(mode))
        return;
    for (TJPopUp* popup : popups)
        popup->enabled = mode != 0;
    for (TJTextField* field : fields)
        field->editable = mode != 0;
}

void UDEItemTJBase::setEditMode(int mode)
{
    if (!validMode(mode))
        return;
    const bool open = mode != 0;
    // Only mode 1 opens the headword and the part of speech; any other open mode keeps them fixed
    // and lets the rest be changed.
    tjMidashiField.editable = mode == 1;
    tjHinshi.enabled = mode == 1;
    tjYakugoField.editable = open;
    tjSentoHatsuon.enabled = open;
    tjMotoTango.enabled = open;
}

// The order of the checks is relied on by the subclasses: UDEItemTJVerb takes a 4 to mean that the
// headword has already passed 2 and 3.
int UDEItemTJBase::checkValue()
{
    if (tjMidashiField.text.isEmpty())
        return 2;
    if (tooLong(tjMidashiField.text, kMaxWord))
        return 3;
    if (tjYakugoField.text.isEmpty())
        return 4;
    if (tooLong(tjYakugoField.text, kMaxText))
        return 5;
    // All the base words offered are checked, not just the selected one, so one overlong word in
    // the translation is enough for status 6.
    for (const auto& item : tjMotoTango.items)
        if (tooLong(item.title, kMaxWord))
            return 6;
    return 0;
}

void UDEItemTJBase::makeXML(xmlNodePtr) const {}

void UDEItemTJBase::controlTextDidChange(TJTextField* field)
{
    // The base words are derived from the translation, so the list is made again after each change
    // to it.
    if (field == &tjYakugoField)
        tjFillBaseWords(tjMotoTango, tjYakugoField.text);
}

// Answers the Features element of the Japanese block and hands the Entry out through the last
// parameter, because the caller still has to hang the English Language element on it.
xmlNodePtr UDEItemTJBase::startEntry(xmlNodePtr root, const char* japaneseName, xmlNodePtr* entry) const
{
    *entry = xmlNewChild(root, nullptr, BAD_CAST "Entry", nullptr);
    xmlNodePtr japanese = namedChild(*entry, "Language", "Japanese");
    return block(japanese, japaneseName, tjMidashiField.text);
}

// ---- value codes of the exchange document

namespace {

QString hatsuon(const TJStrings& s, const TJPopUp& popup)
{
    const QString title = popup.selectedTitle();
    // An automatic choice is written as an empty feature. Of the other two, Shion becomes C, and
    // whatever remains becomes V.
    if (title == s("JidouSuitei"))
        return {};
    return title == s("Shion") ? QStringLiteral("C") : QStringLiteral("V");
}

// The base word's position among the words, or nothing for the last one (the default).
QString katsuyougo(const TJPopUp& popup)
{
    // The document counts from 1 and the pop-up from 0: of three words the first gives "1", the
    // second "2" and the third nothing. No selection gives nothing either.
    if (popup.selected < 0 || popup.selected == popup.items.size() - 1)
        return {};
    return QString::number(popup.selected + 1);
}

QString irregular(const TJStrings& s, const TJPopUp& popup, const TJTextField& form)
{
    // A leading slash marks a form that was typed in: "goes" is written as "/goes". The regular
    // choice is written as an empty value, whatever text the field still holds.
    return popup.selectedTitle() == s("Kisokuhenka") ? QString() : u'/' + form.text;
}

QString kakabun(const TJStrings& s, const TJPopUp& popup, const TJTextField& past, const TJTextField& participle)
{
    // One choice governs both forms, which are written together, as in "/went/gone".
    return popup.selectedTitle() == s("Kisokuhenka") ? QString() : u'/' + past.text + u'/' + participle.text;
}

QString hikaku(const TJStrings& s, const TJPopUp& popup, const TJTextField& comparative, const TJTextField& superlative)
{
    // Here the regular choice has a code of its own, ER, where the other inflections leave the
    // value empty. Typed forms come out as "/better/best".
    const QString title = popup.selectedTitle();
    if (title == s("Kisokuhenka"))
        return QStringLiteral("ER");
    if (title == QLatin1String("more / most"))
        return QStringLiteral("M");
    if (title == s("Henkashinai"))
        return QStringLiteral("N");
    return u'/' + comparative.text + u'/' + superlative.text;
}

void feature(const TJStrings& s, xmlNodePtr features, const char* key, const QString& value = {})
{
    // The element's name is itself looked up in the string table, so each of these keys must have
    // a text that is valid as an XML name. The temporary bytes live until the call returns, and
    // libxml2 copies the name.
    child(features, s(key).toUtf8().constData(), value);
}

void emptyFeatures(const TJStrings& s, xmlNodePtr features, std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        feature(s, features, key);
}

}  // namespace

// ---- UDEItemTJNoun

UDEItemTJNoun::UDEItemTJNoun(const TJStrings& strings) : UDEItemTJBase(strings)
{
    fill(tjNounImi, {"JidouSuitei", "Hito", "Basho", "Soshiki", "Mono", "Jikan"});
    fill(tjNounFukusu, {"Kisokuhenka", "Tanfukudoukei", "Tsunenitansukei", "Tsunenifukusukei", "Fukisokuhenka"});
    fill(tjNounKanshi, {"JidouSuitei", "TsuneniThe", "Kanshinashi"});
    fill(tjNounShoyukaku, {"JidouSuitei"});
    // The two possessive endings are literals, not string-table texts, because writeNounBlock
    // compares the title with the same literal.
    tjNounShoyukaku.addItem(QStringLiteral("'s"));
    tjNounShoyukaku.addItem(QStringLiteral("'"));
    tjNounFukusuField.enabled = false;
}

void UDEItemTJNoun::actionTJNounFukusu()
{
    tjNounFukusuField.enabled = showsIrregular(tjNounFukusu);
}

void UDEItemTJNoun::clearItem(int partOfSpeech)
{
    UDEItemTJBase::clearItem(partOfSpeech);
    tjNounImi.selectFirst();
    tjNounFukusu.selectFirst();
    tjNounKanshi.selectFirst();
    tjNounShoyukaku.selectFirst();
    tjNounFukusuField.text.clear();
    // The first choice is the regular plural, so the field for an irregular one is closed to match
    // the reset pop-up.
    tjNounFukusuField.enabled = false;
}

void UDEItemTJNoun::setEditMode(int mode)
{
    UDEItemTJBase::setEditMode(mode);
    setMode(mode, {&tjNounImi, &tjNounFukusu, &tjNounKanshi, &tjNounShoyukaku}, {&tjNounFukusuField});
}

int UDEItemTJNoun::checkValue()
{
    if (int status = UDEItemTJBase::checkValue())
        return status;
    // The irregular plural is checked only while it is chosen; text left in the field after going
    // back to another choice does not block the entry.
    if (showsIrregular(tjNounFukusu)) {
        if (tjNounFukusuField.text.isEmpty())
            return 14;
        if (tooLong(tjNounFukusuField.text, kMaxText))
            return 15;
    }
    return 0;
}

// Writes the English noun for the common, proper and sahen noun panes. properNoun affects only the
// article feature.
void UDEItemTJNoun::writeNounBlock(xmlNodePtr english, bool properNoun) const
{
    xmlNodePtr f = block(english, "noun", tjYakugoField.text);
    feature(s_, f, "TJHATSUON", hatsuon(s_, tjSentoHatsuon));
    feature(s_, f, "TJKATSUYOUGO", katsuyougo(tjMotoTango));
    // Stays empty for the regular plural. The fixed choices become U, O or P, and an irregular
    // plural is written after a slash, as in "/children".
    QString fukusu;
    const QString plural = tjNounFukusu.selectedTitle();
    if (plural == s_("Tanfukudoukei"))
        fukusu = QStringLiteral("U");
    else if (plural == s_("Tsunenitansukei"))
        fukusu = QStringLiteral("O");
    else if (plural == s_("Tsunenifukusukei"))
        fukusu = QStringLiteral("P");
    else if (plural != s_("Kisokuhenka"))
        fukusu = u'/' + tjNounFukusuField.text;
    feature(s_, f, "TJFUKUSUKEI", fukusu);
    const QString possessive = tjNounShoyukaku.selectedTitle();
    feature(s_, f, "TJSHOYUKAKU",
            possessive == s_("JidouSuitei") ? QString()
            : possessive == QLatin1String("'s") ? QStringLiteral("'s") : QStringLiteral("'"));
    const QString article = tjNounKanshi.selectedTitle();
    // An automatic article is left empty for a common noun but becomes the Mu text for a proper
    // noun, as does the choice of no article. TsuneniThe gives THE for both.
    QString kanshi;
    if (article == s_("TsuneniThe"))
        kanshi = QStringLiteral("THE");
    else if (article != s_("JidouSuitei") || properNoun)
        kanshi = s_("Mu");
    feature(s_, f, "TJKANSHI", kanshi);
}

void UDEItemTJNoun::makeXML(xmlNodePtr root) const
{
    xmlNodePtr entry;
    xmlNodePtr f = startEntry(root, "Noun", &entry);
    feature(s_, f, "TJTOUROKU");
    const QString imi = tjNounImi.selectedTitle();
    // The meaning is written as the title shown in the pop-up, not as a code, so the string table
    // also determines the document's content.
    feature(s_, f, "TJIMI", imi == s_("JidouSuitei") ? QString() : imi);
    emptyFeatures(s_, f, {"TJDEMAE", "TJNIMAE"});
    writeNounBlock(namedChild(entry, "Language", "English"), false);
}

// ---- UDEItemTJProperNoun

UDEItemTJProperNoun::UDEItemTJProperNoun(const TJStrings& strings) : UDEItemTJNoun(strings)
{
    fill(tjProperNounImi, {"Sei", "Na", "Chimei", "Kigyou", "Sonota"});
}

void UDEItemTJProperNoun::clearItem(int partOfSpeech)
{
    UDEItemTJNoun::clearItem(partOfSpeech);
    tjProperNounImi.selectFirst();
}

void UDEItemTJProperNoun::setEditMode(int mode)
{
    UDEItemTJNoun::setEditMode(mode);
    setMode(mode, {&tjProperNounImi}, {});
}

void UDEItemTJProperNoun::makeXML(xmlNodePtr root) const
{
    xmlNodePtr entry;
    xmlNodePtr f = startEntry(root, "ProperNoun", &entry);
    feature(s_, f, "TJTOUROKU");
    const QString kind = tjProperNounImi.selectedTitle();
    // The kind decides the meaning: Sei and Na both become Hito, Chimei becomes Basho and Kigyou
    // becomes Soshiki. Sonota leaves it empty. The inherited tjNounImi is not consulted, while the
    // exact kind is still written as TJSHURUI below.
    QString imi;
    if (kind == s_("Sei") || kind == s_("Na"))
        imi = s_("Hito");
    else if (kind == s_("Chimei"))
        imi = s_("Basho");
    else if (kind == s_("Kigyou"))
        imi = s_("Soshiki");
    feature(s_, f, "TJIMI", imi);
    emptyFeatures(s_, f, {"TJDEMAE", "TJNIMAE"});
    feature(s_, f, "TJSHURUI", kind);
    feature(s_, f, "TJSEX");
    writeNounBlock(namedChild(entry, "Language", "English"), true);
}

// ---- UDEItemTJSahenNoun

UDEItemTJSahenNoun::UDEItemTJSahenNoun(const TJStrings& strings) : UDEItemTJNoun(strings)
{
    // The past tense has one pop-up for two fields, the past form and the participle, whereas the
    // other two pop-ups have one field each.
    fill(tjVerb3p, {"Kisokuhenka", "Fukisokuhenka"});
    fill(tjVerbGenzai, {"Kisokuhenka", "Fukisokuhenka"});
    fill(tjVerbKako, {"Kisokuhenka", "Fukisokuhenka"});
    fill(tjVerbSentoHatsuon, {"JidouSuitei", "Shion", "Boon"});
    tjVerbMotoTango.addItem(QStringLiteral("-"));
    tjVerbMotoTango.selectFirst();
    for (TJTextField* f : {&tjVerb3pField, &tjVerbGenzaiField, &tjVerbKakoKeiField, &tjVerbKakoBunshiField})
        f->enabled = false;
}

void UDEItemTJSahenNoun::actionTJVerb3p() { tjVerb3pField.enabled = showsIrregular(tjVerb3p); }
void UDEItemTJSahenNoun::actionTJVerbGenzai() { tjVerbGenzaiField.enabled = showsIrregular(tjVerbGenzai); }
void UDEItemTJSahenNoun::actionTJVerbKako()
{
    // Both past fields open and close together, since kakabun writes them as a pair.
    tjVerbKakoKeiField.enabled = tjVerbKakoBunshiField.enabled = showsIrregular(tjVerbKako);
}

void UDEItemTJSahenNoun::clearItem(int partOfSpeech)
{
    UDEItemTJNoun::clearItem(partOfSpeech);
    tjVerbYakugoField.text.clear();
    tjVerb3p.selectFirst();
    tjVerbGenzai.selectFirst();
    tjVerbKako.selectFirst();
    // Closing the fields goes with the pop-ups above being back on their regular first choice;
    // otherwise a cleared pane would still offer irregular forms.
    for (TJTextField* f : {&tjVerb3pField, &tjVerbGenzaiField, &tjVerbKakoKeiField, &tjVerbKakoBunshiField}) {
        f->text.clear();
        f->enabled = false;
    }
    tjVerbSentoHatsuon.selectFirst();
    tjVerbMotoTango.removeAll();
    tjVerbMotoTango.addItem(QStringLiteral("-"));
    tjVerbMotoTango.selectFirst();
}

void UDEItemTJSahenNoun::setEditMode(int mode)
{
    UDEItemTJNoun::setEditMode(mode);
    // The verb translation stays open in mode 2 like the noun translation.
    setMode(mode, {&tjVerb3p, &tjVerbGenzai, &tjVerbKako, &tjVerbSentoHatsuon, &tjVerbMotoTango},
            {&tjVerbYakugoField, &tjVerb3pField, &tjVerbGenzaiField, &tjVerbKakoKeiField, &tjVerbKakoBunshiField});
}

int UDEItemTJSahenNoun::checkValue()
{
    if (int status = UDEItemTJNoun::checkValue())
        return status;
    if (tjVerbYakugoField.text.isEmpty())
        return 16;
    if (tooLong(tjVerbYakugoField.text, kMaxText))
        return 17;
    // The number given for an empty form is followed by the one for a form that is too long: an
    // empty participle is 24, an overlong one 25. The past pop-up is listed twice because each of
    // its fields has its own pair of numbers.
    struct Form { const TJPopUp& choice; const TJTextField& field; int empty; };
    for (const Form& form : {Form{tjVerb3p, tjVerb3pField, 18}, Form{tjVerbGenzai, tjVerbGenzaiField, 20},
                             Form{tjVerbKako, tjVerbKakoKeiField, 22}, Form{tjVerbKako, tjVerbKakoBunshiField, 24}}) {
        if (!showsIrregular(form.choice))
            continue;
        if (form.field.text.isEmpty())
            return form.empty;
        if (tooLong(form.field.text, kMaxText))
            return form.empty + 1;
    }
    return 0;
}

void UDEItemTJSahenNoun::controlTextDidChange(TJTextField* field)
{
    // The pane has two translations, each with its own list of base words, so a change in one must
    // not refill the other.
    if (field == &tjVerbYakugoField)
        tjFillBaseWords(tjVerbMotoTango, tjVerbYakugoField.text);
    else
        UDEItemTJNoun::controlTextDidChange(field);
}

// Shared with UDEItemTJVerb, so a change here affects the entries of both panes.
void UDEItemTJSahenNoun::writeVerbBlock(xmlNodePtr english) const
{
    xmlNodePtr f = block(english, "verb", tjVerbYakugoField.text);
    feature(s_, f, "TJHATSUON", hatsuon(s_, tjVerbSentoHatsuon));
    feature(s_, f, "TJKATSUYOUGO", katsuyougo(tjVerbMotoTango));
    feature(s_, f, "TJSANTANGEN", irregular(s_, tjVerb3p, tjVerb3pField));
    feature(s_, f, "TJGENZAIBUN", irregular(s_, tjVerbGenzai, tjVerbGenzaiField));
    feature(s_, f, "TJKAKABUN", kakabun(s_, tjVerbKako, tjVerbKakoKeiField, tjVerbKakoBunshiField));
    emptyFeatures(s_, f, {"TJFUKUSHIJI", "TJFUKUSHIHO"});
}

void UDEItemTJSahenNoun::makeXML(xmlNodePtr root) const
{
    xmlNodePtr entry;
    xmlNodePtr f = startEntry(root, "SahenNoun", &entry);
    feature(s_, f, "TJTOUROKU");
    const QString imi = tjNounImi.selectedTitle();
    feature(s_, f, "TJIMI", imi == s_("JidouSuitei") ? QString() : imi);
    emptyFeatures(s_, f, {"TJUKEMI", "TJKANOU", "TJISHISEI", "TJTEIRU", "TJDEMAE", "TJNIMAE", "TJNAGAINEN"});
    // The noun and the verb are two POS blocks under one Language element, so a single entry
    // carries both translations.
    xmlNodePtr english = namedChild(entry, "Language", "English");
    writeNounBlock(english, false);
    writeVerbBlock(english);
}

// ---- UDEItemTJVerb

UDEItemTJVerb::UDEItemTJVerb(const TJStrings& strings) : UDEItemTJSahenNoun(strings)
{
    // The tags 0 to 3 are what checkValue switches on to choose the rule for the headword's
    // ending.
    int tag = 0;
    for (const char* key : {"Godan", "Ichidan", "Kahen", "Sahen"})
        tjVerbKatsuyo.addItem(s_(key), tag++);
    tjVerbKatsuyo.selectFirst();
}

void UDEItemTJVerb::clearItem(int partOfSpeech)
{
    UDEItemTJSahenNoun::clearItem(partOfSpeech);
    tjVerbKatsuyo.selectFirst();
}

void UDEItemTJVerb::setEditMode(int mode)
{
    UDEItemTJSahenNoun::setEditMode(mode);
    setMode(mode, {&tjVerbKatsuyo}, {});
}

int UDEItemTJVerb::checkValue()
{
    // The noun translation is not part of the verb pane, so the inherited chain ends with 4
    // as soon as the headword is valid; the verb translation is checked below instead.
    const int inherited = UDEItemTJSahenNoun::checkValue();
    if (inherited != 0 && inherited != 4)
        return inherited;
    // From here on 4 and 5 refer to the verb translation, while the inherited checks use them for
    // the noun translation.
    if (tjVerbYakugoField.text.isEmpty())
        return 4;
    if (tooLong(tjVerbYakugoField.text, kMaxText))
        return 5;
    const QString& word = tjMidashiField.text;
    const QString last = word.right(1);
    switch (tjVerbKatsuyo.selectedTag()) {
    case 0:
        // An empty text would count as contained, but the inherited check has already refused an
        // empty headword, so last is one character.
        return s_("GodanVerb").contains(last) ? 0 : 7;
    case 1:
        if (!s_("IchidanVerb").contains(last))
            return 8;
        // Looks at the character before the last one: in 食べる, with size 3, mid(1, 1) is べ. A
        // headword of one character has none and is refused with the same status.
        if (word.size() < 2 || !s_("IchidanVerbGokan").contains(word.mid(word.size() - 2, 1)))
            return 9;
        return 0;
    case 2:
        // A headword of exactly two characters has to be the KahenVerbKan text itself. The
        // KahenVerbHira spelling is accepted only as the ending of a longer word, and a single
        // character is refused.
        if (word.size() == 2)
            return word == s_("KahenVerbKan") ? 0 : 10;
        if (word.size() < 3)
            return 10;
        return word.right(2) == s_("KahenVerbKan") || word.right(2) == s_("KahenVerbHira") ? 0 : 10;
    case 3:
        // The ending takes two characters, so at least one must stand before it; the SahenVerb
        // text alone is refused.
        if (word.size() < 3)
            return 11;
        return word.right(2) == s_("SahenVerb") ? 0 : 11;
    default:
        return 0;
    }
}

void UDEItemTJVerb::makeXML(xmlNodePtr root) const
{
    xmlNodePtr entry;
    xmlNodePtr f = startEntry(root, "Verb", &entry);
    feature(s_, f, "TJTOUROKU");
    feature(s_, f, "TJSHURUI", tjVerbKatsuyo.selectedTitle());
    emptyFeatures(s_, f, {"TJUKEMI", "TJKANOU", "TJISHISEI", "TJTEIRU"});
    // Only the verb block is written, although the class also inherits the noun's controls.
    writeVerbBlock(namedChild(entry, "Language", "English"));
}

// ---- UDEItemTJAdjective

UDEItemTJAdjective::UDEItemTJAdjective(const TJStrings& strings) : UDEItemTJBase(strings)
{
    for (TJPopUp* popup : {&tjHikaku, &tjRenyoHikaku}) {
        popup->addItem(s_("Kisokuhenka"));
        // hikaku compares the title with this same literal, so the two must be changed together; a
        // title it does not recognise is written as a pair of typed forms.
        popup->addItem(QStringLiteral("more / most"));
        popup->addItem(s_("Henkashinai"));
        popup->addItem(s_("Fukisokuhenka"));
        popup->selectFirst();
    }
    fill(tjRenyoSentoHatsuon, {"JidouSuitei", "Shion", "Boon"});
    tjRenyoMotoTango.addItem(QStringLiteral("-"));
    tjRenyoMotoTango.selectFirst();
    for (TJTextField* f : {&tjHikakuField, &tjSaijyoField, &tjRenyoHikakuField, &tjRenyoSaijyoField})
        f->enabled = false;
}

void UDEItemTJAdjective::actionTJHikaku()
{
    // The comparative and the superlative are opened together, because hikaku writes both or
    // neither.
    tjHikakuField.enabled = tjSaijyoField.enabled = showsIrregular(tjHikaku);
}

void UDEItemTJAdjective::actionTJRenyoHikaku()
{
    tjRenyoHikakuField.enabled = tjRenyoSaijyoField.enabled = showsIrregular(tjRenyoHikaku);
}

void UDEItemTJAdjective::clearItem(int partOfSpeech)
{
    UDEItemTJBase::clearItem(partOfSpeech);
    tjHikaku.selectFirst();
    tjRenyoYakugoField.text.clear();
    tjRenyoHikaku.selectFirst();
    for (TJTextField* f : {&tjHikakuField, &tjSaijyoField, &tjRenyoHikakuField, &tjRenyoSaijyoField}) {
        f->text.clear();
        // Both comparison pop-ups are back on the regular choice, so none of the four fields for
        // typed forms stays open.
        f->enabled = false;
    }
    tjRenyoSentoHatsuon.selectFirst();
    tjRenyoMotoTango.removeAll();
    tjRenyoMotoTango.addItem(QStringLiteral("-"));
    tjRenyoMotoTango.selectFirst();
}

void UDEItemTJAdjective::setEditMode(int mode)
{
    UDEItemTJBase::setEditMode(mode);
    setMode(mode, {&tjHikaku, &tjRenyoHikaku, &tjRenyoSentoHatsuon, &tjRenyoMotoTango},
            {&tjHikakuField, &tjSaijyoField, &tjRenyoYakugoField, &tjRenyoHikakuField, &tjRenyoSaijyoField});
}

void UDEItemTJAdjective::controlTextDidChange(TJTextField* field)
{
    // The adverbial translation has its own base-word list; the main translation is left to the
    // base class.
    if (field == &tjRenyoYakugoField)
        tjFillBaseWords(tjRenyoMotoTango, tjRenyoYakugoField.text);
    else
        UDEItemTJBase::controlTextDidChange(field);
}

int UDEItemTJAdjective::checkValue()
{
    int status = UDEItemTJBase::checkValue();
    // The ending is tested only when the base checks pass, so 12 always means that headword and
    // translation are otherwise acceptable. A pane that accepts any ending has the 12 dropped and
    // still goes on to the adverbial checks, while another returns with it before them.
    if (status == 0 && tjMidashiField.text.right(1) != s_("IAdjective"))
        status = 12;
    if (status == 12 && acceptsAnyEnding())
        status = 0;
    if (status != 0)
        return status;
    if (!checksAdverbial())
        return 0;
    if (tjRenyoYakugoField.text.isEmpty())
        return 26;
    if (tooLong(tjRenyoYakugoField.text, kMaxText))
        return 27;
    return 0;
}

// Writes the block for the main translation of the adjective, adverb and pre-noun panes. The flag
// adds the Zenchi text to TJSHUSHOKU; for an adverb that feature is written empty.
void UDEItemTJAdjective::writeFirstBlock(xmlNodePtr english, const char* blockName, bool adjective) const
{
    xmlNodePtr f = block(english, blockName, tjYakugoField.text);
    feature(s_, f, "TJHATSUON", hatsuon(s_, tjSentoHatsuon));
    feature(s_, f, "TJKATSUYOUGO", katsuyougo(tjMotoTango));
    feature(s_, f, "TJHIKAKU", hikaku(s_, tjHikaku, tjHikakuField, tjSaijyoField));
    feature(s_, f, "TJSHUSHOKU", adjective ? s_("Zenchi") : QString());
}

void UDEItemTJAdjective::makeXML(xmlNodePtr root) const
{
    xmlNodePtr entry;
    xmlNodePtr f = startEntry(root, partOfSpeech() == 6 ? "Nominal Adjective" : "Adjective", &entry);
    feature(s_, f, "TJTOUROKU");
    // Code 6 changes the Japanese block's name and adds an empty TJSHURUI; the English side is the
    // same for both kinds.
    if (partOfSpeech() == 6)
        feature(s_, f, "TJSHURUI");
    xmlNodePtr english = namedChild(entry, "Language", "English");
    writeFirstBlock(english, "adjective", true);
    // The second English block is the adverbial use of the same headword, with its own
    // translation, base word and comparison.
    xmlNodePtr a = block(english, "adverb", tjRenyoYakugoField.text);
    feature(s_, a, "TJHATSUON", hatsuon(s_, tjRenyoSentoHatsuon));
    feature(s_, a, "TJKATSUYOUGO", katsuyougo(tjRenyoMotoTango));
    feature(s_, a, "TJHIKAKU", hikaku(s_, tjRenyoHikaku, tjRenyoHikakuField, tjRenyoSaijyoField));
    feature(s_, a, "TJSHUSHOKU");
}

// ---- UDEItemTJAdjectiveVerb

int UDEItemTJAdjectiveVerb::checkValue()
{
    const int status = UDEItemTJAdjective::checkValue();
    // Both 0 and 12 lead to the ending check below, because this pane has its own rule. A headword
    // with the plain adjective ending therefore still gets 13 unless it also meets that rule.
    if (status != 0 && status != 12)
        return status;
    const QString last = tjMidashiField.text.right(1);
    // The check edits the headword: the NaAdjVerb ending is replaced by the DaAdjVerb one, so
    // makeXML has to run after it to write the changed form. A second call finds the new ending
    // and answers 0.
    if (last == s_("NaAdjVerb")) {
        tjMidashiField.text.chop(1);
        tjMidashiField.text += s_("DaAdjVerb");
        return 0;
    }
    return last == s_("DaAdjVerb") ? 0 : 13;
}

void UDEItemTJAdjectiveVerb::makeXML(xmlNodePtr root) const { UDEItemTJAdjective::makeXML(root); }

// ---- UDEItemTJAdverb

int UDEItemTJAdverb::checkValue()
{
    const int status = UDEItemTJAdjective::checkValue();
    // An adverb may end in anything, so the adjective's ending status counts as success; other
    // failures are passed on.
    return status == 12 ? 0 : status;
}

void UDEItemTJAdverb::makeXML(xmlNodePtr root) const
{
    xmlNodePtr entry;
    xmlNodePtr f = startEntry(root, "Adverb", &entry);
    feature(s_, f, "TJTOUROKU");
    feature(s_, f, "TJSHURUI");
    writeFirstBlock(namedChild(entry, "Language", "English"), "adverb", false);
}

// ---- UDEItemTJPreNounAdj

UDEItemTJPreNounAdj::UDEItemTJPreNounAdj(const TJStrings& strings) : UDEItemTJAdjective(strings)
{
    fill(tjPreNounAdjHinshi, {"Adj", "TJKANSHI"});
}

void UDEItemTJPreNounAdj::actionTJPreNounAdjHinshi()
{
    // The comparison, the first sound and the base word are used only in the adjective block, so
    // they are hidden when the other choice is selected. Hiding leaves their values in place for a
    // later switch back.
    const bool hide = tjPreNounAdjHinshi.selectedTitle() != s_("Adj");
    for (TJLabel* label : {&tjHikakuLabel, &tjHikakuFieldLabel, &tjSaijyoFieldLabel, &tjSentoHatsuonLabel, &tjMotoTangoLabel})
        label->hidden = hide;
    for (TJPopUp* popup : {&tjHikaku, &tjSentoHatsuon, &tjMotoTango})
        popup->hidden = hide;
    tjHikakuField.hidden = tjSaijyoField.hidden = hide;
}

void UDEItemTJPreNounAdj::clearItem(int partOfSpeech)
{
    UDEItemTJAdjective::clearItem(partOfSpeech);
    tjPreNounAdjHinshi.selectFirst();
}

void UDEItemTJPreNounAdj::setEditMode(int mode)
{
    UDEItemTJAdjective::setEditMode(mode);
    setMode(mode, {&tjPreNounAdjHinshi}, {});
}

int UDEItemTJPreNounAdj::checkValue()
{
    const int status = UDEItemTJAdjective::checkValue();
    // As for adverbs, the adjective ending is not required here.
    return status == 12 ? 0 : status;
}

void UDEItemTJPreNounAdj::makeXML(xmlNodePtr root) const
{
    xmlNodePtr entry;
    xmlNodePtr f = startEntry(root, "Determiner", &entry);
    feature(s_, f, "TJTOUROKU");
    xmlNodePtr english = namedChild(entry, "Language", "English");
    // The other choice gives a det block with empty features, which is why its hidden controls
    // have no effect on the document.
    if (tjPreNounAdjHinshi.selectedTitle() == s_("Adj"))
        writeFirstBlock(english, "adjective", true);
    else
        block(english, "det", tjYakugoField.text);
}

// ---- UDEItemTJSuffix

UDEItemTJSuffix::UDEItemTJSuffix(const TJStrings& strings) : UDEItemTJBase(strings)
{
    fill(tjSuffixFukusu, {"Henkashinai", "Henkasuru"});
    tjSuffixFukusuField.enabled = false;
}

void UDEItemTJSuffix::actionTJSuffixFukusu()
{
    // The typed plural is wanted only for a suffix that changes, which is the second choice, so
    // the field starts closed.
    tjSuffixFukusuField.enabled = tjSuffixFukusu.selectedTitle() == s_("Henkasuru");
}

void UDEItemTJSuffix::clearItem(int partOfSpeech)
{
    UDEItemTJBase::clearItem(partOfSpeech);
    tjSuffixFukusu.selectFirst();
    tjSuffixFukusuField.text.clear();
    tjSuffixFukusuField.enabled = false;
}

void UDEItemTJSuffix::setEditMode(int mode)
{
    UDEItemTJBase::setEditMode(mode);
    setMode(mode, {&tjSuffixFukusu}, {&tjSuffixFukusuField});
}

void UDEItemTJSuffix::makeXML(xmlNodePtr root) const
{
    xmlNodePtr entry;
    xmlNodePtr f = startEntry(root, "Counting Suffix", &entry);
    feature(s_, f, "TJTOUROKU");
    xmlNodePtr q = block(namedChild(entry, "Language", "English"), "quant", tjYakugoField.text);
    // An unchanging suffix leaves the feature empty; otherwise the typed plural follows a slash,
    // as for an irregular noun.
    feature(s_, q, "TJFUKUSUKEI",
            tjSuffixFukusu.selectedTitle() == s_("Henkashinai") ? QString() : u'/' + tjSuffixFukusuField.text);
}

}  // namespace vizuzuruz
