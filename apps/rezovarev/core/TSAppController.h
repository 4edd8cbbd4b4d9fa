// The translation server's one controller: it answers the 'misc'/'sv..' requests of the
// suite's panels, applets and office add-ins, keeps the three locks that arbitrate between
// them, and runs the text engines as child processes behind the requests.
//
// Locks:
// - translate lock: an engine run is in progress (one at a time: every run shares the source
//   file, the result plist and ZP.plist);
// - office lock: one office add-in holds the server for a batch of file translations;
// - application lock: one application translates through 'svTA'/'svTE'/'svTJ'.
// A holder is a process id with the process's start time, so that a later process that got the
// same id is not taken for the holder.
//
// Everything runs on the main thread. An engine run waits for its child in a local event loop,
// so requests that arrive meanwhile are answered (and translation requests refused) at once.
// No widgets here: the progress panel and the style alert are given to the controller by the
// application (TSProgressView, setStyleAlert).
#pragma once

#include "platform/messaging/AppleEvent.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <sys/types.h>

// What the application's bundle gives the controller at start.
struct TSResources {
    QString defaultPath;    // the path plist without ".plist" (the bundle's "DefaultPath")
    QString entityPlist;    // the bundle's "Entity.plist"; null when it has none
    QString settingsPlist;  // the bundle's "RezovarevX.plist"; null when it has none
};

// The progress panel, as the controller drives it.
class TSProgressView {
public:
    virtual ~TSProgressView() = default;
    virtual void showProgress() = 0;  // bar at 0, raised, in front and key
    virtual void setProgress(double percent) = 0;
    virtual void hideProgress() = 0;  // bar at 100, ordered out
};

// A lock holder: a process and when it started.
struct TSProcess {
    pid_t pid = 0;
    std::uint64_t started = 0;
    bool isNull() const { return pid == 0; }
    bool operator==(const TSProcess&) const = default;
};

// Directions of the engine runs.
enum TSDirection { kTSEnglishToJapanese = 1, kTSJapaneseToEnglish = 2 };
// Payload codes of the direct requests.
enum TSCode { kTSShiftJIS = 0, kTSUTF16 = 1 };
// The status of a request translated (or looked up) with the installed style because the
// user's style file cannot be read: the text is a translation, not the payload sent back.
inline constexpr int kTSInstalledStyleStatus = 2;

class TSAppController {
public:
    // Sets up the framework's registries from the path plist, reads the entity table and
    // clears the locks.
    explicit TSAppController(const TSResources& resources);
    ~TSAppController();
    TSAppController(const TSAppController&) = delete;
    TSAppController& operator=(const TSAppController&) = delete;

    // Reads the panel setting and sets the paths of the runs.
    void applicationDidFinishLaunching();

