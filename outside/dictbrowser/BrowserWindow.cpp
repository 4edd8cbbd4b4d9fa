/*
 * Shows one search result at a time: a header, the headwords found and the body of the current
 * one. A new result replaces the stored one and refills the list, and making the first row current
 * draws its body through the selection signal. The rows of the list and the stored hits therefore
 * have to stay in step. The search object is held by reference and must outlive the window.
 */
#include "outside/dictbrowser/BrowserWindow.h"

#include "framework/bookdict/views/BookHitDisplay.h"
#include "framework/bookdict/views/ZelkoKoumokuCell.h"
#include "framework/services/ZelkoCommonModule.h"

#include <QLabel>
#include <QListView>
#include <QSplitter>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace dictbrowser {

BrowserWindow::BrowserWindow(BrowserSearch& search)
    : search_(search), drawer_(std::make_unique<bookdict::ZelkoWordDataDrawEngine>(&search.books())) {
    setObjectName(QStringLiteral("dictionaryViewer"));
    setWindowTitle(QStringLiteral("DictionaryViewer"));

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    header_ = new QLabel(central);
    layout->addWidget(header_);
    auto* split = new QSplitter(Qt::Vertical, central);
    hitList_ = new QListView(split);
    model_ = new QStandardItemModel(hitList_);
    hitList_->setModel(model_);
    hitList_->setItemDelegate(new bookdict::ZelkoKoumokuCell(drawer_.get(), hitList_));
    hitList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    bodyView_ = new bookdict::ZelkoResultView(split);
    bodyView_->setDisplayColors({search.headColor(), search.textColor(), search.refColor()});
    split->setSizes({140, 220});
    layout->addWidget(split);
    setCentralWidget(central);
    resize(420, 400);
    // Connected after setModel, because setting a model gives the view a new selection model.
    connect(hitList_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { showHit(current.row()); });
}

BrowserWindow::~BrowserWindow() = default;

void BrowserWindow::showResult(const SearchRequest& request, SearchResult result) {
    // Stored before the list changes, since showHit() looks up its row in this result.
    result_ = std::move(result);
    // One call fills all three places, so a "%1" inside a book name is not replaced.
    header_->setText(QStringLiteral("%1 — %2 “%3”")
                         .arg(result_.book, kindName(request.kind),
                              ZelkoCommonModule::sjisDataToNSString(request.text)));
    model_->clear();
    for (const bookdict::WordData& hit : result_.hits) {
        auto* item = new QStandardItem(QString::fromStdU16String(hit.allocStringOnly()));
        item->setData(QVariant::fromValue(hit), bookdict::ZelkoKoumokuCell::kObjectRole);
        model_->appendRow(item);
    }
    // Without a first row no signal would replace the previous body, so it is cleared here.
    if (result_.hits.empty()) bodyView_->clearView();
    else hitList_->setCurrentIndex(model_->index(0, 0));
    show();
    raise();
    activateWindow();
}

void BrowserWindow::showHit(int row) {
    // An invalid index, as when nothing is current, has row -1 and is ignored.
    if (row < 0 || row >= static_cast<int>(result_.hits.size())) return;
    bookdict::showBookHit(*bodyView_, search_.books(), result_.hits[row], nullptr, 14);
}

}  // namespace dictbrowser
