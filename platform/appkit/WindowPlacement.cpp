#include "platform/appkit/WindowPlacement.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace appkit {

namespace {

constexpr const char* kMainWindowProperty = "appkitMainWindow";
constexpr const char* kShownAtProperty = "appkitShownAt";
// How long after a window opens its frame is still looked at: the window manager frames and
// places a new window within a few events of its showing.
constexpr qint64 kSettlingMs = 1500;
// How much of a title bar must be on a screen for the user to grab it.
constexpr int kGrabWidth = 100;

// The kinds of window a window manager frames and the user moves.
bool isFramedWindow(const QWidget& widget) {
    if (!widget.isWindow()) return false;
    switch (widget.windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool: return !(widget.windowFlags() & Qt::FramelessWindowHint);
    default: return false;
    }
}

QMargins knownMargins(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    if (!handle || !window.isVisible()) return {};
    return handle->frameMargins();
}

int area(const QRect& r) { return r.isValid() ? r.width() * r.height() : 0; }

QRect fallbackArea(const QWidget& window) {
    const QScreen* screen = window.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void placeInside(QWidget& window, const QRect& client, const QMargins& frame, const QRect& area) {
    const QRect placed = area.isValid() ? clientInside(client, frame, area) : client;
    window.setGeometry(placed);
}

}  // namespace

QList<QRect> availableAreas() {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) areas << screen->availableGeometry();
    return areas;
}

QMargins expectedFrameMargins(const QWidget& window) {
    if (!isFramedWindow(window)) return {};
    if (const QMargins own = knownMargins(window); !own.isNull()) return own;
    // Another window of the application, framed by the same window manager.
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != &window && isFramedWindow(*other))
            if (const QMargins theirs = knownMargins(*other); !theirs.isNull()) return theirs;
    return QMargins(0, kAssumedTitleBarHeight, 0, 0);
}

QRect clientInside(const QRect& client, const QMargins& frame, const QRect& area) {
    QRect f = client.marginsAdded(frame);
    f.setWidth(std::min(f.width(), area.width()));
    f.setHeight(std::min(f.height(), area.height()));
    if (f.right() > area.right()) f.moveRight(area.right());
    if (f.bottom() > area.bottom()) f.moveBottom(area.bottom());
    if (f.left() < area.left()) f.moveLeft(area.left());
    if (f.top() < area.top()) f.moveTop(area.top());
    return f.marginsRemoved(frame);
}

std::optional<QRect> areaHolding(const QRect& frame, const QList<QRect>& areas) {
    std::optional<QRect> best;
    int most = 0;
    for (const QRect& a : areas) {
        const int held = area(frame.intersected(a));
        if (held > most) {
            most = held;
            best = a;
        }
    }
    return best;
}

bool titleBarReachable(const QWidget& window) {
    if (!window.testAttribute(Qt::WA_Moved)) return true;
    const QMargins margins = expectedFrameMargins(window);
    const QRect frame = window.geometry().marginsAdded(margins);
    const int titleHeight = std::max(1, margins.top());
    const QRect title(frame.left(), frame.top(), frame.width(), titleHeight);
    for (const QRect& a : availableAreas()) {
        // The whole height of the title bar, and enough of its width to grab.
        if (title.top() < a.top() || title.bottom() > a.bottom()) continue;
        if (title.intersected(a).width() >= std::min(kGrabWidth, title.width())) return true;
    }
    return false;
}

void placeWindow(QWidget& window, const QRect& client) {
    const QMargins margins = expectedFrameMargins(window);
    const std::optional<QRect> area = areaHolding(client.marginsAdded(margins), availableAreas());
    placeInside(window, client, margins, area ? *area : fallbackArea(window));
}

void placeReachable(QWidget& window, const QRect& client) {
    window.setGeometry(client);
    if (!titleBarReachable(window)) placeWindow(window, client);
}

