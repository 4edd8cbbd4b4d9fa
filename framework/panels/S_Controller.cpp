/*
 * Looks a query up in one dictionary at a time and appends the hits to a single list. lookup picks
 * one of three private methods by the item's type; each adds to ssResultArray_ and answers a code,
 * negative when lookup must end without reloading the list. lookup does not empty the list, so a
 * new query starts with clear. Books are found by name in qkedDictionaryArray_, which
 * readQKEDplist must have filled before. The colours and the hit limit lie in the shared object,
 * so one panel's reading changes them for the others too. decodeQked hands chosen books to a
 * separate tool through a list file.
 */
#include "framework/panels/S_Controller.h"

#include "framework/bookdict/SDicAPI.h"
#include "framework/bookdict/ZelkoQkedEngine.h"
#include "framework/ejdict/module/TarselModule.h"
#include "framework/panels/LookupPanelShare.h"
#include "framework/panels/PanelEnginePaths.h"
#include "framework/panels/RezovarevClient.h"
#include "framework/panels/ZFWDictTabModel.h"
#include "framework/panels/ZelkoEiwaController.h"
#include "framework/services/FileAccess.h"
#include "framework/services/FrameworkResources.h"
#include "framework/services/QkcProcess.h"
#include "framework/services/ZelkoApplet.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "framework/services/ZelkoPath.h"
#include "framework/services/ZelkoStyle.h"
#include "platform/Paths.h"

#include <QDebug>
#include <QFileInfo>
#include <QMetaObject>
#include <QProcess>
#include <QSaveFile>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kKeyBytes = 50;
constexpr unsigned long kRoundedBook = 3003;  // 0xBBB: its body offsets point into a 32-byte unit

std::chrono::milliseconds engineTimeout{60000};
QString pluginsFolder;

// An item that is no dictionary, or lacks the key, reads as an empty text, so callers can compare
// without testing first.
std::string itemText(const platform::PlistValue& item, const char* key) {
    return item.isDict() ? item.stringAt(key).value_or("") : std::string();
}

}  // namespace

int S_Controller::referenceMaxCount() const { return share_->referenceMax; }

QByteArray S_Controller::lookupKey(const QByteArray& query) { return rezovarev::sjisPrefix(query, kKeyBytes); }
const bookdict::RGBA& S_Controller::headColor() const { return share_->headColor; }
const bookdict::RGBA& S_Controller::textColor() const { return share_->textColor; }
const bookdict::RGBA& S_Controller::refColor() const { return share_->refColor; }
bookdict::ZelkoQkedEngine* S_Controller::qkedEngine() const { return share_->engine(); }
bookdict::ZelkoQkedPlugin* S_Controller::qkedPlugin() const { return share_->plugin(); }
void S_Controller::setEngineTimeout(std::chrono::milliseconds timeout) { engineTimeout = timeout; }
void S_Controller::setPluginsFolder(const QString& folder) { pluginsFolder = folder; }
const QString& S_Controller::pluginsFolderForNewShare() { return pluginsFolder; }

QString S_Controller::preparationToolPath() {
    return QString::fromStdString(
        platform::resolveInstallPath("/Applications/QKDictionary.localized/QKEDBrowser.app/Contents/"
                                     "Resources/QKEDBrowserTool2.app")
            .string());
}

QString S_Controller::decodeListPath() {
    return FileAccess::filePathTemporaryQKED() + QStringLiteral("/dl.plist");
}

S_Controller::S_Controller(std::shared_ptr<LookupPanelShare> share) : share_(std::move(share)) {
    std::int32_t style = 0;
    // A style that cannot be loaded counts as style 0. The number is kept as text because it goes
    // to the engine as an argument.
    if (zelkoStyleLoadTitleAndCurrentID(ownedApplet, &style) != 0) style = 0;
    styleNumer_ = QString::number(style);
}

// The observer added in initialize captures this object, so it has to go before the object does.
S_Controller::~S_Controller() { ZelkoNotificationCenter::defaultCenter().removeObserver(this); }

