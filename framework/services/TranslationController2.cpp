/*
 * Carries a translation job from request to result. setTranslationParam writes the files and
 * leaves the job's parameters in members; startTranslate, which must follow before another job is
 * prepared, copies them into a task and launches the engine. Output lines move the job's progress
 * row. The engine's end arrives as a notification, and taskTerminated finds the task by process ID
 * and routes the result from the task's own copy of the parameters. Page and search jobs first
 * pass through a download, whose completion prepares and starts them.
 */
#include "framework/services/TranslationController2.h"

#include "framework/services/PanelServices.h"
#include "framework/services/WebTranslationKeys.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "framework/services/ZelkoPath.h"

#include "platform/MacJapanese.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QRegularExpression>
#include <QUrl>
#include <QVariantMap>
#include <QtDebug>

#include <chrono>

TranslationController2* gTranslationController2 = nullptr;
unsigned char gAutoHideProgress = 0;

namespace {

// Feed modes translate one file in place: source and target are the same path. They end in a feed
// plist that still has to be turned into HTML.
bool isFeedMode(int mode) { return mode == 8 || mode == 9; }
bool isTextMode(int mode) { return mode >= 5 && mode <= 7; }

// A missing key gives a null string, so optional parameters can be read without a check.
QString stringAt(const platform::PlistValue& dict, const char* key) {
    const auto s = dict.stringAt(key);
    return s ? QString::fromStdString(*s) : QString();
}

int intAt(const platform::PlistValue& dict, const char* key, int fallback) {
    return int(dict.integerAt(key).value_or(fallback));
}

// `which` is the stem of two text keys: "HTML Alert" gives "HTML Alert Header" and "HTML Alert
// Contents".
void alert(const char* which) {
    showFrameworkAlert(QString(which) + " Header", QString(which) + " Contents", QStringLiteral("AlertClose"));
}

}  // namespace

TranslationController2::TranslationController2() {
    auto& center = ZelkoNotificationCenter::defaultCenter();
    // This notice comes for children started elsewhere too; taskTerminated drops process IDs that
    // match no task.
    center.addObserver(this, kTaskDidTerminateNotification, [this](const ZelkoNotification& note) {
        const QVariantMap ended = note.object.toMap();
        taskTerminated(ended.value(ProcessID2).toLongLong(), ended.value("Status").toInt());
    });
    // Whatever arrives under this name is handled as a web search job. Page jobs receive their
    // download through their own handler instead.
    center.addObserver(this, NCFinishDownloadHTML2,
                       [this](const ZelkoNotification& note) { downloadFinished(note.object.toMap()); });
}

TranslationController2::~TranslationController2() {
    // Another instance may have taken the global meanwhile, so it is cleared just when it still
    // points here.
    if (gTranslationController2 == this) gTranslationController2 = nullptr;
    terminateProcess();
}

// Runs once; the destructor's call does nothing after an explicit one. Observers go before the
// tasks, so a termination notice posted while the tasks are being destroyed cannot make
// taskTerminated search a list that is being cleared.
void TranslationController2::terminateProcess() {
    if (!live_) return;
    live_ = false;
    ZelkoNotificationCenter::defaultCenter().removeObserver(this);
    translationArray_.clear();
}

// Must be set before the first page or text job: with an empty folder the file names would start
// at the root directory. The second path is a prefix, which each job completes with its progress
// ID and ".plist".
void TranslationController2::setTranslationCachePath(const QString& folder) {
    translationCachePath_ = folder;
    wtTranslationParamPath_ = QStringLiteral("%1/%2").arg(folder, QStringLiteral("WTTransParamFile"));
}

QString TranslationController2::baseURLOf(const QString& url) {
    for (const QLatin1String prefix : {QLatin1String("http://"), QLatin1String("https://")}) {
        if (!url.startsWith(prefix, Qt::CaseInsensitive)) continue;
        const qsizetype slash = url.lastIndexOf('/');
        // Without a slash after the host, the last one found belongs to the scheme: index 6
        // against a prefix length of 7 for http. The address is then returned whole instead of
        // being cut to the bare scheme.
        return slash >= prefix.size() ? url.left(slash + 1) : url;
    }
    return url;
}

