/*
 * Drives the editor panes held by a UDETJController and reads back what they show. A test writes
 * into a pane's fields or pop-ups, calls the matching text-change or action method itself, and
 * then checks titles, enabled, editable and hidden flags, or the status that checkValue returns.
 * Choices are made by their visible label, looked up from a key, since pop-ups are searched by
 * title. Every test builds its own controller, and the status table builds one per row, so no
 * selection or text carries over.
 */
#include "apps/vizuzuruz/core/UDETJController.h"
#include "apps/vizuzuruz/tests/TJTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vizuzuruz;
using vizuzuruz::testing::strings;

namespace {

// Keys are plain ASCII, so Latin-1 decoding is exact; the label that comes back is usually
// Japanese.
QString L(const char* key) { return strings()(QString::fromLatin1(key)); }
// The length is in UTF-16 units. The default character takes one unit, so chars(39) has length 39
// although it needs 117 bytes in UTF-8.
QString chars(int n, QChar c = u'あ') { return QString(n, c); }
// A translation of n characters in short words.
QString words(int n) { return QStringLiteral("ab ").repeated(n).left(n); }

// ASSERT_TRUE returns from this helper only. After a title that isn't found the calling test goes
// on with the old selection, so later failures in the same test may just follow from this one.
void choose(TJPopUp& popup, const QString& title) { ASSERT_TRUE(popup.selectTitle(title)) << title.toStdString(); }

void typeInto(UDEItemTJBase& editor, TJTextField& field, const QString& text)
{
    // The text has to be in place before the notification, because the handler is told only which
    // field changed and rebuilds that field's word list from its current text.
    field.text = text;
    editor.controlTextDidChange(&field);
}

}  // namespace

// Blanks at either end are dropped, but a double blank inside gives an empty word. A repeated word
// keeps only its last place: "the end of the" becomes end, of, the. An empty translation gives one
// empty title, not an empty list.
TEST(TJEditor, BaseWordListFollowsTheTranslation)
{
    struct Case { const char* translation; QStringList words; };
    const Case cases[] = {
        {"blood pressure", {"blood", "pressure"}},
        {" \thigh  blood\t ", {"high", "", "blood"}},
        {"the end of the", {"end", "of", "the"}},
        {"", {""}},
    };
    // One controller serves all the cases, so each new translation must replace the list left by
    // the case before it.
    UDETJController c(strings());
    for (const Case& k : cases) {
        // Each of the three translation fields keeps its own list.
        typeInto(c.tjSahenNoun, c.tjSahenNoun.tjYakugoField, QString::fromUtf8(k.translation));
        typeInto(c.tjSahenNoun, c.tjSahenNoun.tjVerbYakugoField, QString::fromUtf8(k.translation));
        typeInto(c.tjAdjective, c.tjAdjective.tjRenyoYakugoField, QString::fromUtf8(k.translation));
        for (const TJPopUp* popup : {&c.tjSahenNoun.tjMotoTango, &c.tjSahenNoun.tjVerbMotoTango, &c.tjAdjective.tjRenyoMotoTango}) {
            EXPECT_EQ(popup->titles(), k.words) << k.translation;
            // The last word is preselected as the base word: index 2 for "high", "", "blood", and
            // index 0 for the empty translation.
            EXPECT_EQ(popup->selected, k.words.size() - 1) << k.translation;
        }
    }
    // Nothing was typed into the adjective's main translation field, so its list still holds the
    // "-" placeholder.
    EXPECT_EQ(c.tjAdjective.tjMotoTango.titles(), QStringList{"-"}) << "the adverbial field leaves the other list alone";
    // The count includes repeats, so it is 4 here while the list built from the same text has 3
    // titles.
    EXPECT_EQ(UDETJController::countSeparateYakugo("the end of the"), 4);
    EXPECT_EQ(UDETJController::countSeparateYakugo(""), 1);
}

