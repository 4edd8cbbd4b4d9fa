/*
 * Keeps an ordered, checkable list of dictionaries in step with the preferences and the installed
 * books. loadPreferences restores the saved list and mode, adds missing built-in entries, matches
 * the books and saves the outcome. After that, user actions edit list_ or mode_, save, and then
 * tell the views by signal; check and mode changes also post ZFChangeDictNotification.
 * selectedDict condenses mode and check marks into a bit mask. Without gZFWPlist the model still
 * works but keeps nothing.
 */
#include "framework/panels/ZFWDictTabModel.h"

#include "framework/panels/PanelNotifications.h"
#include "framework/panels/ZFWPlistController.h"
#include "framework/services/FrameworkResources.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "framework/services/ZelkoPath.h"

#include <QVariantList>
#include <QVariantMap>

namespace {

// A missing key or an entry that is no dictionary reads as empty text, so callers can compare
// without checking first.
std::string text(const platform::PlistValue& entry, const char* key) {
    return entry.isDict() ? entry.stringAt(key).value_or("") : std::string();
}

platform::PlistValue entry(const std::string& type, const std::string& title, const char* status) {
    platform::PlistValue item;
    item[ZFWDictTypeKey] = type;
    item[ZFWDictTitleKey] = title;
    item[ZFWSelectStatusKey] = status;
    return item;
}

}  // namespace

QVariantList dictListToVariant(const platform::PlistArray& list) {
    QVariantList out;
    for (const platform::PlistValue& item : list) {
        QVariantMap map;
        if (item.isDict())
            for (const auto& [key, value] : item.dict())
                if (value.isString())
                    map.insert(QString::fromStdString(key), QString::fromStdString(value.string()));
        // Appended even when the item gave no strings, so positions in the result match those in
        // the list.
        out.append(map);
    }
    return out;
}

platform::PlistArray dictListFromVariant(const QVariantList& list) {
    platform::PlistArray out;
    for (const QVariant& item : list) {
        platform::PlistValue entry;
        const QVariantMap map = item.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            entry[it.key().toStdString()] = it.value().toString().toStdString();
        out.push_back(std::move(entry));
    }
    return out;
}

int ZFWDictTabModel::selectedDict() const {
    // Mode 3 answers 64 whatever is checked; the check marks count only in mode 0.
    if (mode_ == 3) return 64;
    if (mode_ != 0) return 0;
    int mask = 0;
    for (const platform::PlistValue& item : list_) {
        if (text(item, ZFWSelectStatusKey) != ZFWYesStatus) continue;
        const std::string type = text(item, ZFWDictTypeKey);
        // Each type has one bit, so several checked books of ZFWSsType still add just 2. Checked
        // entries of ZFWTarselType and ZFWTransType together give 1 | 4 = 5.
        if (type == ZFWTarselType) mask |= 1;
        else if (type == ZFWSsType) mask |= 2;
        else if (type == ZFWTransType) mask |= 4;
    }
    return mask;
}

// --- loading and saving -----------------------------------------------------------------------

void ZFWDictTabModel::loadPreferences(const platform::PlistArray& installed) {
    // The stored list comes first so that its order and check marks survive; the append steps then
    // add only what it lacks. With nothing stored, general type and books "A" and "B", the list
    // becomes standard, translation, A, B, with the first two checked.
    loadQKED();
    loadApplet();
    if (zelkoType() == ZELKO_TYPE_GENERAL) appendTarselDict();
    appendTransDict();
    appendQKEDplist(installed);
    saveQKED();
    saveApplet();
    emit listChanged();
    zelkoPostNotification(ZFWDecodeQkedNotification, dictListToVariant(list_));
}

void ZFWDictTabModel::loadQKED() {
    list_.clear();
    if (!gZFWPlist) return;
    const auto tab = gZFWPlist->objectForKey(ZFWDictTabKey);
    if (!tab || !tab->isDict()) return;
    const platform::PlistArray* stored = tab->arrayAt(ZFWDictTabQKEDItem);
    if (!stored) return;
    for (const platform::PlistValue& item : *stored)
        if (item.isDict())
            list_.push_back(entry(text(item, ZFWDictTypeKey), text(item, ZFWDictTitleKey),
                                  text(item, ZFWSelectStatusKey) == ZFWYesStatus ? ZFWYesStatus
                                                                                 : ZFWNoStatus));
}

void ZFWDictTabModel::saveQKED() const {
    if (gZFWPlist) gZFWPlist->setEntry(ZFWDictTabKey, ZFWDictTabQKEDItem, platform::PlistValue(list_));
}

void ZFWDictTabModel::loadApplet() {
    if (!gZFWPlist) return;
    const auto tab = gZFWPlist->objectForKey(ZFWDictTabKey);
    // Without a stored tab the mode stays as it is and no change is announced; a tab lacking the
    // item gives mode 0.
    if (!tab || !tab->isDict()) return;
    setApplet(static_cast<int>(tab->integerAt(ZFWDictTabAppletItem).value_or(0)));
}

void ZFWDictTabModel::saveApplet() const {
    if (gZFWPlist) gZFWPlist->setEntry(ZFWDictTabKey, ZFWDictTabAppletItem, getApplet());
}

