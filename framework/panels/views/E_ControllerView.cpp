#include "framework/panels/views/E_ControllerView.h"

#include "framework/panels/views/PanelWidgets.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kBarHeight = 31;
}  // namespace

E_ControllerView::~E_ControllerView() {
    if (myView_ && !myView_->parent()) delete myView_.data();
}

void E_ControllerView::buildView(const PanelSetup& setup) {
    const PanelFrame frame = makePanelFrame(QStringLiteral("serverTranslationPanel"), setup.frame.size(), kBarHeight);
    myView_ = frame.view;
    transButton_ = makeTranslateButton();
    QObject::connect(transButton_, &QToolButton::clicked, this, [this] { doTranslate(); });
    frame.row->addWidget(transButton_);
    // A host without a document to take the translation (the launcher) has no send buttons.
    if (!setup.buttonHide) frame.row->addWidget(makeSendButtons(false, [this](int segment) { doSend(segment); }));
    frame.row->addStretch();

    transSplit_ = new QSplitter(Qt::Vertical);
    transSplit_->setObjectName(QStringLiteral("transSplit"));
    transSplit_->setChildrenCollapsible(false);
    srcText_ = new QPlainTextEdit;
    srcText_->setObjectName(QStringLiteral("srcText"));
    dstText_ = new QPlainTextEdit;
    dstText_->setObjectName(QStringLiteral("dstText"));
    for (QPlainTextEdit* pane : {srcText_, dstText_}) {
        pane->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        transSplit_->addWidget(pane);
        QObject::connect(pane, &QPlainTextEdit::textChanged, this, [this, pane] {
            if (settingText_) return;
            if (pane == srcText_) setSourceText(pane->toPlainText());
            else setResultText(pane->toPlainText());
        });
    }
    transSplit_->setSizes({1, 1});
    frame.column->addWidget(transSplit_, 1);

    QObject::connect(this, &E_Controller::sourceTextChanged, this, [this](const QString& t) { setPane(srcText_, t); });
    QObject::connect(this, &E_Controller::resultTextChanged, this, [this](const QString& t) { setPane(dstText_, t); });
    // The button stays enabled while the server is busy, so focus stays where the user left it.
    // The source pane takes no typing meanwhile: the translation on its way is of the text shown,
    // and would otherwise come out under words it never saw. Its caret and selection stay.
    QObject::connect(this, &E_Controller::translatingChanged, this, [this](bool on) {
        showAsking(myView_, on);
        srcText_->setTextInteractionFlags(on ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                             : Qt::TextEditorInteraction);
    });
}

void E_ControllerView::setPane(QPlainTextEdit* pane, const QString& text) {
    settingText_ = true;
    pane->setPlainText(text);
    settingText_ = false;
}
