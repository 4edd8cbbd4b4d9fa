// The editors of the nine Japanese-to-English entry panes, as models of their controls: they
// keep the enabled, editable and hidden states consistent with the pop-up choices, rebuild the
// base-word lists as the translation is typed, validate the entry (checkValue) and write it as
// an "Entry" of the exchange document (makeXML).
#pragma once

#include "apps/vizuzuruz/core/TJControls.h"
#include "apps/vizuzuruz/core/TJStrings.h"

#include <libxml/tree.h>

#include <functional>

namespace vizuzuruz {

class UDEItemTJBase {
public:
    explicit UDEItemTJBase(const TJStrings& strings);
    virtual ~UDEItemTJBase() = default;
    UDEItemTJBase(const UDEItemTJBase&) = delete;
    UDEItemTJBase& operator=(const UDEItemTJBase&) = delete;

    // The part-of-speech number of the editor (the tag of its pane's pop-up item).
    virtual int partOfSpeech() const = 0;

    void awakeFromNib() { setEditMode(0); }
    // Posts "notePartOfSpeech" with the selected tag plus 100.
    void actionTJHinshi();
    virtual void clearItem(int partOfSpeech);
    virtual void setEditMode(int mode);
    virtual int checkValue();
    // Appends one "Entry" for the entry on screen as the root's last child.
    virtual void makeXML(xmlNodePtr root) const;
    // Call after the text of a field changed; rebuilds the base-word pop-up that it owns.
    virtual void controlTextDidChange(TJTextField* field);

    // Receiver of "notePartOfSpeech" (the tab identifier to show).
    std::function<void(int)> notePartOfSpeech;

    TJTextField tjMidashiField;
    TJPopUp tjHinshi;
    TJTextField tjYakugoField;
    TJPopUp tjSentoHatsuon;
    TJPopUp tjMotoTango;

protected:
    static void setMode(int mode, std::initializer_list<TJPopUp*> popups, std::initializer_list<TJTextField*> fields);
    static bool validMode(int mode) { return mode >= 0 && mode <= 2; }
    bool showsIrregular(const TJPopUp& popup) const { return popup.selectedTitle() == s_("Fukisokuhenka"); }
    // Fills a pop-up with the titles of string-table keys.
    void fill(TJPopUp& popup, std::initializer_list<const char*> keys);
    // The Entry element with its Japanese block; answers the Japanese Features element.
    xmlNodePtr startEntry(xmlNodePtr root, const char* japaneseName, xmlNodePtr* entry) const;

    const TJStrings& s_;
};

class UDEItemTJNoun : public UDEItemTJBase {
public:
    explicit UDEItemTJNoun(const TJStrings& strings);
    int partOfSpeech() const override { return 1; }
    void actionTJNounFukusu();
    void clearItem(int partOfSpeech) override;
    void setEditMode(int mode) override;
    int checkValue() override;
    void makeXML(xmlNodePtr root) const override;

    TJPopUp tjNounImi;
    TJPopUp tjNounFukusu;
    TJTextField tjNounFukusuField;
    TJPopUp tjNounKanshi;
    TJPopUp tjNounShoyukaku;

protected:
    void writeNounBlock(xmlNodePtr english, bool properNoun) const;
};

class UDEItemTJProperNoun : public UDEItemTJNoun {
public:
    explicit UDEItemTJProperNoun(const TJStrings& strings);
    int partOfSpeech() const override { return 2; }
    void clearItem(int partOfSpeech) override;
    void setEditMode(int mode) override;
    void makeXML(xmlNodePtr root) const override;

    TJPopUp tjProperNounImi;
};

class UDEItemTJSahenNoun : public UDEItemTJNoun {
public:
    explicit UDEItemTJSahenNoun(const TJStrings& strings);
    int partOfSpeech() const override { return 3; }
    void actionTJVerb3p();
    void actionTJVerbGenzai();
    void actionTJVerbKako();
    void clearItem(int partOfSpeech) override;
    void setEditMode(int mode) override;
    int checkValue() override;
    void makeXML(xmlNodePtr root) const override;
    void controlTextDidChange(TJTextField* field) override;

