// The launcher's applet starts: the toolbar's applet items, the Tools and Help pull-downs, the
// medical dictionary, the OCR program, the online help and the assistant. Applications are
// found through the path registry; the suite manager is then asked to show the launcher's page
// of its translation-style window. No widgets: alerts and the assistant go out as signals.
//
// Main thread only.
#pragma once

#include "framework/services/QkcTypes.h"

#include <QObject>
#include <QString>

#include <functional>

class ZMAppController;

class ZMAppletLauncher : public QObject {
    Q_OBJECT
public:
    // How applications are started and reached; the defaults use the framework's process
    // functions, the messaging and xdg-open (argv, no shell).
    struct Workspace {
        // 1 running, 0 started but not yet seen, -1 not started (as launchedApplication).
        std::function<int(const QString& path, ProcessSerialNumber& psn, bool wait)> launch;
        std::function<bool(const QString& name, ProcessSerialNumber& psn)> find;
        // Starts a program by name or path; false when it cannot be started.
        std::function<bool(const QString& program)> start;
        std::function<void(const QString& urlOrFile)> open;
    };
    // After a fresh start the manager is looked up again this much later.
    static constexpr int kManagerRetryMs = 1000;

    explicit ZMAppletLauncher(ZMAppController& launcher, QObject* parent = nullptr);
    void setWorkspace(Workspace workspace) { workspace_ = std::move(workspace); }

    // The applet number of a toolbar or Tools tag (18 and 19 are the dictionary and OCR,
    // which have none); 0 for a tag that starts nothing.
    static int appletOfTag(int tag);
    // The creator code the manager is told the launcher's page by: "mZM8" or "zZM8".
    static QByteArray managerCode(bool medical);
    // Whether what a tag starts is on this computer: an applet's application where the path
    // registry places it, the medical dictionary found at the start (18), the OCR program (19).
    // The toolbar and the Tools pull-down offer only what is.
    static bool isInstalled(int tag, const ZMAppController& launcher);
    // How an alert names what a tag starts: the item's title and the application's name.
    static QString nameOfTag(int tag, const ZMAppController& launcher);

    void appletAction(int tag);
    void toolAction(int tag) { appletAction(tag); }
    // 1 the assistant, 2 the navigation page, 3 the online help; others nothing.
    void helpAction(int tag);
    void helpMode();
    void universalAssistantMode();
    void launchPelmark();
    void launchOCR();

signals:
    // Title and message are keys of the launcher's string table, and so is the button "OK";
    // `argument` takes the message's "%@" (the application's name).
    void alertRequested(const QString& titleKey, const QString& messageKey, const QString& argument = {});
    void assistantRequested();

private:
    void sendManagerPage(const QString& path, ProcessSerialNumber psn);

    ZMAppController& launcher_;
    Workspace workspace_;
};
