// Control of the HTML translation engines: prepares a job (source file, target name and the
// engine's parameter file), runs the engine with the parameter file as its only argument,
// follows its 16-character progress lines, and when the engine has ended hands the result to
// whoever asked: a panel or the host by notification, or the user's browser.
// One instance per process, in gTranslationController2, made by the panels' host. Main thread.
#pragma once

#include "framework/services/ProgressController2.h"
#include "framework/services/RequestController2.h"
#include "framework/services/TaskWrapper2.h"
#include "framework/services/ZelkoColor.h"

#include "platform/PropertyList.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

class TranslationController2 : public TaskWrapperController {
public:
    struct Task {
        std::unique_ptr<TaskWrapper2> task;
        platform::PlistValue param;
        std::int64_t processID = 0;
        bool interrupted = false;  // stopped by the user: its partial result goes nowhere
    };

    TranslationController2();
    ~TranslationController2() override;
    TranslationController2(const TranslationController2&) = delete;
    TranslationController2& operator=(const TranslationController2&) = delete;

    void setOwnserPath(const QString& path) { ownserPath_ = path; }
    const QString& ownserPath() const { return ownserPath_; }
    void setTranslationCachePath(const QString& folder);
    const QString& translationCachePath() const { return translationCachePath_; }
    void setTranslationRSSPath(const QString& folder) { translationRSSPath_ = folder; }
    const QString& translationRSSPath() const { return translationRSSPath_; }
    void setTranslationColor(std::optional<ZelkoColor> color) { translationColor_ = color; }
    std::optional<ZelkoColor> translationColor() const { return translationColor_; }
    const QString& baseParameterFilePath() const { return wtTranslationParamPath_; }
    const platform::PlistValue& translationParamData() const { return wtTranslationParam_; }
    const QString& parameterFilePath() const { return paramPath_; }
    ProgressController2& progressController() { return progress_; }
    RequestController2& pageDownloader() { return request_; }
    void showProgress() { progress_.showWindow(); }
    void hideProgress() { progress_.hideWindow(); }

    // Prepares a job; false when its source file cannot be written. `htmlData` is the text of a
    // page or text job, `xmlFile` the feed file of modes 8 and 9.
    bool setTranslationParam(int documentID, const QString& url, const QString& htmlData, const QString& xmlFile,
                             int mode, int style, bool rssForceTranslate, bool indicatorMode, int tableLayout,
                             std::optional<ZelkoColor> fontColor, int targetBrowser, const QString& sender);
    // Starts the engine on the last prepared job: mode 9 the Japanese-to-English engine, any
    // other value the English-to-Japanese one. False when the engine cannot be started.
    bool startTranslate(int mode);
    void panelTranslation(int mode, int target, int style, int tableLayout, std::optional<ZelkoColor> fontColor);
    void translationSearch(const QString& url, int documentID, int style, int target, const QString& sender);
    void doPanelTranslateRSS(int mode, const QString& path, int style, int viewID);
    // Stops the job of the given row, rows counted in task-list order.
    void interrupt(int selectedRow);

    // No browser on this platform lets us read its front page: always null.
    QString getSourceFromOuterBrowser(int browser) const;
    QString getURLFromOuterBrowser(int browser) const;
    void showResultWithSafari(const QString& path);
    void showResultWithIE(const QString& path);
    void showResultWithFirefox(const QString& path);
    void showResultWithNewWindow(const QString& file);
    void showURLWithNewWindow(const QString& url);
    void showResultWithExistWindow(const QString& file, int whichDocument);
    void scrollToVisible() {}

    void processStarted() override { findRunning_ = true; }
    void appendOutput(const QString& output) override;
    void processFinished() override { findRunning_ = false; }
    bool isRunning() const { return findRunning_; }

    const std::deque<Task>& translationArray() const { return translationArray_; }
    void terminateProcess();

    // The parts of a job's parameters, for callers and tests.
    static QString baseURLOf(const QString& url);
    static QString fontColorTag(const ZelkoColor& color);
    static QString makeProgressID();

private:
    void taskTerminated(std::int64_t processID, int status);
    void downloadFinished(const QVariantMap& result);
    void postProcess(const platform::PlistValue& param);
    void showResultToLocalApplet(int browser, int mode, const QString& target, int documentID, const QString& sender);

    QString wtTranslationParamPath_;
    QString sourcePath_;
    QString targetPath_;
    platform::PlistValue wtTranslationParam_;
    QString translationCachePath_;
    QString ownserPath_;
    std::deque<Task> translationArray_;
    std::mutex pLock_;
    QString paramPath_;
    QString translationRSSPath_;
    ProgressController2 progress_;
    bool findRunning_ = false;
    int tsE_ = 0;
    RequestController2 request_;
    std::optional<ZelkoColor> translationColor_;
    bool live_ = true;
};

extern TranslationController2* gTranslationController2;
// When set, the progress window hides once its last row has gone.
extern unsigned char gAutoHideProgress;
