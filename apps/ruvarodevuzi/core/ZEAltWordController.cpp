/*
 * Collects the candidate words for one clicked word and works out the text, dictionary name and
 * colour of each table cell. Entries are added one by one without a signal, and a later
 * display-state call announces them. Counting the rows also finds the word in use, taken from the
 * first entry, and tallies the dictionary kinds that offer it; the cell colours rest on that
 * result, so the count has to come before the cells are read. Choices and clearing requests go out
 * as notifications and leave the list as it is.
 */
#include "apps/ruvarodevuzi/core/ZEAltWordController.h"

#include "apps/ruvarodevuzi/core/EditorNotifications.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/core/ZEPrefController.h"

#include "framework/services/ZelkoNotificationCenter.h"
#include "translate/client/QKTStyle.h"

using platform::PlistValue;

namespace {

QString text(const PlistValue& dict, const char* key) {
    return QString::fromStdString(dict.stringAt(key).value_or(std::string()));
}

// A path's last component without its extension; a name that only starts with a dot keeps it.
QString fileBaseName(const QString& path) {
    // Without a slash lastIndexOf gives -1, so the copy starts at 0 and keeps the whole name.
    QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0) name.truncate(dot);
    return name;
}

// The value under a dictionary id, as text; nothing without one.
std::optional<QString> entryOf(const std::optional<PlistValue>& info, std::int64_t id) {
    if (!info || !info->isDict()) return std::nullopt;
    // Property list keys are text, so id 12 is looked up as "12".
    const std::optional<std::string> value = info->stringAt(std::to_string(id));
    if (!value) return std::nullopt;
    return QString::fromStdString(*value);
}

}  // namespace

ZEAltWordController::ZEAltWordController(ZEAppController& app, QObject* parent) : ZEDrawerModel(parent), app_(app) {
    clearAltWord();
}

// The direction is one flag for the whole list, and the last entry added decides it, so entries of
// one list should share their source language.
void ZEAltWordController::addAltInfo(const PlistValue& entry, bool english, int position) {
    altWordArray_.push_back(Entry{entry, position});
    direction_ = english;
}

void ZEAltWordController::setOriginalWord(const QString& word) {
    display_.originalWord = word;
    emit changed();
}

void ZEAltWordController::setDictInfo(const PlistValue* ej, const PlistValue* je) {
    // A null argument keeps the information from an earlier call, so one direction can be updated
    // without losing the other.
    if (ej) dictInfoEJ_ = *ej;
    if (je) dictInfoJE_ = *je;
    emit changed();
}

// --- display states

void ZEAltWordController::clearAltWord() {
    // The two hidden flags for message and table are not touched here; reloadData derives them
    // from the list.
    display_.title = app_.localizedString(QStringLiteral("ALT Title"));
    display_.originalTitleHidden = false;
    display_.originalWord.clear();
    display_.message = app_.localizedString(QStringLiteral("ALT Message"));
    altWordArray_.clear();
    emit changed();
}

// Shows either the table or the message, depending on whether there are entries. The original word
// is kept, so it may be set before or after this call.
void ZEAltWordController::reloadData() {
    display_.title = app_.localizedString(QStringLiteral("ALT Title"));
    display_.originalTitleHidden = false;
    display_.message = app_.localizedString(QStringLiteral("ALT Message"));
    display_.messageHidden = !altWordArray_.empty();
    display_.tableHidden = altWordArray_.empty();
    emit changed();
}

void ZEAltWordController::setHiddenAll(bool hidden) {
    display_.title = app_.localizedString(QStringLiteral("ALT Title"));
    display_.originalTitleHidden = false;
    display_.originalWord.clear();
    display_.message = app_.localizedString(QStringLiteral("ALT Message"));
    display_.messageHidden = hidden;
    // The table is hidden whatever the argument says, which governs the message alone. The entries
    // themselves stay in the list.
    display_.tableHidden = true;
    emit changed();
}

void ZEAltWordController::setTMA(int degree) {
    display_.title = app_.localizedString(QStringLiteral("TMA Title"));
    display_.originalTitleHidden = true;
    display_.originalWord.clear();
    QString format = app_.localizedString(QStringLiteral("TMA Degree"));
    // The localized text is filled in by hand, printf style: "%d%%" with a degree of 85 becomes
    // "85%%" and then "85%".
    display_.message = format.replace(QStringLiteral("%d"), QString::number(degree)).replace(QStringLiteral("%%"), QStringLiteral("%"));
    display_.messageHidden = false;
    display_.tableHidden = true;
    emit changed();
}

// --- the table

QString ZEAltWordController::word(const Entry& entry) const { return text(entry.info, "Wd"); }

ZEAltWordController::Kind ZEAltWordController::dictionaryKind(std::int64_t id) const {
    if (direction_) {
        switch (translate::QKTStyle::ejDictType(int(id))) {
        case 1: return Base;
        case 2: return Technical;
        case 3: return User;
        default: return Other;
        }
    }
    // A Japanese row's dictionaries are known only from the last translation's information; an
    // id it does not name is of no kind.
    const std::optional<QString> identifier = entryOf(dictInfoJE_, id);
    if (!identifier) return Other;
    switch (translate::QKTStyle::jeDictType(identifier->toStdString())) {
    case 6: return Base;
    case 7: return Technical;
    case 8: return User;
    default: return Other;
    }
}