QString TranslationController2::fontColorTag(const ZelkoColor& color) {
    // Scales 0 to 1 onto 0 to 255, dropping the fraction, and pads to two hex digits: 1.0, 0.5 and
    // 0.0 give ff, 7f and 00, together #ff7f00.
    const auto component = [](double v) { return QStringLiteral("%1").arg(int(v * 255) & 0xff, 2, 16, QChar('0')); };
    return QStringLiteral("<FONT COLOR=\"%1%2%3\">")
        .arg(component(color.redF()), component(color.greenF()), component(color.blueF()));
}

// The ID is exactly six digits because appendOutput takes the first six characters of a progress
// line as the row's key. A fraction of 42 microseconds becomes "000042".
QString TranslationController2::makeProgressID() {
    using namespace std::chrono;
    const auto micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    // Seconds since 1 January 2001, of which only the six decimals are kept.
    const long long sinceReference = micros - 978307200LL * 1000000LL;
    // The remainder is negative for a clock set before the reference date; adding a million and
    // reducing again brings it back into 0 to 999999, so -1 becomes 999999.
    const long long fraction = ((sinceReference % 1000000) + 1000000) % 1000000;
    return QStringLiteral("%1").arg(fraction, 6, 10, QChar('0'));
}

// On success the job's parameters and their file path stay in wtTranslationParam_ and paramPath_
// for startTranslate. On false no progress row has been added, so the caller has nothing to take
// back.
bool TranslationController2::setTranslationParam(int documentID, const QString& url, const QString& htmlData,
                                                 const QString& xmlFile, int mode, int style, bool rssForceTranslate,
                                                 bool indicatorMode, int tableLayout, std::optional<ZelkoColor> fontColor,
                                                 int targetBrowser, const QString& sender) {
    // Made first because it serves three purposes: a suffix for a clashing file stamp, the key of
    // the progress row and the end of the parameter file's name.
    const QString progressID = makeProgressID();
    if (isFeedMode(mode)) {
        sourcePath_ = targetPath_ = xmlFile;
    } else {
        QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
        // Two jobs within one second would share their files while the first engine still
        // reads and writes them.
        for (const Task& t : translationArray_)
            if (stringAt(t.param, WTSourceFile2) == QStringLiteral("%1/E_%2.html").arg(translationCachePath_, stamp)) {
                stamp += "_" + progressID;
                break;
            }
        sourcePath_ = QStringLiteral("%1/E_%2.html").arg(translationCachePath_, stamp);
        targetPath_ = QStringLiteral("%1/J_%2.html").arg(translationCachePath_, stamp);
        QFile::remove(sourcePath_);
        // Characters Shift_JIS lacks go as references: the HTML engine reads them back and
        // folds them only for the engine, so the page it writes keeps them.
        const std::string sjis = platform::macjapanese::encodeHtml(htmlData.toStdU32String());
        QFile source(sourcePath_);
        // A short write counts as failure, and the partial file is removed so that no truncated
        // page is left behind.
        if (!source.open(QIODevice::WriteOnly) || source.write(sjis.data(), qint64(sjis.size())) != qint64(sjis.size())) {
            qWarning().noquote() << "cannot write " + sourcePath_;
            source.remove();
            return false;
        }
        // Closing flushes the buffered text, so the engine finds the page on disk when it starts.
        source.close();
        // showResultToLocalApplet takes the target's existence as proof that the engine wrote it;
        // an old file of the same name would pass for the new result.
        QFile::remove(targetPath_);
    }

    QString stylePath = zelkoPathDictAndHelper();
    // The style path is passed without its extension; ".plist" is six characters long.
    if (stylePath.endsWith(QStringLiteral(".plist"))) stylePath.chop(6);

    platform::PlistValue param;
    param[WTDocumentID2] = documentID;
    // Left out when there is no address; taskTerminated then posts its notice with a null value.
    if (!url.isEmpty()) param[WTBaseURL2] = baseURLOf(url).toStdString();
    param[WTSourceFile2] = sourcePath_.toStdString();
    param[WTTargetFile2] = targetPath_.toStdString();
    param[WTTranslationMode2] = mode;
    param[WTTranslationStyle2] = style;
    param[WTTranslationStylePath2] = stylePath.toStdString();
    param[WTRSSForceTranslate2] = rssForceTranslate ? 1 : 0;
    param[WTNeedIndication2] = indicatorMode;
    param[WTVerticalTable2] = tableLayout;
    if (fontColor) param[WTFontColorTag2] = fontColorTag(*fontColor).toStdString();
    param[WTTargetBrowser2] = targetBrowser;

    progress_.addProgress(url, progressID);
    // The same ID goes to the progress row and into the parameters, which is how taskTerminated
    // and a failed launch know which row to remove.
    param[WTProgressNumber2] = progressID.toStdString();
    param[WTSender2] = sender.toStdString();

    // One parameter file per job, so an engine that is still starting does not read the parameters
    // of the next one.
    paramPath_ = QStringLiteral("%1_%2.plist").arg(wtTranslationParamPath_, progressID);
    try {
        platform::writePlistFile(paramPath_.toStdString(), param);
    } catch (const std::exception& e) {
        qWarning().noquote() << e.what();  // the engine will say it has no parameters
    }
    wtTranslationParam_ = std::move(param);
    // A failed parameter file still counts as prepared: the row already exists and is removed by
    // startTranslate or when the engine ends.
    return true;
}

