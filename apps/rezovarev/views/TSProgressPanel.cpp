/*
 * Shows a bar from 0 to 100 in a tool window and turns the window's position to text and back. A
 * run goes through showProgress, setProgress and hideProgress; the panel is hidden, not destroyed,
 * so showProgress sets the bar back to 0 for the next one.
 */
#include "apps/rezovarev/views/TSProgressPanel.h"

#include "platform/appkit/WindowPlacement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TSProgressPanel::TSProgressPanel(const QString& title, const QString& message, const QString& cancel, QWidget* parent)
    : QWidget(parent, Qt::Tool) {
    setWindowTitle(title);
    message_ = new QLabel(message, this);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    cancel_ = new QPushButton(cancel, this);
    // Cancelling is offered but does nothing: the engine run always completes.
    cancel_->setEnabled(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message_);
    layout->addWidget(bar_);
    layout->addLayout(buttons);
    resize(360, sizeHint().height());
}

void TSProgressPanel::showProgress() {
    bar_->setValue(0);
    // In front of every window for a moment, then an ordinary window again.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    show();
    raise();
    activateWindow();
    // Changing a window flag hides a visible widget in Qt, so the show() after this line is what
    // keeps the panel on screen.
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    show();
}

// The fraction is cut off, so 99.9 shows as 99; QProgressBar ignores a value outside its range.
void TSProgressPanel::setProgress(double percent) { bar_->setValue(int(percent)); }

void TSProgressPanel::hideProgress() {
    bar_->setValue(100);
    hide();
}

int TSProgressPanel::progressValue() const { return bar_->value(); }

QString TSProgressPanel::frameString() const {
    const QRect r = geometry();
    return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

bool TSProgressPanel::restoreFrame(const QString& frame) {
    // Repeated spaces are tolerated: "10  20 360 90" still gives four parts.
    const QStringList parts = frame.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 4) return false;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        if (!ok) return false;
    }
    // Only the size must be positive; x and y may be negative, as on a screen left of the main
    // one.
    if (values[2] <= 0 || values[3] <= 0) return false;
    return appkit::restoreWindow(*this, QRect(values[0], values[1], values[2], values[3]));
}
