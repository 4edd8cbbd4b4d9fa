/*
 * Builds two docked panels at the right of a document window, one with two read-only texts and a
 * progress bar, the other with a one-column table of choices and a number selector. Each panel
 * holds a reference to a controller of the document and keeps little state of its own. Button
 * clicks go to the controller, and the panel redraws itself from the controller when told of a
 * change, so control runs in a circle through the model. The attaching function at the end creates
 * both panels, docks them and then adds the word drawers.
 */
#include "apps/ruvarodevuzi/views/EditorDrawers.h"

#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/ZEAltTransController.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/core/ZEConfTransController.h"
#include "apps/ruvarodevuzi/views/WordDrawers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

constexpr int kToolsDrawerWidth = 260;

QTextEdit* drawerText(QWidget* parent) {
    auto* view = new QTextEdit(parent);
    view->setReadOnly(true);
    return view;
}

// The view shows a copy of the model's text: the model may go before its window's views.
void showCopy(QTextEdit& view, const QTextDocument& text) {
    // The view deletes only the document it made itself; the copies belong to the view.
    QTextDocument* old = view.document();
    // The parent must be read before setDocument(), which may delete the old document. On the
    // first call the document is the view's built-in one, so the flag is false; on later calls it
    // is the previous clone and the flag is true.
    const bool copy = old && old->parent() == &view;
    view.setDocument(text.clone(&view));
    // Deleted only after the view has let go of it. Without this, each refresh would leave another
    // clone alive until the view itself is destroyed.
    if (copy) delete old;
}

void dockAtRight(QDockWidget& drawer, const char* name) { dockDrawerAtRight(drawer, name, kToolsDrawerWidth); }

}  // namespace

// Sets up the dock but does not place it; the caller still has to add it to a window area. With no
// dock features and an empty widget as title bar, the user cannot close, float or drag the drawer.
void dockDrawerAtRight(QDockWidget& drawer, const char* name, int minimumWidth) {
    drawer.setObjectName(QString::fromLatin1(name));
    drawer.setFeatures(QDockWidget::NoDockWidgetFeatures);
    drawer.setTitleBarWidget(new QWidget(&drawer));
    drawer.setMinimumWidth(minimumWidth);
}

ZEConfTransDrawer::ZEConfTransDrawer(ZEConfTransController& model, MyDocument& document, QWidget* parent)
    : QDockWidget(parent), model_(model) {
    dockAtRight(*this, "zeConfTransDrawer");
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    confTransTextView_ = drawerText(content);
    confTransDstView_ = drawerText(content);
    confTransProgress_ = new QProgressBar(content);
    // An equal minimum and maximum of 0 turns the bar into a busy indicator, as no percentage is
    // known.
    confTransProgress_->setRange(0, 0);
    confTransProgress_->setTextVisible(false);
    auto* buttons = new QHBoxLayout;
    auto* clear = new QPushButton(document.app().localizedString(QStringLiteral("Drawer Clear")), content);
    auto* close = new QPushButton(document.app().localizedString(QStringLiteral("Drawer Close")), content);
    buttons->addWidget(confTransProgress_, 1);
    buttons->addWidget(clear);
    buttons->addWidget(close);
    layout->addWidget(confTransTextView_, 1);
    layout->addWidget(confTransDstView_, 1);
    layout->addLayout(buttons);
    setWidget(content);
    connect(clear, &QPushButton::clicked, &model, &ZEConfTransController::clearText);
    connect(close, &QPushButton::clicked, &model, &ZEConfTransController::closeConfTrans);
    connect(&model, &ZEDrawerModel::stateChanged, this, &ZEConfTransDrawer::follow);
    connect(&model, &ZEDrawerModel::changed, this, &ZEConfTransDrawer::follow);
    // Brings visibility and texts in line with the model at once, without waiting for its first
    // signal.
    follow();
}