void S_Controller::initialize(const PanelSetup& setup) {
    progress_ = setup.progress;
    enginePaths_ = setup.enginePaths;
    // Read before the observer is added, so that decodeQked finds the list of books filled when a
    // notification arrives.
    readQKEDplist();
    ZelkoNotificationCenter::defaultCenter().addObserver(
        this, ZFWDecodeQkedNotification, [this](const ZelkoNotification& note) {
            decodeQked(dictListFromVariant(note.object.toList()));
        });
}

// --- the browser's preferences ----------------------------------------------------------------

void S_Controller::readQKEDplist() {
    // The list and the colours are reset before the file is looked for, so a missing or unreadable
    // file leaves no books and the default colours. The hit limit is set further down and keeps
    // its former value on those early returns.
    qkedDictionaryArray_.clear();
    LookupPanelShare& share = *share_;
    share.headColor = {0, 0, 1, 1};
    share.textColor = {0, 0, 0, 1};
    share.refColor = {0, 1, 0, 1};
    share.engine()->qkedReload();
    const std::filesystem::path file = bookdict::browserPreferencesPath();
    std::error_code error;
    if (!std::filesystem::exists(file, error)) return;

    platform::PlistValue preferences;
    try {
        preferences = platform::readPlistFile(file);
    } catch (const platform::PlistError&) {
        // A file that is no property list reads as an empty one.
        preferences = platform::PlistValue();
    } catch (const std::exception&) {
        qWarning().noquote() << "Access error " + QString::fromStdString(file.string());
        return;
    }
    if (const platform::PlistArray* list = preferences.arrayAt("DictList"))
        qkedDictionaryArray_ = *list;
    if (const platform::PlistDict* appearance = preferences.dictAt("PreferencesAppearance")) {
        // A missing key or a value that is no text gives nothing, and value_or then keeps the
        // default set above.
        const auto colour = [appearance](const char* key) {
            const auto it = appearance->find(key);
            return it != appearance->end() && it->second.isString()
                       ? bookdict::QkedModule::stringToColor(it->second.string())
                       : std::nullopt;
        };
        // A colour text that cannot be read keeps that colour's default.
        share.headColor = colour("HeadColor").value_or(share.headColor);
        share.textColor = colour("TextColor").value_or(share.textColor);
        share.refColor = colour("RefColor").value_or(share.refColor);
    }
    // Without a limit of its own the browser's list keeps the usual one: a limit of 0 would
    // cut every book to its first hit.
    share.referenceMax = LookupPanelShare::kDefaultReferenceMax;
    if (const platform::PlistDict* general = preferences.dictAt("PreferencesGeneral")) {
        const auto it = general->find("FindMax");
        // Only a number above 0 replaces the default: 25 is taken, while -1 or a text is passed
        // over.
        if (it != general->end() && it->second.isNumber() && it->second.integer() > 0)
            share.referenceMax = static_cast<int>(it->second.integer());
    }
}

platform::PlistArray S_Controller::qkedDictList() {
    // Every call reads the file again, which also renews the colours and the limit shared with the
    // other panels.
    readQKEDplist();
    return qkedDictionaryArray_;
}

// --- look-up ----------------------------------------------------------------------------------

void S_Controller::startProgress() {
    // The progress object is held by a QPointer, which turns null when the object is destroyed, so
    // a panel that outlives it skips the call. The method is called by name, so any QObject with
    // an invokable show and hide will do.
    if (progress_) QMetaObject::invokeMethod(progress_, "show");
    emit progressStarted();
}

void S_Controller::stopProgress() {
    if (progress_) QMetaObject::invokeMethod(progress_, "hide");
    emit progressStopped();
}

int S_Controller::limitResult() const {
    // Counts the hits of all dictionaries looked up since the last clear, not those of one. With a
    // limit of 400, 399 hits give 0 and 400 give 1.
    return static_cast<int>(ssResultArray_.size()) >= share_->referenceMax ? 1 : 0;
}

