/*
 * Runs the dictionary editor without widgets: it lists the dictionaries of a folder, filters the
 * chosen one's entries into itemArray_, takes an entry through new, edit, save and delete, and
 * tells the views by signals. English-to-Japanese work (type 0) goes through module_; while that
 * is starting, a reload, save or delete is parked in a pending member and resumed by
 * moduleStateChanged. Japanese-to-English work goes through sync_ and the store in tj_. currentTag
 * says which pane is meant: 0 to 6 for the first direction, 100 plus the code for the second.
 * awakeFromNib must run before applicationDidFinishLaunching.
 */
#include "apps/vizuzuruz/core/UDEAppController.h"

#include "apps/vizuzuruz/core/TJStatus.h"
#include "framework/protocols/EJModuleEvents.h"

#include "framework/services/ZelkoCommonModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <utility>

namespace vizuzuruz {

QString UDEDictRecord::name() const { return QFileInfo(path).fileName(); }

// English-to-Japanese dictionaries come first, each group in name order: "a.jud2" and "b.eud2" are
// listed as "b.eud2", "a.jud2". The suffix must be in lower case.
QList<UDEDictRecord> discoverDictionaries(const QString& folder) {
    if (folder.isEmpty()) return {};
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
    // The folder is read unsorted; refreshDictionaries compares two lists item by item and needs a
    // steady order.
    std::sort(names.begin(), names.end());
    QList<UDEDictRecord> eng, jpn;
    for (const QString& name : names) {
        const QString suffix = QFileInfo(name).suffix();
        if (suffix == QLatin1String("eud2"))
            eng.append({folder + QLatin1Char('/') + name, 0});
        else if (suffix == QLatin1String("jud2"))
            jpn.append({folder + QLatin1Char('/') + name, 1});
    }
    return eng + jpn;
}

// Answers the message key of the first rule the name breaks, or nothing when the name can be used.
std::optional<QString> newDictionaryNameProblem(const QString& name, const QString& folder) {
    if (name.trimmed().isEmpty()) return QStringLiteral("NewDictionaryNoName");
    for (const char* bad : {".", ":", "/", "\\"})
        if (name.contains(QLatin1String(bad))) return QStringLiteral("NewDictionaryInvalidName");
    // The module's records and the engine keep a dictionary's name in 30 bytes of Shift-JIS.
    char sjis[64];
    ZelkoCommonModule::getSjisFromNSString(name, sjis, sizeof sjis);
    // Bytes are counted, not characters: 15 double-byte characters make 30 and pass, 16 make 32
    // and fail.
    if (std::strlen(sjis) > 30) return QStringLiteral("NewDictionaryTooLong");
    const QString file = name + QStringLiteral(".eud2");
    // Case is ignored here as in addWord, which could not tell two names apart that differ only in
    // case.
    for (const QString& there : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        if (there.compare(file, Qt::CaseInsensitive) == 0) return QStringLiteral("NewDictionaryExists");
    return std::nullopt;
}

// Mode 4 passes everything, 1 compares the end and 2 the whole headword. Mode 0 looks at the
// beginning for English headwords but anywhere in Japanese ones. An empty query lists nothing in
// modes 0 and 1. Case counts in each comparison.
bool passesTextFilter(const QString& headword, int mode, const QString& query, bool japaneseToEnglish) {
    switch (mode) {
    case 4: return true;
    case 0:
        if (query.isEmpty()) return false;
        return japaneseToEnglish ? headword.contains(query) : headword.startsWith(query);
    case 1: return !query.isEmpty() && headword.endsWith(query);
    case 2: return headword == query;
    default: return false;
    }
}

UDEAppController::UDEAppController(const TJStrings& strings, std::unique_ptr<translate::QKTDictionary> client,
                                   QString styleFile, QObject* parent)
    : QObject(parent), strings_(strings), tj_(strings),
      sync_(std::make_unique<UDEJServerSync>(tj_, std::move(client), std::move(styleFile))), eNoun_(strings),
      eVerb_(strings), eAdjective_(strings), eAdverb_(strings), ePreposition_(strings), eConjunctive_(strings),
      ePrePhrase_(strings), itemArray_(strings) {
    // The panes and editors report a change of part of speech through callbacks that hold this
    // controller, which then moves to the other pane.
    for (int code = 0; code <= 6; ++code) {
        UDEItemEBase* pane = ejPane(code);
        pane->awakeFromNib();
        module_.bindCandidates(*pane);
        pane->notePartOfSpeech = [this](int tag) { changePartOfSpeechE(tag); };
    }
    for (const auto& pos : kTJPartsOfSpeech) {
        UDEItemTJBase* editor = tj_.editorFor(pos.code);
        editor->awakeFromNib();
        editor->notePartOfSpeech = [this](int tag) { changePartOfSpeechJ(tag); };
    }
    sync_->showAlert = [this](const SyncAlert& a) { emit alertRequested(a); };
    sync_->entriesChanged = [this] { reloadData(); };
    module_.stateChanged = [this] { moduleStateChanged(); };
    // A file being copied in, or several made at once, is listed once it settles.
    rescan_.setSingleShot(true);
    // Each further change in the folder restarts the timer, so a burst gives one refresh, 150 ms
    // after its last change.
    rescan_.setInterval(150);
    connect(&rescan_, &QTimer::timeout, this, &UDEAppController::refreshDictionaries);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { rescan_.start(); });
}

// Null for a code outside 0 to 6. setEditMode relies on this to tell a Japanese-to-English tag,
// such as 101, from a pane code.
UDEItemEBase* UDEAppController::ejPane(int code) {
    switch (code) {
    case ejrecord::kNoun: return &eNoun_;
    case ejrecord::kVerb: return &eVerb_;
    case ejrecord::kAdjective: return &eAdjective_;
    case ejrecord::kAdverb: return &eAdverb_;
    case ejrecord::kPreposition: return &ePreposition_;
    case ejrecord::kConjunctive: return &eConjunctive_;
    case ejrecord::kPrePhrase: return &ePrePhrase_;
    default: return nullptr;
    }
}

void UDEAppController::alert(const QString& title, const QString& message, const QStringList& buttons,
                             std::function<void(int)> done) {
    // The handlers in this file read code 1 as the first button and, where there are three, 0 as
    // the second; another code means Cancel.
    emit alertRequested(SyncAlert{title, message, buttons, std::move(done)});
}

void UDEAppController::showTJAlert(int status) {
    const QString message = tjStatusMessage(strings_, status);
    if (!message.isEmpty()) alert({}, message, {text("OK")});
}

// ---- start-up

void UDEAppController::awakeFromNib(const QString& userDictionaryFolder, bool launchModule) {
    currentTag = 0;
    modeEdit = modeUpdate = panelFlag = false;
    itemArray_.removeAllObjects();
    // Mode 4 lists entries whatever the query, and position tag 100 below stands for all parts of
    // speech. The Japanese-to-English filter uses 0 for that.
    directionTag_ = 4;
    jeMenu_ = false;
    ejPosTag_ = 100;
    if (launchModule) module_.start();
    module_.currentDict.reset();
    folder_ = userDictionaryFolder;
    // Watched before it is read, so that a dictionary arriving in between still causes a refresh.
    watchFolder();
    dictionaries_ = discoverDictionaries(userDictionaryFolder);
    // Nothing is chosen until applicationDidFinishLaunching.
    selected_ = -1;
    emit dictionariesChanged();
    emit tabShown(0);
}

void UDEAppController::applicationDidFinishLaunching() {
    chooseDictionary(dictionaries_.isEmpty() ? -1 : 0);
    clickedItemList();
    emit paneScrolled(0);
    // From here on handleAddWord acts at once instead of queueing, so the loop below does not feed
    // the list it empties.
    launched_ = true;
    // Words that came while the editor was starting, in the order they came.
    const auto words = std::move(waitingWords_);
    waitingWords_.clear();
    for (const auto& [word, name] : words) handleAddWord(word, name);
}

void UDEAppController::watchFolder() {
    if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
    if (folder_.isEmpty()) return;
    // A first start has no folder yet: made here, so that dictionaries made in it are seen.
    QDir().mkpath(folder_);
    // When the folder could not be made, nothing is watched, and refreshDictionaries tries again.
    if (QFileInfo(folder_).isDir()) watcher_.addPath(folder_);
}

void UDEAppController::refreshDictionaries() {
    if (folder_.isEmpty()) return;
    // The watcher drops a folder that is deleted, so the watch is set up again here.
    if (watcher_.directories().isEmpty()) watchFolder();
    const QList<UDEDictRecord> found = discoverDictionaries(folder_);
    const bool same = found.size() == dictionaries_.size() &&
                      std::equal(found.begin(), found.end(), dictionaries_.begin(),
                                 [](const UDEDictRecord& a, const UDEDictRecord& b) { return a.path == b.path && a.type == b.type; });
    // An unchanged list must not disturb the selection or the entry shown. This is also the usual
    // end of the watcher's call after createDictionary has refreshed by itself.
    if (same) return;
    // Copied before dictionaries_ is replaced, because selectedRecord() points into that list.
    const QString chosen = selectedRecord() ? selectedRecord()->path : QString();
    dictionaries_ = found;
    int index = -1;
    for (int i = 0; i < dictionaries_.size(); ++i)
        if (dictionaries_[i].path == chosen) index = i;
    if (index >= 0 || modeEdit) {
        // The chosen one is still there (or an entry is being typed for it): only the lists
        // change. A dictionary gone under an entry being typed makes its save say so.
        selected_ = index;
        emit dictionariesChanged();
        countDictionaries();
        emit listChanged();
        clickedItemList();
        return;
    }
    // The chosen dictionary is gone and nothing is being typed, so the first one takes its place.
    chooseDictionary(dictionaries_.isEmpty() ? -1 : 0);
    clickedItemList();
}

// Answers a message key on failure and nothing on success. The name is trimmed before it is
// checked, so outer blanks do not reach the file name.
std::optional<QString> UDEAppController::createDictionary(const QString& given) {
    const QString name = given.trimmed();
    if (auto problem = newDictionaryNameProblem(name, folder_)) return problem;
    if (folder_.isEmpty() || stationery_.isEmpty()) return QStringLiteral("NewDictionaryFailed");
    QDir().mkpath(folder_);
    const QString path = folder_ + QLatin1Char('/') + name + QStringLiteral(".eud2");
    // QFile::copy never replaces a file that is there.
    if (!QFile::copy(stationery_, path)) return QStringLiteral("NewDictionaryFailed");
    // The copy takes over the permissions of the template, which may be read-only; the owner must
    // be able to write to the new dictionary.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    refreshDictionaries();
    // While an entry is being typed the selection stays, so that the save goes to the dictionary
    // the entry was begun for.
    for (int i = 0; i < dictionaries_.size(); ++i)
        if (dictionaries_[i].path == path && !modeEdit) chooseDictionary(i);
    clickedItemList();
    return std::nullopt;
}

// ---- the module

bool UDEAppController::moduleBusy() const { return module_.state() == UDEModuleClient::State::Starting; }

void UDEAppController::moduleStateChanged() {
    using State = UDEModuleClient::State;
    // On Ready the parked work runs in the order reload, delete, save, candidates. Each step can
    // find the module starting again, so the state is asked anew before the next one; what is
    // still parked then waits for the next change of state.
    const State state = module_.state();
    if (state == State::Ready) {
        if (pendingReload_) {
            // Cleared before the call, because reloadData may have to park itself again.
            pendingReload_ = false;
            reloadData();
        }
        if (pendingDelete_ && module_.state() == State::Ready) {
            const int loc = *pendingDelete_;
            pendingDelete_.reset();
            // The reload above may have left another dictionary open in the module, since counting
            // opens them in turn. The position is only meaningful in the selected one.
            openSelected(true);
            module_.removeEtoJData(loc);
            if (module_.lastStatus == UDEModuleClient::kModuleStarting) {
                pendingDelete_ = loc;
            } else {
                if (module_.lastStatus != messaging::kNoErr)
                    alert(text("UD Update Error Header"), text("UD Delete Error Module"), {text("UD Update Error Close")});
                reloadData();
            }
        }
        if (pendingSave_ && module_.state() == State::Ready) {
            pendingSave_ = false;
            // Goes through the whole save again, checks included, so what was typed while waiting
            // is stored. It also runs the action left in afterSave_.
            entrySave();
        }
        // The candidates asked for while the module was away.
        if (modeEdit && module_.state() == State::Ready)
            for (int code : {ejrecord::kVerb, ejrecord::kAdjective, ejrecord::kPrePhrase}) {
                UDEItemEBase* pane = ejPane(code);
                // Asks again with the translation the pane already holds.
                if (pane->noteTranslation && !pane->translateString.isEmpty())
                    pane->noteTranslation(nullptr, pane->translateString);
            }
        emit panesChanged();
    } else if (state == State::Failed) {
        if (pendingSave_) {
            pendingSave_ = false;
            // The entry was not stored, so the action that was to follow its save must not run.
            afterSave_ = {};
            alert(text("UD Update Error Header"), text("UD Save Error Module"), {text("UD Update Error Close")});
        }
        if (pendingDelete_) {
            pendingDelete_.reset();
            alert(text("UD Update Error Header"), text("UD Delete Error Module"), {text("UD Update Error Close")});
        }
        // The list was emptied when the reload was put off; the views are told so that they stop
        // waiting for it.
        if (pendingReload_) {
            pendingReload_ = false;
            countDictionaries();
            emit listChanged();
        }
    }
    emit busyChanged();
    clickedItemList();
}

// ---- dictionaries

const UDEDictRecord* UDEAppController::selectedRecord() const {
    // The pointer is good only until dictionaries_ is changed.
    return selected_ >= 0 && selected_ < dictionaries_.size() ? &dictionaries_[selected_] : nullptr;
}

int UDEAppController::firstOfType(int type) const {
    for (int i = 0; i < dictionaries_.size(); ++i)
        if (dictionaries_[i].type == type) return i;
    return -1;
}

void UDEAppController::chooseDictionary(int index) {
    // An index outside the list means no dictionary, which dictionaryAction handles as type 0 with
    // an empty path.
    selected_ = index >= 0 && index < dictionaries_.size() ? index : -1;
    dictionaryAction();
}

void UDEAppController::dictionaryAction() {
    const UDEDictRecord* record = selectedRecord();
    const int type = record ? record->type : 0;
    jeMenu_ = type != 0;
    newModeJE_ = type != 0;
    emit dictionariesChanged();
    openUserDict(type == 0, record ? record->path : QString());
    reloadData();
    // Fills the pane from the kept row, or from the first one. With modeEdit set this puts up the
    // save question instead, which is why the entry...New methods clear that flag before they
    // change dictionaries.
    if (itemArray_.count() > 0) tableViewShouldSelectRow(selectedRow_ >= 0 ? selectedRow_ : 0);
}

bool UDEAppController::openUserDict(bool dirE, const QString& path) {
    // Without a dictionary the module is asked about none and lists what it has.
    if (path.isEmpty()) return false;
    if (dirE) return module_.openUserDict(path);
    // Opening the store compares it with the service, so one that is already open is left alone.
    // The answer true does not prove that it opened; callers look at tj_.jeUserSql.
    if (path != sync_->currentPath() || !tj_.jeUserSql) sync_->loadUserJtoEEngine(path);
    return true;
}

bool UDEAppController::openSelected(bool dirE) {
    // Called before a save or delete, because countDictionaries may have left the module at a
    // different dictionary.
    const UDEDictRecord* record = selectedRecord();
    return openUserDict(dirE, record ? record->path : QString());
}

int UDEAppController::numberUser(bool dirE) {
    // The count belongs to whichever dictionary was opened last in that direction.
    if (dirE) return module_.numberUser();
    return tj_.jeUserSql ? tj_.jeUserSql->count() : 0;
}

// ---- filters

void UDEAppController::directionAction(int tag) {
    directionTag_ = tag;
    reloadData();
}

void UDEAppController::posAction(int tag) {
    (jeMenu_ ? jePosTag_ : ejPosTag_) = tag;
    reloadData();
}

void UDEAppController::controlTextDidChange(const QString& query) {
    query_ = query;
    reloadData();
}

// ---- the list

void UDEAppController::reloadData() {
    const UDEDictRecord* record = selectedRecord();
    if (!record || record->type == 0)
        reloadEtoJ(record);
    else
        reloadJtoE(record);
    // A shorter list can leave the selection past its end; it is cleared then.
    if (selectedRow_ >= itemArray_.count()) {
        selectedRow_ = -1;
        emit selectionCleared();
    }
    // Comes after the list is read: counting opens other dictionaries in the module and would
    // otherwise change what is listed.
    countDictionaries();
    emit listChanged();
}

void UDEAppController::reloadEtoJ(const UDEDictRecord* record) {
    itemArray_.removeAllObjects();
    // Listed once the module answers; the window says it waits meanwhile.
    const auto putOff = [this] {
        // The module can go away halfway through the reading, so the rows gathered so far are
        // dropped. A failed module leaves the list empty with nothing parked.
        itemArray_.removeAllObjects();
        if (module_.state() != UDEModuleClient::State::Starting) return;
        pendingReload_ = true;
        emit busyChanged();
    };
    if (module_.state() != UDEModuleClient::State::Ready) {
        module_.start();
        return putOff();
    }
    openUserDict(true, record ? record->path : QString());
    const int n = numberUser(true);
    // Asking for the number can itself lose the module, so the state is looked at again; the same
    // holds for each record read below.
    if (module_.state() != UDEModuleClient::State::Ready) return putOff();
    const int filter = ejPosTag_;
    for (int i = 0; i < n; ++i) {
        const int code = module_.readEtoJData(i);
        if (module_.state() != UDEModuleClient::State::Ready) return putOff();
        if (code < 0 || code > 6) continue;
        const QByteArray& rec = module_.recordOf(code);
        // The noun's field is used for all codes, so the seven record layouts must keep the
        // headword in the same place.
        const QString headword = ejFromSjis(ejrecord::fieldBytes(rec.constData(), ejrecord::noun::e_genkei));
        if (!passesTextFilter(headword, directionTag_, query_, false)) continue;
        if (filter != 100 && filter != code) continue;
        // i is the position in the module and is stored with the row. With a filter on, row 0 may
        // be position 7; edit and delete must use the stored position, not the row.
        itemArray_.addData(rec.constData(), ejrecord::sizeOf(code), static_cast<short>(code), i, true);
    }
}

void UDEAppController::reloadJtoE(const UDEDictRecord* record) {
    itemArray_.removeAllObjects();
    openUserDict(false, record->path);
    const int n = numberUser(false);
    const int filter = jePosTag_;
    if (!tj_.jeUserSql || !tj_.jeUserSql->makeGetItem()) return;
    // The rows are read without restoring them into the panes, so that a filter typed while
    // an entry is being entered leaves the typed entry alone. Headword and translation are the
    // src and trn columns the panes would show.
    for (int i = 0; i < n; ++i) {
        JE_PARAM row;
        if (!tj_.jeUserSql->procGetItem(row)) break;
        // The part of speech is stored as its label and turned back into a code here. Null columns
        // are read as empty text, and rows whose label has no editor are left out.
        const int code = tj_.codeOfLabel(QString::fromUtf8(row.field[JE_PARAM::kPos] ? row.field[JE_PARAM::kPos] : ""));
        if (!tj_.editorFor(code)) continue;
        const QString headword = QString::fromUtf8(row.field[JE_PARAM::kSrc] ? row.field[JE_PARAM::kSrc] : "");
        if (!passesTextFilter(headword, directionTag_, query_, true)) continue;
        // The tags of this filter are 100 plus the code: 104 lists verbs (code 4), and 0 lists
        // all.
        if (filter != 0 && filter - 100 != code) continue;
        itemArray_.addMidashi(headword, QString::fromUtf8(row.field[JE_PARAM::kTrn] ? row.field[JE_PARAM::kTrn] : ""),
                              static_cast<short>(code), i, false);
    }
    tj_.jeUserSql->clearGetItem();
}

void UDEAppController::countDictionaries() {
    // A count of -1 means that the module is not ready, while 0 also stands for a dictionary that
    // could not be opened. As a side effect the module is left at the last English-to-Japanese
    // dictionary counted.
    dictRows_.clear();
    for (const UDEDictRecord& d : dictionaries_) {
        DictRow row{d.name(), 0};
        if (d.type == 0) {
            if (module_.state() != UDEModuleClient::State::Ready)
                row.count = -1;
            else if (openUserDict(true, d.path))
                row.count = numberUser(true);
        } else if (d.path == sync_->currentPath() && tj_.jeUserSql) {
            row.count = tj_.jeUserSql->count();
        } else {
            // Counted on a handle of its own: opening it as the store would compare it with the
            // service and offer transfers for a dictionary the user did not choose.
            UserSql other;
            if (other.initSQL(d.path.toStdString())) row.count = other.count();
            other.terminateSQL();
        }
        dictRows_.append(row);
    }
}

QString UDEAppController::cellValue(const QString& column, int row) const {
    if (column == QLatin1String("original")) return itemArray_.originalLoc(row);
    if (column == QLatin1String("pos")) return itemArray_.posNameLoc(row);
    if (column == QLatin1String("translate")) return itemArray_.translateLoc(row);
    // The same for each row, since the list shows one dictionary at a time.
    if (column == QLatin1String("dictionary")) return selectedRecord() ? selectedRecord()->name() : QString();
    return {};
}

// While an entry is being edited, the change of row is refused and a question asked first.
// Otherwise the entry goes into its pane: an English-to-Japanese one from the bytes kept in the
// list, without the module, and a Japanese-to-English one read again from the store.
bool UDEAppController::tableViewShouldSelectRow(int row) {
    if (modeEdit) {
        if (panelFlag) return true;
        panelFlag = true;
        alert({}, text("Save Selected Entry."), {text("Save"), text("NotSave"), text("Cancel")},
              [this](int code) { saveAlertSheetDidEnd(code); });
        return false;
    }
    // There is nothing to show for such a row, but the selection is not refused.
    if (row < 0 || row >= itemArray_.count()) return true;
    const int code = itemArray_.posLoc(row);
    if (itemArray_.dirELoc(row)) {
        currentTag = code;
        if (UDEItemEBase* pane = ejPane(code)) {
            if (const char* data = itemArray_.dataLoc(row)) pane->showData(data);
        }
        emit panesChanged();
        emit tabShown(code);
        emit paneScrolled(code);
        return true;
    }
    currentTag = 100 + code;
    if (tj_.editorFor(code) && openSelected(false) && tj_.jeUserSql) {
        // The part-of-speech label and the headword together are the key of a stored row.
        JERow key;
        key.column[JE_PARAM::kPos] = tj_.posLabel(code).toStdString();
        key.column[JE_PARAM::kSrc] = itemArray_.originalLoc(row).toStdString();
        JE_PARAM found = key.param();
        // The row is put into its editor before clearGetItem ends the query that found it.
        if (tj_.jeUserSql->getItem(found)) tj_.setRow(code, found);
        tj_.jeUserSql->clearGetItem();
    }
    tj_.currentTag = currentTag;
    emit panesChanged();
    emit tabShown(currentTag);
    emit paneScrolled(currentTag);
    return true;
}

void UDEAppController::clickedItemList() { emit toolbarChanged(); }

// ---- flows

void UDEAppController::setEditMode(int mode) {
    // Mode 1 is a new entry, 2 a change and 0 no editing. Only the pane of currentTag is switched;
    // endEditing does it for the whole direction.
    if (UDEItemEBase* pane = ejPane(currentTag)) {
        pane->setEditMode(mode);
    } else if (currentTag > 100) {
        // editorFor is called with plain codes elsewhere and with the tag of 100 plus the code
        // here, so it must accept both.
        if (UDEItemTJBase* editor = tj_.editorFor(currentTag)) editor->setEditMode(mode);
    }
    emit panesChanged();
}

void UDEAppController::entryEjNew() {
    // The entry whose save waits for the module stays as it is.
    if (pendingSave_) return;
    if (firstOfType(0) < 0) {
        // No English-to-Japanese dictionary to store the entry in: said, not started.
        alert(text("NoDictionaryHeader"), text("NoEJDictionaryMessage"), {text("OK")});
        return;
    }
    // Starting over asks nothing, not even when the dictionary changes below.
    modeEdit = false;
    if (selectedType() != 0 || !selectedRecord()) chooseDictionary(firstOfType(0));
    selectedRow_ = -1;
    emit selectionCleared();
    // All seven panes are emptied and opened, not just the noun's, because the user may change the
    // part of speech while typing.
    for (int code = 0; code <= 6; ++code) {
        UDEItemEBase* pane = ejPane(code);
        QByteArray& record = module_.recordOf(code);
        // Also gives the buffer the size of the record, whatever it held before.
        record.fill('\0', ejrecord::sizeOf(code));
        pane->showData(record.constData());
        pane->setEditMode(1);
    }
    currentTag = 0;
    modeEdit = true;
    modeUpdate = false;
    // Taken from the emptied panes, so a new entry in which nothing was typed does not count as
    // unsaved.
    beginEditing();
    emit panesChanged();
    emit tabShown(0);
    emit paneScrolled(0);
    emit headwordFocused(0);
    clickedItemList();
}

void UDEAppController::entryJeNew() {
    if (pendingSave_) return;
    if (firstOfType(1) < 0) {
        // Japanese-to-English dictionaries are made by the suite manager, with their copy on
        // the service: the user is told where.
        alert(text("NoDictionaryHeader"), text("NoJEDictionaryMessage"), {text("OK")});
        return;
    }
    // Cleared before chooseDictionary, which may select a row and would ask about saving while the
    // flag is set.
    modeEdit = false;
    if (selectedType() != 1) chooseDictionary(firstOfType(1));
    selectedRow_ = -1;
    emit selectionCleared();
    for (const auto& pos : kTJPartsOfSpeech) {
        UDEItemTJBase* editor = tj_.editorFor(pos.code);
        editor->clearItem(pos.code);
        editor->setEditMode(1);
    }
    // 100 plus code 1, the noun, is where a new entry starts.
    currentTag = 101;
    tj_.currentTag = currentTag;
    modeEdit = true;
    modeUpdate = false;
    beginEditing();
    emit panesChanged();
    emit tabShown(101);
    emit paneScrolled(101);
    emit headwordFocused(101);
    clickedItemList();
}

void UDEAppController::takeSnapshot() {
    oldXmlDoc.clear();
    // Only Japanese-to-English entries need the snapshot; for the others the document stays empty,
    // and editLoc_ finds the entry.
    if (currentTag <= 6 || !tj_.editorFor(currentTag)) return;
    // Set first, because sync_ reads the shown entry through tj_.
    tj_.currentTag = currentTag;
    oldXmlDoc = sync_->shownEntryXml();
}

void UDEAppController::entryEdit() {
    if (!modeEdit) {
        modeEdit = modeUpdate = true;
        // The entry as stored, before any change is typed: the service finds its copy by it.
        takeSnapshot();
        // Where the module keeps it, kept while the list is read again under the change.
        editLoc_ = itemArray_.locLoc(selectedRow_);
        setEditMode(2);
        // Taken after the switch of mode, so that anything the switch changes in the panes is not
        // mistaken for typing.
        beginEditing();
    }
    clickedItemList();
}

void UDEAppController::beginEditing() { editFingerprint_ = entryFingerprint(); }

// Joins the contents of all panes of the current direction, not just the shown one, so that text
// left in a pane after a change of part of speech also counts. Two equal results mean that nothing
// was changed.
QString UDEAppController::entryFingerprint() {
    QStringList parts;
    if (currentTag > 6) {
        // getParam reads the editor that tj_.currentTag names, so the tag is moved through them
        // and then put back.
        const int shown = tj_.currentTag;
        for (const auto& pos : kTJPartsOfSpeech) {
            tj_.currentTag = 100 + pos.code;
            JERow row;
            tj_.getParam(row, nullptr);
            for (const std::string& column : row.column) parts << QString::fromStdString(column);
        }
        tj_.currentTag = shown;
    } else {
        for (int code = 0; code <= 6; ++code) {
            const UDEItemEBase* pane = ejPane(code);
            parts << pane->originalField.text << pane->translationField.text << QString::number(pane->partOfSpeech.selected);
            if (auto* noun = dynamic_cast<const UDEItemENoun*>(pane)) parts << noun->inflectionField.text;
            if (auto* verb = dynamic_cast<const UDEItemEVerb*>(pane))
                parts << verb->pastField.text << verb->pastparticipleField.text << verb->thirdPersonField.text
                      << verb->ingField.text << QString::number(verb->sentencePatternPopup.selected)
                      << verb->jPastPopup.selectedTitle() << verb->particlePopup.selectedTitle();
            if (auto* adj = dynamic_cast<const UDEItemEAdjective*>(pane)) parts << adj->jVerbPopup.selectedTitle();
            if (auto* prep = dynamic_cast<const UDEItemEPreposition*>(pane)) parts << prep->usingPopup.selectedTitle();
        }
    }
    // The control character keeps field borders apart: "ab", "c" and "a", "bc" would otherwise
    // join to the same text.
    return parts.join(QChar(0x1F));
}

bool UDEAppController::hasUnsavedEntry() { return modeEdit && entryFingerprint() != editFingerprint_; }

// Runs the action at once when nothing is unsaved, and otherwise asks first. If another question
// is already on screen, the action is dropped, so callers that must not lose it check panelFlag
// themselves.
void UDEAppController::whenEntryPutAway(const char* messageKey, std::function<void()> then) {
    if (!hasUnsavedEntry()) {
        if (then) then();
        return;
    }
    if (panelFlag) return;
    panelFlag = true;
    alert({}, text(messageKey), {text("Save"), text("NotSave"), text("Cancel")}, [this, then](int code) {
        // Cleared first, so that the save or the action can put up a question of its own.
        panelFlag = false;
        if (code == 1) {
            entrySave();
            // A save can end in three ways. Parked for the module, it keeps the action for later;
            // done, it has cleared modeEdit and the action runs now; refused, it leaves modeEdit
            // set, and the action is dropped with the entry still on screen.
            if (pendingSave_)
                afterSave_ = then;
            else if (!modeEdit && then)
                then();
        } else if (code == 0) {
            endEditing();
            oldXmlDoc.clear();
            clickedItemList();
            if (then) then();
        }
    });
}

void UDEAppController::endEditing() {
    modeEdit = modeUpdate = false;
    if (currentTag > 6) {
        // A new entry opens the panes of its whole direction, so all of them are closed here.
        for (const auto& pos : kTJPartsOfSpeech) tj_.editorFor(pos.code)->setEditMode(0);
    } else {
        for (int code = 0; code <= 6; ++code) ejPane(code)->setEditMode(0);
    }
    emit panesChanged();
}

// Checks the entry, stores it by the way of its direction and ends the editing only once it is
// stored. Each early return leaves modeEdit set and the typed text in place; callers read modeEdit
// and pendingSave_ to learn the outcome.
void UDEAppController::entrySave() {
    if (!selectedRecord()) {
        // The dictionary went while the entry was typed: it stays on screen.
        alert(text("NoDictionaryHeader"), text("SaveNoDictionary"), {text("OK")});
        return;
    }
    if (currentTag > 100) {
        if (UDEItemTJBase* editor = tj_.editorFor(currentTag)) {
            if (const int status = editor->checkValue()) {
                emit panesChanged();
                showTJAlert(status);
                return;
            }
        }
    } else if (UDEItemEBase* pane = ejPane(currentTag)) {
        QByteArray& record = module_.recordOf(currentTag);
        // makeData is handed a bare pointer, so the buffer must have its full size beforehand. It
        // is the module's own record, which addEtoJData stores below.
        record.resize(ejrecord::sizeOf(currentTag));
        if (const int status = pane->makeData(record.data())) {
            alert({}, strings_(pane->alertKey(status)), {text("OK")});
            return;
        }
    }
    if (currentTag > 6) {
        openSelected(false);
        tj_.currentTag = currentTag;
        // For a change, the snapshot tells which stored entry is meant. The answer 0 is reported
        // as status 1, the duplicate entry.
        const int answer = sync_->addJtoEData(modeUpdate, oldXmlDoc);
        if (answer == 0) {
            showTJAlert(1);
            return;
        }
        if (answer == UDEJServerSync::kStoreRefused) {
            // Nothing was stored: the entry stays on screen to be saved again or abandoned.
            alert(text("UD Update Error Header"), text("UD Save Error Local"), {text("UD Update Error Close")});
            return;
        }
    } else {
        const auto putOff = [this] {
            // Stored once the module answers; the entry stays on screen meanwhile, and what
            // is typed into it goes into the entry stored.
            pendingSave_ = true;
            emit busyChanged();
            clickedItemList();
        };
        if (module_.state() != UDEModuleClient::State::Ready) {
            module_.start();
            // If the restart fails at once, the code goes on: addEtoJData then reports the
            // failure, and the alert below is shown.
            if (module_.state() == UDEModuleClient::State::Starting) return putOff();
        }
        openSelected(true);
        module_.currentTag = currentTag;
        // -1 adds a new entry; otherwise the one at the position kept by entryEdit is replaced.
        if (module_.addEtoJData(modeUpdate ? editLoc_ : -1) != 0) {
            if (module_.state() == UDEModuleClient::State::Starting) return putOff();
            if (module_.lastStatus == ejevents::kErrDictionaryReplaced) {
                // Another file has taken the dictionary's place: the entry changed is not in
                // it. The list shows what is there; the entry stays, to be saved as new.
                afterSave_ = {};
                modeUpdate = false;
                editLoc_ = -1;
                reloadData();
                alert(text("UD Update Error Header"), text("UD Save Error Replaced"), {text("UD Update Error Close")});
                return;
            }
            // No module took the entry, not even one started again: it stays on screen.
            afterSave_ = {};
            alert(text("UD Update Error Header"), text("UD Save Error Module"), {text("UD Update Error Close")});
            return;
        }
    }
    reloadData();
    endEditing();
    oldXmlDoc.clear();
    selectedRow_ = -1;
    emit selectionCleared();
    clickedItemList();
    emit entryListFocused();
    // Emptied before the call, because the action may begin another entry whose save sets an
    // action of its own.
    if (auto then = std::exchange(afterSave_, {})) then();
}

void UDEAppController::saveAlertSheetDidEnd(int returnCode) {
    if (returnCode == 1) entrySave();
    if (pendingSave_) {
        // The save waits for the module and ends the editing itself.
        panelFlag = false;
        return;
    }
    endEditing();
    clickedItemList();
    panelFlag = false;
}

void UDEAppController::entryDelete() {
    // One question at a time: the flag is shared with the save questions and is cleared when the
    // answer has been handled.
    if (panelFlag) return;
    panelFlag = true;
    alert({}, text("Delete Selected Entry."), {text("Delete"), text("Cancel")},
          [this](int code) { deleteAlertSheetDidEnd(code); });
}

void UDEAppController::deleteAlertSheetDidEnd(int returnCode) {
    if (returnCode == 1) {
        const int row = selectedRow_;
        if (row >= 0 && row < itemArray_.count()) {
            if (itemArray_.dirELoc(row)) {
                const int loc = itemArray_.locLoc(row);
                // Opened again before the position is used, since the last count may have left a
                // different dictionary open.
                openSelected(true);
                module_.removeEtoJData(loc);
                if (module_.lastStatus == UDEModuleClient::kModuleStarting) {
                    // Deleted once the module answers.
                    pendingDelete_ = loc;
                    emit busyChanged();
                } else if (module_.lastStatus == ejevents::kErrDictionaryReplaced) {
                    alert(text("UD Update Error Header"), text("UD Delete Error Replaced"), {text("UD Update Error Close")});
                } else if (module_.lastStatus != messaging::kNoErr) {
                    alert(text("UD Update Error Header"), text("UD Delete Error Module"), {text("UD Update Error Close")});
                }
            } else {
                openSelected(false);
                // The store has no positions to go by here; the part of speech and the headword
                // name the entry.
                sync_->removeJtoEData(itemArray_.posLoc(row), itemArray_.originalLoc(row));
            }
            // The row is gone; what was below it moves up.
            selectedRow_ = -1;
            emit selectionCleared();
            // When the deletion was parked, this reload is parked as well, and moduleStateChanged
            // then reloads, deletes and reloads again.
            reloadData();
        }
        modeEdit = modeUpdate = false;
        setEditMode(0);
        clickedItemList();
    }
    panelFlag = false;
}

// Moves the entry to the pane of the new part of speech; a code without a pane changes nothing.
void UDEAppController::changePartOfSpeechE(int code) {
    UDEItemEBase* pane = ejPane(code);
    if (!pane) return;
    currentTag = code;
    pane->resetPartOfSpeech(code);
    emit panesChanged();
    emit tabShown(code);
    emit paneScrolled(code);
}

void UDEAppController::changePartOfSpeechJ(int tabTag) {
    if (!tj_.editorFor(tabTag)) return;
    // The value goes straight into currentTag, so it must be 100 plus the code: a bare code would
    // be taken for an English-to-Japanese pane.
    currentTag = tabTag;
    tj_.currentTag = tabTag;
    emit panesChanged();
    emit tabShown(tabTag);
    emit paneScrolled(tabTag);
}

// ---- menus

void UDEAppController::menuDict(int tag) {
    switch (tag) {
    // New starts an entry in the direction of the chosen dictionary.
    case kMenuNew: selectedType() != 0 ? entryJeNew() : entryEjNew(); break;
    case kMenuEdit: entryEdit(); break;
    case kMenuSave: entrySave(); break;
    case kMenuDelete: entryDelete(); break;
    default: break;
    }
}

bool UDEAppController::validateMenuItem(int tag) const {
    switch (tag) {
    // A parked save blocks New, just as the entry methods refuse it, because the entry waiting on
    // screen must stay as it is.
    case kMenuNew: return !pendingSave_ && firstOfType(selectedType() != 0 ? 1 : 0) >= 0;
    case kMenuEdit: return selectedRow_ >= 0 && !modeEdit;
    case kMenuSave: return canSave();
    case kMenuDelete: return selectedRow_ >= 0;
    case kMenuImport: return selectedType() == 1;
    case kMenuExport: return selectedType() == 1 && itemArray_.count() > 0;
    default: return true;
    }
}

void UDEAppController::procImportFile(const QString& path) {
    if (selectedType() != 1) return;
    openSelected(false);
    tj_.procImport(path);
    // The imported rows are listed before the question about the service is asked; its answer is
    // left to sync_.
    reloadData();
    alert(text("Start Import to Server Header"), text("Start Import to Server Contents"), {text("OK"), text("Cancel")},
          [this](int code) { sync_->importAlertSheetDidEnd(code); });
}

bool UDEAppController::procExportFile(const QString& path) {
    // Refused without a message, as there is no Japanese-to-English dictionary to write out.
    if (selectedType() != 1) return false;
    openSelected(false);
    const bool written = tj_.procExport(path).written;
    alert(text("Finished Export Header"), text("Finished Export Contents"), {text("OK")});
    alert(text("ExportTitle"), text(written ? "ExportBody" : "ExportBodyNG"), {text("OK")});
    return written;
}

void UDEAppController::handleAddWord(const QString& word, const QString& dictionaryName) {
    if (!launched_) {
        waitingWords_.emplace_back(word, dictionaryName);
        return;
    }
    emit wordArrived();
    if (panelFlag || pendingSave_) {
        // A question is on screen, or a save waits for the module: the word waits for them.
        QTimer::singleShot(200, this, [this, word, dictionaryName] { handleAddWord(word, dictionaryName); });
        return;
    }
    // An entry being typed is not thrown away for the word.
    whenEntryPutAway("Save Before Word.", [this, word, dictionaryName] { addWord(word, dictionaryName); });
}

void UDEAppController::addWord(const QString& word, const QString& dictionaryName) {
    const auto find = [&] {
        // Compared with the whole file name, suffix included, as in "Medical.eud2".
        for (int i = 0; i < dictionaries_.size(); ++i)
            if (dictionaries_[i].name().compare(dictionaryName, Qt::CaseInsensitive) == 0) return i;
        return -1;
    };
    int found = find();
    if (found < 0) {
        // Made a moment ago (the translation editor makes one for a style that has none).
        refreshDictionaries();
        found = find();
    }
    if (found < 0) {
        // An event without word and dictionary name is passed over without a message.
        if (!dictionaryName.isEmpty() || !word.isEmpty())
            alert(text("NoDictionaryHeader"), text("AddWordNoDictionary").arg(word, dictionaryName), {text("OK")});
        return;
    }
    // Set before the new entry is started: entryEjNew and entryJeNew keep a selected dictionary of
    // their own type, so the word goes to the named one and not to the first of its type.
    selected_ = found;
    emit dictionariesChanged();
    reloadData();
    if (dictionaries_[found].type == 0) {
        entryEjNew();
        // Only after entryEjNew, which empties the panes. As the fingerprint is already taken, the
        // word counts as unsaved typing.
        eNoun_.setStringToOriginalField(word);
        emit panesChanged();
        emit headwordFocused(0);
    } else {
        entryJeNew();
    }
}

}  // namespace vizuzuruz
