// The quick-translation panel's view: the translate/stop button, the send buttons (append,
// replace) unless the host hides them, the progress field, and the source and translation
// panes in a split view (side by side, or one above the other). The logic is QuickTranslation's;
// this class shows it, passes the user's actions on and paints the correspondence of a selection
// in both panes.
#pragma once

#include "framework/panels/PanelParts.h"
#include "framework/panels/QuickTranslation.h"

#include <QObject>
#include <QPointer>

class QLabel;
class QSplitter;
class QToolButton;
class QTTextView;
class QWidget;

class Q_Controller : public QObject, public ZelkoPanel {
    Q_OBJECT
public:
    explicit Q_Controller(QObject* parent = nullptr);
    ~Q_Controller() override;

    void initialize(const PanelSetup& setup) override;
    QObject* view() const override;
    void setSource(const QString& text, bool english) override;

    QWidget* myView() const { return myView_; }
    QTTextView* srcView() const { return sourceText_; }
    QTTextView* dstView() const { return resultText_; }
    QToolButton* transButton() const { return transButton_; }
    // The two send buttons' container; null when the host hides them.
    QWidget* sendButton() const { return sendButton_; }
    QLabel* progressText() const { return progressText_; }
    QSplitter* transSplit() const { return transSplit_; }
    QuickTranslation* model() const { return model_.get(); }

    bool isTranslation() const { return model_ && model_->isTranslation(); }
    bool translation(const QString& text, bool toJapanese) { return model_->translation(text, toJapanese); }
    void doTranslate() { model_->doTranslate(); }
    void replaceAltWord(const QString& word, int tag, int sentence, int postInfo);
    // A selection changed in a pane: the match is painted in both.
    void textViewDidChangeSelection(QTTextView* pane);

private:
    void clearHighlights();
    void setPaneText(QTTextView* pane, const QString& text);
    void showRunning(bool running);
    void showProgress();

    std::unique_ptr<QuickTranslation> model_;
    QPointer<QWidget> myView_;
    QToolButton* transButton_ = nullptr;
    QWidget* sendButton_ = nullptr;
    QLabel* progressText_ = nullptr;
    QSplitter* transSplit_ = nullptr;
    QTTextView* sourceText_ = nullptr;
    QTTextView* resultText_ = nullptr;
    bool settingText_ = false;  // our own changes of the panes are no edits
};
