/*
 * Shows the state of AppController in a window with two pages, a progress sheet and an alert
 * sheet. Buttons call the controller directly; the controller answers with signals that switch the
 * page, refill the version labels, drive the progress bar or raise an alert. The window keeps no
 * copy of the versions and reads them from the controller at each refresh. Each page gets a fixed
 * size while it is built, and the window later takes its own size from the page shown.
 */
#include "apps/updater/views/UpdaterWindow.h"

#include "apps/updater/core/UpdaterKeys.h"

#include "platform/appkit/AppShell.h"
#include "platform/appkit/WindowPlacement.h"

#include <QCloseEvent>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

namespace updater {

namespace {

// The pages fix their size while these labels are still empty, so the minimum width reserves the
// room for the version text that comes later.
QLabel* valueLabel() {
    auto* label = new QLabel;
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMinimumWidth(120);
    return label;
}

// One record's group: version and build, and on the update tab its details.
QGroupBox* recordBox(const QString& title, const Localizer& localize, QLabel* version, QLabel* build,
                     QTextBrowser* details = nullptr) {
    // The form is installed on the box, so the rows added to it make the labels and the details
    // view children of the box, which then deletes them.
    auto* box = new QGroupBox(title);
    auto* form = new QFormLayout(box);
    form->addRow(localize(QStringLiteral("VersionLabel")), version);
    form->addRow(localize(QStringLiteral("BuildLabel")), build);
    if (details) {
        details->setFixedHeight(96);
        // A click on a link neither replaces the text in the view nor opens a browser.
        details->setOpenLinks(false);
        form->addRow(localize(QStringLiteral("DetailsLabel")), details);
    }
    return box;
}

}  // namespace

UpdaterWindow::UpdaterWindow(AppController& controller, const Localizer& localize, QWidget* parent)
    : QMainWindow(parent), controller_(controller) {
    setWindowTitle(localize(QStringLiteral("WindowTitle")));
    appkit::markMainWindow(*this);

    // The current-version tab.
    currentFrame_ = new QWidget;
    currentAppProductVersion_ = valueLabel();
    currentAppBuildVersion_ = valueLabel();
    currentDicProductVersion_ = valueLabel();
    currentDicBuildVersion_ = valueLabel();
    auto* checkButton = new QPushButton(localize(QStringLiteral("CheckButton")));
    auto* settingsButton = new QPushButton(localize(QStringLiteral("SettingsButton")));
    dMessage_ = new QLabel(QStringLiteral("TEST"));
    dMessage_->setStyleSheet(QStringLiteral("color: #b00020; font-weight: bold;"));
    {
        auto* layout = new QVBoxLayout(currentFrame_);
        layout->addWidget(recordBox(localize(QStringLiteral("AppRecordTitle")), localize, currentAppProductVersion_,
                                    currentAppBuildVersion_));
        layout->addWidget(recordBox(localize(QStringLiteral("DicRecordTitle")), localize, currentDicProductVersion_,
                                    currentDicBuildVersion_));
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(dMessage_);
        buttons->addStretch();
        buttons->addWidget(settingsButton);
        buttons->addWidget(checkButton);
        layout->addLayout(buttons);
    }
    // Measured while the test label still counts towards the layout; it is hidden only later, so
    // the page has the same size in and out of test mode. The fixed size also makes size()
    // reliable in changeTab(), whatever the window measured before.
    currentFrame_->setFixedSize(currentFrame_->sizeHint().expandedTo(QSize(420, 0)));

    // The update tab.
    zelkoFrame_ = new QWidget;
    zelkoAppProductVersion_ = valueLabel();
    zelkoAppBuildVersion_ = valueLabel();
    zelkoAppInfo_ = new QTextBrowser;
    zelkoDicProductVersion_ = valueLabel();
    zelkoDicBuildVersion_ = valueLabel();
    zelkoDicInfo_ = new QTextBrowser;
    zelkoStartDownload_ = new QPushButton(localize(QStringLiteral("DownloadButton")));
    zelkoStartDownload_->setDefault(true);
    {
        auto* layout = new QVBoxLayout(zelkoFrame_);
        auto* heading = new QLabel(localize(QStringLiteral("UpdateHeading")));
        heading->setWordWrap(true);
        layout->addWidget(heading);
        layout->addWidget(recordBox(localize(QStringLiteral("AppRecordTitle")), localize, zelkoAppProductVersion_,
                                    zelkoAppBuildVersion_, zelkoAppInfo_));
        layout->addWidget(recordBox(localize(QStringLiteral("DicRecordTitle")), localize, zelkoDicProductVersion_,
                                    zelkoDicBuildVersion_, zelkoDicInfo_));
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(zelkoStartDownload_);
        layout->addLayout(buttons);
    }
    zelkoFrame_->setFixedSize(zelkoFrame_->sizeHint().expandedTo(QSize(480, 0)));

    tabPanel_ = new QStackedWidget;
    tabPanel_->addWidget(currentFrame_);
    tabPanel_->addWidget(zelkoFrame_);
    setCentralWidget(tabPanel_);

    QMenu* menu = menuBar()->addMenu(localize(QStringLiteral("UpdaterMenu")));
    menu->addAction(localize(QStringLiteral("SettingsItem")), this, &UpdaterWindow::settingsRequested);
    // Quitting goes through close(), so it reaches closeEvent() and windowWillClose() just as the
    // window's close box does.
    appkit::addQuitItem(*menu, localize(QStringLiteral("QuitItem")), [this] { close(); });
    QMenu* help = menuBar()->addMenu(localize(QStringLiteral("HelpMenu")));
    help->addAction(localize(QStringLiteral("HelpItem")), this, &UpdaterWindow::helpRequested);
    help->addAction(localize(QStringLiteral("HomepageItem")), this, &UpdaterWindow::homepageRequested);

    // The progress sheet.
    progressSheet_ = new QDialog(this, Qt::Sheet);
    // Blocks input to this window only, while the event loop goes on delivering the controller's
    // progress signals.
    progressSheet_->setWindowModality(Qt::WindowModal);
    progressSheet_->setWindowTitle(localize(QStringLiteral("WindowTitle")));
    progressMessage_ = new QLabel;
    progressBar_ = new QProgressBar;
    progressBar_->setTextVisible(false);
    progressBar_->setMinimumWidth(320);
    auto* cancel = new QPushButton(localize(QStringLiteral("Cancel")));
    {
        auto* layout = new QVBoxLayout(progressSheet_);
        layout->addWidget(progressMessage_);
        layout->addWidget(progressBar_);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(cancel);
        layout->addLayout(buttons);
    }
    // Escape and the close box of the sheet mean cancel too.
    connect(progressSheet_, &QDialog::rejected, &controller_, &AppController::processCancel);
    // The button does not close the sheet itself; progressEnded puts it away.
    connect(cancel, &QPushButton::clicked, &controller_, &AppController::processCancel);

    connect(checkButton, &QPushButton::clicked, &controller_, &AppController::updaterCheck);
    connect(settingsButton, &QPushButton::clicked, this, &UpdaterWindow::settingsRequested);
    connect(zelkoStartDownload_, &QPushButton::clicked, &controller_, &AppController::startDownloadZelkoEiwa);
    connect(&controller_, &AppController::tabChanged, this, &UpdaterWindow::changeTab);
    connect(&controller_, &AppController::currentVersionsChanged, this, &UpdaterWindow::showCurrentVersions);
    connect(&controller_, &AppController::updateVersionsChanged, this, &UpdaterWindow::showUpdateVersions);
    connect(&controller_, &AppController::progressBegan, this, &UpdaterWindow::beginProgress);
    connect(&controller_, &AppController::progressRangeChanged, this, [this](qint64 maximum) {
        // A determinate bar counts in kilobytes so that large packages fit its int range.
        progressBar_->setRange(0, maximum < 0 ? 0 : int(std::max<qint64>(1, maximum / 1024)));
        // A new range keeps the old value if it still fits, so the value is set back for each
        // transfer.
        progressBar_->setValue(0);
    });
    connect(&controller_, &AppController::progressValueChanged, this, [this](qint64 received) {
        // A busy bar takes no value. QProgressBar ignores values beyond its maximum, so they are
        // cut to it: with 200 steps, 300000 bytes would be 292 and are shown as 200.
        if (progressBar_->maximum() > 0) progressBar_->setValue(int(std::min<qint64>(received / 1024, progressBar_->maximum())));
    });
    connect(&controller_, &AppController::progressEnded, this, [this] {
        // With its signals blocked, the sheet cannot send rejected while it is put away, which
        // would call processCancel() for work that has already ended.
        progressSheet_->blockSignals(true);
        progressSheet_->hide();
        progressSheet_->blockSignals(false);
    });
    connect(&controller_, &AppController::alertRequested, this, &UpdaterWindow::showAlert);

    if (!controller_.isTestMode()) dMessage_->hide();
    // Signals the controller sent before the connections above were made are lost, so the present
    // versions and tab are fetched once here. A controller that has not chosen a tab yet gets the
    // current-version page.
    showCurrentVersions();
    changeTab(controller_.currentTab().isEmpty() ? QString::fromLatin1(kCurrentVersionTabIdentifier)
                                                 : controller_.currentTab());
}

// Derived from the page on show, so it cannot disagree with what the user sees.
QString UpdaterWindow::currentTab() const {
    return tabPanel_->currentWidget() == zelkoFrame_ ? QString::fromLatin1(kZelkoUpdateTabIdentifier)
                                                     : QString::fromLatin1(kCurrentVersionTabIdentifier);
}

// Adds up visible toolbars only, and gives 0 when there are none. Before the window is shown its
// toolbars count as not visible.
int UpdaterWindow::toolbarHeight() const {
    int height = 0;
    for (const QToolBar* bar : findChildren<QToolBar*>())
        if (bar->isVisible()) height += bar->height();
    return height;
}

// The difference takes in the whole frame, so a bottom border counts too. It is 0 as long as the
// window has no frame, as before it is first shown.
int UpdaterWindow::titlebarHeight() const { return frameGeometry().height() - geometry().height(); }

// Both identifiers are compared exactly; with another one the page stays as it is.
void UpdaterWindow::changeTab(const QString& identifier) {
    QWidget* frame = nullptr;
    if (identifier == QLatin1String(kCurrentVersionTabIdentifier))
        frame = currentFrame_;
    else if (identifier == QLatin1String(kZelkoUpdateTabIdentifier))
        frame = zelkoFrame_;
    if (frame) tabPanel_->setCurrentWidget(frame);
    // The window takes the tab's size (resizing keeps its position, so the top edge stays).
    const QSize size = frame ? frame->size() : QSize(0, 0);
    tabPanel_->setFixedSize(size);
    // The page's size covers only the central part, so the menu bar and toolbars are added: a page
    // of 420 by 300 under a menu bar of 24 makes a window of 420 by 324.
    setFixedSize(size + QSize(0, menuBar()->sizeHint().height() + toolbarHeight()));
    update();
}

void UpdaterWindow::showCurrentVersions() {
    currentAppProductVersion_->setText(controller_.currentApp().productVersion);
    currentAppBuildVersion_->setText(controller_.currentApp().buildVersion);
    currentDicProductVersion_->setText(controller_.currentDic().productVersion);
    currentDicBuildVersion_->setText(controller_.currentDic().buildVersion);
}

void UpdaterWindow::showUpdateVersions() {
    zelkoAppProductVersion_->setText(controller_.zelkoApp().productVersion);
    zelkoAppBuildVersion_->setText(controller_.zelkoApp().buildVersion);
    // Set as plain text, so markup in the record's details appears as typed and is not rendered.
    zelkoAppInfo_->setPlainText(controller_.zelkoApp().info);
    zelkoDicProductVersion_->setText(controller_.zelkoDic().productVersion);
    zelkoDicBuildVersion_->setText(controller_.zelkoDic().buildVersion);
    zelkoDicInfo_->setPlainText(controller_.zelkoDic().info);
}

void UpdaterWindow::beginProgress(const QString& message) {
    progressMessage_->setText(message);
    // The bar starts out busy, since the size is not known yet; progressRangeChanged makes it
    // determinate. This also clears the range left by an earlier transfer.
    progressBar_->setRange(0, 0);
    // show() returns at once, unlike exec(), so the controller can carry on with its work.
    progressSheet_->show();
}

void UpdaterWindow::showAlert(const QString& title, const QString& message, const QString& button) {
    // deleteLater() waits for the event loop, so an alert whose own handler led to this call is
    // not destroyed while that handler still runs.
    if (alert_) alert_->deleteLater();
    alert_ = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::NoButton, this, Qt::Sheet);
    alert_->setInformativeText(QStringLiteral("%1").arg(message));
    alert_->addButton(button, QMessageBox::AcceptRole);
    alert_->setWindowModality(Qt::WindowModal);
    // finished is sent whether the button or Escape closes the box, so the controller learns of
    // the end either way.
    connect(alert_, &QMessageBox::finished, &controller_, &AppController::sheetDidEnd);
    alert_->show();
}

void UpdaterWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    if (!closing_) {
        // Set before the call, so that a close() coming out of windowWillClose() does not tell the
        // controller a second time.
        closing_ = true;
        controller_.windowWillClose();
    }
}

}  // namespace updater
