/*
 * Shows the assistant's text, task browser, description and transparency slider, and passes what
 * the user does to the controller. Typing, clicks, drops and closing go to it as calls; its
 * signals then update, show or hide the widgets, so the window decides little by itself. The
 * browser is a copy of the controller's task tree, whose items carry plain pointers to the nodes,
 * and nodeAt turns a clicked index back into its node. The constructor fills the widgets before it
 * connects them, and reloadData has to run again whenever the tree is rebuilt.
 */
#include "apps/launcher/views/ZMUAssistantWindow.h"

#include "apps/launcher/core/ZMUAssistantController.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColumnView>
#include <QDragEnterEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {
// The item data role under which addChildren stores the node's address and nodeAt reads it.
constexpr int kNodeRole = Qt::UserRole + 1;
constexpr int kIconSize = 120;
}  // namespace

ZMUAssistantWindow::ZMUAssistantWindow(ZMUAssistantController& controller, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint),
      controller_(controller) {
    setWindowTitle(controller_.localized(QStringLiteral("UAssistantTitle")));
    setAttribute(Qt::WA_TranslucentBackground);
    setAcceptDrops(true);
    resize(640, 460);

    sourceView_ = new QPlainTextEdit(this);
    sourceView_->setAcceptDrops(false);  // the window takes the drops
    clearButton_ = new QPushButton(controller_.localized(QStringLiteral("UAssistantClear")), this);
    auto* cancel = new QPushButton(controller_.localized(QStringLiteral("UAssistantCancel")), this);
    naviBrowser_ = new QColumnView(this);
    model_ = new QStandardItemModel(this);
    naviBrowser_->setModel(model_);
    QFont cellFont = naviBrowser_->font();
    cellFont.setPointSize(16);
    naviBrowser_->setFont(cellFont);
    detailView_ = new QLabel(this);
    detailView_->setWordWrap(true);
    appIcon_ = new QLabel(this);
    appIcon_->setFixedSize(kIconSize, kIconSize);
    appMessage_ = new QWidget(this);
    auto* message = new QHBoxLayout(appMessage_);
    message->addWidget(appIcon_);
    message->addWidget(detailView_, 1);
    appMessage_->hide();
    transparencyLevel_ = new QSlider(Qt::Horizontal, this);
    transparencyLevel_->setRange(0, 100);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(controller_.localized(QStringLiteral("UAssistantTransparency")), this));
    buttons->addWidget(transparencyLevel_, 1);
    buttons->addStretch();
    buttons->addWidget(clearButton_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sourceView_, 1);
    layout->addWidget(naviBrowser_, 2);
    layout->addWidget(appMessage_);
    layout->addLayout(buttons);

    // The first values go in before the connections below, so that filling the widgets isn't
    // reported to the controller as an edit by the user.
    reloadData();
    sourceView_->setPlainText(controller_.string());
    clearButton_->setEnabled(controller_.clearEnabled());
    // The fraction becomes a percentage. Adding a half rounds it, because int() only cuts off:
    // 0.29 * 100 comes out just under 29 in floating point and would put the slider at 28.
    transparencyLevel_->setValue(int(controller_.transparency() * 100 + 0.5));
    applyTransparency(controller_.transparency());

    connect(sourceView_, &QPlainTextEdit::textChanged, this, [this] {
        controller_.textDidChange(sourceView_->toPlainText());
        clearButton_->setEnabled(controller_.clearEnabled());
    });
    connect(&controller_, &ZMUAssistantController::stringChanged, this, [this](const QString& text) {
        // Text typed here may come back through this signal. Setting it again would move the
        // cursor and clear the undo history, so equal text is left alone.
        if (sourceView_->toPlainText() != text) sourceView_->setPlainText(text);
        clearButton_->setEnabled(controller_.clearEnabled());
    });
    connect(clearButton_, &QPushButton::clicked, &controller_, &ZMUAssistantController::doClear);
    connect(cancel, &QPushButton::clicked, &controller_, &ZMUAssistantController::doCancel);
    connect(transparencyLevel_, &QSlider::valueChanged, this,
            [this](int value) { controller_.changeTransparency(value / 100.0); });
    connect(&controller_, &ZMUAssistantController::transparencyChanged, this, &ZMUAssistantWindow::applyTransparency);
    connect(naviBrowser_, &QColumnView::clicked, this,
            [this](const QModelIndex& index) { controller_.browserSingleClick(nodeAt(index)); });
    // The clicked signal of the first press comes before this one, so the controller gets a single
    // click on the node ahead of the double click.
    connect(naviBrowser_, &QColumnView::doubleClicked, this,
            [this](const QModelIndex& index) { controller_.browserDoubleClick(nodeAt(index)); });
    connect(&controller_, &ZMUAssistantController::selectionChanged, this, [this] {
        detailView_->setText(controller_.detailText());
        const QString app = controller_.iconPath();
        // An empty path clears the icon that the previous selection left.
        appIcon_->setPixmap(app.isEmpty() ? QPixmap()
                                          : QFileIconProvider().icon(QFileInfo(app)).pixmap(kIconSize, kIconSize));
        appMessage_->setVisible(controller_.appMessageVisible());
    });
    connect(&controller_, &ZMUAssistantController::shown, this, [this] {
        // With the whole text selected, the first key typed replaces it.
        sourceView_->selectAll();
        show();
        raise();
        activateWindow();
    });
    connect(&controller_, &ZMUAssistantController::hidden, this, &QWidget::hide);
    connect(&controller_, &ZMUAssistantController::beep, this, [] { QApplication::beep(); });
}

