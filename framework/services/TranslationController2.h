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
#include <QVariantMap>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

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
    // Translates the page the target browser shows. No browser here lets us read its page, so
    // this ends with the browser alert; callers that know the page's address give it below.
    void panelTranslation(int mode, int target, int style, int tableLayout, std::optional<ZelkoColor> fontColor);
    // The page at `url` as the browser's page would be: downloaded, translated by the HTML
    // engine in `mode` and handed to `target` (2, 3, 5: the user's browser). Every ending of
    // the job posts "QKTransTerminateNote" with its base address, a failure included, after
    // its alert ("Browser Alert" without an address, "HTML Alert" when the page cannot be
    // downloaded, prepared or translated).
    void panelTranslation(int mode, int target, int style, int tableLayout, std::optional<ZelkoColor> fontColor,
                          const QString& url);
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
    // A downloaded page with a base address, so that its relative links and pictures still
    // lead to the site once the translation is a local file; a page with a base keeps its own.
    static QString withBaseAddress(const QString& page, const QString& url);

private:
    void taskTerminated(std::int64_t processID, int status);
    void downloadFinished(const QVariantMap& result);
    void postProcess(const platform::PlistValue& param);
    void pageDownloaded(RequestController2* download, const QVariantMap& result, const QString& error, int mode,
                        int style, int tableLayout, std::optional<ZelkoColor> fontColor);
    // A page job that ended before or without its engine.
    void pageJobFailed(const QString& url, const char* alertKey);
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
    // The downloads of page jobs, one each, so that a second page does not cut the first off.
    std::vector<std::unique_ptr<RequestController2>> pageDownloads_;
    std::optional<ZelkoColor> translationColor_;
    bool live_ = true;
};

extern TranslationController2* gTranslationController2;
// When set, the progress window hides once its last row has gone.
extern unsigned char gAutoHideProgress;