int S_Controller::lookup(const QByteArray& query, const platform::PlistValue& dictItem,
                         bool english, int direction) {
    startProgress();
    const std::string type = itemText(dictItem, ZFWDictTypeKey);
    // An unknown type keeps this 6, like a dictionary that failed.
    int result = 6;
    if (type == ZFWTarselType) {
        result = lookupStandard(query, english);
    } else if (type == ZFWTransType) {
        result = lookupTranslation(query, english);
    } else if (type == ZFWSsType) {
        result = lookupBooks(query, QString::fromStdString(itemText(dictItem, ZFWDictTitleKey)),
                             direction);
    }
    // The sign only carries the early end from the private methods; the caller gets the positive
    // code, so -4 becomes 4.
    if (result < 0) {  // ended early: the list is not shown again
        stopProgress();
        return -result;
    }
    emit listReloaded();
    // An empty list overrides whatever code came back, a 6 included. A 6 from the normal path
    // therefore reaches the caller only when earlier dictionaries left hits in the list.
    if (ssResultArray_.empty()) result = 2;
    stopProgress();
    return result;
}

int S_Controller::lookupStandard(const QByteArray& query, bool english) {
    ejdict::TarselDictionaryManager* manager = gTarselModule ? gTarselModule->objectODM() : nullptr;
    if (!manager) return 6;
    std::string key = lookupKey(query).toStdString();
    bool found;
    if (english) {
        // An English key is replaced by what GetOrigin answers before the search; a Japanese key
        // is searched as it stands.
        key = manager->GetOrigin(key);
        found = manager->GetMidashiE(key);
    } else {
        found = manager->GetMidashiJ(key);
    }
    if (found) {
        // All headings found are added and the limit is tested afterwards, so the list can pass
        // it: 395 hits and 10 more make 405, and the answer is 1.
        for (std::size_t i = 0; i < manager->CountMidashiData(); ++i) {
            const std::string label = manager->GetMidashiData(i);
            const std::string keyword = manager->ExtractKeywordFromMidashiData(label);
            ssResultArray_.emplace_back(TarselData(label.data(), static_cast<int>(label.size()),
                                                   keyword.data(),
                                                   static_cast<int>(keyword.size()), english));
        }
    }
    return limitResult();
}

// Answers the negated code when the look-up ends early without showing the list again.
int S_Controller::lookupTranslation(const QByteArray& query, bool english) {
    // Gives the reference below an object to refer to when initialize has not set the engine
    // paths.
    static const PanelEnginePaths none;
    const PanelEnginePaths& paths = enginePaths_ ? *enginePaths_ : none;
    {
        // QSaveFile puts the file in place only on commit, so the engine does not meet a
        // half-written query. The whole query is written here, not the shortened key of the other
        // dictionaries.
        QSaveFile source(paths.sourcePath);
        if (!source.open(QIODevice::WriteOnly) || source.write(query) != query.size() ||
            !source.commit()) {
            qWarning("Source write error");
            return -4;
        }
    }
    // In these two applets the host document's style replaces the one loaded by the constructor.
    // This must come before saveZP and the arguments, which both use the number.
    if (ownedApplet == ZELKO_APPLET_TE || ownedApplet == ZELKO_APPLET_SB)
        styleNumer_ = QString::number(docStyle_);

    QStringList arguments;
    // The medical edition passes a plain switch. The general one has saveZP run for the current
    // style first, since the engine is then pointed at the dictionary path; if that fails, the
    // engine is not started.
    if (zelkoType() == ZELKO_TYPE_MEDICAL) {
        arguments << QStringLiteral("-m");
    } else {
        if (!ZelkoEiwaController::saveZP(styleNumer_.toInt(), paths)) return -3;
        arguments << QStringLiteral("-d") << paths.dictPath;
    }
    arguments << QStringLiteral("-i") << paths.stylePath << QStringLiteral("-s") << styleNumer_
              << QStringLiteral("-e") << paths.sourcePath << QStringLiteral("-r") << paths.resultPath
              << QStringLiteral("-w");

    QProcess engine;
    engine.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Nothing here reads the engine's standard output, so it is discarded, while its error output
    // goes on to this process's own.
    engine.setStandardOutputFile(QProcess::nullDevice());
    engine.start(paths.enginePath(english), arguments);
    if (!engine.waitForStarted()) {
        qWarning("TE launch error");
        return 6;
    }
    if (!engine.waitForFinished(static_cast<int>(engineTimeout.count()))) {
        // It does not end in time: it is ended by its own process id and gives no hit.
        qWarning("TE time out");
        engine.kill();
        // The QProcess object ends with this method; the short wait lets the killed process finish
        // before that.
        engine.waitForFinished(1000);
        return 6;
    }
    // After a crash or a non-zero exit code the result file is not opened, so nothing left in it
    // is taken for an answer to this query.
    if (engine.exitStatus() != QProcess::NormalExit || engine.exitCode() != 0) return 6;
    TransData data(query, paths.resultPath, english);
    // A run that ended well but gave no usable data adds no row and still counts as a success.
    if (data.isAvailable()) ssResultArray_.emplace_back(std::move(data));
    return limitResult();
}

