/*
 * Moves a dictionary entry between three forms: the editor panes, a row of 20 text columns, and
 * exchange XML. columnsOf() maps columns to controls, and getParam() and setRow() both walk it, so
 * reading and filling a pane agree. Export loads the store's rows one after another into the panes
 * and lets the panes write the XML. Import does not fill the panes: SAX callbacks build a row in
 * ImportState by column number and add it when its Entry ends. Parts of speech and most choices
 * are stored as the texts that strings returns, so labels are compared as text throughout.
 */
#include "apps/vizuzuruz/core/UDETJController.h"

#include <QFile>
#include <QSaveFile>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace vizuzuruz {

// The result only points into this row's strings: it is valid while the row exists and its columns
// are unchanged.
JE_PARAM JERow::param() const
{
    JE_PARAM p;
    for (int i = 0; i < 20; ++i)
        p.field[i] = column[i].c_str();
    return p;
}

// Copies the texts, so the row does not depend on the source's pointers; a null field becomes an
// empty string.
JERow JERow::from(const JE_PARAM& param)
{
    JERow row;
    for (int i = 0; i < 20; ++i)
        row.column[i] = param.field[i] ? param.field[i] : "";
    return row;
}

// The limit counts bytes. With "a" followed by two 3-byte kana, a limit of 4 falls on a lead byte
// and keeps "a" and one kana, while a limit of 3 falls inside the first kana and steps back to "a"
// alone.
std::string tjCutUtf8(const std::string& text, std::size_t max)
{
    if (text.size() <= max)
        return text;
    std::size_t end = max;
    // Step back over continuation bytes so that the cut falls before a character's lead byte.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

namespace {

constexpr int S(int n) { return JE_PARAM::str(n); }

// Ties one row column to the control that shows it. The kind decides which pointers are set: Text
// and Form have a field, Choice and Base a pop-up, and Base also the translation it depends on.
struct Column {
    enum Kind { Text, Choice, Form, Base } kind;
    int index;
    TJTextField* field = nullptr;
    TJPopUp* popup = nullptr;
    int condition = 0;              // Form: the choice column that must hold the key's label
    const char* conditionKey = nullptr;
    TJTextField* translation = nullptr;  // Base: the translation whose words it lists
};

Column text(int index, TJTextField& f) { return {Column::Text, index, &f}; }
Column choice(int index, TJPopUp& p) { return {Column::Choice, index, nullptr, &p}; }
// A Form column counts only while its choice column holds the label of the key, which is the
// irregular one unless the caller names another.
Column form(int index, TJTextField& f, int condition, const char* key = "Fukisokuhenka")
{
    return {Column::Form, index, &f, nullptr, condition, key};
}
Column base(int index, TJPopUp& p, TJTextField& translation)
{
    return {Column::Base, index, nullptr, &p, 0, nullptr, &translation};
}

void adjectiveColumns(std::vector<Column>& c, UDEItemTJAdjective& e)
{
    c.insert(c.end(), {text(JE_PARAM::kTrn, e.tjYakugoField), choice(S(1), e.tjHikaku), form(S(2), e.tjHikakuField, S(1)),
                       form(S(3), e.tjSaijyoField, S(1)), choice(S(4), e.tjSentoHatsuon),
                       base(S(5), e.tjMotoTango, e.tjYakugoField)});
}

// The meaning pop-up is passed in because the proper noun has its own, while the other columns
// come from the shared noun part.
void nounColumns(std::vector<Column>& c, UDEItemTJNoun& e, TJPopUp& imi)
{
    c.insert(c.end(), {text(JE_PARAM::kTrn, e.tjYakugoField), choice(S(1), imi), choice(S(2), e.tjNounFukusu),
                       form(S(3), e.tjNounFukusuField, S(2)), choice(S(4), e.tjNounKanshi),
                       choice(S(5), e.tjNounShoyukaku), choice(S(6), e.tjSentoHatsuon),
                       base(S(7), e.tjMotoTango, e.tjYakugoField)});
}

// The order within a list matters. A Choice stands before the Forms that test it, because
// getParam() looks at the row it is still filling, and a translation stands before its Base,
// because setRow() builds the word list from the field's new text. An unknown code gives an empty
// list.
std::vector<Column> columnsOf(UDETJController& c, int code)
{
    std::vector<Column> cols;
    switch (code) {
    case 1: nounColumns(cols, c.tjNoun, c.tjNoun.tjNounImi); break;
    case 2: nounColumns(cols, c.tjProperNoun, c.tjProperNoun.tjProperNounImi); break;
    // A row of this kind holds two blocks: the noun's columns up to S(7), then the verb's from
    // S(8) to S(17), with a translation and a base word of its own.
    case 3: {
        auto& e = c.tjSahenNoun;
        nounColumns(cols, e, e.tjNounImi);
        cols.insert(cols.end(), {text(S(8), e.tjVerbYakugoField), choice(S(9), e.tjVerb3p),
                                 form(S(10), e.tjVerb3pField, S(9)), choice(S(11), e.tjVerbGenzai),
                                 form(S(12), e.tjVerbGenzaiField, S(11)), choice(S(13), e.tjVerbKako),
                                 form(S(14), e.tjVerbKakoKeiField, S(13)), form(S(15), e.tjVerbKakoBunshiField, S(13)),
                                 choice(S(16), e.tjVerbSentoHatsuon), base(S(17), e.tjVerbMotoTango, e.tjVerbYakugoField)});
        break;
    }
    // The choice in S(6) governs two forms, S(7) and S(8).
    case 4: {
        auto& e = c.tjVerb;
        cols = {text(JE_PARAM::kTrn, e.tjVerbYakugoField), choice(S(1), e.tjVerbKatsuyo), choice(S(2), e.tjVerb3p),
                form(S(3), e.tjVerb3pField, S(2)), choice(S(4), e.tjVerbGenzai), form(S(5), e.tjVerbGenzaiField, S(4)),
                choice(S(6), e.tjVerbKako), form(S(7), e.tjVerbKakoKeiField, S(6)),
                form(S(8), e.tjVerbKakoBunshiField, S(6)), choice(S(9), e.tjVerbSentoHatsuon),
                base(S(10), e.tjVerbMotoTango, e.tjVerbYakugoField)};
        break;
    }
    // Both kinds use the same layout, so the pane of code 6 is handled through its base class.
    // S(6) to S(11) hold the second block, which has its own translation, comparison and base
    // word.
    case 5:
    case 6: {
        UDEItemTJAdjective& e = code == 5 ? c.tjAdjective : static_cast<UDEItemTJAdjective&>(c.tjAdjectiveVerb);
        adjectiveColumns(cols, e);
        cols.insert(cols.end(), {text(S(6), e.tjRenyoYakugoField), choice(S(7), e.tjRenyoHikaku),
                                 form(S(8), e.tjRenyoHikakuField, S(7)), form(S(9), e.tjRenyoSaijyoField, S(7)),
                                 choice(S(10), e.tjRenyoSentoHatsuon),
                                 base(S(11), e.tjRenyoMotoTango, e.tjRenyoYakugoField)});
        break;
    }
    case 7: adjectiveColumns(cols, c.tjAdverb); break;
    case 9:
        adjectiveColumns(cols, c.tjPreNounAdj);
        cols.push_back(choice(S(6), c.tjPreNounAdj.tjPreNounAdjHinshi));
        break;
    // The suffix has no base word, and its form depends on a different label than the other forms
    // do.
    case 13:
        cols = {text(JE_PARAM::kTrn, c.tjSuffix.tjYakugoField), choice(S(1), c.tjSuffix.tjSuffixFukusu),
                form(S(2), c.tjSuffix.tjSuffixFukusuField, S(1), "Henkasuru")};
        break;
    default: break;
    }
    return cols;
}

}  // namespace

UDETJController::UDETJController(const TJStrings& s)
    : strings(s), tjNoun(s), tjProperNoun(s), tjSahenNoun(s), tjVerb(s), tjAdjective(s), tjAdjectiveVerb(s),
      tjAdverb(s), tjPreNounAdj(s), tjSuffix(s)
{
}

// Accepts a code or a tag, which is the code plus 100: 4 and 104 both give tjVerb. A number
// without a pane gives null, which callers must check.
UDEItemTJBase* UDETJController::editorFor(int codeOrTag)
{
    switch (codeOrTag >= 100 ? codeOrTag - 100 : codeOrTag) {
    case 1: return &tjNoun;
    case 2: return &tjProperNoun;
    case 3: return &tjSahenNoun;
    case 4: return &tjVerb;
    case 5: return &tjAdjective;
    case 6: return &tjAdjectiveVerb;
    case 7: return &tjAdverb;
    case 9: return &tjPreNounAdj;
    case 13: return &tjSuffix;
    default: return nullptr;
    }
}

QString UDETJController::posLabel(int code) const
{
    const TJPartOfSpeech* pos = tjPartOfSpeech(code);
    return pos ? strings(pos->key) : QString();
}

// Compares with the labels that strings gives now, so a row stored with other label texts is not
// recognised. 0 stands for no match.
int UDETJController::codeOfLabel(const QString& label) const
{
    for (const auto& pos : kTJPartsOfSpeech)
        if (strings(pos.key) == label)
            return pos.code;
    return 0;
}

// The row is cleared first, so when currentTag names no pane the caller gets an empty row rather
// than the previous one, and nothing is written to root.
void UDETJController::getParam(JERow& row, xmlNodePtr root)
{
    row = JERow();
    if (currentTag < 100)
        return;
    UDEItemTJBase* editor = editorFor(currentTag);
    if (!editor)
        return;
    const int code = currentTag - 100;
    row.column[JE_PARAM::kPos] = posLabel(code).toStdString();
    row.column[JE_PARAM::kSrc] = editor->tjMidashiField.text.toStdString();
    for (const Column& c : columnsOf(*this, code)) {
        std::string& value = row.column[c.index];
        switch (c.kind) {
        case Column::Text: value = c.field->text.toStdString(); break;
        case Column::Choice: value = c.popup->selectedTitle().toStdString(); break;
        // A field may still hold text from an earlier choice. It is stored only when the choice
        // column, filled earlier in this loop, holds the matching label; otherwise the column
        // stays empty.
        case Column::Form:
            if (row.column[c.condition] == strings(c.conditionKey).toStdString())
                value = c.field->text.toStdString();
            break;
        // Without a word in the translation the pop-up's title belongs to no current word, so the
        // column stays empty.
        case Column::Base:
            if (countSeparateYakugo(c.translation->text) != 0)
                value = c.popup->selectedTitle().toStdString();
            break;
        }
    }
    if (root)
        editor->makeXML(root);
}

// Overwrites the pane of that code. Form fields are filled whatever their choice says, because
// getParam() applies that condition when reading back.
void UDETJController::setRow(int code, const JE_PARAM& row)
{
    UDEItemTJBase* editor = editorFor(code);
    if (!editor)
        return;
    auto value = [&](int i) { return QString::fromUtf8(row.field[i] ? row.field[i] : ""); };
    editor->tjMidashiField.text = value(JE_PARAM::kSrc);
    editor->tjHinshi.selectTag(code);
    for (const Column& c : columnsOf(*this, code)) {
        switch (c.kind) {
        case Column::Text:
        case Column::Form: c.field->text = value(c.index); break;
        case Column::Choice: c.popup->selectTitle(value(c.index)); break;
        // The pop-up must be filled from the translation first, since the stored word can be
        // selected only among its items.
        case Column::Base:
            separateYakugo(c.translation->text, *c.popup);
            c.popup->selectTitle(value(c.index));
            break;
        }
    }
    // Run last, when the pop-up already holds the row's choice.
    if (code == 9)
        tjPreNounAdj.actionTJPreNounAdjHinshi();
}

// A result of 0 has two meanings, which rowRead separates: false when no row came, true when a row
// came whose part of speech is unknown. A loop must stop on the first and go on after the second.
int UDETJController::readJtoEData(bool* rowRead)
{
    JE_PARAM row;
    const bool read = jeUserSql && jeUserSql->procGetItem(row);
    if (rowRead)
        *rowRead = read;
    if (!read)
        return 0;
    const int code = codeOfLabel(QString::fromUtf8(row.field[JE_PARAM::kPos] ? row.field[JE_PARAM::kPos] : ""));
    if (code == 0)
        return 0;
    setRow(code, row);
    return code;
}

// Each readable row passes through the panes, so what they showed before is replaced. The entry
// count is taken before the file is written; only written tells whether the file exists with that
// content.
TJExportResult UDETJController::procExport(const QString& path)
{
    TJExportResult result;
    xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
    xmlNodePtr root = xmlNewNode(nullptr, BAD_CAST "DictEntryExportData");
    xmlDocSetRootElement(doc, root);
    xmlNewProp(root, BAD_CAST "version", BAD_CAST "2.0JE");
    // Without a store, or when the query cannot be started, the document still gets written with
    // an empty root.
    if (jeUserSql && jeUserSql->makeGetItem()) {
        for (;;) {
            bool read = false;
            const int code = readJtoEData(&read);
            if (!read)
                break;
            if (code == 0) {
                ++result.skipped;
                continue;
            }
            // The pointer is used without a check: a part of speech added to kTJPartsOfSpeech
            // needs a pane in editorFor() as well.
            editorFor(code)->makeXML(root);
            ++result.entries;
        }
        jeUserSql->clearGetItem();
    }
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc, &text, &size, "UTF-8");
    xmlFreeDoc(doc);
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves an existing file as it was.
    QSaveFile file(path);
    if (text && file.open(QIODevice::WriteOnly)) {
        file.write(reinterpret_cast<const char*>(text), size);
        result.written = file.commit();
    }
    // libxml2 allocated this buffer, so it must be released with xmlFree, after the file has taken
    // the bytes.
    xmlFree(text);
    return result;
}

