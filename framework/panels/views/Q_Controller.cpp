/*
 * Builds the widgets of a two-pane translation panel and joins them to a QuickTranslation model,
 * which does the translating. Edits and cursor moves in the panes go to the model, and the model's
 * signals bring text, progress and running state back to the widgets. Writing to a pane raises the
 * same signals as typing, so settingText_ is held true around the panel's own writes to keep them
 * from being reported back as edits. initialize must run first, since the handlers use the model
 * and the panes without a check.
 */
#include "framework/panels/views/Q_Controller.h"

#include "framework/panels/views/PanelWidgets.h"
#include "framework/panels/views/QTTextView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int kTopRowHeight = 31;

}  // namespace

Q_Controller::Q_Controller(QObject* parent) : QObject(parent) {}

// The host may already have destroyed the widget; the QPointer is then null and nothing is
// deleted.
Q_Controller::~Q_Controller() {
    // A view left without a host window goes with its panel.
    if (myView_ && !myView_->parent()) delete myView_.data();
}

QObject* Q_Controller::view() const { return myView_; }

void Q_Controller::setSource(const QString& text, bool english) {
    // A source given before initialize is dropped, not kept for later.
    if (model_) model_->setSource(text, english);
}

void Q_Controller::initialize(const PanelSetup& setup) {
    // Made before the widgets: the connections below take its address, and the buttons' handlers
    // use it without a check.
    model_ = std::make_unique<QuickTranslation>(setup.target, setup.enginePaths);
    const PanelFrame frame = makePanelFrame(QStringLiteral("quickTranslationPanel"), setup.frame.size(), kTopRowHeight);
    myView_ = frame.view;
    QVBoxLayout* layout = frame.column;
    QHBoxLayout* row = frame.row;
    transButton_ = makeTranslateButton();
    connect(transButton_, &QToolButton::clicked, this, [this] { model_->doTranslate(); });
    row->addWidget(transButton_);
    if (!setup.buttonHide) {
        sendButton_ = makeSendButtons(setup.tipSB, [this](int segment) { model_->doSend(segment); });
        row->addWidget(sendButton_);
    }
    progressText_ = new QLabel;
    progressText_->setObjectName(QStringLiteral("progressText"));
    progressText_->setAlignment(Qt::AlignCenter);
    QFont small = progressText_->font();
    // A 10-point default becomes 8.5 points.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    progressText_->setFont(small);
    progressText_->hide();
    row->addWidget(progressText_, 1);
    row->addStretch();

    transSplit_ = new QSplitter(setup.upDown ? Qt::Vertical : Qt::Horizontal);
    transSplit_->setObjectName(QStringLiteral("transSplit"));
    transSplit_->setChildrenCollapsible(false);
    sourceText_ = new QTTextView;
    sourceText_->setObjectName(QStringLiteral("sourceText"));
    resultText_ = new QTTextView;
    resultText_->setObjectName(QStringLiteral("resultText"));
    for (QTTextView* pane : {sourceText_, resultText_}) {
        pane->setParent(this);
        transSplit_->addWidget(pane);
        connect(pane, &QTextEdit::textChanged, this, [this, pane] {
            if (!settingText_) model_->textDidChange(pane == sourceText_, pane->toPlainText());
        });
        connect(pane, &QTextEdit::cursorPositionChanged, this, [this, pane] {
            if (!settingText_) textViewDidChangeSelection(pane);
        });
    }
    // QSplitter shares out the real space in proportion to these numbers, so 1 and 1 give two
    // halves whatever the panel's size.
    transSplit_->setSizes({1, 1});
    layout->addWidget(transSplit_, 1);

    connect(model_.get(), &QuickTranslation::sourceTextChanged, this,
            [this](const QString& text) { setPaneText(sourceText_, text); });
    connect(model_.get(), &QuickTranslation::resultTextChanged, this,
            [this](const QString& text) { setPaneText(resultText_, text); });
    connect(model_.get(), &QuickTranslation::resultRangeReplaced, this,
            [this](int start, int length, const QString& text) {
                // Inserting over a selection replaces just that range: start 4 and length 3
                // exchange characters 4 to 6 and leave the rest of the pane as it is.
                settingText_ = true;
                QTextCursor cursor(resultText_->document());
                cursor.setPosition(start);
                cursor.setPosition(start + length, QTextCursor::KeepAnchor);
                cursor.insertText(text);
                settingText_ = false;
            });
    connect(model_.get(), &QuickTranslation::progressChanged, this, &Q_Controller::showProgress);
    connect(model_.get(), &QuickTranslation::runningChanged, this, &Q_Controller::showRunning);
    connect(model_.get(), &QuickTranslation::correspondenceDropped, this, &Q_Controller::clearHighlights);
}