// Answers the negated code when the look-up ends early without showing the list again.
int S_Controller::lookupBooks(const QByteArray& query, const QString& title, int direction) {
    // Points into qkedDictionaryArray_, so the array must not change while this is in use. The
    // first entry with the title wins.
    const platform::PlistValue* found = nullptr;
    for (const platform::PlistValue& entry : qkedDictionaryArray_)
        if (itemText(entry, "Name") == title.toStdString()) {
            found = &entry;
            break;
        }
    if (!found) {
        qWarning("Dict title match error.");
        return -6;
    }
    std::vector<std::string> names;
    const std::string name = itemText(*found, "Name");
    bookdict::ZelkoQkedEngine& books = *share_->engine();
    // A group is replaced by the names of its members, which may be plain texts or dictionaries
    // with a Name; a single book stands for itself. A group whose list cannot be read leaves no
    // names and answers 6.
    if (books.isGroup(name)) {
        if (const auto info = books.loadInfo(name)) {
            const auto group = info->find("GroupList");
            if (group != info->end() && group->second.isArray())
                for (const platform::PlistValue& member : group->second.array()) {
                    if (member.isString()) names.push_back(member.string());
                    else if (member.isDict()) names.push_back(member.stringAt("Name").value_or(""));
                }
        }
    } else {
        names.push_back(name);
    }
    if (names.empty()) return 6;

    // Stays 6 until a book has been searched without an error, so 6 at the end means that none of
    // them could be used.
    int result = 6;
    const std::string key = lookupKey(query).toStdString();
    for (const std::string& book : names) {
        SDICHANDLE engine = books.loadEngineWithDecode(book);
        // A book that does not load, or for which no keyword can be built, is passed over, and the
        // rest of the group is still searched.
        if (!engine) continue;
        selectedDicID_ = SDicGetDicID(engine);
        std::string keyword;
        if (!bookdict::ZelkoQkedEngine::makeKeywordQuery(key, keyword, direction)) continue;
        long hits = 0, first = 0;
        const uint32_t code = SDicExecIndexSearch(engine, keyword.c_str(), 0, false, &hits, &first);
        // A search that is not available counts as no hits and the next book follows; any other
        // error ends the look-up for the whole group.
        if (code != 0 && code != bookdict::SDIC_ERR_NOT_AVAILABLE) {
            qWarning("S engine error 1.");
            return -(ssResultArray_.empty() ? 6 : result);
        }
        if (code != 0 || hits <= 0) {
            // Only the starting 6 is replaced, so a 1 from an earlier book stays.
            if (result == 6) result = 0;
            continue;
        }
        // Loaded once for the book and stored with each of its hits, where dictionaryTitle later
        // reads the Name. Without it the hits are kept but have an empty title.
        const platform::PlistDict info = books.loadInfo(book).value_or(platform::PlistDict{});
        result = 0;
        for (long i = 0; i < hits; ++i) {
            SDICITEMADDRESS item{};
            if (SDicGetSearchResult(engine, static_cast<uint32_t>(i), &item) != 0) {
                qWarning("S engine error 2.");
                continue;
            }
            // Clears the low five bits, which rounds down to a multiple of 32: an offset of 100
            // becomes 96.
            if (selectedDicID_ == kRoundedBook) item.body.dwOffset &= ~uint32_t(31);
            char* text = nullptr;
            uint16_t length = 0;
            if (SDicGetHeadword(engine, &item.headword, &text, &length, true) != 0) {
                std::free(text);
                qWarning("S engine error 3.");
                continue;
            }
            bookdict::WordData word;
            // The text is copied with its explicit length before the buffer is freed. The buffer
            // belongs to this code after the call, so both the failure path and this one free it.
            word.setData(std::string(text, length), info, item.body, {});
            std::free(text);
            ssResultArray_.emplace_back(std::move(word));
            // Tested after each hit; the break leaves this book's hits only, and the loop over the
            // books goes on.
            if (limitResult() == 1) {
                result = 1;
                break;
            }
        }
    }
    return result;
}