// Works on whatever setTranslationParam prepared last, so call it just after that returned true.
// `mode` merely picks the engine here; the translation mode itself is in the parameters.
bool TranslationController2::startTranslate(int mode) {
    const QString engine = mode == 9 ? zelkoPathHtmlJtoEEngine() : zelkoPathHtmlEtoJEngine();
    // The parameters are copied, so preparing the next job leaves this one's untouched. New tasks
    // go to the front: index 0 is the newest. The process ID stays 0 until the launch succeeds.
    translationArray_.push_front(
        Task{std::make_unique<TaskWrapper2>(this, QStringList{engine, paramPath_}), wtTranslationParam_, 0});
    Task& entry = translationArray_.front();
    try {
        entry.processID = entry.task->startProcess();
    } catch (const TaskLaunchError& e) {
        qWarning().noquote() << e.what();
        // startProcess reports processStarted before it launches, so the flag is already set and
        // has to be taken back, along with the row and the task.
        findRunning_ = false;
        progress_.removeProgressWithProgressID(stringAt(entry.param, WTProgressNumber2));
        translationArray_.pop_front();
        return false;
    }
    return true;
}

// A progress line is six ID characters, one separator and a number, newline included in the 16:
// "000042 0.500000" plus newline sets row 000042 to 0.5.
void TranslationController2::appendOutput(const QString& output) {
    qsizetype start = 0;
    while (start < output.size()) {
        qsizetype end = output.indexOf('\n', start);
        // `end` lies one past the newline, so the line keeps it for the length test and `start`
        // moves forward on each pass, even over an empty line.
        end = end < 0 ? output.size() : end + 1;
        const QString line = output.mid(start, end - start);
        start = end;
        if (line.size() != 16) {
            // Whatever else the engine says is its reason for giving up: kept on the log.
            if (!line.trimmed().isEmpty()) qWarning().noquote() << line.trimmed();
            continue;
        }
        bool ok = false;
        const double value = line.mid(7).trimmed().toDouble(&ok);
        // Zero, values above 1 and text that is no number are passed over without a log entry.
        if (ok && value > 0.0 && value <= 1.0) progress_.updateValue(value, line.left(6));
    }
}

// The parameters are copied under the lock and the rest works on the copies. Notifications and
// alerts below can lead to code that adds a job, which would invalidate the iterator, or that
// comes back here, where the non-recursive mutex must be free.
void TranslationController2::taskTerminated(std::int64_t processID, int status) {
    platform::PlistValue param;
    bool interrupted = false;
    {
        std::lock_guard lock(pLock_);
        // The search runs from the newest task, so if the system reuses a process ID the later job
        // wins. ID 0 marks a task that has not started and must not match.
        const auto it = std::find_if(translationArray_.begin(), translationArray_.end(),
                                     [&](const Task& t) { return t.processID == processID && processID != 0; });
        if (it == translationArray_.end()) return;
        param = it->param;
        interrupted = it->interrupted;
    }
    const auto baseURL = param.stringAt(WTBaseURL2);
    // Posted before the outcome is looked at, so success, failure and interruption all reach those
    // waiting for the job's end.
    zelkoPostNotification(kQKTransTerminateNote, baseURL ? QVariant(QString::fromStdString(*baseURL)) : QVariant());
    progress_.removeProgressWithProgressID(stringAt(param, WTProgressNumber2));
    // The row is removed first, so the count is zero when this was the last job.
    if (gAutoHideProgress && progress_.countProgress() == 0) hideProgress();
    // Checked before the status: a stopped engine may end with an error code, and the user should
    // get no alert for a stop they asked for.
    if (interrupted) return;
    if (status != 0) {
        // The engine gave up (its reason is on its output): what it left is no result, and a
        // feed it did not translate must not be announced as translated.
        qWarning().noquote() << QStringLiteral("translation error (%1): %2").arg(status).arg(stringAt(param, WTTargetFile2));
        alert("HTML Alert");
        return;
    }
    postProcess(param);
}

