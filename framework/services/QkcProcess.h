// The process list as the suite sees it: this user's running programs, each with its
// application file, name, creator code and type, and which of them is in front.
//
// A process's application file is its executable, or the "<Name>.app" package that holds it
// in Contents/MacOS. Its creator code and type are those it registered with its event port
// (platform/messaging/ProcessRegistry.h), else those of the application file (see
// QkcFiles.h); a program without a type counts as an application ('APPL'), one without a
// creator code carries '????'. Which process is in front is recorded in the per-user runtime
// folder, so that every application of the suite agrees on it.
#pragma once

#include "framework/services/QkcTypes.h"

#include <QString>

#include <stdexcept>

// Raised by qkcGetPSN when no process matches; carries kQkcProcessNotFound.
class QkcProcessError : public std::runtime_error {
public:
    explicit QkcProcessError(OSStatus status);
    OSStatus status() const { return status_; }

private:
    OSStatus status_;
};

ProcessSerialNumber qkcGetMyPSN();
OSStatus qkcMakeMeFront();
OSStatus qkcSetFront(const ProcessSerialNumber& psn);
bool qkcIsMyTopPSN();
OSStatus qkcGetCurrentFSSpec(QkcFileSpec& spec);
OSStatus qkcGetCurrentCreator(OSType& creator);

// Advances to the next process (from {0, 0}, the first); true, with {0, 0}, at the end.
bool qkcGetNextPSN(ProcessSerialNumber& psn);
ProcessSerialNumber qkcGetPSN(OSType creator, OSType type);  // throws QkcProcessError
OSStatus GetProcess(OSType creator, ProcessSerialNumber& psn);
OSStatus qkcGetPSN2(OSType creator, OSType type, ProcessSerialNumber& psn);
bool qkcIsLaunchedApp(OSType creator, OSType type);
// 0 for the first process whose name starts with `name`; -1 when the list is empty;
// kQkcProcessNotFound when none matches.
OSStatus qkcGetProcessSerialNumberByName(const QString& name, ProcessSerialNumber& psn);
// Starts the application (never through a shell); in front when `front`, else in the background.
OSStatus LaunchTargetApplication(const QkcFileSpec& application, bool front);

// What the process list knows of one process; false when it is not (or no longer) running.
struct QkcProcessInfo {
    QString applicationPath;  // the application file
    QString name;             // its display name: the application file's name without ".app"
    OSType creator = kQkcUnknownCode;
    OSType type = kQkcApplicationType;
};
bool qkcGetProcessInformation(const ProcessSerialNumber& psn, QkcProcessInfo& info);

// The program to execute for an application file: the package's Contents/MacOS/<Name> for a
// "<Name>.app" folder, the file itself otherwise.
QString qkcApplicationExecutable(const QString& applicationPath);