// ---- the reader

namespace {

// In bytes of UTF-8, not characters: of a text in 3-byte kana, 66 characters (198 bytes) remain.
constexpr std::size_t kMaxValue = 200;

// The reader's state while one document is parsed.
struct ImportState {
    UDETJController* controller;
    TJImportResult result;
    JERow row;
    // True from the start, so a POS that comes before any Language element is taken as the
    // Japanese one.
    bool langParse = true;
    // The entry's kind, set by its Japanese POS and kept until the Entry ends, as the English
    // blocks are interpreted by it.
    int posParse = 0;
    // The English block inside the entry; cleared at the end of a POS element.
    int subPosParse = 0;
    bool baseParse = false;
    QString feature;      // the read feature element the text belongs to (its key), or empty
    std::string value;    // the text of the current element, joined from its pieces
    bool collecting = false;
    // TJKATSUYOUGO of each base-word column, to be resolved against its block's translation.
    std::array<std::string, 20> basePosition;
    std::array<bool, 20> baseSeen{};

    QString label(const char* key) const { return controller->strings(key); }
    std::string labelStd(const char* key) const { return label(key).toStdString(); }
    // The import writes row columns through here, so the byte limit holds for labels and document
    // texts alike.
    void set(int index, const std::string& v) { row.column[index] = tjCutUtf8(v, kMaxValue); }
    bool known() const { return tjPartOfSpeech(posParse) != nullptr; }
    // Kinds 3, 5 and 6 have a second English block with its own columns. These two tests tell
    // which block the current element belongs to.
    bool verbBlock() const { return posParse == 3 && subPosParse == 4; }
    bool adverbBlock() const { return (posParse == 5 || posParse == 6) && subPosParse == 7; }
};

// These are keys into strings, not element names: an element is recognised when its name equals
// the text strings returns for the key.
const char* const kReadFeatures[] = {"TJHATSUON", "TJKATSUYOUGO", "TJFUKUSUKEI", "TJSHOYUKAKU", "TJKANSHI",
                                     "TJSANTANGEN", "TJGENZAIBUN", "TJKAKABUN", "TJHIKAKU"};

// SAX passes names and values in alternation, ended by null, or no array at all when the element
// has no attributes. A missing attribute gives a null string.
QString attribute(const xmlChar** atts, const char* name)
{
    for (int i = 0; atts && atts[i]; i += 2)
        if (std::strcmp(reinterpret_cast<const char*>(atts[i]), name) == 0 && atts[i + 1])
            return QString::fromUtf8(reinterpret_cast<const char*>(atts[i + 1]));
    return {};
}

// The base-word column of the English block being read, or 0.
int baseColumn(const ImportState& st)
{
    // For kind 3 the noun block gives S(7) and the verb block S(17). Kind 13 has no base word and
    // gives 0.
    const int pos = st.posParse;
    if (pos == 1 || pos == 2 || pos == 3)
        return S(st.verbBlock() ? 17 : 7);
    if (pos == 4)
        return S(10);
    if (pos == 5 || pos == 6 || pos == 7 || pos == 9)
        return S(st.adverbBlock() ? 11 : 5);
    return 0;
}

// The first item's title of the pop-ups whose columns get starting values.
void startingValues(ImportState& st)
{
    // Runs as soon as the kind is known, before the features are read, so a feature replaces its
    // starting value and a choice the document leaves out keeps the pop-up's first title.
    UDETJController& c = *st.controller;
    auto first = [&](int n, const TJPopUp& p) { st.set(S(n), p.firstTitle().toStdString()); };
    switch (st.posParse) {
    case 1:
    case 2:
    case 3:
        first(1, st.posParse == 2 ? c.tjProperNoun.tjProperNounImi : c.tjNoun.tjNounImi);
        first(2, c.tjNoun.tjNounFukusu);
        first(4, c.tjNoun.tjNounKanshi);
        first(5, c.tjNoun.tjNounShoyukaku);
        first(6, c.tjNoun.tjSentoHatsuon);
        if (st.posParse == 3) {
            first(9, c.tjSahenNoun.tjVerb3p);
            first(11, c.tjSahenNoun.tjVerbGenzai);
            first(13, c.tjSahenNoun.tjVerbKako);
            first(16, c.tjSahenNoun.tjVerbSentoHatsuon);
        }
        break;
    case 4:
        first(1, c.tjVerb.tjVerbKatsuyo);
        first(2, c.tjVerb.tjVerb3p);
        first(4, c.tjVerb.tjVerbGenzai);
        first(6, c.tjVerb.tjVerbKako);
        first(9, c.tjVerb.tjVerbSentoHatsuon);
        break;
    case 5:
    case 6:
    case 7:
    case 9:
        // Kinds 7 and 9 take their first titles from the adjective's pop-ups too; only the columns
        // added below depend on the kind.
        first(1, c.tjAdjective.tjHikaku);
        first(4, c.tjAdjective.tjSentoHatsuon);
        if (st.posParse == 5 || st.posParse == 6) {
            first(7, c.tjAdjective.tjRenyoHikaku);
            first(10, c.tjAdjective.tjRenyoSentoHatsuon);
        }
        if (st.posParse == 9)
            first(6, c.tjPreNounAdj.tjPreNounAdjHinshi);
        break;
    case 13: first(1, c.tjSuffix.tjSuffixFukusu); break;
    default: break;
    }
}

void startElement(void* user, const xmlChar* rawName, const xmlChar** atts)
{
    auto& st = *static_cast<ImportState*>(user);
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(rawName));
    // Any new tag drops the text gathered so far, so text standing before a child element is not
    // carried into that child's value.
    st.value.clear();
    st.collecting = false;
    if (name == QLatin1String("POS")) {
        const QString posName = attribute(atts, "Name");
        // The Japanese POS decides the entry's kind; an English one only selects the block, so it
        // must come after it.
        if (st.langParse) {
            for (const auto& pos : kTJPartsOfSpeech)
                if (posName == QLatin1String(pos.xmlName)) {
                    st.posParse = pos.code;
                    st.set(JE_PARAM::kPos, st.labelStd(pos.key));
                    startingValues(st);
                }
        } else if (posName == QLatin1String("noun")) {
            st.subPosParse = 1;
        } else if (posName == QLatin1String("verb")) {
            st.subPosParse = 4;
        } else if (posName == QLatin1String("adverb")) {
            st.subPosParse = 7;
        } else if (posName == QLatin1String("det")) {
            st.set(S(6), st.labelStd("TJKANSHI"));
        }
        // Every block with a base word gets one, the last word unless TJKATSUYOUGO says otherwise.
        if (!st.langParse && st.known() && posName != QLatin1String("det") && posName != QLatin1String("quant"))
            if (const int column = baseColumn(st))
                st.baseSeen[column] = true;
    } else if (name == QLatin1String("Language")) {
        // Any other name, or none, counts as the English side.
        st.langParse = attribute(atts, "Name") == QLatin1String("Japanese");
    } else if (name == QLatin1String("Base-Form")) {
        st.baseParse = true;
        st.collecting = true;
    } else {
        for (const char* key : kReadFeatures)
            if (name == st.label(key)) {
                st.feature = QString::fromLatin1(key);
                st.collecting = true;
            }
    }
}

