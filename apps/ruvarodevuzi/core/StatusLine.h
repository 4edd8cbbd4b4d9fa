// The status line of a document window: the text it shows, and whether that text is a failure,
// which stays in sight until a command sets the status again (the enabling rules put "Status
// Idle" only over a text that is no failure).
//
//   ZEStatusLine status([&](const QString& text) { label.setText(text); });
//   status.reportFailure(why);        // stays
//   status.showIdle(idle);            // not over the failure
//   status.set(progress);             // a command: the failure goes
#pragma once

#include <QString>

#include <functional>

class ZEStatusLine {
public:
    // `changed` is told every new text.
    explicit ZEStatusLine(std::function<void(const QString&)> changed = {}) : changed_(std::move(changed)) {}

    const QString& text() const { return text_; }
    bool failureShown() const { return failureShown_; }
    void set(const QString& text);
    void reportFailure(const QString& message);
    // The idle text, unless a failure is shown.
    void showIdle(const QString& idle);

    // Why the last engine call failed, in the user's words (the reason the status line and
    // the panes' notes give).
    const QString& lastFailure() const { return lastFailure_; }
    void setLastFailure(const QString& reason) { lastFailure_ = reason; }

private:
    std::function<void(const QString&)> changed_;
    QString text_;
    bool failureShown_ = false;
    QString lastFailure_;
};
