#include "framework/panels/views/Q_Controller.h"

#include "framework/panels/views/QTTextView.h"
#include "framework/services/FrameworkResources.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>
#include <utility>

namespace {

constexpr int kTopRowHeight = 31;

QString localized(const char* key) { return hesperonLocalizedStringOrKey(QLatin1String(key)); }

// The framework's button images, loaded once for every panel of the process; a null icon where
// the image is missing or cannot be read.
const QIcon& panelImage(const char* name) {
    static std::map<std::string, QIcon> images;
    auto it = images.find(name);
    if (it == images.end()) {
        const QString file = hesperonResourcePath(QLatin1String(name) + QStringLiteral(".tif"));
        QIcon icon;
        if (QFileInfo::exists(file)) {
            const QPixmap picture(file);
            if (!picture.isNull()) icon = QIcon(picture);
        }
        it = images.emplace(name, icon).first;
    }
    return it->second;
}

// The image as the button's face, or a short label where there is none.
void dress(QToolButton& button, const char* image, const QSize& size, const char* label) {
    const QIcon& icon = panelImage(image);
    if (icon.isNull()) {
        button.setIcon({});
        button.setText(QString::fromUtf8(label));
    } else {
        button.setText({});
        button.setIcon(icon);
        button.setIconSize(size);
    }
}

}  // namespace

Q_Controller::Q_Controller(QObject* parent) : QObject(parent) {}

Q_Controller::~Q_Controller() {
    // A view left without a host window goes with its panel.
    if (myView_ && !myView_->parent()) delete myView_.data();
}

QObject* Q_Controller::view() const { return myView_; }

void Q_Controller::setSource(const QString& text, bool english) {
    if (model_) model_->setSource(text, english);
}

void Q_Controller::initialize(const PanelSetup& setup) {
    model_ = std::make_unique<QuickTranslation>(setup.target);
    myView_ = new QWidget;
    myView_->setObjectName(QStringLiteral("quickTranslationPanel"));
    myView_->resize(setup.frame.size());
    auto* layout = new QVBoxLayout(myView_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* top = new QWidget;
    top->setFixedHeight(kTopRowHeight);
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(4, 2, 4, 2);
    transButton_ = new QToolButton;
    transButton_->setObjectName(QStringLiteral("transButton"));
    transButton_->setFixedWidth(28);
    transButton_->setToolTip(localized("TranslationTip"));
    dress(*transButton_, "ExJ", QSize(24, 20), "E⇄J");
    connect(transButton_, &QToolButton::clicked, this, [this] { model_->doTranslate(); });
    row->addWidget(transButton_);
    if (!setup.buttonHide) {
        sendButton_ = new QWidget;
        sendButton_->setObjectName(QStringLiteral("sendButton"));
        auto* segments = new QHBoxLayout(sendButton_);
        segments->setContentsMargins(0, 0, 0, 0);
        segments->setSpacing(0);
        const struct {
            const char* image;
            const char* tip;
            const char* tipSB;
            const char* label;
        } faces[] = {{"tma_plus", "DestinationAppendTip", "DestinationAppendTipSB", "+"},
                     {"tma_replace", "DestinationReplaceTip", "DestinationReplaceTipSB", "⇆"}};
        for (int segment = 0; segment < 2; ++segment) {
            auto* button = new QToolButton;
            button->setObjectName(segment == 0 ? QStringLiteral("appendButton") : QStringLiteral("replaceButton"));
            dress(*button, faces[segment].image, QSize(22, 20), faces[segment].label);
            button->setToolTip(localized(setup.tipSB ? faces[segment].tipSB : faces[segment].tip));
            connect(button, &QToolButton::clicked, this, [this, segment] { model_->doSend(segment); });
            segments->addWidget(button);
        }
        row->addWidget(sendButton_);
    }
    progressText_ = new QLabel;
    progressText_->setObjectName(QStringLiteral("progressText"));
    progressText_->setAlignment(Qt::AlignCenter);
    QFont small = progressText_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    progressText_->setFont(small);
    progressText_->hide();
    row->addWidget(progressText_, 1);
    row->addStretch();
    layout->addWidget(top);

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
    transSplit_->setSizes({1, 1});
    layout->addWidget(transSplit_, 1);

    connect(model_.get(), &QuickTranslation::sourceTextChanged, this,
            [this](const QString& text) { setPaneText(sourceText_, text); });
    connect(model_.get(), &QuickTranslation::resultTextChanged, this,
            [this](const QString& text) { setPaneText(resultText_, text); });
    connect(model_.get(), &QuickTranslation::resultRangeReplaced, this,
            [this](int start, int length, const QString& text) {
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

void Q_Controller::showRunning(bool running) {
    dress(*transButton_, running ? "StopTranslateC" : "ExJ", QSize(24, 20), running ? "■" : "E⇄J");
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
    settingText_ = setting;
}

void Q_Controller::textViewDidChangeSelection(QTTextView* pane) {
    if (!model_->sentenceArray()) return;
    clearHighlights();
    const bool source = pane == sourceText_;
    const auto match = model_->selectionChanged(source, pane->textCursor().selectionStart());
    if (!match) return;
    QTTextView* other = source ? resultText_ : sourceText_;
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

void Q_Controller::replaceAltWord(const QString& word, int tag, int sentence, int postInfo) {
    (void)tag;
    model_->replaceAltWord(word, sentence, postInfo);
}
