// The translation server's progress panel: a small window with a determinate bar and a cancel
// button that does nothing (a running engine is never interrupted). The controller shows,
// moves and hides it through TSProgressView.
#pragma once

#include "apps/rezovarev/core/TSAppController.h"

#include <QWidget>

class QProgressBar;
class QPushButton;
class QLabel;

class TSProgressPanel : public QWidget, public TSProgressView {
public:
    TSProgressPanel(const QString& title, const QString& message, const QString& cancel, QWidget* parent = nullptr);

    void showProgress() override;
    void setProgress(double percent) override;
    void hideProgress() override;

    // The frame as "x y width height", as it is kept in the defaults.
    QString frameString() const;
    // Takes a frame of that form; false (and the frame unchanged) for any other text.
    bool restoreFrame(const QString& frame);

    int progressValue() const;

private:
    QLabel* message_;
    QProgressBar* bar_;
    QPushButton* cancel_;
};
