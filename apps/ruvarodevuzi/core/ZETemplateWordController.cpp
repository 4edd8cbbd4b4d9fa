/*
 * Reduces a bracketed placeholder to its bare word, has the document's engine translate that word
 * as Japanese, and turns the alternatives in the engine's result file into a table of candidates.
 * setOriginalTemplateWord runs the whole path: wordOfPlaceholder, setTemplateWord, then enterWord,
 * which fills the table and ends in reloadData. The view reads cells through objectValue, and
 * replacetemplateWord posts the chosen row as a notification instead of changing a document
 * itself. A look-up finds nothing until setParentDocument has been called, because the engine
 * comes from that document.
 */
#include "apps/ruvarodevuzi/core/ZETemplateWordController.h"

#include "apps/ruvarodevuzi/core/EditorNotifications.h"
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/core/ZEEngineBridge.h"

#include "framework/services/ZelkoNotificationCenter.h"
#include "translate/client/QKTStyle.h"

#include <QDebug>

using platform::PlistArray;
using platform::PlistDict;
using platform::PlistValue;

ZETemplateWordController::ZETemplateWordController(ZEAppController& app, QObject* parent)
    : ZEDrawerModel(parent), app_(app) {}

void ZETemplateWordController::setParentDocument(MyDocument* document) {
    // Kept in a QPointer, so it reads null once the document is destroyed and enterWord then
    // leaves the table empty.
    parentDocument_ = document;
    setParentWindow(document);
}

MyDocument* ZETemplateWordController::parentDocument() const { return qobject_cast<MyDocument*>(parentDocument_.data()); }

QString ZETemplateWordController::wordOfPlaceholder(const QString& placeholder, const QString& leftKakko,
                                                    const QString& rightKakko) {
    QString word = placeholder;
    word.remove(u'[');
    // Runs while the closing bracket is still there, since a digit counts only directly before it:
    // "word12]" loses "2]" and becomes "word1". A 0 is not stripped.
    for (char digit = '1'; digit <= '9'; ++digit) word.remove(QString(QLatin1Char(digit)) + u']', Qt::CaseInsensitive);
    word.remove(u']');
    // An empty mark would match at any position, so the word is returned as it is unless both
    // marks are given.
    if (leftKakko.isEmpty() || rightKakko.isEmpty()) return word;
    const qsizetype left = word.indexOf(leftKakko, 0, Qt::CaseInsensitive);
    if (left < 0) return word;
    const qsizetype right = word.indexOf(rightKakko, left + leftKakko.size(), Qt::CaseInsensitive);
    // With "(" and ")", "ab(cd)e" has left 2 and right 5, so four characters go and "abe" remains.
    // A left mark without a right one stays in the word.
    if (right >= 0) word.remove(left, right + rightKakko.size() - left);
    return word;
}

PlistArray ZETemplateWordController::placeholderRecords(const QString& source, const QString& translation) {
    PlistArray records;
    // For the source "a [b1] c" and the translation "[b1] x" this gives one record: sPtr 2, rPtr 0
    // and both lengths 4.
    for (qsizetype open = source.indexOf(u'['); open >= 0; open = source.indexOf(u'[', open)) {
        const qsizetype close = source.indexOf(u']', open + 1);
        if (close < 0) break;
        const QString placeholder = source.mid(open, close - open + 1);
        // The search starts at the front each time, so a placeholder that occurs twice in the
        // source gives two records with the same rPtr.
        const qsizetype at = translation.indexOf(placeholder, 0, Qt::CaseInsensitive);
        if (at >= 0) {
            const std::int64_t length = placeholder.size();
            PlistValue& record = records.emplace_back();
            record["sPtr"] = std::int64_t(open);
            record["sLen"] = length;
            record["rPtr"] = std::int64_t(at);
            record["rLen"] = length;
            for (const char* key : {"bLen", "dID", "rPOS", "sGPOS", "sPOS"}) record[key] = std::int64_t(0);
            record["AltInf"] = PlistArray{};
        }
        // Resumes behind the closing bracket, so a second "[" inside a placeholder does not open
        // another: "[a[b]" is taken as one.
        open = close + 1;
    }
    return records;
}

void ZETemplateWordController::setOriginalTemplateWord(const QString& placeholder) {
    originalTemplateWord_ = placeholder;
    setTemplateWord(wordOfPlaceholder(placeholder, app_.localizedString(QStringLiteral("Left Kakko")),
                                      app_.localizedString(QStringLiteral("Right Kakko"))));
    if (!templateWord_.isEmpty()) enterWord();
}