TEST(TJEditor, ClearItemEmptiesThePaneAndResetsItsChoices)
{
    UDETJController c(strings());
    auto& v = c.tjSahenNoun;
    typeInto(v, v.tjYakugoField, "blood pressure");
    typeInto(v, v.tjVerbYakugoField, "observe closely");
    choose(v.tjNounFukusu, L("Fukisokuhenka"));
    // The action enables the plural field, so the disabled check after clearItem sees a real
    // change and not an untouched default.
    v.actionTJNounFukusu();
    v.tjNounFukusuField.text = "blood pressures";
    choose(v.tjVerbKako, L("Fukisokuhenka"));
    v.actionTJVerbKako();
    v.tjMidashiField.text = "かんさつ";
    // A part of speech other than the pane's own is chosen, so tag 3 afterwards can only come from
    // clearItem.
    choose(v.tjHinshi, L("Noun"));

    v.clearItem(3);
    EXPECT_TRUE(v.tjMidashiField.text.isEmpty());
    EXPECT_EQ(v.tjHinshi.selectedTag(), 3);
    // A cleared pane goes back to the "-" placeholder. That differs from typing an empty
    // translation, which leaves a single empty title.
    for (const TJPopUp* popup : {&v.tjMotoTango, &v.tjVerbMotoTango}) {
        EXPECT_EQ(popup->titles(), QStringList{"-"});
        EXPECT_EQ(popup->selected, 0);
    }
    EXPECT_EQ(v.tjNounFukusu.selected, 0);
    EXPECT_TRUE(v.tjNounFukusuField.text.isEmpty());
    EXPECT_FALSE(v.tjNounFukusuField.enabled);
    EXPECT_FALSE(v.tjVerbKakoKeiField.enabled);
    EXPECT_FALSE(v.tjVerbKakoBunshiField.enabled);

    v.clearItem(8);  // no item carries 8: the selection stays
    EXPECT_EQ(v.tjHinshi.selectedTag(), 3);
}

TEST(TJEditor, EditModesLockWhatTheModeLocks)
{
    UDETJController c(strings());
    auto& n = c.tjNoun;
    // Until a mode is set, awakeFromNib leaves headword, part of speech and plural controls
    // locked.
    n.awakeFromNib();
    EXPECT_FALSE(n.tjMidashiField.editable);
    EXPECT_FALSE(n.tjHinshi.enabled);
    EXPECT_FALSE(n.tjNounFukusu.enabled);
    EXPECT_FALSE(n.tjNounFukusuField.editable);

    // Mode 2 opens the translation side but keeps headword and part of speech locked. These two
    // values address a row in the store, so changing them would point at another row.
    n.setEditMode(2);
    EXPECT_FALSE(n.tjMidashiField.editable);
    EXPECT_FALSE(n.tjHinshi.enabled);
    EXPECT_TRUE(n.tjYakugoField.editable);
    EXPECT_TRUE(n.tjMotoTango.enabled);
    EXPECT_TRUE(n.tjNounFukusu.enabled);
    EXPECT_TRUE(n.tjNounFukusuField.editable);
    EXPECT_FALSE(n.tjNounFukusuField.enabled) << "the mode sets editability only";

    // Values outside the known modes leave the pane as mode 2 had it. They are tried before mode
    // 1, so a fallback to mode 1 would show up as an editable headword.
    for (int bad : {3, -1}) {
        n.setEditMode(bad);
        EXPECT_TRUE(n.tjYakugoField.editable);
        EXPECT_FALSE(n.tjMidashiField.editable);
    }
    n.setEditMode(1);
    EXPECT_TRUE(n.tjMidashiField.editable);
    EXPECT_TRUE(n.tjHinshi.enabled);
}