// Targets 0, 1 and 4 are served inside the suite and 2, 3 and 5 by the user's browsers. A missing
// target reads as -1 and shows nothing.
void TranslationController2::postProcess(const platform::PlistValue& param) {
    const int browser = intAt(param, WTTargetBrowser2, -1);
    const QString target = stringAt(param, WTTargetFile2);
    switch (browser) {
    case 0:
    case 1:
    case 4:
        showResultToLocalApplet(browser, intAt(param, WTTranslationMode2, 0), target, intAt(param, WTDocumentID2, -1),
                                stringAt(param, WTSender2));
        break;
    case 2: showResultWithSafari(target); break;
    case 3: showResultWithIE(target); break;
    case 5: showResultWithFirefox(target); break;
    default: break;
    }
}

// Ends in one path, `result`: the HTML made from a feed, or the engine's page itself. What is
// posted then depends on both target and mode.
void TranslationController2::showResultToLocalApplet(int browser, int mode, const QString& target, int documentID,
                                                     const QString& sender) {
    QString result = target;
    if (isFeedMode(mode)) {
        std::optional<platform::PlistValue> feed = platform::tryReadPlistFile(target.toStdString());
        if (!feed || !feed->isDict()) {
            qWarning().noquote() << "translation error: cannot read the translated feed " + target;
            alert("HTML Alert");
            return;
        }
        const std::shared_ptr<RSSCore> core = makeRSSCore();
        QString htmlPath;
        // The inner call runs first and fills htmlPath, which becomes the result below; its
        // dictionary then goes through updateUnRead before being saved.
        platform::PlistValue site = core->updateUnRead(core->XMLtoHTML(*feed, htmlPath));
        if (const auto dataPath = site.stringAt(kRSSDataFilePathKey)) {
            try {
                platform::writePlistFile(*dataPath, site);
            } catch (const std::exception& e) {
                // A failed save is logged and the translated feed is still announced, since its
                // HTML does not depend on this file.
                qWarning().noquote() << e.what();
            }
        }
        // Posted after the save, so an observer that reads the data file finds the updated state.
        zelkoPostNotification(ReloadSite2, target);
        result = htmlPath;
    } else if (!QFileInfo::exists(target)) {
        // Announcing a page that is not there would only move the failure to the receiver.
        qWarning().noquote() << "translation error: " + target + " was not written";
        alert("HTML Alert");
        return;
    }

    const QVariantMap resultDictionary{{kWTResultIDKey, documentID}, {WTSender2, sender}, {kWTResultKey, result}};
    const QVariantMap withDictionary{{WTTargetFile2, result}, {WTDocumentID2, documentID}};
    // Targets 4 and 1 share notification names but not payloads: 4 sends a dictionary with ID and
    // sender, 1 the bare path. Observers have to accept both. For these two targets other modes
    // post nothing.
    switch (browser) {
    case 4:
        if (mode == 4) zelkoPostNotification(NCFinishWebSearchTranslatin2, resultDictionary);
        else if (isTextMode(mode)) zelkoPostNotification(NCFinishTextTranslation2, resultDictionary);
        else if (isFeedMode(mode)) zelkoPostNotification(RSSTranslateFinishProcess2, resultDictionary);
        break;
    case 1:
        if (mode == 4) zelkoPostNotification(NCFinishWebSearchTranslatin2, target);
        else if (isTextMode(mode)) zelkoPostNotification(NCFinishTextTranslation2, result);
        else if (isFeedMode(mode)) zelkoPostNotification(RSSTranslateFinishProcess2, result);
        break;
    case 0:
        if (mode == 4) zelkoPostNotification(NCFinishWebSearchTransWithDictionary2, withDictionary);
        else if (isTextMode(mode)) zelkoPostNotification(NCFinishTextTransWithDictionary2, withDictionary);
        else if (documentID == -1) showResultWithNewWindow(result);
        else zelkoPostNotification(NCFinishPageTransWithDictionary2, withDictionary);
        break;
    default: qWarning().noquote() << QStringLiteral("browser error (%1)").arg(browser); break;
    }
}

