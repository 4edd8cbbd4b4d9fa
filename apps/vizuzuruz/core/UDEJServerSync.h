// Keeps the open Japanese-to-English user dictionary in step with its copy on the translation
// service: at opening the two last-update times are compared and a download or an upload is
// offered; every saved or deleted entry goes to the local store first and to the service next.
//
// The service knows a dictionary under the name the suite manager gives it in the "Server"
// relation of the user's style file. A dictionary the relation does not name is edited
// locally only: sending it under a made-up name would replace another dictionary's copy.
#pragma once

#include "apps/vizuzuruz/core/UDETJController.h"

#include "translate/client/QKTDictionary.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vizuzuruz {

// An alert sheet the shell shows: title, message and buttons (return code 1 for the first,
// 0 for the second); `done` receives the return code.
struct SyncAlert {
    QString title;
    QString message;
    QStringList buttons;
    std::function<void(int)> done;
};

// Whether a service reply is an error: missing, or holding "**(".
bool isServiceError(const std::optional<std::string>& reply);
// A time text as the comparison reads it (strtoull, base 0; no number gives 0).
unsigned long long serviceTimeValue(const std::string& text);

class UDEJServerSync {
public:
    // styleFile: the user's style plist, whose "Server" relation names the service copies.
    UDEJServerSync(UDETJController& controller, std::unique_ptr<translate::QKTDictionary> client, QString styleFile);

    // The user's style file, as the suite manager writes it.
    static QString installationStyleFile();
    // The client of the installation's service account.
    static std::unique_ptr<translate::QKTDictionary> installationClient();

    // The service's name of a local dictionary: the value of the relation entry whose key is
    // the file's name (letter case ignored); nothing when no entry names it.
    std::optional<QString> convertServerName(const QString& path) const;

    // Opens the dictionary as the controller's store and compares its time with the service's.
    bool loadUserJtoEEngine(const QString& path);
    // Return code 1 ("OK") schedules the transfer on a 0.5 s one-shot timer.
    void exportAlertSheetDidEnd(int returnCode);
    void importAlertSheetDidEnd(int returnCode);
    void timerExportFromServer();
    void timerImportToServer();

    // Saves the entry of the shown pane: 0 for a new entry whose headword is present,
    // kStoreRefused when the local store did not take it (nothing stored anywhere), -1 when the
    // service reported an error (stored locally), else its part-of-speech code.
    // `oldXml`: the entry as shown before the change (while modeUpdate).
    int addJtoEData(bool modeUpdate, const std::string& oldXml);
    static constexpr int kStoreRefused = -2;
    // The one-entry exchange document of the shown pane (by the controller's currentTag), as
    // the service receives an entry.
    std::string shownEntryXml() const;
    // Deletes the entry (code, headword) whose pane shows it; true when deleted locally and
    // on the service (or locally, for a dictionary the service does not know).
    bool removeJtoEData(int code, const QString& src);

    const QString& currentPath() const { return path_; }
    const std::string& serverTime() const { return serverTime_; }

    // The shell's alert sheets, and the refresh of its entry list after a download.
    std::function<void(const SyncAlert&)> showAlert;
    std::function<void()> entriesChanged;
    // The delay of the transfers after an offer is accepted.
    int offerDelayMs = 500;

private:
    void alert(const char* titleKey, const QString& message, const QStringList& buttons,
               std::function<void(int)> done = {});
    QString text(const char* key) const { return controller_.strings(QString::fromLatin1(key)); }
    std::optional<std::string> serverNameStd() const;
    bool setLastTime(const std::string& time);

    UDETJController& controller_;
    std::unique_ptr<translate::QKTDictionary> client_;
    QString styleFile_;
    QString path_;
    std::string serverTime_;
};

}  // namespace vizuzuruz
