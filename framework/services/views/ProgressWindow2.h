// The translation progress window: one drawn row per job, a title beside a bar. A thin view over
// ProgressController2's rows; it keeps its frame in the user defaults.
#pragma once

#include "framework/services/ProgressController2.h"

#include <QWidget>

class QTableWidget;
class QProgressBar;
class QLabel;

// A row as drawn: the title beside a bar that sits in the lower part of the row.
class ProgressCell2 : public QWidget {
public:
    explicit ProgressCell2(QWidget* parent = nullptr);
    void setTitleName(const QString& name);
    void setProgress(const TranslationProgress2& progress);
    QString titleName() const;
    QProgressBar* bar() const { return bar_; }

private:
    QLabel* title_;
    QProgressBar* bar_;
};

class ProgressWindow2 : public QWidget, public ProgressView2 {
public:
    ProgressWindow2();
    void reload(const ProgressRows2& rows) override;
    void showView() override;
    void hideView() override { hide(); }
    QTableWidget* table() const { return table_; }

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void saveFrame();
    QTableWidget* table_;
    bool restoring_ = false;
};

// The window of a controller, or null when it has none.
inline ProgressWindow2* progressWindow(const ProgressController2& controller) {
    return dynamic_cast<ProgressWindow2*>(controller.view());
}