void TranslationController2::panelTranslation(int mode, int target, int style, int tableLayout,
                                              std::optional<ZelkoColor> fontColor) {
    if (target == 2 || target == 3 || target == 5) {
        const QString source = getSourceFromOuterBrowser(target);
        const QString url = getURLFromOuterBrowser(target);
        // The test is for null, not empty: null means the browser could not be read. The chain
        // stops at the first failure, before any file is written.
        if (!source.isNull() && !url.isNull() &&
            setTranslationParam(-1, url, source, {}, mode, style, false, true, tableLayout, fontColor, target, QString("")) &&
            startTranslate(-1))
            return;
    }
    alert("Browser Alert");
}

void TranslationController2::panelTranslation(int mode, int target, int style, int tableLayout,
                                              std::optional<ZelkoColor> fontColor, const QString& url) {
    const QString address = url.trimmed();
    if (address.isEmpty() || !(target == 2 || target == 3 || target == 5)) return pageJobFailed(address, "Browser Alert");
    auto download = std::make_unique<RequestController2>();
    // The raw pointer is taken before ownership moves into the list; the handler uses it to find
    // its own entry. The list must hold the downloader before the download starts.
    RequestController2* self = download.get();
    // Captured by value because the handler runs after this function's arguments are gone.
    download->setFinishHandler([=, this](const QVariantMap& result, const QString& error) {
        pageDownloaded(self, result, error, mode, style, tableLayout, fontColor);
    });
    pageDownloads_.push_back(std::move(download));
    self->doDownload(address, QString(), -1, target, QString(""));
}

void TranslationController2::pageDownloaded(RequestController2* download, const QVariantMap& result,
                                            const QString& error, int mode, int style, int tableLayout,
                                            std::optional<ZelkoColor> fontColor) {
    // The downloader is still in its own reply's signal: it goes once that has returned.
    const auto it = std::find_if(pageDownloads_.begin(), pageDownloads_.end(),
                                 [download](const auto& d) { return d.get() == download; });
    if (it != pageDownloads_.end()) {
        // deleteLater destroys the helper object once control is back in the event loop, and its
        // destroyed signal then deletes the downloader. Until then the released downloader belongs
        // to that connection alone.
        QObject* reaper = new QObject;
        RequestController2* finished = it->release();
        pageDownloads_.erase(it);
        QObject::connect(reaper, &QObject::destroyed, [finished] { delete finished; });
        reaper->deleteLater();
    }
    const QString url = result.value(WTBaseURL2).toString();
    if (!error.isEmpty()) {
        qWarning().noquote() << "page download error: " + url + ": " + error;
        return pageJobFailed(url, "HTML Alert");
    }
    if (!result.contains(WTDownloadFile2)) {
        qWarning().noquote() << "page download error: " + url + " is no text";
        return pageJobFailed(url, "HTML Alert");
    }
    // The value under WTDownloadFile2 is the page's text, not a path; it goes on as the job's
    // HTML.
    const QString page = withBaseAddress(result.value(WTDownloadFile2).toString(), url);
    // startTranslate must not run after a failed preparation: the members would still hold the
    // previous job's parameters and that job would be translated again.
    if (!setTranslationParam(-1, url, page, {}, mode, style, false, true, tableLayout, fontColor,
                             result.value(WTTargetBrowser2).toInt(), QString("")) ||
        !startTranslate(-1))
        return pageJobFailed(url, "HTML Alert");
}

// Without an engine taskTerminated has nothing to report, so the end notice is posted here for
// whoever waits on the address.
void TranslationController2::pageJobFailed(const QString& url, const char* alertKey) {
    alert(alertKey);
    zelkoPostNotification(kQKTransTerminateNote, baseURLOf(url));
}

