// The rules of a document's web pane, stacked above the rows in a split view: when it opens and
// closes, how high it opens, where the divider may go, how high the page is below the pane's
// bar, and which of the page's selections is taken. Documents without a web page (an empty
// address) keep the pane closed.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace webpane {

// Below this height the pane counts as closed.
inline constexpr double kClosedBelow = 10;
// A pane lower than this opens to half the split view.
inline constexpr double kOpenHalfBelow = 100;
// The bar above the page: back, forward, select text, progress and title.
inline constexpr double kBarHeight = 22;

enum class Toggle { None, Open, Close };

// A double click on the divider: nothing without a page; open a pane that is closed (or
// absent), else close it.
inline Toggle toggle(const QString& loadingURL, std::optional<double> paneHeight) {
    if (loadingURL.isEmpty()) return Toggle::None;
    return !paneHeight || *paneHeight < kClosedBelow ? Toggle::Open : Toggle::Close;
}

// The height an opened pane gets in a split view `splitHeight` high with a divider `divider`
// thick: half of what the divider leaves for a low pane, its own height otherwise.
inline double openedHeight(double splitHeight, double paneHeight, double divider) {
    return paneHeight < kOpenHalfBelow ? (splitHeight - divider) * 0.5 : paneHeight;
}

// Where a dragged divider may go: anywhere with a page, at the edge without one.
inline double constrainSplitPosition(const QString& loadingURL, double proposed) {
    return loadingURL.isEmpty() ? 0 : proposed;
}

// The page's height after the pane was resized; nothing (the page keeps its frame) without a
// page or when the pane is no higher than its bar.
inline std::optional<double> pageHeight(const QString& loadingURL, double paneHeight) {
    if (loadingURL.isEmpty() || paneHeight <= kBarHeight) return std::nullopt;
    return paneHeight - kBarHeight;
}

// The selected text of a page: the main frame's when it has one, else the last non-empty one of
// the other frames in depth-first order (each frame after its own child frames).
inline QString pickSelection(const QString& mainFrame, const QStringList& framesDepthFirst) {
    if (!mainFrame.isEmpty()) return mainFrame;
    QString picked;
    for (const QString& text : framesDepthFirst)
        if (!text.isEmpty()) picked = text;
    return picked;
}

}  // namespace webpane