void characters(void* user, const xmlChar* text, int length)
{
    // Raw bytes are joined and converted later, so a multi-byte character split between two pieces
    // stays whole.
    auto& st = *static_cast<ImportState*>(user);
    // The parser may hand one value over in several pieces (around entity references, at
    // buffer ends): they are joined.
    if (st.collecting)
        st.value.append(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
}

// "/" A "/" B into A and B; without a second "/", A is the rest and B empty.
std::pair<std::string, std::string> splitPair(const std::string& v)
{
    // The value must begin with a slash, which the callers check; the search starts behind it.
    // "/went/gone" gives "went" and "gone", "/went" gives "went" and an empty text.
    const auto slash = v.find('/', 1);
    if (slash == std::string::npos)
        return {v.substr(1), {}};
    return {v.substr(1, slash - 1), v.substr(slash + 1)};
}

// The same element carries the headword on the Japanese side and a translation on the English
// side, where the block decides the column.
void applyBaseForm(ImportState& st, const std::string& v)
{
    if (st.langParse) {
        st.set(JE_PARAM::kSrc, v);
        return;
    }
    if (st.verbBlock())
        st.set(S(8), v);
    else if (st.adverbBlock())
        st.set(S(6), v);
    else
        st.set(JE_PARAM::kTrn, v);
}

// Translates one document value into the labels and columns the panes use. A value that matches no
// case changes nothing, so the starting value stays.
void applyFeature(ImportState& st, const QString& key, const std::string& v)
{
    const int pos = st.posParse;
    const bool noun = pos == 1 || pos == 2 || pos == 3;
    const bool adjective = pos == 5 || pos == 6 || pos == 7 || pos == 9;
    // An irregular form begins with a slash: for a noun's plural, "/mice" puts the irregular label
    // into S(2) and "mice" into S(3). The label is needed as well, because getParam() reads the
    // form only under it.
    auto irregularInto = [&](int choice, int formColumn) {
        if (!v.empty() && v[0] == '/') {
            st.set(S(choice), st.labelStd("Fukisokuhenka"));
            st.set(S(formColumn), v.substr(1));
        }
    };
    if (key == QLatin1String("TJHATSUON")) {
        // 0 marks a kind without this column, and the value is then ignored.
        int column = noun ? (st.verbBlock() ? 16 : 6) : pos == 4 ? 9 : adjective ? (st.adverbBlock() ? 10 : 4) : 0;
        if (column && v == "C")
            st.set(S(column), st.labelStd("Shion"));
        else if (column && v == "V")
            st.set(S(column), st.labelStd("Boon"));
    } else if (key == QLatin1String("TJKATSUYOUGO")) {
        // Only the position is kept here; it becomes a word when the Entry ends and its block's
        // translation is complete.
        if (const int column = baseColumn(st))
            st.basePosition[column] = v;
    } else if (key == QLatin1String("TJFUKUSUKEI")) {
        if (noun) {
            if (v == "U")
                st.set(S(2), st.labelStd("Tanfukudoukei"));
            else if (v == "O")
                st.set(S(2), st.labelStd("Tsunenitansukei"));
            else if (v == "P")
                st.set(S(2), st.labelStd("Tsunenifukusukei"));
            else
                irregularInto(2, 3);
        } else if (pos == 13 && !v.empty() && v[0] == '/') {
            // The suffix form is tied to this label in columnsOf(), so it cannot share
            // irregularInto(), which sets another one.
            st.set(S(1), st.labelStd("Henkasuru"));
            st.set(S(2), v.substr(1));
        }
    } else if (key == QLatin1String("TJSHOYUKAKU")) {
        if (noun && (v == "'s" || v == "'"))
            st.set(S(5), v);
    } else if (key == QLatin1String("TJKANSHI")) {
        if (noun && v == "THE")
            st.set(S(4), st.labelStd("TsuneniThe"));
        else if (noun && v == st.labelStd("Mu"))
            st.set(S(4), st.labelStd("Kanshinashi"));
    } else if (key == QLatin1String("TJSANTANGEN")) {
        // The same feature lands in different columns because the verb columns of kind 3 follow
        // its noun columns.
        if (pos == 3)
            irregularInto(9, 10);
        else if (pos == 4)
            irregularInto(2, 3);
    } else if (key == QLatin1String("TJGENZAIBUN")) {
        if (pos == 3)
            irregularInto(11, 12);
        else if (pos == 4)
            irregularInto(4, 5);
    } else if (key == QLatin1String("TJKAKABUN")) {
        // The choice is followed by its two forms: for kind 4, "/went/gone" sets S(6) to the
        // irregular label, S(7) to "went" and S(8) to "gone".
        const int first = pos == 3 ? 13 : pos == 4 ? 6 : 0;
        if (first && !v.empty() && v[0] == '/') {
            const auto [past, participle] = splitPair(v);
            st.set(S(first), st.labelStd("Fukisokuhenka"));
            st.set(S(first + 1), past);
            st.set(S(first + 2), participle);
        }
    } else if (key == QLatin1String("TJHIKAKU")) {
        if (!adjective)
            return;
        const int first = st.adverbBlock() ? 7 : 1;
        if (v == "M") {
            // This title is stored literally, not looked up through strings.
            st.set(S(first), "more / most");
        } else if (v == "N") {
            st.set(S(first), st.labelStd("Henkashinai"));
        } else if (!v.empty() && v[0] == '/') {
            const auto [comparative, superlative] = splitPair(v);
            st.set(S(first), st.labelStd("Fukisokuhenka"));
            st.set(S(first + 1), comparative);
            st.set(S(first + 2), superlative);
        }
    }
}

// A base-word column holds one word of its block's translation: the word at the position the
// document gives among the listed words, or the last word when it gives none.
void resolveBaseWords(ImportState& st)
{
    // Pairs each base-word column with the translation it draws from. Columns are shared between
    // kinds, so only those marked in baseSeen are touched; S(5), for instance, means something
    // else in a noun row.
    struct Block { int base, translation; };
    const Block blocks[] = {{S(7), JE_PARAM::kTrn}, {S(17), S(8)}, {S(10), JE_PARAM::kTrn},
                            {S(5), JE_PARAM::kTrn}, {S(11), S(6)}};
    for (const Block& b : blocks) {
        if (!st.baseSeen[b.base])
            continue;
        const QStringList words = tjBaseWords(QString::fromStdString(st.row.column[b.translation]));
        bool ok = false;
        const int position = QString::fromStdString(st.basePosition[b.base]).toInt(&ok);
        // Positions count from 1. With three words, "2" selects the second; "5", an empty text or
        // anything that is not a number selects the last.
        const QString word = ok && position >= 1 && position <= words.size() ? words[position - 1] : words.last();
        st.set(b.base, word.toStdString());
    }
}

// The text is taken and collecting switched off before the names are compared, so whitespace after
// a closing tag never reaches the next value.
void endElement(void* user, const xmlChar* rawName)
{
    auto& st = *static_cast<ImportState*>(user);
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(rawName));
    const std::string v = st.value;
    st.value.clear();
    st.collecting = false;
    if (name == QLatin1String("Entry")) {
        // An Entry without a known Japanese part of speech has no pane to show it: no row.
        if (st.known()) {
            // Must come before param(), whose pointers refer to the row's strings and would not
            // survive a change to them.
            resolveBaseWords(st);
            const JE_PARAM param = st.row.param();
            // An entry counts as refused when the store turns it down and also when no store is
            // open.
            if (st.controller->jeUserSql && st.controller->jeUserSql->addItem(param))
                ++st.result.added;
            else
                ++st.result.refused;
        }
        // Cleared so that the next Entry inherits neither kind nor columns nor base-word marks
        // from this one.
        st.posParse = 0;
        st.row = JERow();
        st.basePosition = {};
        st.baseSeen = {};
    } else if (name == QLatin1String("POS")) {
        st.subPosParse = 0;
    } else if (name == QLatin1String("Base-Form")) {
        if (st.known())
            applyBaseForm(st, v);
        st.baseParse = false;
    } else if (!st.feature.isEmpty() && name == st.label(st.feature.toLatin1().constData())) {
        // A feature of an entry with unknown kind is dropped, since its columns cannot be told;
        // the feature mark is cleared either way.
        if (st.known())
            applyFeature(st, st.feature, v);
        st.feature.clear();
    }
}