bool restoreWindow(QWidget& window, const QRect& client) {
    if (!client.isValid()) return false;
    const QMargins margins = expectedFrameMargins(window);
    const std::optional<QRect> area = areaHolding(client.marginsAdded(margins), availableAreas());
    if (!area) {
        // Remembered on a screen that is gone: the size still fits the window's own screen.
        const QRect fallback = fallbackArea(window);
        const QSize room = fallback.isValid() ? fallback.marginsRemoved(margins).size() : client.size();
        window.resize(client.size().boundedTo(room));
        return false;
    }
    placeInside(window, client, margins, *area);
    return true;
}

void resizeWindow(QWidget& window, const QSize& size) {
    if (!window.testAttribute(Qt::WA_Moved) && !window.isVisible()) {
        const QRect room = fallbackArea(window).marginsRemoved(expectedFrameMargins(window));
        window.resize(room.isValid() ? size.boundedTo(room.size()) : size);
        return;
    }
    placeWindow(window, QRect(window.geometry().topLeft(), size));
}

void placeOrResizeWindow(QWidget& window, const QRect& client) {
    if (!window.testAttribute(Qt::WA_Moved) && !window.isVisible())
        resizeWindow(window, client.size());
    else
        placeWindow(window, client);
}

void markMainWindow(QWidget& window) { window.setProperty(kMainWindowProperty, true); }

bool isMainWindow(const QWidget& window) { return window.property(kMainWindowProperty).toBool(); }

namespace {

// See installWindowKeeper().
class WindowKeeper : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
            if (auto* window = framedWindow(watched)) {
                window->setProperty(kShownAtProperty, QDateTime::currentMSecsSinceEpoch());
                QPointer<QWidget> guard(window);
                QTimer::singleShot(0, window, [guard] {
                    if (guard) keepReachable(*guard);
                });
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (auto* window = framedWindow(watched); window && settling(*window)) keepReachable(*window);
            break;
        case QEvent::KeyPress:
            if (auto* window = framedWindow(watched); window && !isMainWindow(*window))
                return closeByKey(*window, *static_cast<QKeyEvent*>(event));
            break;
        default: break;
        }
        return false;
    }

private:
    static QWidget* framedWindow(QObject* object) {
        if (!object->isWidgetType()) return nullptr;
        auto* widget = static_cast<QWidget*>(object);
        return isFramedWindow(*widget) ? widget : nullptr;
    }

    static bool settling(const QWidget& window) {
        const QVariant shown = window.property(kShownAtProperty);
        return shown.isValid() && QDateTime::currentMSecsSinceEpoch() - shown.toLongLong() < kSettlingMs;
    }

    // Only once the window manager has told the frame: before that there is nothing to mend,
    // and without a window manager there is no title bar to lose. A window that the window
    // manager put partly past an edge (under the pointer, say) comes wholly onto the screen when
    // it fits there.
    static void keepReachable(QWidget& window) {
        const QMargins margins = knownMargins(window);
        if (!window.isVisible() || margins.isNull()) return;
        const QRect frame = window.geometry().marginsAdded(margins);
        const std::optional<QRect> area = areaHolding(frame, availableAreas());
        const bool fits = area && frame.width() <= area->width() && frame.height() <= area->height();
        if (!titleBarReachable(window) || (fits && !area->contains(frame))) placeWindow(window, window.geometry());
    }

    // The key reaches the window itself only when nothing inside it took the key.
    static bool closeByKey(QWidget& window, QKeyEvent& key) {
        const bool escape = key.key() == Qt::Key_Escape && key.modifiers() == Qt::NoModifier;
        const bool closeKey = key.matches(QKeySequence::Close) ||
                              (key.key() == Qt::Key_W && key.modifiers() == Qt::ControlModifier);
        if (!escape && !closeKey) return false;
        if (auto* dialog = qobject_cast<QDialog*>(&window)) {
            // A dialog answers Escape its own way (a message box presses its cancel button).
            if (escape) return false;
            QKeyEvent escapeKey(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(dialog, &escapeKey);
            return true;
        }
        window.close();
        return true;
    }
};

}  // namespace

void installWindowKeeper(QApplication& application) {
    static QPointer<WindowKeeper> keeper;
    if (keeper) return;
    keeper = new WindowKeeper(&application);
    application.installEventFilter(keeper);
}

}  // namespace appkit
