#include "framework/panels/views/S_ControllerView.h"

#include "framework/bookdict/views/BookHitDisplay.h"
#include "framework/bookdict/views/ZelkoKoumokuCell.h"
#include "framework/bookdict/views/ZelkoWordDataDrawEngine.h"
#include "framework/bookdict/ZelkoQkedEngine.h"
#include "framework/panels/PanelNotifications.h"
#include "framework/panels/views/ZEFCell.h"
#include "framework/services/FrameworkResources.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "framework/services/ZelkoPath.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <cstdlib>

Q_DECLARE_METATYPE(TransData)

namespace {

QString localized(const char* key) { return hesperonLocalizedString(QLatin1String(key)); }

int gViewPanels = 0;
// Made by the first look-up view and ended by the last, never by the exit of the process.
bookdict::ZelkoWordDataDrawEngine* gDrawEngine = nullptr;

// Display modes: banner image and title.
struct Banner {
    const char* image;
    const char* titleKey;
};
const Banner kBanners[4] = {{"ODAll", "DisplayAll"},
                            {"ODPOS", "PartOfSpeechAndTranslation"},
                            {"ODIdiom", "DisplayPhrase"},
                            {"ODExample", "DisplayExample"}};
int bannerOf(int mode) { return mode == 0 ? 0 : mode == 3 ? 1 : mode == 4 ? 2 : 3; }

const int kSizes[] = {9, 10, 12, 14, 18, 24, 36, 48, 64, 72};

// The entry column draws book hits through the shared headword drawer, any other hit by its
// title.
class LookupItemCell : public bookdict::ZelkoKoumokuCell {
public:
    using ZelkoKoumokuCell::ZelkoKoumokuCell;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QVariant object = index.data(kObjectRole);
        if (object.metaType() != QMetaType::fromType<TransData>()) {
            ZelkoKoumokuCell::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
        painter->save();
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          object.value<TransData>().indexTitle());
        painter->restore();
    }
};

}  // namespace

class LookupResultModel : public QAbstractTableModel {
public:
    explicit LookupResultModel(const S_Controller& panel) : panel_(panel) {}
    void reload() {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(panel_.results().size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const LookupHit& hit = panel_.results()[index.row()];
        if (index.column() == 1) return role == Qt::DisplayRole ? panel_.dictionaryTitle(index.row()) : QVariant();
        if (role == bookdict::ZelkoKoumokuCell::kObjectRole)
            return std::visit([](const auto& record) { return QVariant::fromValue(record); }, hit);
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return panel_.indexTitle(index.row());
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        return localized(section == 0 ? "SItemHeader" : "STitleHeader");
    }

private:
    const S_Controller& panel_;
};

S_ControllerView::S_ControllerView() {
    if (gViewPanels++ == 0) gDrawEngine = new bookdict::ZelkoWordDataDrawEngine(qkedEngine());
}

S_ControllerView::~S_ControllerView() {
    if (myView_ && !myView_->parent()) delete myView_.data();
    if (--gViewPanels == 0) {
        delete gDrawEngine;
        gDrawEngine = nullptr;
    }
}

void S_ControllerView::initialize(const PanelSetup& setup) {
    buildViews(setup.frame);
    S_Controller::initialize(setup);
    bookdict::ZelkoResultView::setDisplayColors({headColor(), textColor(), refColor()});
    connect(this, &S_Controller::listReloaded, this, [this] { model_->reload(); });
    connect(this, &S_Controller::unfoundShown, this, [this] {
        ssResultView_->clearView();
        ssResultView_->setPlainText(localized("No entries"));
    });
    connect(this, &S_Controller::rowSelected, this, [this](int row) {
        if (row < 0 || row >= model_->rowCount()) return;
        ssListView_->selectRow(row);
        if (row != 0) ssListView_->scrollTo(model_->index(row, 0));
        displaySelectedRow(row);
    });
    connect(this, &S_Controller::headViewChanged, this, &S_ControllerView::showHeadView);
}

void S_ControllerView::buildViews(const QRect& frame) {
    for (int i = 0; i < 4; ++i)
        banners_[i] = QPixmap(hesperonResourcePath(QLatin1String(kBanners[i].image) + QStringLiteral(".tif")));

    myView_ = new QWidget();
    myView_->setObjectName(QStringLiteral("lookupPanel"));
    myView_->resize(frame.size());
    auto* layout = new QVBoxLayout(myView_);
    layout->setContentsMargins(0, 2, 2, 2);
    ssSplit_ = new QSplitter(Qt::Vertical, myView_);
    layout->addWidget(ssSplit_);

    ssListView_ = new QTableView();
    ssListView_->setObjectName(QStringLiteral("ssListView"));
    model_ = new LookupResultModel(*this);
    model_->setParent(ssListView_);
    ssListView_->setModel(model_);
    ssListView_->setAlternatingRowColors(true);
    ssListView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    ssListView_->setSelectionMode(QAbstractItemView::SingleSelection);
    ssListView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ssListView_->verticalHeader()->hide();
    ssListView_->verticalHeader()->setDefaultSectionSize(20);
    ssListView_->setItemDelegateForColumn(0, new LookupItemCell(gDrawEngine, ssListView_));
    ssListView_->setItemDelegateForColumn(1, new ZEFCell(ssListView_));
    ssListView_->setColumnWidth(0, frame.width() * 2 / 3);
    ssListView_->horizontalHeader()->setStretchLastSection(true);
    connect(ssListView_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                setSelectedRow(current.isValid() ? current.row() : -1);
                if (current.isValid()) displaySelectedRow(current.row());
            });
    ssSplit_->addWidget(ssListView_);