bool ZFWDictTabModel::hasType(const char* type) const {
    for (const platform::PlistValue& item : list_)
        if (text(item, ZFWDictTypeKey) == type) return true;
    return false;
}

void ZFWDictTabModel::appendTarselDict() {
    // An entry the user has unchecked still counts as present, so loading does not check it again.
    if (hasType(ZFWTarselType)) return;
    list_.push_back(entry(ZFWTarselType,
                          hesperonLocalizedString(QStringLiteral("StandardDictionary")).toStdString(),
                          ZFWYesStatus));
}

void ZFWDictTabModel::appendTransDict() {
    if (hasType(ZFWTransType)) return;
    list_.push_back(entry(ZFWTransType,
                          hesperonLocalizedString(QStringLiteral("TranslationDictionary")).toStdString(),
                          ZFWYesStatus));
}

// Reconciles the ZFWSsType entries with the installed books by title. With A and B listed and B
// and C installed, A is erased, B keeps its place and check mark, and C is added at the end
// unchecked. Other types are passed over.
void ZFWDictTabModel::appendQKEDplist(const platform::PlistArray& installed) {
    std::vector<std::string> left;
    for (const platform::PlistValue& book : installed) left.push_back(text(book, "Name"));
    for (auto it = list_.begin(); it != list_.end();) {
        if (text(*it, ZFWDictTypeKey) != ZFWSsType) {
            ++it;
            continue;
        }
        const auto match = std::find(left.begin(), left.end(), text(*it, ZFWDictTitleKey));
        if (match == left.end()) {
            it = list_.erase(it);
        } else {
            // Each installed name can match one entry only, so a second entry with the same title
            // is erased unless a second such book is installed. Names still left after the loop
            // are the new books.
            left.erase(match);
            ++it;
        }
    }
    for (const std::string& name : left) list_.push_back(entry(ZFWSsType, name, ZFWNoStatus));
}

// --- mode -------------------------------------------------------------------------------------

void ZFWDictTabModel::setApplet(int mode) {
    // Any mode but 3 becomes 0, so a tag of 5 gives 0. Nothing is saved here, as loadApplet also
    // comes this way; selectedRadio does the saving.
    mode_ = mode == 3 ? 3 : 0;
    emit modeChanged(mode_);
    zelkoPostNotification(ZFChangeDictNotification);
}

void ZFWDictTabModel::selectedRadio(int tag) {
    setApplet(tag);
    saveApplet();
}

// --- the list ---------------------------------------------------------------------------------

QString ZFWDictTabModel::title(int row) const {
    if (row < 0 || row >= count()) return {};
    return QString::fromStdString(text(list_[row], ZFWDictTitleKey));
}

bool ZFWDictTabModel::isChecked(int row) const {
    return row >= 0 && row < count() && text(list_[row], ZFWSelectStatusKey) == ZFWYesStatus;
}

void ZFWDictTabModel::toggleCheck(int row) {
    if (row < 0 || row >= count()) return;
    list_[row][ZFWSelectStatusKey] = isChecked(row) ? ZFWNoStatus : ZFWYesStatus;
    saveQKED();
    emit listChanged();
    zelkoPostNotification(ZFChangeDictNotification);
}

// Returns the row where the entry now is, which is the old one if it cannot move. canMoveUp has to
// guarantee that selected - 1 is a valid row. No ZFChangeDictNotification is posted, and the
// selectedDict mask does not depend on order.
int ZFWDictTabModel::clickedUP(int selected) {
    if (!canMoveUp(selected)) return selected;
    std::swap(list_[selected], list_[selected - 1]);
    saveQKED();
    emit listChanged();
    emit entryMoved(selected - 1);
    return selected - 1;
}

int ZFWDictTabModel::clickedDOWN(int selected) {
    if (!canMoveDown(selected)) return selected;
    std::swap(list_[selected], list_[selected + 1]);
    saveQKED();
    // listChanged goes out before entryMoved, so a view has the new order when it is told the new
    // row.
    emit listChanged();
    emit entryMoved(selected + 1);
    return selected + 1;
}

bool ZFWDictTabModel::validateDrop(int source, int row, bool above) const {
    // row names the gap before that entry, so row == count() is allowed and means the end of the
    // list.
    if (!above || source < 0 || source >= count() || row < 0 || row > count()) return false;
    // The gaps directly before and after the source would leave the order unchanged, so they are
    // refused.
    return row != source && row != source + 1;
}

int ZFWDictTabModel::acceptDrop(int source, int row) {
    if (!validateDrop(source, row, true)) return -1;
    // Built before the erase below, which destroys the source entry.
    platform::PlistValue moved = entry(text(list_[source], ZFWDictTypeKey),
                                       text(list_[source], ZFWDictTitleKey),
                                       isChecked(source) ? ZFWYesStatus : ZFWNoStatus);
    list_.erase(list_.begin() + source);
    // Erasing shifts later entries down by one. Moving A in A, B, C, D from 0 to gap 3 leaves B,
    // C, D, so the target is 2 and the result B, C, A, D. Moving D from 3 to gap 1 needs no
    // correction and gives A, D, B, C.
    const int target = source < row ? row - 1 : row;
    list_.insert(list_.begin() + target, std::move(moved));
    saveQKED();
    emit listChanged();
    emit entryMoved(target);
    return target;
}
