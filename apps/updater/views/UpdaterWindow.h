// The update checker's window: the current-version tab and the update tab, sized to the tab
// shown, the progress sheet and the alert sheets, all bound to the controller.
#pragma once

#include "apps/updater/core/AppController.h"

#include <QMainWindow>

class QDialog;
class QLabel;
class QMessageBox;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTextBrowser;

namespace updater {

class UpdaterWindow : public QMainWindow {
    Q_OBJECT
public:
    UpdaterWindow(AppController& controller, const Localizer& localize, QWidget* parent = nullptr);

    // The tab shown ("CurrentVersion" or "ZelkoUpdate").
    QString currentTab() const;
    QDialog* progressSheet() const { return progressSheet_; }
    QProgressBar* progressBar() const { return progressBar_; }
    // The alert sheet shown last; null before the first.
    QMessageBox* alertSheet() const { return alert_; }
    QPushButton* startDownloadButton() const { return zelkoStartDownload_; }

    // The height of a visible tool bar, 0 without one; the height of the title bar.
    int toolbarHeight() const;
    int titlebarHeight() const;

signals:
    void settingsRequested();
    void helpRequested();
    void homepageRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void changeTab(const QString& identifier);
    void showCurrentVersions();
    void showUpdateVersions();
    void beginProgress(const QString& message);
    void showAlert(const QString& title, const QString& message, const QString& button);

    AppController& controller_;
    QStackedWidget* tabPanel_ = nullptr;
    QWidget* currentFrame_ = nullptr;
    QWidget* zelkoFrame_ = nullptr;
    QLabel* currentAppProductVersion_ = nullptr;
    QLabel* currentAppBuildVersion_ = nullptr;
    QLabel* currentDicProductVersion_ = nullptr;
    QLabel* currentDicBuildVersion_ = nullptr;
    QLabel* zelkoAppProductVersion_ = nullptr;
    QLabel* zelkoAppBuildVersion_ = nullptr;
    QTextBrowser* zelkoAppInfo_ = nullptr;
    QLabel* zelkoDicProductVersion_ = nullptr;
    QLabel* zelkoDicBuildVersion_ = nullptr;
    QTextBrowser* zelkoDicInfo_ = nullptr;
    QPushButton* zelkoStartDownload_ = nullptr;
    QLabel* dMessage_ = nullptr;
    QDialog* progressSheet_ = nullptr;
    QLabel* progressMessage_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QMessageBox* alert_ = nullptr;
    bool closing_ = false;
};

}  // namespace updater