    TJTextField tjVerbYakugoField;
    TJPopUp tjVerb3p;
    TJTextField tjVerb3pField;
    TJPopUp tjVerbGenzai;
    TJTextField tjVerbGenzaiField;
    TJPopUp tjVerbKako;
    TJTextField tjVerbKakoKeiField;
    TJTextField tjVerbKakoBunshiField;
    TJPopUp tjVerbSentoHatsuon;
    TJPopUp tjVerbMotoTango;

protected:
    void writeVerbBlock(xmlNodePtr english) const;
};

class UDEItemTJVerb : public UDEItemTJSahenNoun {
public:
    explicit UDEItemTJVerb(const TJStrings& strings);
    int partOfSpeech() const override { return 4; }
    void clearItem(int partOfSpeech) override;
    void setEditMode(int mode) override;
    int checkValue() override;
    void makeXML(xmlNodePtr root) const override;

    TJPopUp tjVerbKatsuyo;  // tags 0 godan, 1 ichidan, 2 ka-hen, 3 sa-hen
};

class UDEItemTJAdjective : public UDEItemTJBase {
public:
    explicit UDEItemTJAdjective(const TJStrings& strings);
    int partOfSpeech() const override { return 5; }
    void actionTJHikaku();
    void actionTJRenyoHikaku();
    void clearItem(int partOfSpeech) override;
    void setEditMode(int mode) override;
    void controlTextDidChange(TJTextField* field) override;
    int checkValue() override;
    void makeXML(xmlNodePtr root) const override;

    TJPopUp tjHikaku;
    TJTextField tjHikakuField;
    TJTextField tjSaijyoField;
    TJTextField tjRenyoYakugoField;
    TJPopUp tjRenyoHikaku;
    TJTextField tjRenyoHikakuField;
    TJTextField tjRenyoSaijyoField;
    TJPopUp tjRenyoSentoHatsuon;
    TJPopUp tjRenyoMotoTango;

protected:
    // The nominal adjective accepts a headword without the adjective ending.
    virtual bool acceptsAnyEnding() const { return false; }
    // The pre-noun adjectival and the adverb have no adverbial translation to check.
    virtual bool checksAdverbial() const { return true; }
    // The "adjective" block (also the adverb editor's "adverb" block, by its name).
    void writeFirstBlock(xmlNodePtr english, const char* blockName, bool adjective) const;
};

class UDEItemTJAdjectiveVerb : public UDEItemTJAdjective {
public:
    using UDEItemTJAdjective::UDEItemTJAdjective;
    int partOfSpeech() const override { return 6; }
    // Also turns a headword in its attributive form into the predicative one.
    int checkValue() override;
    void makeXML(xmlNodePtr root) const override;

protected:
    bool acceptsAnyEnding() const override { return true; }
};

class UDEItemTJAdverb : public UDEItemTJAdjective {
public:
    using UDEItemTJAdjective::UDEItemTJAdjective;
    int partOfSpeech() const override { return 7; }
    int checkValue() override;
    void makeXML(xmlNodePtr root) const override;

protected:
    // The adverb pane does not show the adverbial translation, so it is never asked for.
    bool checksAdverbial() const override { return false; }
};

class UDEItemTJPreNounAdj : public UDEItemTJAdjective {
public:
    explicit UDEItemTJPreNounAdj(const TJStrings& strings);
    int partOfSpeech() const override { return 9; }
    void actionTJPreNounAdjHinshi();
    void clearItem(int partOfSpeech) override;
    void setEditMode(int mode) override;
    int checkValue() override;
    void makeXML(xmlNodePtr root) const override;

    TJPopUp tjPreNounAdjHinshi;
    TJLabel tjHikakuLabel, tjHikakuFieldLabel, tjSaijyoFieldLabel, tjSentoHatsuonLabel, tjMotoTangoLabel;

protected:
    bool checksAdverbial() const override { return false; }
};

class UDEItemTJSuffix : public UDEItemTJBase {
public:
    explicit UDEItemTJSuffix(const TJStrings& strings);
    int partOfSpeech() const override { return 13; }
    void actionTJSuffixFukusu();
    void clearItem(int partOfSpeech) override;
    void setEditMode(int mode) override;
    void makeXML(xmlNodePtr root) const override;

    TJPopUp tjSuffixFukusu;
    TJTextField tjSuffixFukusuField;
};

}  // namespace vizuzuruz