// --- the list ---------------------------------------------------------------------------------

void S_Controller::clear() {
    ssResultArray_.clear();
    // Row numbers are indexes into the list just emptied, so the selection cannot stay.
    selectedRow_ = -1;
    unfound_ = false;
    emit listReloaded();
}

void S_Controller::setUnfound() {
    // clear resets the unfound mark, so it has to run before the mark is set. Views receive
    // listReloaded first and unfoundShown after it.
    clear();
    unfound_ = true;
    emit unfoundShown();
}

void S_Controller::setNewSelectRow(int row) {
    // The row is stored unchecked; dictionaryTitle and indexTitle do their own range test and give
    // an empty text for a row outside the list.
    selectedRow_ = row;
    emit rowSelected(row);
}

void S_Controller::changeHeadView(int mode) {
    ssHeadMode_ = mode;
    emit headViewChanged(mode);
}

QString S_Controller::dictionaryTitle(int row) const {
    if (row < 0 || row >= static_cast<int>(ssResultArray_.size())) return {};
    const LookupHit& hit = ssResultArray_[row];
    if (const auto* word = std::get_if<bookdict::WordData>(&hit)) {
        const auto it = word->dicInfo().find("Name");
        return it != word->dicInfo().end() && it->second.isString()
                   ? QString::fromStdString(it->second.string())
                   : QString();
    }
    if (std::holds_alternative<TransData>(hit))
        return hesperonLocalizedString(QStringLiteral("TranslationDictionary"));
    return hesperonLocalizedString(QStringLiteral("StandardDictionary"));
}

QString S_Controller::indexTitle(int row) const {
    if (row < 0 || row >= static_cast<int>(ssResultArray_.size())) return {};
    const LookupHit& hit = ssResultArray_[row];
    if (const auto* trans = std::get_if<TransData>(&hit)) return trans->indexTitle();
    if (const auto* tarsel = std::get_if<TarselData>(&hit)) return tarsel->indexTitle();
    // The other two kinds have returned above, so only a book hit is left. A further kind in
    // LookupHit would need its own branch here, because std::get throws on a mismatch.
    return QString::fromStdU16String(std::get<bookdict::WordData>(hit).allocStringOnly());
}

// --- preparing books --------------------------------------------------------------------------

void S_Controller::decodeQked(const platform::PlistArray& dictList) {
    platform::PlistArray collected;
    bool pelmark = false;
    const auto isPelmark = [](const platform::PlistValue& entry) {
        return itemText(entry, "Path").find("PELMARK6") != std::string::npos;
    };
    for (const platform::PlistValue& item : dictList) {
        if (itemText(item, ZFWSelectStatusKey) != ZFWYesStatus ||
            itemText(item, ZFWDictTypeKey) != ZFWSsType)
            continue;
        // There is no break, so all entries that share the checked title are collected.
        for (const platform::PlistValue& entry : qkedDictionaryArray_)
            if (itemText(entry, "Name") == itemText(item, ZFWDictTitleKey)) {
                collected.push_back(entry);
                pelmark = pelmark || isPelmark(entry);
            }
    }
    // When no checked book has the PELMARK6 path, the first such entry of the browser's list is
    // added, even if nothing was checked at all. The tool is therefore left alone only when
    // neither kind of book is there.
    if (!pelmark)
        for (const platform::PlistValue& entry : qkedDictionaryArray_)
            if (isPelmark(entry)) {
                collected.push_back(entry);
                break;
            }
    if (collected.empty()) return;
    try {
        // Must be complete before the tool starts, since the tool gets no arguments and takes its
        // books from this file.
        platform::writePlistFile(decodeListPath().toStdString(), platform::PlistValue(collected));
    } catch (const std::exception& error) {
        qWarning("%s", error.what());
        return;
    }
    const QString tool = qkcApplicationExecutable(preparationToolPath());
    // The tool runs detached and is not waited for, so success here means only that it was
    // started, not that the books are ready.
    if (!QProcess::startDetached(tool, {})) qWarning().noquote() << "QKED tool launch error " + tool;
}