// Only the five predefined entities exist for this reader: a document's own entity
// declarations are not recorded, so no external entity is ever fetched.
xmlEntityPtr predefinedEntity(void*, const xmlChar* name) { return xmlGetPredefinedEntity(name); }

// Installed for warnings and errors so that libxml2 prints nothing about a malformed document.
void ignoreMessage(void*, const char*, ...) {}

}  // namespace

// Entries are stored while parsing goes on, with no rollback: if the document breaks off in the
// middle, those already completed stay in the store and in the counts.
TJImportResult UDETJController::importDocument(const QByteArray& xml)
{
    ImportState state;
    state.controller = this;
    if (xml.isEmpty())
        return state.result;
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
    xmlSAXHandler sax;
    // Zeroing leaves the other callbacks unset, so those events are ignored. It also leaves the
    // handler without the SAX2 mark, which makes libxml2 call the plain startElement and
    // endElement set below.
    std::memset(&sax, 0, sizeof sax);
    sax.startElement = startElement;
    sax.endElement = endElement;
    sax.characters = characters;
    sax.getEntity = predefinedEntity;
    sax.warning = ignoreMessage;
    sax.error = ignoreMessage;
    sax.fatalError = ignoreMessage;
    // The address of state comes back as the callbacks' first argument, so state must outlive the
    // context.
    xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&sax, &state, nullptr, 0, nullptr);
    if (!ctxt)
        return state.result;
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // The whole document goes in as a single final chunk, so the callbacks have all run when this
    // returns.
    xmlParseChunk(ctxt, xml.constData(), static_cast<int>(xml.size()), 1);
    xmlFreeParserCtxt(ctxt);
    return state.result;
}

// A file that cannot be opened gives a default result, just as an empty one does, so the caller
// cannot tell the two apart from it.
TJImportResult UDETJController::procImport(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return importDocument(file.readAll());
}

}  // namespace vizuzuruz
