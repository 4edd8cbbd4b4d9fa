/*
 * Tracks a failure flag beside the text, so idle text cannot replace a failure.
 */
#include "apps/ruvarodevuzi/core/StatusLine.h"

void ZEStatusLine::set(const QString& text) {
    failureShown_ = false;
    if (text_ == text) return;
    text_ = text;
    if (changed_) changed_(text);
}

void ZEStatusLine::reportFailure(const QString& message) {
    set(message);
    // Last, because set() clears it.
    failureShown_ = true;
}

void ZEStatusLine::showIdle(const QString& idle) {
    if (!failureShown_) set(idle);
}