// Resets the tallies before counting, because the table may ask for its size many times for one
// list.
int ZEAltWordController::numberOfRows() {
    currentDicID_ = 1;
    currentWord_.reset();
    baseNum_ = techNum_ = userNum_ = 0;
    if (altWordArray_.empty()) return 0;
    // With source type 0 the word in use stays unset, and objectValue then gives every row the
    // normal colour.
    if (app_.prefController().sourceType() == 0) return int(altWordArray_.size());
    const Entry& first = altWordArray_.front();
    currentDicID_ = first.info.integerAt("mID").value_or(0);
    currentWord_ = word(first);
    for (const Entry& e : altWordArray_) {
        // Only entries spelled exactly like the first one count. If the first word appears in two
        // technical dictionaries and one user dictionary, techNum_ ends at 2 and userNum_ at 1,
        // whatever other words the list holds.
        if (word(e) != *currentWord_) continue;
        switch (dictionaryKind(e.info.integerAt("mID").value_or(0))) {
        case Base: ++baseNum_; break;
        case Technical: ++techNum_; break;
        case User: ++userNum_; break;
        case Other: break;
        }
    }
    return int(altWordArray_.size());
}

QString ZEAltWordController::dictionaryName(const Entry& entry) const {
    const std::int64_t id = entry.info.integerAt("mID").value_or(0);
    QString name;
    if (direction_) {
        // Without the information for this direction the name cell stays empty, while the word
        // itself is still shown.
        if (!dictInfoEJ_) return {};
        name = fileBaseName(entryOf(dictInfoEJ_, id).value_or(QString()));
    } else {
        if (!dictInfoJE_) return {};
        const std::optional<QString> identifier = entryOf(dictInfoJE_, id);
        const translate::QKTStyle* style = app_.qktStyle();
        if (!identifier || !style) return {};
        name = QString::fromStdString(style->localDictName(identifier->toStdString()).value_or(std::string()));
    }
    const char* prefix = direction_ ? "NameE" : "NameJ";
    // Both spellings can arrive: fileBaseName cuts "pmd.x" to "pmd" but leaves ".pmd" whole, since
    // its only dot is at index 0.
    if (name == QLatin1String("pmd") || name == QLatin1String(".pmd"))
        return app_.localizedString(QString::fromLatin1(prefix) + QStringLiteral("Pelmark6"));
    if (name == QLatin1String("pmda") || name == QLatin1String(".pmda"))
        return app_.localizedString(QString::fromLatin1(prefix) + QStringLiteral("PelmarkAbbrev"));
    return name;
}

ZEAltWordController::Cell ZEAltWordController::objectValue(int row, int column) const {
    if (row < 0 || size_t(row) >= altWordArray_.size()) return {};
    const Entry& e = altWordArray_[size_t(row)];
    const ZEPrefController& prefs = app_.prefController();
    Cell cell;
    cell.color = prefs.normalColor();
    // Rows with another word, or any row before a count has set the word in use, keep the normal
    // colour.
    if (currentWord_ && word(e) == *currentWord_) {
        // English: the kind of the word in use's dictionary for all its rows; Japanese: each
        // row's own.
        const Kind kind = dictionaryKind(direction_ ? currentDicID_ : e.info.integerAt("mID").value_or(0));
        if (kind == User) cell.color = prefs.userColor();
        else if (kind == Technical) cell.color = techNum_ == 1 ? prefs.oneTechColor() : prefs.multiTechColor();
    }
    cell.text = column == WordColumn ? word(e) : dictionaryName(e);
    return cell;
}

// --- choices

void ZEAltWordController::replaceAltWord(int row) {
    if (row < 0 || size_t(row) >= altWordArray_.size()) return;
    const Entry& e = altWordArray_[size_t(row)];
    // The word in use without a list of its own: there is nothing to change or learn.
    if (e.position < 0) return;
    // The position in the word's own list is sent, not the table row: if two alternatives were
    // left out earlier, row 2 may carry position 4.
    const QVariantMap choice{
        {QStringLiteral("Wd"), word(e)},
        {QString::fromLatin1(ZEAltWordRowTagKey), e.position},
        {QString::fromLatin1(ZEAltWorParentKey), QVariant::fromValue(parentWindow())},
    };
    zelkoPostNotification(QString::fromLatin1(ZEAltWordChangeNotification), choice);
}

void ZEAltWordController::clearLearning() {
    // The request names just the parent window, so that the receiver can tell which drawer asked.
    const QVariantMap request{{QString::fromLatin1(ZEAltWorParentKey), QVariant::fromValue(parentWindow())}};
    zelkoPostNotification(QString::fromLatin1(ZEAltWordClearNotification), request);
}