TEST(TJEditor, PopUpActionsEnableTheIrregularFormsAndSwitchTabs)
{
    UDETJController c(strings());
    auto& n = c.tjNoun;
    // Selecting a title does not update the dependent field; the action method called next reads
    // the selection and sets the enabled flag.
    choose(n.tjNounFukusu, L("Fukisokuhenka"));
    n.actionTJNounFukusu();
    EXPECT_TRUE(n.tjNounFukusuField.enabled);
    n.tjNounFukusuField.text = "data";
    choose(n.tjNounFukusu, L("Tanfukudoukei"));
    n.actionTJNounFukusu();
    EXPECT_FALSE(n.tjNounFukusuField.enabled);
    EXPECT_EQ(n.tjNounFukusuField.text, "data") << "disabling keeps the text";

    auto& s = c.tjSuffix;
    // The suffix pane opens its plural field on "Henkasuru", where the noun pane uses
    // "Fukisokuhenka".
    choose(s.tjSuffixFukusu, L("Henkasuru"));
    s.actionTJSuffixFukusu();
    EXPECT_TRUE(s.tjSuffixFukusuField.enabled);

    auto& a = c.tjAdjective;
    // One choice governs both the comparative and the superlative of the adverb. The adjective's
    // own comparative field belongs to another pop-up and must stay disabled.
    choose(a.tjRenyoHikaku, L("Fukisokuhenka"));
    a.actionTJRenyoHikaku();
    EXPECT_TRUE(a.tjRenyoHikakuField.enabled && a.tjRenyoSaijyoField.enabled);
    EXPECT_FALSE(a.tjHikakuField.enabled);

    int posted = 0;
    n.notePartOfSpeech = [&](int tab) { posted = tab; };
    // The callback gets the part-of-speech tag plus 100, so tag 13 is posted as 113.
    n.tjHinshi.selectTag(13);
    n.actionTJHinshi();
    EXPECT_EQ(posted, 113);

    auto& d = c.tjPreNounAdj;
    choose(d.tjPreNounAdjHinshi, L("TJKANSHI"));
    d.actionTJPreNounAdjHinshi();
    EXPECT_TRUE(d.tjHikaku.hidden && d.tjMotoTangoLabel.hidden && d.tjSaijyoField.hidden);
    // clearItem resets the choice but not the visibility. The controls reappear only when the
    // action runs again and finds the "TJKANSHI" choice gone.
    d.clearItem(9);
    EXPECT_TRUE(d.tjHikaku.hidden) << "clearing does not refresh the hidden state";
    d.actionTJPreNounAdjHinshi();
    EXPECT_FALSE(d.tjHikaku.hidden || d.tjMotoTangoLabel.hidden || d.tjSaijyoField.hidden);
}

