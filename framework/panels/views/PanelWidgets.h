// What the panels' views build alike: their button images (TIFF files among the framework's
// resources, loaded once per process; a button shows its image, or a short label where the
// image is missing), the panel's container with its bar of buttons across the top, and the
// translate and send buttons of the translation panels.
#pragma once

#include <QIcon>
#include <QSize>
#include <QString>

#include <functional>

class QAbstractButton;
class QHBoxLayout;
class QToolButton;
class QVBoxLayout;
class QWidget;

// A null icon where the image is missing or cannot be read.
const QIcon& panelImage(const char* name);
void dressButton(QAbstractButton& button, const char* image, const QSize& size, const char* label);

// The panel's container (named, sized), its column without margins, and a bar of the given
// height at its top; `row` is the bar's row of buttons.
struct PanelFrame {
    QWidget* view = nullptr;
    QVBoxLayout* column = nullptr;
    QHBoxLayout* row = nullptr;
};
PanelFrame makePanelFrame(const QString& name, const QSize& size, int barHeight);

// Where a panel's page view goes: white, as an empty page is, until the first page to show
// makes the view. The web engine is heavy to start and costs while a view lives (its helper
// processes, and every repaint of the window composed with the page), so a panel that never
// shows a page never has one.
QWidget* makePageHolder(const QString& name);
// Whether the address is the framework's empty page "Clear": a panel without a view yet shows
// it already.
bool isClearPage(const QString& url);

// The translate button (image "ExJ", tool tip "TranslationTip").
QToolButton* makeTranslateButton();

// Tells the user, in an alert over `parent` that does not block the panel, that the translation
// server stayed busy and the request may be tried again.
void showServerBusy(QWidget* parent);
// The wait for the translation server, which may refuse as busy for some seconds: the panel
// shows the busy cursor, over its panes too, and still takes input.
void showAsking(QWidget* panel, bool asking);
// The two send buttons side by side (0 append, 1 replace), with the tool tips of the browser
// applet's keys when `tipSB`; `send` gets the segment.
QWidget* makeSendButtons(bool tipSB, const std::function<void(int)>& send);
