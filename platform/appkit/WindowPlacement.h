// Where the suite's windows stand, and the keys every secondary window answers.
//
// A window manager draws a frame (a title bar, borders) around each top-level window. Qt places
// a window by its client area: a window put at (0, 0) has its title bar above the screen, where
// no one can grab or close it. Every placement the suite makes goes through these functions,
// which place the client area so that the whole frame lies on the part of a screen that the
// desktop leaves to windows (its panels and docks excluded). A window that the program never
// placed is left to the window manager, which places it where it can be reached.
//
// Until the window manager has framed a window of the application, the frame is not known; a
// title bar of kAssumedTitleBarHeight is allowed for then, so that a frame the window manager
// draws later still fits.
//
// installWindowKeeper() (AppShell does it for every application) also
// - moves a window that opens with its title bar off every screen back onto one, once the
//   window manager has told its frame;
// - closes a secondary window (a dialog, the preferences, a tool window: any window not marked
//   as a main window) with Escape and with Ctrl+W, when nothing inside the window takes the key.
#pragma once

#include <QList>
#include <QMargins>
#include <QRect>

#include <optional>

class QApplication;
class QWidget;

namespace appkit {

inline constexpr int kAssumedTitleBarHeight = 32;

// The parts of the screens left to windows.
QList<QRect> availableAreas();

// The frame the window manager puts around `window`: its own once it is framed, else that of
// another framed window of the application, else a title bar of kAssumedTitleBarHeight.
// Nothing for a frameless window.
QMargins expectedFrameMargins(const QWidget& window);

// The client area moved (and made smaller where it is larger) so that the client area with
// `frame` around it lies inside `area`.
QRect clientInside(const QRect& client, const QMargins& frame, const QRect& area);

// The area of `areas` that holds most of `frame`; nothing when none holds any of it.
std::optional<QRect> areaHolding(const QRect& frame, const QList<QRect>& areas);

// Whether the title bar of `window` can be reached: the window was never placed by the program
// (the window manager places it), or its frame's title bar lies inside an available area.
bool titleBarReachable(const QWidget& window);

// Places a top-level window's client area at `client`, moved into the available area that holds
// most of its frame (of the window's own screen when none does).
void placeWindow(QWidget& window, const QRect& client);

// The client area as asked where the title bar can be reached there (a window that sizes itself
// to its content may reach past an edge); else placed as placeWindow() does.
void placeReachable(QWidget& window, const QRect& client);

// A remembered client area applied only when it is still on a screen (moved fully inside that
// screen's available area); answers whether it was. Otherwise only its size is taken and the
// window manager places the window.
bool restoreWindow(QWidget& window, const QRect& client);

// A window the program sizes and moves as a whole (a preferences window whose panes differ in
// size): placed at `client` once it has been placed or shown, else only sized, for the window
// manager to place.
void placeOrResizeWindow(QWidget& window, const QRect& client);

// A new size for a window, its top-left corner kept: still inside the available area. A window
// not yet placed stays for the window manager to place.
void resizeWindow(QWidget& window, const QSize& size);

// A main window keeps Escape and Ctrl+W to itself (the window keeper closes every other window
// with them).
void markMainWindow(QWidget& window);
bool isMainWindow(const QWidget& window);

// Installed once per application (AppShell does it).
void installWindowKeeper(QApplication& application);

}  // namespace appkit
