// The rows of the translation progress window, one per running HTML translation, and the
// window that shows them. The rows are plain data; the window is a thin view made only where
// the process has widgets.
#pragma once

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QTableWidget;
class QProgressBar;
class QLabel;

// One row: the job's web address (or nothing) and its progress ID, with a bar from 0 to 1.
class TranslationProgress2 {
public:
    void setTitleName(const QString& name) { name_ = name; }
    const QString& titleName() const { return name_; }
    void setProgressID(const QString& pID) { pID_ = pID; }
    const QString& progressID() const { return pID_; }
    void setValue(double value) {
        value_ = value;
        indeterminate_ = false;
    }
    double value() const { return value_; }
    // Until the engine reports a first value the bar only shows that work goes on.
    bool isIndeterminate() const { return indeterminate_; }

private:
    QString name_;
    QString pID_;
    double value_ = 0.0;
    bool indeterminate_ = true;
};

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

class ProgressWindow2 : public QWidget {
public:
    ProgressWindow2();
    void reload(const std::vector<std::shared_ptr<TranslationProgress2>>& rows);
    QTableWidget* table() const { return table_; }

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void saveFrame();
    QTableWidget* table_;
    bool restoring_ = false;
};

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
    ProgressWindow2* window() const { return window_.get(); }

private:
    void reload();
    std::vector<std::shared_ptr<TranslationProgress2>> rows_;
    std::unique_ptr<ProgressWindow2> window_;
};

// The window frame as it is kept in the user defaults: "x y width height".
QString progressFrameString(const QRect& frame);
QRect progressFrameFromString(const QString& text);