void Q_Controller::setPaneText(QTTextView* pane, const QString& text) {
    settingText_ = true;
    pane->setText(text);
    settingText_ = false;
}

// One button serves both states. Its click calls doTranslate in either, so only its look changes
// here.
void Q_Controller::showRunning(bool running) {
    dressButton(*transButton_, running ? "StopTranslateC" : "ExJ", QSize(24, 20), running ? "■" : "E⇄J");
    sourceText_->setReadOnly(running);
}

void Q_Controller::showProgress() {
    progressText_->setText(model_->progressText());
    progressText_->setVisible(model_->progressVisible());
}

void Q_Controller::clearHighlights() {
    const bool setting = std::exchange(settingText_, true);  // colours are no edit
    for (QTTextView* pane : {sourceText_, resultText_}) {
        pane->setHighlights({});
        pane->clearAltWord();
    }
    // The former value is put back, not false, so that a call made while a pane is being written
    // does not end that write's guard early.
    settingText_ = setting;
}

void Q_Controller::textViewDidChangeSelection(QTTextView* pane) {
    // Without sentences there is nothing to match, and the panes stay as they are.
    if (!model_->sentenceArray()) return;
    // Cleared before the search, so a position without a match leaves both panes unpainted.
    clearHighlights();
    const bool source = pane == sourceText_;
    // Only the start of the selection counts: one from 10 to 20 is looked up at 10, whichever end
    // the cursor is on.
    const auto match = model_->selectionChanged(source, pane->textCursor().selectionStart());
    if (!match) return;
    QTTextView* other = source ? resultText_ : sourceText_;
    // A negative word index skips the alternatives, but the sentences are still painted and
    // scrolled to.
    if (match->word >= 0) {
        for (QTTextView* view : {sourceText_, resultText_}) {
            view->setSentenceCnt(match->sentence, match->word);
            for (int tag = 0; tag < match->alternatives.size(); ++tag) view->addAltWord(match->alternatives[tag], tag);
        }
    }
    const auto paint = [&](QuickRange sentence, QuickRange word) {
        QList<QTTextView::Colouring> colourings{{sentence.start, sentence.length, Qt::blue}};
        if (match->wordHighlighted) colourings.append({word.start, word.length, Qt::red});
        return colourings;
    };
    const QList<QTTextView::Colouring> own = paint(match->ownSentence, match->ownWord);
    const QList<QTTextView::Colouring> others = paint(match->otherSentence, match->otherWord);
    settingText_ = true;
    pane->setHighlights(own);
    other->setHighlights(others);
    settingText_ = false;
    pane->exAdjustScroll(match->ownSentence.start, match->ownSentence.length);
    other->exAdjustScroll(match->otherSentence.start, match->otherSentence.length);
}

// The model is given the word itself, so its number in the list of alternatives is not needed.
void Q_Controller::replaceAltWord(const QString& word, int tag, int sentence, int postInfo) {
    (void)tag;
    model_->replaceAltWord(word, sentence, postInfo);
}