TEST(TJEditor, CheckValueGivesTheFirstProblemsStatus)
{
    using Setup = std::function<void(UDETJController&)>;
    // code picks the pane through editorFor, setup fills it, and status is the number checkValue
    // must return, with 0 for an acceptable entry.
    struct Case { const char* name; int code; Setup setup; int status; };
    // The returned lambda captures by value, because it runs long after the helper's parameters
    // are gone.
    auto noun = [](const QString& midashi, const QString& yakugo) {
        return [=](UDETJController& c) { c.tjNoun.tjMidashiField.text = midashi; typeInto(c.tjNoun, c.tjNoun.tjYakugoField, yakugo); };
    };
    // The tag picks the conjugation class whose ending rule applies. Tag 0 accepts いく but not いけ
    // (7). Tag 1 needs る (8) after a fitting kana, so たべる passes and かる gives 9. Tag 2 accepts 来る
    // but not a bare くる (10), though longer words may end either way. Tag 3 needs something before
    // する (11).
    auto verb = [](const QString& midashi, int katsuyo, const QString& yakugo = "go") {
        return [=](UDETJController& c) {
            c.tjVerb.tjMidashiField.text = midashi;
            c.tjVerb.tjVerbKatsuyo.selectTag(katsuyo);
            typeInto(c.tjVerb, c.tjVerb.tjVerbYakugoField, yakugo);
        };
    };
    // The cast holds only for codes 5, 6, 7 and 9, whose panes are adjective editors. The main
    // translation is always filled, so a failure comes from the headword ending or the adverbial
    // field.
    auto adjective = [](int code, const QString& midashi, const QString& renyo) {
        return [=](UDETJController& c) {
            auto* e = static_cast<UDEItemTJAdjective*>(c.editorFor(code));
            e->tjMidashiField.text = midashi;
            typeInto(*e, e->tjYakugoField, "quiet");
            typeInto(*e, e->tjRenyoYakugoField, renyo);
        };
    };
    // Headword and noun translation are valid, which leaves the verb half as the first possible
    // problem. The optional step runs last, so it can override what was filled in before.
    auto sahen = [](const QString& verbYakugo, std::function<void(UDEItemTJSahenNoun&)> more = {}) {
        return [=](UDETJController& c) {
            auto& e = c.tjSahenNoun;
            e.tjMidashiField.text = "かんさつ";
            typeInto(e, e.tjYakugoField, "observation");
            typeInto(e, e.tjVerbYakugoField, verbYakugo);
            if (more)
                more(e);
        };
    };
    // Only the selection changes and no action runs, so checkValue has to go by the chosen label.
    auto irregular = [](TJPopUp UDEItemTJSahenNoun::*popup) {
        return [=](UDEItemTJSahenNoun& e) { (e.*popup).selectTitle(L("Fukisokuhenka")); };
    };
    // "a " plus 39 characters is 41 in total, far below the limit of 131 for a translation, so
    // only the limit of 39 for a single word is being tested.
    const QString word39 = chars(39, u'w'), word40 = chars(40, u'w');
    // Where an entry has two problems the earlier check wins: no headword and no translation gives
    // 2, and しずかに without an adverbial gives 26, not 13. Twenty characters outside the basic plane
    // count as 40 units and exceed the headword limit. The verb pane accepts an empty irregular
    // past, while the sa-hen noun pane reports 22 for it.
    const Case cases[] = {
        {"empty headword", 1, noun("", ""), 2},
        {"39-character headword", 1, noun(chars(39), "stone"), 0},
        {"40-character headword", 1, noun(chars(40), "stone"), 3},
        {"empty translation", 1, noun("いし", ""), 4},
        {"131-character translation", 1, noun("いし", words(131)), 0},
        {"132-character translation", 1, noun("いし", words(132)), 5},
        {"39-character word", 1, noun("いし", "a " + word39), 0},
        {"40-character word", 1, noun("いし", "a " + word40), 6},
        {"length counts UTF-16 units", 1, noun(QString::fromUtf8("𠀋").repeated(20), "stone"), 3},
        {"irregular plural empty", 1, [=](UDETJController& c) { noun("いし", "stone")(c); c.tjNoun.tjNounFukusu.selectTitle(L("Fukisokuhenka")); }, 14},
        {"irregular plural too long", 1, [=](UDETJController& c) { noun("いし", "stone")(c); c.tjNoun.tjNounFukusu.selectTitle(L("Fukisokuhenka")); c.tjNoun.tjNounFukusuField.text = chars(132, u's'); }, 15},
        {"regular plural with empty field", 1, noun("いし", "stone"), 0},
        {"proper noun inherits the noun check", 2, [](UDETJController& c) { c.tjProperNoun.tjMidashiField.text = "うえの"; c.tjProperNoun.tjYakugoField.text = "Ueno"; c.tjProperNoun.tjNounFukusu.selectTitle(L("Fukisokuhenka")); }, 14},
        {"sa-hen noun, empty verb translation", 3, sahen(""), 16},
        {"sa-hen noun, long verb translation", 3, sahen(chars(132, u'o')), 17},
        {"sa-hen noun, irregular 3p empty", 3, sahen("observe", irregular(&UDEItemTJSahenNoun::tjVerb3p)), 18},
        {"sa-hen noun, irregular present participle empty", 3, sahen("observe", irregular(&UDEItemTJSahenNoun::tjVerbGenzai)), 20},
        {"sa-hen noun, irregular past empty", 3, sahen("observe", irregular(&UDEItemTJSahenNoun::tjVerbKako)), 22},
        {"sa-hen noun, past participle empty", 3, sahen("observe", [](UDEItemTJSahenNoun& e) { e.tjVerbKako.selectTitle(L("Fukisokuhenka")); e.tjVerbKakoKeiField.text = "saw"; }), 24},
        {"sa-hen noun, past participle too long", 3, sahen("observe", [](UDEItemTJSahenNoun& e) { e.tjVerbKako.selectTitle(L("Fukisokuhenka")); e.tjVerbKakoKeiField.text = "saw"; e.tjVerbKakoBunshiField.text = chars(132, u'n'); }), 25},
        {"sa-hen noun complete", 3, sahen("observe"), 0},
        {"verb, empty verb translation", 4, verb("いく", 0, ""), 4},
        {"verb, long verb translation", 4, verb("いく", 0, chars(132, u'g')), 5},
        {"verb, empty headword", 4, verb("", 0), 2},
        {"verb, irregular past left empty", 4, [&](UDETJController& c) { verb("いく", 0)(c); c.tjVerb.tjVerbKako.selectTitle(L("Fukisokuhenka")); }, 0},
        {"godan ending", 4, verb("いく", 0), 0},
        {"godan, wrong ending", 4, verb("いけ", 0), 7},
        {"ichidan", 4, verb("たべる", 1), 0},
        {"ichidan, wrong ending", 4, verb("たべた", 1), 8},
        {"ichidan, one character", 4, verb("る", 1), 9},
        {"ichidan, wrong stem", 4, verb("かる", 1), 9},
        {"ka-hen kanji form", 4, verb("来る", 2), 0},
        {"ka-hen two characters in kana", 4, verb("くる", 2), 10},
        {"ka-hen longer, kana ending", 4, verb("でてくる", 2), 0},
        {"ka-hen longer, kanji ending", 4, verb("やって来る", 2), 0},
        {"ka-hen, wrong ending", 4, verb("でてこい", 2), 10},
        {"sa-hen verb alone", 4, verb("する", 3), 11},
        {"sa-hen verb", 4, verb("勉強する", 3), 0},
        {"sa-hen, wrong ending", 4, verb("勉強した", 3), 11},
        {"adjective", 5, adjective(5, "しろい", "whitely"), 0},
        {"adjective, wrong ending", 5, adjective(5, "しろく", "whitely"), 12},
        {"adjective, empty adverbial", 5, adjective(5, "しろい", ""), 26},
        {"adjective, long adverbial", 5, adjective(5, "しろい", chars(132, u'w')), 27},
        {"nominal adjective in da", 6, adjective(6, "しずかだ", "quietly"), 0},
        {"nominal adjective, wrong ending", 6, adjective(6, "しずかに", "quietly"), 13},
        {"nominal adjective, empty adverbial first", 6, adjective(6, "しずかに", ""), 26},
        {"adverb without an adjective ending", 7, adjective(7, "すぐ", ""), 0},
        {"adverb ending like an adjective", 7, adjective(7, "はやい", ""), 0},
        {"pre-noun adjectival, empty adverbial", 9, adjective(9, "その", ""), 0},
        {"pre-noun adjectival, long adverbial", 9, adjective(9, "その", chars(132, u'w')), 0},
        {"pre-noun adjectival, empty translation", 9, [](UDETJController& c) { c.tjPreNounAdj.tjMidashiField.text = "その"; }, 4},
        {"suffix, base rules only", 13, [](UDETJController& c) { c.tjSuffix.tjMidashiField.text = "ほん"; c.tjSuffix.tjYakugoField.text = "volume"; c.tjSuffix.tjSuffixFukusu.selectTitle(L("Henkasuru")); }, 0},
        {"suffix, empty translation", 13, [](UDETJController& c) { c.tjSuffix.tjMidashiField.text = "ほん"; }, 4},
    };
    for (const Case& k : cases) {
        // A fresh controller per row keeps irregular choices and texts of one setup from deciding
        // the status of the next.
        UDETJController c(strings());
        k.setup(c);
        EXPECT_EQ(c.editorFor(k.code)->checkValue(), k.status) << k.name;
    }
}

// A successful check also edits the pane: the attributive ending な is replaced by だ, so しずかな and
// しずかだ end up as the same headword. Callers must therefore read the headword after checkValue, not
// before.
TEST(TJEditor, NominalAdjectiveIsStoredInItsPredicativeForm)
{
    UDETJController c(strings());
    auto& e = c.tjAdjectiveVerb;
    e.tjMidashiField.text = "しずかな";
    e.tjYakugoField.text = "quiet";
    // An empty adverbial makes the check fail with 26, which shows that the headword is rewritten
    // only once every other rule has passed.
    e.tjRenyoYakugoField.text = "";
    EXPECT_EQ(e.checkValue(), 26);
    EXPECT_EQ(e.tjMidashiField.text, "しずかな") << "a failed check changes nothing";
    e.tjRenyoYakugoField.text = "quietly";
    EXPECT_EQ(e.checkValue(), 0);
    EXPECT_EQ(e.tjMidashiField.text, "しずかだ");
}