    ssDetailView_ = new QWidget();
    auto* detail = new QVBoxLayout(ssDetailView_);
    detail->setContentsMargins(0, 0, 0, 0);
    detail->setSpacing(0);
    ssHeadView_ = new QLabel(ssDetailView_);
    ssHeadView_->setFixedHeight(20);
    ssHeadView_->setScaledContents(false);
    ssHeadView_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* banner = new QHBoxLayout(ssHeadView_);
    banner->setContentsMargins(6, 0, 2, 0);
    ssHeadTitle_ = new QLabel(ssHeadView_);
    ssHeadTitle_->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    banner->addWidget(ssHeadTitle_);
    banner->addStretch();
    ssHeadSize_ = new QComboBox(ssHeadView_);
    ssHeadSize_->setObjectName(QStringLiteral("ssHeadSize"));
    ssHeadSize_->setFrame(false);
    for (int size : kSizes) ssHeadSize_->addItem(QStringLiteral("%1pt").arg(size), size);
    ssHeadSize_->setCurrentIndex(2);
    connect(ssHeadSize_, &QComboBox::activated, this, [this](int index) {
        zelkoPostNotification(ZFChangeSizeNotification, ssHeadSize_->itemData(index).toInt());
    });
    banner->addWidget(ssHeadSize_);
    detail->addWidget(ssHeadView_);
    ssResultView_ = new bookdict::ZelkoResultView(ssDetailView_);
    ssResultView_->setObjectName(QStringLiteral("ssResultView"));
    detail->addWidget(ssResultView_);
    ssSplit_->addWidget(ssDetailView_);

    const int height = frame.height() - 4;
    const int listHeight = height > 100 ? height / 2 - 50 : height / 2;
    ssSplit_->setSizes({listHeight, height - listHeight});
    showHeadView(0);
    if (zelkoType() == ZELKO_TYPE_MEDICAL) ssHeadView_->hide();
    else ssResultView_->setStyleSheet(QStringLiteral("background: rgb(255, 255, 230);"));
}

void S_ControllerView::showHeadView(int mode) {
    const int banner = bannerOf(mode);
    ssHeadView_->setPixmap(banners_[banner]);
    ssHeadTitle_->setText(localized(kBanners[banner].titleKey));
}

int S_ControllerView::defaultFontSize() const { return ssHeadSize_->currentData().toInt(); }

void S_ControllerView::setDefaultFontSize(int points) {
    const int index = ssHeadSize_->findData(points);
    if (index >= 0) ssHeadSize_->setCurrentIndex(index);
}

void S_ControllerView::displaySelectedRow(int row) {
    if (row < 0 || row >= static_cast<int>(results().size())) return;
    const LookupHit& hit = results()[row];
    if (const auto* trans = std::get_if<TransData>(&hit)) {
        ssHeadView_->hide();
        ssResultView_->clearView();
        ssResultView_->setStyleSheet(QStringLiteral("background: white;"));
        ssResultView_->setFont(bookdict::bookFont(defaultFontSize()));
        ssResultView_->setTextColor(bookdict::toQColor(textColor()));
        ssResultView_->setPlainText(trans->detailString());
        resultType_ = 2;
    } else if (const auto* word = std::get_if<bookdict::WordData>(&hit)) {
        ssHeadView_->hide();
        ssResultView_->setStyleSheet(QStringLiteral("background: white;"));
        if (qkedEngine()) bookdict::showBookHit(*ssResultView_, *qkedEngine(), *word, this, defaultFontSize());
        resultType_ = 3;
    } else {
        // The library's formatted entry is drawn by the entry display; its title stands here.
        ssHeadView_->show();
        ssResultView_->clearView();
        ssResultView_->setStyleSheet(QStringLiteral("background: rgb(255, 255, 230);"));
        ssResultView_->setPlainText(std::get<TarselData>(hit).indexTitle());
        resultType_ = 1;
    }
}

void S_ControllerView::jumpHonbun(const bookdict::LinkData& link) {
    char* body = nullptr;
    uint32_t length = 0;
    SDICADDRESS address{};
    address.dwBlock = link.block();
    address.dwOffset = link.offset();
    if (SDicGetBodyData(link.engine(), &address, &body, &length) != 0) return;
    ssResultView_->clearView();
    ssResultView_->showDetailColor(link.engine(), reinterpret_cast<const uint8_t*>(body), length, address,
                                   this, defaultFontSize());
    std::free(body);
    ssResultView_->resetCursorRects();
}
