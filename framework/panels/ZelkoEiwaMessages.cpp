// The panel window controller's messages to other applications, and the engine dictionary
// list of the general edition.
#include "framework/panels/PanelBeep.h"
#include "framework/panels/PanelEnginePaths.h"
#include "framework/panels/PanelEvents.h"
#include "framework/panels/ZelkoEiwaController.h"
#include "framework/panels/RezovarevClient.h"
#include "framework/services/FrameworkResources.h"
#include "framework/services/ZelkoApplet.h"
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoCommunication.h"
#include "framework/services/ZelkoPath.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"
#include "platform/messaging/EventPort.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

using messaging::AppleEvent;
using messaging::Descriptor;
using namespace panelevents;

namespace {

// The registered-dictionaries list of the dictionary browser's technical dictionaries.
constexpr const char* kTRInfoPath = "/Library/Application Support/Orvantide/QKDictionary/TRInfo.plist";
constexpr const char* kTRPathKey = "TRPath";

// A freshly launched user dictionary editor is given this long before it is asked.
constexpr int kFreshLaunchPauseMs = 5000;

enum class Launch { Failed, Running };

// Launches or finds the application and gives its process; only a failed launch counts as
// failure (an application still not seen after the polls is addressed all the same, and the
// send then fails quietly).
Launch launch(const QString& applicationPath, ProcessSerialNumber& psn) {
    return ZelkoCommonModule::launchedApplication(applicationPath, psn, true) == -1 ? Launch::Failed
                                                                                  : Launch::Running;
}

void send(const ProcessSerialNumber& psn, const AppleEvent& event) {
    // Errors of the messaging end the operation with its usual answer: nothing to report.
    sendToLaunched(psn.pid(), event);
}

// Launches or finds the application and sends it the event; false, with a beep and the log
// line, when it cannot be launched.
bool launchAndSend(const QString& applicationPath, const char* failure, const AppleEvent& event) {
    ProcessSerialNumber psn;
    if (launch(applicationPath, psn) == Launch::Failed) {
        panelBeep();
        qWarning("%s", failure);
        return false;
    }
    send(psn, event);
    return true;
}

QString localized(const char* key) {
    const QString text = hesperonLocalizedString(QLatin1String(key));
    return text.isNull() ? QString::fromLatin1(key) : text;
}

void logLine(const QString& line) { qWarning().noquote() << line; }

QString lastComponent(const QString& path) { return QFileInfo(path).fileName(); }

platform::PlistValue dictionaryEntry(const QString& path, const QString& learningFolder) {
    platform::PlistDict entry;
    if (path.isEmpty()) return entry;  // the registry names no such dictionary
    entry["Path"] = path.toStdString();
    entry["Learning"] = (learningFolder + u'/' + lastComponent(path)).toStdString();
    return entry;
}

}  // namespace

bool ZelkoEiwaController::doOutsideApplet(int kind, const QByteArray& query, bool english) {
    (void)english;  // the browser judges the query itself
    if (kind != 64) {
        logLine(QStringLiteral("applet error (%1)").arg(kind));
        return true;
    }
    AppleEvent event{kBrowserClass, kBrowserSearch, {}};
    event.setParam(kBrowserDictionary, Descriptor::text({}));
    const int direction = menus_ ? menus_->outsideDirection() : 0;
    const char* word = direction == 3   ? "FullSearchAE"
                       : direction == 2 ? "BackwardSearchAE"
                                        : "ForwardSearchAE";
    event.setParam(kBrowserDirection, Descriptor::textFromString(localized(word)));
    // At most 50 bytes, never half a double-byte character.
    event.setParam(kBrowserText, Descriptor::text(rezovarev::sjisPrefix(query, kBrowserQueryBytes)));
    launchAndSend(zelkoPathQkedApplicationURL(), "QK launch error", event);
    return true;
}

bool ZelkoEiwaController::lookupUD(const QByteArray& word) {
    const QString path = zelkoPathGetAppleyPath(ZELKO_APPLET_UD);
    const QString resolved = QString::fromStdString(platform::resolveInstallPath(path.toStdString()).string());
    ProcessSerialNumber psn;
    const bool wasRunning = ZelkoCommonModule::targetApplicationName(lastComponent(resolved), psn);
    if (launch(path, psn) == Launch::Failed) {
        panelBeep();
        logLine(QStringLiteral("UD launch error"));
        return false;
    }
    // No deliverable runs scripts: the word goes as an event of the editor's own.
    AppleEvent event{kSuiteClass, kUserDictionarySearch, {}};
    event.setParam(messaging::keyDirectObject, Descriptor::text(word));
    if (wasRunning || !QCoreApplication::instance()) {
        send(psn, event);
    } else {
        // Give the fresh editor time to open its dictionaries, without holding up the caller.
        QTimer::singleShot(kFreshLaunchPauseMs, QCoreApplication::instance(),
                           [psn, event] { send(psn, event); });
    }
    return true;
}