// Tries three places in turn: right after the opening head tag, in a new head after the html tag,
// or before the whole text.
QString TranslationController2::withBaseAddress(const QString& page, const QString& url) {
    if (url.isEmpty() || page.contains(QLatin1String("<base "), Qt::CaseInsensitive)) return page;
    // Escaping keeps a quotation mark in the address from ending the attribute early.
    const QString base = QStringLiteral("<base href=\"%1\">").arg(url.toHtmlEscaped());
    // The name must be followed by white space or the closing bracket, so a "header" element is
    // not mistaken for the head.
    static const QRegularExpression head(QStringLiteral("<head(\\s[^>]*)?>"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch found = head.match(page);
    if (found.hasMatch()) return QString(page).insert(found.capturedEnd(), base);
    static const QRegularExpression html(QStringLiteral("<html(\\s[^>]*)?>"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch root = html.match(page);
    if (root.hasMatch()) return QString(page).insert(root.capturedEnd(), QStringLiteral("<head>") + base + QStringLiteral("</head>"));
    return base + page;
}

void TranslationController2::translationSearch(const QString& url, int documentID, int style, int target,
                                               const QString& sender) {
    // Kept here because the request does not carry the style; downloadFinished reads it back.
    tsE_ = style;
    request_.doDownload(url, translationCachePath_, documentID, target, sender);
}

// Search results use mode 4, which decides the notification posted at the end, and the colour set
// on the controller at this moment.
void TranslationController2::downloadFinished(const QVariantMap& result) {
    const bool prepared =
        result.contains(WTDownloadFile2) &&
        setTranslationParam(result.value(WTDocumentID2).toInt(), result.value(WTBaseURL2).toString(),
                            result.value(WTDownloadFile2).toString(), {}, 4, tsE_, false, true, 0, translationColor_,
                            result.value(WTTargetBrowser2).toInt(), result.value(WTSender2).toString());
    if (!prepared || !startTranslate(-1)) alert("HTML Alert");
}

// viewID travels as the document ID and comes back in the finish notification, target 4 being the
// dictionary form. Mode 8 runs the English-to-Japanese engine, mode 9 the reverse.
void TranslationController2::doPanelTranslateRSS(int mode, const QString& path, int style, int viewID) {
    if (!isFeedMode(mode)) return alert("HTML Alert");
    if (setTranslationParam(viewID, {}, {}, path, mode, style, false, true, 0, translationColor_, 4, QString("")))
        startTranslate(mode);
}

void TranslationController2::interrupt(int selectedRow) {
    if (selectedRow < 0 || selectedRow >= int(translationArray_.size())) return;
    Task& task = translationArray_[std::size_t(selectedRow)];
    // Set before stopping, because stopProcess can bring the termination notice while it is still
    // running, and taskTerminated reads this flag.
    task.interrupted = true;
    task.task->stopProcess();
}

QString TranslationController2::getSourceFromOuterBrowser(int) const { return {}; }
QString TranslationController2::getURLFromOuterBrowser(int) const { return {}; }

void TranslationController2::showResultWithSafari(const QString& path) {
    if (path.isEmpty()) return;
    qInfo().noquote() << path;
    // Takes a plain local path; an address passed here would be wrapped as a file name.
    openURLInBrowser(QUrl::fromLocalFile(path).toString());
}

void TranslationController2::showResultWithIE(const QString& path) {
    if (path.isEmpty()) return;
    QString local = path;
    // Accepts a path or a file URL: with the scheme removed both start with a slash and are
    // rebuilt as a URL. Anything else is passed on as an address.
    local.remove(QStringLiteral("file://"));
    openURLInBrowser(local.startsWith('/') ? QUrl::fromLocalFile(local).toString() : local);
}

void TranslationController2::showResultWithFirefox(const QString& path) {
    if (path.isEmpty()) return;
    // A file URL does not start with a slash and so goes through unchanged.
    openURLInBrowser(path.startsWith('/') ? QUrl::fromLocalFile(path).toString() : path);
}

void TranslationController2::showResultWithNewWindow(const QString& file) {
    if (!file.isEmpty()) openURLInBrowserApplet(QUrl::fromLocalFile(file).toString());
}

void TranslationController2::showURLWithNewWindow(const QString& url) { openURLInBrowserApplet(url); }

void TranslationController2::showResultWithExistWindow(const QString& file, int) { showResultWithNewWindow(file); }
