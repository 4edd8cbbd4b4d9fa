/*
 * Answers the action menu's questions from the web view's state and passes its commands on to the
 * view. Without a view the questions answered here get no, and the commands do nothing. Both text
 * size commands go through zoomBy, which keeps the factor within the limits and then reports it.
 */
#include "framework/panels/views/EngineViewActions.h"

#include <QWebEngineHistory>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>

namespace {
constexpr double kStep = 1.2;
constexpr double kLargest = 5.0;
constexpr double kSmallest = 0.25;
}  // namespace

bool EngineViewActions::canGoBack() const { return view_ && view_->history()->canGoBack(); }
bool EngineViewActions::canGoForward() const { return view_ && view_->history()->canGoForward(); }
bool EngineViewActions::hasData() const { return view_ && !view_->url().isEmpty(); }
// From 1.0, eight steps up give about 4.30 and a ninth would pass 5.0, so the item goes off there;
// going down, seven steps give about 0.28.
bool EngineViewActions::canMakeTextLarger() const { return view_ && view_->zoomFactor() * kStep <= kLargest; }
bool EngineViewActions::canMakeTextSmaller() const { return view_ && view_->zoomFactor() / kStep >= kSmallest; }
void EngineViewActions::goBack() {
    if (view_) view_->back();
}
void EngineViewActions::goForward() {
    if (view_) view_->forward();
}
void EngineViewActions::stopLoading() {
    if (view_) view_->stop();
}
void EngineViewActions::reload() {
    if (view_) view_->reload();
}
void EngineViewActions::makeTextLarger() { zoomBy(kStep); }
void EngineViewActions::makeTextSmaller() { zoomBy(1 / kStep); }

void EngineViewActions::zoomBy(double factor) {
    if (!view_) return;
    view_->setZoomFactor(std::clamp(view_->zoomFactor() * factor, kSmallest, kLargest));
    if (zoomChanged) zoomChanged(view_->zoomFactor());
}

void EngineViewActions::setCustomTextEncodingName(const QString& ianaName) {
    if (!view_) return;
    view_->settings()->setDefaultTextEncoding(ianaName);
    // A page that names no encoding of its own is decoded with the new default only when it is
    // read again.
    view_->reload();
}
