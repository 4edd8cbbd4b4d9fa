// The common base of the four preference tabs (dictionaries, translation, search, RSS): it
// remembers the frame it was made with, its design size, by which the preferences window and
// the launcher's own preferences window size themselves.
#pragma once

#include <QWidget>

class ZelkoEiwaController;

class ZFWBaseTabView : public QWidget {
    Q_OBJECT
public:
    explicit ZFWBaseTabView(const QRect& frame, QWidget* parent = nullptr);

    // A new, empty view of the design frame; the caller owns it.
    QWidget* baseRect() const;
    const QRect& designRect() const { return baseRect_; }

    // Loads the tab's settings from the preference store when the window is set up.
    virtual void loadPreferences(ZelkoEiwaController&) {}

private:
    QRect baseRect_;
};
