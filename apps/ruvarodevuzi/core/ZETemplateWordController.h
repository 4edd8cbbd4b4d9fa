// The template-word drawer: the word of the placeholder last clicked in a template document,
// editable, and the target words the dictionaries give for it when it is looked up as
// Japanese text. A choice is posted for the document, which puts the word into the source and
// the target word into the translation.
#pragma once

#include "apps/ruvarodevuzi/core/ZEDrawerModel.h"

#include "platform/PropertyList.h"

#include <QPointer>
#include <QString>

#include <vector>

class MyDocument;
class ZEAppController;

// The keys of a choice's dictionary.
inline constexpr const char* ZETemplateWordSourceKey = "Src";
inline constexpr const char* ZETemplateWordTargetKey = "Dst";
inline constexpr const char* ZETemplateWordDocumentKey = "Doc";
inline constexpr const char* ZETemplateWordOriginalKey = "Org";

class ZETemplateWordController : public ZEDrawerModel {
    Q_OBJECT
public:
    explicit ZETemplateWordController(ZEAppController& app, QObject* parent = nullptr);

    void setParentDocument(MyDocument* document);
    MyDocument* parentDocument() const;
    // Where the document's translations land.
    void setResultPath(const QString& path) { resultPath_ = path; }
    const QString& resultPath() const { return resultPath_; }

    // The word of the clicked placeholder goes into the field and is looked up.
    void setOriginalTemplateWord(const QString& placeholder);
    const QString& originalTemplateWord() const { return originalTemplateWord_; }
    // The word of a placeholder: without its brackets and the digit before the closing one,
    // and without a first stretch in the two parentheses given.
    static QString wordOfPlaceholder(const QString& placeholder, const QString& leftKakko, const QString& rightKakko);

    // The records of the placeholders of `source` ("[" to the next "]") that also stand in
    // `translation`, in the order of the source: their positions in both, no alternatives.
    static platform::PlistArray placeholderRecords(const QString& source, const QString& translation);

    // The field (the view keeps it in step with what the user types).
    const QString& templateWord() const { return templateWord_; }
    void setTemplateWord(const QString& word);
    // Looks the field's word up.
    void enterWord();

    void cleartemplateWord();
    void reloadData();
    void setHiddenAll();
    void closetemplateWord() { close(); }
    bool replaceEnabled() const { return replaceEnabled_; }
    bool replaceHidden() const { return replaceHidden_; }

    // The candidates: {"Wd": target word, "Dic": dictionary identifier or empty}.
    const platform::PlistArray& candidates() const { return templateWordArray_; }
    int numberOfRows() const { return int(templateWordArray_.size()); }
    enum Column { WordColumn = 0, DictionaryColumn = 1 };
    QString objectValue(int row, int column) const;

    // The double click on table row `row` (nothing without a row).
    void replacetemplateWord(int row);

private:
    ZEAppController& app_;
    QPointer<QObject> parentDocument_;
    QString resultPath_;
    QString originalTemplateWord_;
    QString templateWord_;
    platform::PlistArray templateWordArray_;
    bool replaceEnabled_ = false;
    bool replaceHidden_ = true;
};
