// The editors of the seven English-to-Japanese entry panes, as models of their controls: each
// shows an entry record of its kind (showData), checks what was typed and writes the record
// back (makeData, a status code), and fills its candidate pop-up from the module's answer.
#pragma once

#include "apps/vizuzuruz/core/TJControls.h"
#include "apps/vizuzuruz/core/TJStrings.h"
#include "framework/protocols/EJRecords.h"

#include <QByteArray>

#include <functional>
#include <optional>

namespace vizuzuruz {

// Notifications the panes post when their translation changes (the module answers with
// candidates) and when the part of speech is chosen.
inline constexpr const char* kNoteVerbKakokei = "noteVerbKakokei";
inline constexpr const char* kNoteAdjYakugo = "noteAdjYakugo";
inline constexpr const char* kNotePrePhraseYakugo = "notePrePhraseYakugo";

// Shift-JIS as the records hold it (characters without a form replaced) and back.
QByteArray ejToSjis(const QString& text);
QString ejFromSjis(std::string_view bytes);
// Whether the Shift-JIS form of the text is shorter than 256 bytes.
bool limitsEString(const QString& text);

// The least scroll that brings a form (origin fy, height fh) into the visible part of its
// document (origin y, height h); nothing when it is wholly visible or the new origin would be
// 0 or less.
std::optional<double> moveTopIteOrigin(double y, double h, double fy, double fh);

class UDEItemEBase {
public:
    explicit UDEItemEBase(const TJStrings& strings);
    virtual ~UDEItemEBase() = default;
    UDEItemEBase(const UDEItemEBase&) = delete;
    UDEItemEBase& operator=(const UDEItemEBase&) = delete;

    virtual int code() const = 0;
    int recordSize() const { return ejrecord::sizeOf(code()); }

    void awakeFromNib();
    // Posts "notePartOfSpeech" with the selected item's tag.
    void selectPartOfSpeech();
    void resetPartOfSpeech(int code) { partOfSpeech.selectTag(code); }
    void setStringToOriginalField(const QString& text);
    virtual void setEditMode(int mode);
    // Shows a record of the pane's kind (recordSize() bytes), keeping a copy of it.
    virtual void showData(const char* record) = 0;
    // Checks the strings and writes the record: 0, or the first failing check's status.
    virtual int makeData(char* record) = 0;
    // Call after the text of one of the pane's fields changed.
    virtual void controlTextDidChange(TJTextField* field);
    // The string-table key that reports a status of makeData (empty for 0 or an unknown one).
    virtual QString alertKey(int status) const = 0;

    std::function<void(int)> notePartOfSpeech;
    // (notification name, translation) after the translation changed.
    std::function<void(const char*, const QString&)> noteTranslation;

    TJPopUp partOfSpeech;
    TJTextField originalField;
    TJTextField translationField;
    bool translationIsFirstResponder = false;
    QString originalString, translateString;
    QByteArray record;  // the record last shown

protected:
    void showField(TJTextField& field, QString* copy, ejrecord::Field f, const char* rec);
    static void writeField(char* rec, ejrecord::Field f, const QString& text);
    // Fills a pop-up with the texts of string-table keys, tagged 0, 1, ...
    void fill(TJPopUp& popup, std::initializer_list<const char*> keys);
    QString keyFor(int status, std::initializer_list<const char*> keys) const;
    const TJStrings& s_;
};

class UDEItemENoun : public UDEItemEBase {
public:
    using UDEItemEBase::UDEItemEBase;
    int code() const override { return ejrecord::kNoun; }
    void setEditMode(int mode) override;
    void showData(const char* rec) override;
    int makeData(char* rec) override;
    void controlTextDidChange(TJTextField* field) override;
    QString alertKey(int status) const override;

    TJTextField inflectionField;
    QString inflectionString;
};

class UDEItemEVerb : public UDEItemEBase {
public:
    explicit UDEItemEVerb(const TJStrings& strings);
    int code() const override { return ejrecord::kVerb; }
    void setEditMode(int mode) override;
    void showData(const char* rec) override;
    int makeData(char* rec) override;
    void controlTextDidChange(TJTextField* field) override;
    QString alertKey(int status) const override;
    void setYakuKakokei(int count, const char* block, int blockSize);

    TJPopUp sentencePatternPopup;
    TJTextField pastField, pastparticipleField, thirdPersonField, ingField;
    TJPopUp jPastPopup;
    TJPopUp particlePopup;
    QString pastString, pastParticipleString, thirdPersonString, ingString;
};

class UDEItemEAdjective : public UDEItemEBase {
public:
    using UDEItemEBase::UDEItemEBase;
    int code() const override { return ejrecord::kAdjective; }
    void showData(const char* rec) override;
    int makeData(char* rec) override;
    void controlTextDidChange(TJTextField* field) override;
    QString alertKey(int status) const override;
    void setYakuDoushi(int count, const char* block, int blockSize);

    TJPopUp jVerbPopup;

protected:
    virtual const char* translationNote() const { return kNoteAdjYakugo; }
};

class UDEItemEPrePhrase : public UDEItemEAdjective {
public:
    using UDEItemEAdjective::UDEItemEAdjective;
    int code() const override { return ejrecord::kPrePhrase; }

protected:
    const char* translationNote() const override { return kNotePrePhraseYakugo; }
};

class UDEItemEAdverb : public UDEItemEBase {
public:
    using UDEItemEBase::UDEItemEBase;
    int code() const override { return ejrecord::kAdverb; }
    void showData(const char* rec) override;
    int makeData(char* rec) override;
    QString alertKey(int status) const override;
};

class UDEItemEConjunctive : public UDEItemEAdverb {
public:
    using UDEItemEAdverb::UDEItemEAdverb;
    int code() const override { return ejrecord::kConjunctive; }
};

class UDEItemEPreposition : public UDEItemEBase {
public:
    explicit UDEItemEPreposition(const TJStrings& strings);
    int code() const override { return ejrecord::kPreposition; }
    void showData(const char* rec) override;
    int makeData(char* rec) override;
    QString alertKey(int status) const override;

    TJPopUp usingPopup;
};

// Candidate pop-ups: N slots of 256 bytes (at most 20, and never past the block's end), each
// a NUL-terminated Shift-JIS title; the stored choice selected when it is among them, else
// the first.
void fillCandidates(TJPopUp& popup, int count, const char* block, int blockSize, const QString& stored);

}  // namespace vizuzuruz