// An invalid index gives null, and that null is passed on to the controller's click methods. The
// value must be read as const void*, the type under which addChildren stored it.
const HCNode* ZMUAssistantWindow::nodeAt(const QModelIndex& index) const {
    return index.isValid() ? static_cast<const HCNode*>(index.data(kNodeRole).value<const void*>()) : nullptr;
}

// The items hold bare addresses of nodes, so a browser left unchanged after the tree was rebuilt
// would point at nodes that are gone. Clearing first keeps a second call from doubling the rows.
void ZMUAssistantWindow::reloadData() {
    model_->clear();
    addChildren(model_->invisibleRootItem(), controller_.rootItem());
}

void ZMUAssistantWindow::addChildren(QStandardItem* parent, const HCNode& node) {
    for (const auto& child : node.children()) {
        auto* item = new QStandardItem(child->title());
        // Standard items are editable by default, and a double click would open an editor on the
        // title.
        item->setEditable(false);
        item->setData(QVariant::fromValue(static_cast<const void*>(child.get())), kNodeRole);
        // The subtree is finished while the item is still outside the model and then goes in with
        // one appendRow, which also gives the item to its parent.
        addChildren(item, *child);
        parent->appendRow(item);
    }
}

// The window's white background gets the complement of the transparency as its alpha: 0 is opaque,
// 0.25 gives an alpha of 0.75 and 1 leaves the background clear. It shows through because the
// constructor made the window translucent.
void ZMUAssistantWindow::applyTransparency(double value) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(1, 1, 1, float(1.0 - value)));
    setPalette(palette);
    setAutoFillBackground(true);
    update();
}

// The kind of data is checked here alone. Move events follow only an accepted enter, which is why
// dragMoveEvent accepts without looking.
void ZMUAssistantWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls() || event->mimeData()->hasText()) event->setDropAction(Qt::CopyAction), event->accept();
}

void ZMUAssistantWindow::dragMoveEvent(QDragMoveEvent* event) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void ZMUAssistantWindow::dropEvent(QDropEvent* event) {
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    // Dragged files often bring their paths as text too. When there are URLs the text is left out,
    // so the same drop isn't taken twice.
    const QString text = event->mimeData()->hasUrls() ? QString() : event->mimeData()->text();
    if (controller_.drop(text, files)) event->acceptProposedAction();
    else event->ignore();
}

// The window never closes by itself: the request becomes a cancel, and the window goes when the
// controller signals that it is hidden.
void ZMUAssistantWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    controller_.doCancel();
}
