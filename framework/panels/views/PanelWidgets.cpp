/*
 * Builds the widgets that panel views have in common and shows the state of a wait for the server
 * on them. The makers return widgets without a parent, which the caller must place in a layout or
 * otherwise own. Buttons get their faces through dressButton, which takes the image from a cache
 * for the whole process and falls back to a text label. The busy cursor keeps its bookkeeping in a
 * property on each child, so showAsking needs no state of its own between its two calls.
 */
#include "framework/panels/views/PanelWidgets.h"

#include "framework/panels/RezovarevClient.h"
#include "framework/services/FrameworkResources.h"

#include <QAbstractButton>
#include <QCursor>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPalette>
#include <QPixmap>
#include <QUrl>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <map>
#include <string>

namespace {

QString localized(const char* key) { return hesperonLocalizedStringOrKey(QLatin1String(key)); }

}  // namespace

QWidget* makePageHolder(const QString& name) {
    auto* holder = new QWidget;
    holder->setObjectName(name);
    (new QVBoxLayout(holder))->setContentsMargins(0, 0, 0, 0);
    QPalette white = holder->palette();
    white.setColor(QPalette::Window, Qt::white);
    holder->setPalette(white);
    // Without this a plain child widget does not paint its palette's window colour, and the white
    // would not show.
    holder->setAutoFillBackground(true);
    return holder;
}

bool isClearPage(const QString& url) {
    const QUrl address(url);
    // Comparing file infos instead of strings lets two spellings of one path match, such as one
    // that goes through "..".
    return address.isLocalFile() &&
           QFileInfo(address.toLocalFile()) == QFileInfo(hesperonResourcePath(QStringLiteral("Clear.html")));
}

// The returned reference stays good while other images are added, because a std::map does not move
// its entries. Call it on the GUI thread, as QPixmap requires; the map has no lock either.
const QIcon& panelImage(const char* name) {
    static std::map<std::string, QIcon> images;
    auto it = images.find(name);
    if (it == images.end()) {
        const QString file = hesperonResourcePath(QLatin1String(name) + QStringLiteral(".tif"));
        QIcon icon;
        if (QFileInfo::exists(file)) {
            const QPixmap picture(file);
            if (!picture.isNull()) icon = QIcon(picture);
        }
        // A null icon is stored as well, so a missing image is looked for on disk once and not
        // again for each button.
        it = images.emplace(name, icon).first;
    }
    return it->second;
}

// Sets one face and clears the other, so a button can be dressed again with another image. The
// label is read as UTF-8, which the arrow labels need.
void dressButton(QAbstractButton& button, const char* image, const QSize& size, const char* label) {
    const QIcon& icon = panelImage(image);
    if (icon.isNull()) {
        button.setIcon({});
        button.setText(QString::fromUtf8(label));
    } else {
        button.setText({});
        button.setIcon(icon);
        button.setIconSize(size);
    }
}

// The bar and both layouts end up owned by frame.view, so deleting the view frees the whole frame.
// What a panel adds to the column later goes below the bar.
PanelFrame makePanelFrame(const QString& name, const QSize& size, int barHeight) {
    PanelFrame frame;
    frame.view = new QWidget;
    frame.view->setObjectName(name);
    frame.view->resize(size);
    frame.column = new QVBoxLayout(frame.view);
    frame.column->setContentsMargins(0, 0, 0, 0);
    frame.column->setSpacing(0);
    auto* bar = new QWidget;
    bar->setFixedHeight(barHeight);
    frame.row = new QHBoxLayout(bar);
    frame.row->setContentsMargins(4, 2, 4, 2);
    frame.column->addWidget(bar);
    return frame;
}

QToolButton* makeTranslateButton() {
    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("transButton"));
    button->setFixedWidth(28);
    button->setToolTip(localized("TranslationTip"));
    dressButton(*button, "ExJ", QSize(24, 20), "E⇄J");
    return button;
}

QWidget* makeSendButtons(bool tipSB, const std::function<void(int)>& send) {
    auto* buttons = new QWidget;
    buttons->setObjectName(QStringLiteral("sendButton"));
    auto* segments = new QHBoxLayout(buttons);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    // The order of the entries is the meaning of the segment number: index 0 is append and index 1
    // is replace, and the same index picks the object name and is passed to send.
    const struct {
        const char* image;
        const char* tip;
        const char* tipSB;
        const char* label;
    } faces[] = {{"tma_plus", "DestinationAppendTip", "DestinationAppendTipSB", "+"},
                 {"tma_replace", "DestinationReplaceTip", "DestinationReplaceTipSB", "⇆"}};
    for (int segment = 0; segment < 2; ++segment) {
        auto* button = new QToolButton;
        button->setObjectName(segment == 0 ? QStringLiteral("appendButton") : QStringLiteral("replaceButton"));
        dressButton(*button, faces[segment].image, QSize(22, 20), faces[segment].label);
        button->setToolTip(localized(tipSB ? faces[segment].tipSB : faces[segment].tip));
        // send and segment are captured by value because the click comes long after this function
        // has returned.
        QObject::connect(button, &QToolButton::clicked, buttons, [send, segment] { send(segment); });
        segments->addWidget(button);
    }
    return buttons;
}

namespace {
// Where a child of an asking panel keeps the cursor it had before.
constexpr char kCursorBeforeAsking[] = "orvantideCursorBeforeAsking";
}  // namespace

// Calls are not counted: one call with false ends the wait, however many with true came before. A
// child with no cursor of its own inherits the panel's and needs no saving.
void showAsking(QWidget* panel, bool asking) {
    if (!panel) return;
    // A child with a cursor of its own (a text pane's I-beam, a list's) is not covered by the
    // panel's, and the pointer is usually over one of them: each shows the busy cursor too and
    // gets its own back afterwards.
    for (QWidget* child : panel->findChildren<QWidget*>()) {
        const QVariant before = child->property(kCursorBeforeAsking);
        // The saved property also marks a child as already done. On a second call with true, a
        // pane whose I-beam was saved is skipped; otherwise its busy cursor would be saved over
        // the I-beam and given back at the end.
        if (asking && child->testAttribute(Qt::WA_SetCursor) && !before.isValid()) {
            child->setProperty(kCursorBeforeAsking, QVariant::fromValue(child->cursor()));
            child->setCursor(Qt::BusyCursor);
        } else if (!asking && before.isValid()) {
            child->setCursor(before.value<QCursor>());
            // Setting an invalid variant removes the property, so the next wait saves the cursor
            // afresh.
            child->setProperty(kCursorBeforeAsking, QVariant());
        }
    }
    if (asking) panel->setCursor(Qt::BusyCursor);
    else panel->unsetCursor();
}

void showServerBusy(QWidget* parent) {
    auto* alert = new QMessageBox(QMessageBox::Information, QString(), QString::fromLatin1(rezovarev::kBusyText),
                                  QMessageBox::Ok, parent);
    alert->setObjectName(QStringLiteral("serverBusyAlert"));
    // open returns at once, so the alert lives on the heap and deletes itself when closed.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->open();
}