    // The requests, one per id ('svBA' ... 'svJS'). Those without a reply leave `reply` alone.
    void handleAppleEventsBA(const messaging::AppleEvent& event, messaging::AppleEvent& reply);
    void handleAppleEventsBE(const messaging::AppleEvent& event, messaging::AppleEvent& reply);
    void handleAppleEventsBJ(const messaging::AppleEvent& event, messaging::AppleEvent& reply);
    void handleAppleEventsUA(const messaging::AppleEvent& event, messaging::AppleEvent& reply);
    void handleAppleEventsUE(const messaging::AppleEvent& event, messaging::AppleEvent& reply);
    void handleAppleEventsUJ(const messaging::AppleEvent& event, messaging::AppleEvent& reply);
    void handleAppleEventsCA(const messaging::AppleEvent& event, messaging::AppleEvent& reply);
    void handleAppleEventsCE(const messaging::AppleEvent& event, messaging::AppleEvent& reply);
    void handleAppleEventsCJ(const messaging::AppleEvent& event, messaging::AppleEvent& reply);
    void handleAppleEventsOS(const messaging::AppleEvent& event, messaging::AppleEvent& reply);
    void handleAppleEventsOE(const messaging::AppleEvent& event, messaging::AppleEvent& reply);
    void handleAppleEventsOT(const messaging::AppleEvent& event, messaging::AppleEvent& reply);
    void handleAppleEventsET(const messaging::AppleEvent& event, messaging::AppleEvent& reply);
    void handleAppleEventsBS(const messaging::AppleEvent& event, messaging::AppleEvent& reply);
    void handleAppleEventsLK(const messaging::AppleEvent& event, messaging::AppleEvent& reply);
    void handleAppleEventsRL(const messaging::AppleEvent& event, messaging::AppleEvent& reply);
    void handleAppleEventsOB(const messaging::AppleEvent& event, messaging::AppleEvent& reply);
    void handleAppleEventsOL(const messaging::AppleEvent& event, messaging::AppleEvent& reply);
    void handleAppleEventsOR(const messaging::AppleEvent& event, messaging::AppleEvent& reply);
    void handleAppleEventsTA(const messaging::AppleEvent& event, messaging::AppleEvent& reply);
    void handleAppleEventsTE(const messaging::AppleEvent& event, messaging::AppleEvent& reply);
    void handleAppleEventsTJ(const messaging::AppleEvent& event, messaging::AppleEvent& reply);
    void handleAppleEventsQT(const messaging::AppleEvent& event, messaging::AppleEvent& reply);
    void handleAppleEventsJS(const messaging::AppleEvent& event, messaging::AppleEvent& reply);

    // The style check on the sender: its applet must have a style.
    bool loadTSM(const messaging::AppleEvent& event);
    // 1 English or 2 Japanese.
    static int judgeTextEorJ(const QByteArray& bytes, int code);
    // Fills the list reply; answers its status.
    int translateDirect(int direction, const QByteArray& payload, int code, messaging::AppleEvent& reply,
                        const QString& selectionKey);
    // Translates into the request file: 1 translated, 0 the run failed (the source written
    // back), -2 the file cannot be written. Nothing for a source that could not be read.
    int translateCache(int direction, const std::optional<QByteArray>& source, const QString& file,
                       const QString& selectionKey);
    // The request file the event names inside the folder of the office type; nothing when it
    // names none (or names one outside the folder).
    std::optional<QString> cacheFileNameAlloc(const messaging::AppleEvent& event, int officeType) const;
    bool translate(const QByteArray& sjis, bool englishToJapanese, const QString& selectionKey);
    bool lookup(const QByteArray& sjis, bool englishToJapanese, const QString& selectionKey);
    // Writes ZP.plist for the style the key selects; its number, or -1.
    int saveZP(const QString& selectionKey);
    std::optional<QByteArray> allocTranslateResult() const;
    std::optional<QByteArray> allocLookupResult() const;
    QString convertEntities(const QString& text) const;

    // The progress panel's three steps.
    void startByTranslate(int totalLines);
    void pickerByTranslate();
    void endByTranslate();

    // Hooks of the application.
    void setProgressView(TSProgressView* view) { progressView_ = view; }
    // Shown on the main thread after the refusing reply has gone.
    void setStyleAlert(std::function<void()> alert) { styleAlert_ = std::move(alert); }
    // Ends the application through its normal path.
    void setQuitHandler(std::function<void()> quit) { quit_ = std::move(quit); }

    // No run in progress and no live holder of a lock: the server may end.
    bool idle() { return !mTranslateLock && !officeLockHeld() && !applicationLockHeld(); }