void ZETemplateWordController::setTemplateWord(const QString& word) {
    // An equal word emits nothing, so a view that writes its text back on changed() does not go
    // round in a loop.
    if (templateWord_ == word) return;
    templateWord_ = word;
    emit changed();
}

void ZETemplateWordController::enterWord() {
    templateWordArray_.clear();
    MyDocument* document = parentDocument();
    // An empty field has nothing to look up: a failed look-up.
    if (document && !templateWord_.isEmpty()) {
        ZEEngineBridge& engines = document->bridge();
        if (resultPath_.isEmpty()) resultPath_ = engines.resultPath();
        // Held from the translation until its answer has been read, so that no other holder of
        // this lock can replace the file's content in between.
        auto lock = engines.lockResultFile();
        QString text = templateWord_;
        int direction = ZEEngineBridge::Japanese;
        if (engines.translateEngine(text, direction, 0)) {
            const std::optional<PlistValue> answer = platform::tryReadPlistFile(resultPath_.toStdString());
            if (!answer) {
                qWarning().noquote() << QStringLiteral("read error 20:%1").arg(resultPath_);
                return;
            }
            const PlistValue* dictionaries = answer->find("DictInfoJE");
            const PlistArray* sentences = answer->arrayAt("Sentence");
            // Only the first word of the first sentence is used. A level that is absent or empty
            // yields null, and the loop below then runs over an empty array.
            const PlistArray* words = sentences && !sentences->empty() ? sentences->front().arrayAt("PosInf") : nullptr;
            const PlistArray* alternatives = words && !words->empty() ? words->front().arrayAt("AltInf") : nullptr;
            for (const PlistValue& a : alternatives ? *alternatives : PlistArray{}) {
                const std::int64_t id = a.integerAt("mID").value_or(0);
                // This dictionary number marks a word that was not found, so the entry offers no
                // target word.
                if (id == translate::dtMissWord) continue;
                const std::optional<std::string> dictionary =
                    dictionaries ? dictionaries->stringAt(std::to_string(id)) : std::nullopt;
                PlistValue& candidate = templateWordArray_.emplace_back();
                candidate["Wd"] = a.stringAt("Wd").value_or(std::string());
                candidate["Dic"] = dictionary.value_or(std::string());
            }
        }
    }
    reloadData();
}

void ZETemplateWordController::cleartemplateWord() {
    templateWord_.clear();
    templateWordArray_.clear();
    replaceEnabled_ = false;
    emit changed();
}

void ZETemplateWordController::reloadData() {
    // Recomputes both flags from the table, which also undoes an earlier setHiddenAll when there
    // are candidates.
    replaceEnabled_ = !templateWordArray_.empty();
    replaceHidden_ = templateWordArray_.empty();
    emit changed();
}

void ZETemplateWordController::setHiddenAll() {
    replaceHidden_ = true;
    emit changed();
}

QString ZETemplateWordController::objectValue(int row, int column) const {
    if (row < 0 || row >= numberOfRows()) return {};
    const PlistValue& candidate = templateWordArray_[size_t(row)];
    if (column == WordColumn) return QString::fromStdString(candidate.stringAt("Wd").value_or(std::string()));
    // An identifier without "builtin" in it, the empty one included, is shown as the technical
    // dictionary.
    const bool builtin = candidate.stringAt("Dic").value_or(std::string()).find("builtin") != std::string::npos;
    return app_.localizedString(builtin ? QStringLiteral("Base Dictionary") : QStringLiteral("Tech Dictionary"));
}

void ZETemplateWordController::replacetemplateWord(int row) {
    if (row < 0 || row >= numberOfRows()) return;
    // Sends the field as it stands now, which may have been edited since the click, together with
    // the untouched placeholder.
    const QVariantMap choice{
        {QString::fromLatin1(ZETemplateWordSourceKey), templateWord_},
        {QString::fromLatin1(ZETemplateWordTargetKey),
         QString::fromStdString(templateWordArray_[size_t(row)].stringAt("Wd").value_or(std::string()))},
        {QString::fromLatin1(ZETemplateWordDocumentKey), QVariant::fromValue(parentDocument_.data())},
        {QString::fromLatin1(ZETemplateWordOriginalKey), originalTemplateWord_},
    };
    zelkoPostNotification(QString::fromLatin1(ZETemplateWordChangeNotification), choice);
}