// Shows the drawer only in the Open state; any other state hides it. Both texts are replaced whole
// on each signal, so a selection made in them does not survive a refresh.
void ZEConfTransDrawer::follow() {
    setVisible(model_.state() == ZEDrawerModel::Open);
    confTransProgress_->setVisible(model_.inProgress());
    showCopy(*confTransTextView_, *model_.srcText());
    showCopy(*confTransDstView_, *model_.dstText());
}

ZEAltTransDrawer::ZEAltTransDrawer(ZEAltTransController& model, MyDocument& document, QWidget* parent)
    : QDockWidget(parent), model_(model) {
    dockAtRight(*this, "zeAltTransDrawer");
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    altTransTableView_ = new QTableWidget(content);
    altTransTableView_->setColumnCount(1);
    altTransTableView_->horizontalHeader()->setStretchLastSection(true);
    altTransTableView_->horizontalHeader()->hide();
    altTransTableView_->verticalHeader()->hide();
    altTransTableView_->setWordWrap(true);
    altTransTableView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    altTransTableView_->setSelectionMode(QAbstractItemView::SingleSelection);
    altTransTableView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    altTransNumber_ = new QComboBox(content);
    for (int n : ZEAltTransController::altTransNumbers()) {
        altTransNumber_->addItem(QString::number(n), n);
        // The item just added is the last, so its index is count() - 1: a match on the third
        // number gives index 2. If none matches, the combo box stays on its first item.
        if (n == model.altTransNumber()) altTransNumber_->setCurrentIndex(altTransNumber_->count() - 1);
    }
    auto* choose = new QPushButton(document.app().localizedString(QStringLiteral("ALT Choose")), content);
    auto* close = new QPushButton(document.app().localizedString(QStringLiteral("Drawer Close")), content);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(altTransNumber_);
    buttons->addStretch(1);
    buttons->addWidget(choose);
    buttons->addWidget(close);
    layout->addWidget(altTransTableView_, 1);
    layout->addLayout(buttons);
    setWidget(content);
    // The activated signal comes from user choices only, so setting the index in code does not
    // write back to the model.
    connect(altTransNumber_, &QComboBox::activated, &model,
            [this](int index) { model_.setAltTransNumber(altTransNumber_->itemData(index).toInt()); });
    // Shared by the button and the double click. currentRow() is -1 while no row is current, and
    // the model receives that value as it is.
    auto selected = [this] { model_.selectedAltTrans(altTransTableView_->currentRow()); };
    connect(choose, &QPushButton::clicked, this, selected);
    connect(altTransTableView_, &QTableWidget::cellDoubleClicked, this, selected);
    connect(close, &QPushButton::clicked, &model, &ZEAltTransController::closeAltTrans);
    followDrawerModel(this, model, &ZEAltTransDrawer::reload);
}

void ZEAltTransDrawer::resizeEvent(QResizeEvent* event) {
    QDockWidget::resizeEvent(event);
    // The viewport's width leaves out the table's frame and scroll bar, so the model gets the
    // width really available to the rows.
    model_.setTableWidth(altTransTableView_->viewport()->width());
}

void ZEAltTransDrawer::reload() {
    const int rows = model_.numberOfRows();
    altTransTableView_->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        // The table owns its items and deletes the one previously in the cell, so reloading does
        // not pile them up.
        altTransTableView_->setItem(r, 0, new QTableWidgetItem(model_.objectValue(r)));
        // The fraction is cut off, not rounded: 34.6 becomes 34.
        altTransTableView_->setRowHeight(r, int(model_.rowHeight()));
    }
}

// The window is the parent of both drawers and deletes them, so no pointers are kept here.
void attachEditorDrawers(QMainWindow& window, MyDocument& document) {
    auto* confTrans = new ZEConfTransDrawer(document.confTransController(), document, &window);
    auto* altTrans = new ZEAltTransDrawer(document.altTransController(), document, &window);
    window.addDockWidget(Qt::RightDockWidgetArea, confTrans);
    window.addDockWidget(Qt::RightDockWidgetArea, altTrans);
    attachWordDrawers(window, document);
}