    // State, for the application and the tests.
    bool translateLock() const { return mTranslateLock; }
    bool officeLock() const { return mOfficeLock; }
    bool applicationLock() const { return mApplicationLock; }
    const TSProcess& officeHolder() const { return mOfficePSN; }
    const TSProcess& applicationHolder() const { return mAppLockPSN; }
    bool progressPanelAllowed() const { return flagProgressPanel; }
    const QString& cachePath() const { return cachePath_; }
    const QString& sourcePath() const { return sourcePath_; }
    const QString& resultPath() const { return resultPath_; }
    const QString& dictPath() const { return dictPath_; }
    const QString& stylePath() const { return stylePath_; }
    // Whether the last choice of style fell back to the installation's for a damaged user file.
    bool usingInstalledStyle() const { return styleFallback_; }
    const QString& ejEnginePath() const { return ejEnginePath_; }
    const QString& jeEnginePath() const { return jeEnginePath_; }
    const QList<QPair<QString, QString>>& entityArray() const { return entityArray_; }
    // The request's payload: its direct parameter, or its one parameter whatever the keyword
    // (as the senders of a single value may put it); nothing without either.
    static const messaging::Descriptor* requestPayload(const messaging::AppleEvent& event);
    // The private copy of the last UTF-16 request.
    QString utf16CopyPath() const;

    // The applet whose style a sender uses: by its signature, else its name, else the default.
    static int appletForSender(messaging::FourCC signature, const QString& name);
    // The folder of the engine files when the cache folder cannot be made (private to the user).
    static QString privateFallbackFolder();
    // The spreadsheet application's folder of request files.
    static QString spreadsheetFolder();

private:
    void appleEventDirect(const messaging::AppleEvent& event, messaging::AppleEvent& reply, int direction, int code,
                          const char* logFormat);
    void translateFile(const messaging::AppleEvent& event, messaging::AppleEvent& reply, int direction);
    void translateOfficeFile(const messaging::AppleEvent& event, messaging::AppleEvent& reply, int officeType);
    void applicationTranslation(const messaging::AppleEvent& event, messaging::AppleEvent& reply, const char* id,
                                int direction);
    // Makes the sender the lock's holder (status 1), or answers 0 when it cannot be told.
    void takeLock(const messaging::AppleEvent& event, messaging::AppleEvent& reply, bool& lock, TSProcess& holder,
                  const char* id);
    // Runs the engine of the direction with the arguments; false when it cannot be started.
    bool runEngine(bool englishToJapanese, const QStringList& arguments);
    bool prepareRun(const QByteArray& sjis, const QString& selectionKey, int* style);

    // Text as the engines are given it: characters Shift-JIS lacks folded to their nearest
    // equivalents, never "?" (see MacJapaneseFolding.h).
    static QByteArray sjisLossy(const QString& text);

    // The sender as a lock holder; nothing when it cannot be told.
    static std::optional<TSProcess> senderProcess(const messaging::AppleEvent& event);
    static bool isSameSender(const messaging::AppleEvent& event, const TSProcess& holder);
    static bool checkPSN(const TSProcess& holder);
    // Whether the lock is held; a lock whose holder process has ended is released first, so
    // that a client that quit (or crashed) in the middle of its batch blocks nobody.
    bool officeLockHeld();
    bool applicationLockHeld();
    // Chooses the style plist of the runs and of the style check: the user's once it exists,
    // else the installation's; the installation's too when the user's cannot be read (a damaged
    // file must not stop every translation until the manager is opened). Chosen again for every
    // request, so that a style the manager writes or mends later is followed at once.
    void chooseStyle();
    // The status of a request that succeeded: 1, or kTSInstalledStyleStatus after a fallback.
    int successStatus() const { return styleFallback_ ? kTSInstalledStyleStatus : 1; }

    bool mTranslateLock = false;
    bool mOfficeLock = false;
    TSProcess mOfficePSN;
    bool mApplicationLock = false;
    TSProcess mAppLockPSN;
    std::int32_t mTotalLine = 0;
    std::int32_t mProgressLine = 0;
    bool flagProgressPanel = true;
    bool pickerBusy_ = false;

    TSResources resources_;
    bool styleFallback_ = false;
    QString cachePath_, sourcePath_, resultPath_, dictPath_, stylePath_, ejEnginePath_, jeEnginePath_;
    QList<QPair<QString, QString>> entityArray_;

    TSProgressView* progressView_ = nullptr;
    std::function<void()> styleAlert_;
    std::function<void()> quit_;
};
