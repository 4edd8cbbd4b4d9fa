// The rows of the translation progress window, one per running HTML translation. The controller
// keeps the rows and decides when the window shows; the window itself is a view that the
// views library attaches (a process without widgets has none).
#pragma once

#include "framework/services/TranslationProgress2.h"

#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

using ProgressRows2 = std::vector<std::shared_ptr<TranslationProgress2>>;

// What the controller needs of its window.
class ProgressView2 {
public:
    virtual ~ProgressView2() = default;
    virtual void reload(const ProgressRows2& rows) = 0;
    virtual void showView() = 0;
    virtual void hideView() = 0;
};

// Makes the window of every controller made afterwards; empty: controllers get none.
using ProgressViewFactory = std::function<std::unique_ptr<ProgressView2>()>;
void setProgressViewFactory(ProgressViewFactory factory);

class ProgressController2 {
public:
    ProgressController2();
    ~ProgressController2();
    ProgressController2(const ProgressController2&) = delete;
    ProgressController2& operator=(const ProgressController2&) = delete;

    int addProgress(const QString& title, const QString& progressID);
    void updateValue(double value, const QString& progressID);
    void removeProgressWithProgressID(const QString& progressID);
    void removeProgress(int index);
    TranslationProgress2* progress(int index) const;
    TranslationProgress2* progressWithProgressID(const QString& progressID) const;
    int countProgress() const { return int(rows_.size()); }
    void showWindow();
    void hideWindow();
    // The window, or null in a process without widgets.
    ProgressView2* view() const { return view_.get(); }

private:
    void reload();
    ProgressRows2 rows_;
    std::unique_ptr<ProgressView2> view_;
};

// The window frame as it is kept in the user defaults: "x y width height".
QString progressFrameString(const QRect& frame);
QRect progressFrameFromString(const QString& text);
// The frame the window last had; invalid when none was kept.
QRect savedProgressWindowFrame();
void saveProgressWindowFrame(const QRect& frame);