bool ZelkoEiwaController::translateTE(const QByteArray& text) {
    ProcessSerialNumber psn;
    // A running editor is found by its creator code, whatever its bundle is called; otherwise
    // it is launched from the path registry.
    const auto editor = zelkoReceiver(QString::fromLatin1(TEAppName), zelkoType());
    if (const auto running = editor ? zelkoRunningApplication(editor->creator) : std::nullopt)
        psn = *running;
    else if (launch(zelkoPathGetAppleyPath(ZELKO_APPLET_TE), psn) == Launch::Failed)
        return true;
    const QString name = lastComponent(localized("QKAssistant.txt"));
    const QString folder = zelkoPathCacheFolderURL();
    QSaveFile file(folder + u'/' + name);
    if (folder.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(text) != text.size() ||
        !file.commit()) {
        panelBeep();
        logLine(QStringLiteral("TE launch error"));
        return true;
    }
    AppleEvent event{kSuiteClass, kTranslateText, {}};
    event.setParam(messaging::keyDirectObject, Descriptor::textFromString(lastComponent(name)));
    send(psn, event);
    return true;
}

bool ZelkoEiwaController::translateTEOfFile(const QString& path) {
    AppleEvent event{kSuiteClass, kTranslateFile, {}};
    event.setParam(messaging::keyDirectObject, Descriptor::file(path));
    return launchAndSend(zelkoPathGetAppleyPath(ZELKO_APPLET_TE), "TE launch error", event);
}

bool ZelkoEiwaController::navigationZM(const QByteArray& text) {
    AppleEvent event{kSuiteClass, kNavigation, {}};
    event.setParam(messaging::keyDirectObject, Descriptor::text(text));
    launchAndSend(zelkoPathGetAppleyPath(ZELKO_APPLET_ZM), "ZM launch error", event);
    return true;
}

bool ZelkoEiwaController::saveZP(int styleNumber, const PanelEnginePaths& paths) {
    const QString& stylePath = paths.stylePath;
    const auto plist = stylePath.isEmpty() ? std::nullopt : platform::tryReadPlistFile(stylePath.toStdString());
    if (!plist || !plist->isDict()) {
        logLine(QStringLiteral("Error [%1]").arg(stylePath));
        return false;
    }
    // A position outside the list names no style: nothing is written rather than a list for
    // some other style.
    const platform::PlistArray* styles = plist->arrayAt("Style");
    if (!styles || styleNumber < 0 || styleNumber >= static_cast<int>(styles->size())) {
        logLine(QStringLiteral("Error [%1] style %2").arg(stylePath).arg(styleNumber));
        return false;
    }
    const platform::PlistValue& style = (*styles)[static_cast<std::size_t>(styleNumber)];
    const platform::PlistValue* ej = style.find("EJ");
    const platform::PlistArray* technical = ej ? ej->arrayAt("TD") : nullptr;

    std::optional<platform::PlistArray> registered;
    if (const auto info = platform::tryReadPlistFile(platform::resolveInstallPath(kTRInfoPath)))
        if (const platform::PlistArray* list = info->arrayAt(kTRPathKey)) registered = *list;

    const QString learning = zelkoPathlearningDicJpnFolderURL();
    platform::PlistArray technicalEntries;
    if (technical) {
        for (const platform::PlistValue& value : *technical) {
            if (!value.isString()) continue;
            const QString name = QString::fromStdString(value.string());
            QString path;
            if (!registered || QFileInfo(name).suffix().compare(u"sdej", Qt::CaseInsensitive) != 0) {
                path = zelkoPathTechnicalDicEngFolderURL() + u'/' + name;
            } else {
                for (const platform::PlistValue& candidate : *registered)
                    if (candidate.isString() && QString::fromStdString(candidate.string()).contains(name)) {
                        path = QString::fromStdString(candidate.string());
                        break;
                    }
                if (path.isEmpty()) continue;  // not registered: left out
            }
            platform::PlistDict entry;
            entry["Path"] = path.toStdString();
            entry["Learning"] = (learning + u'/' + name).toStdString();
            technicalEntries.emplace_back(std::move(entry));
        }
    }

    platform::PlistDict list;
    list["TechnicalDictionaryEJ"] = std::move(technicalEntries);
    list["EnhancedDictionaryEJ"] = platform::PlistArray{};
    list["SystemDictionaryEJ"] = platform::PlistArray{dictionaryEntry(zelkoPathProperNounDicEngURL(), learning),
                                                      dictionaryEntry(zelkoPathSystemDicEngURL(), learning),
                                                      dictionaryEntry(zelkoPathSystemDicEng2URL(), learning)};
    try {
        platform::writePlistFile(paths.dictPath.toStdString(), platform::PlistValue(std::move(list)));
    } catch (const std::exception&) {
        logLine(QStringLiteral("Error [%1]").arg(paths.dictPath));
        return false;
    }
    return true;
}
