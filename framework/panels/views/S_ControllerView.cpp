/*
 * Shows the hits of a look-up in a table and draws the selected one below it. A click in the table
 * and the controller's rowSelected signal both end in displaySelectedRow, which chooses the
 * drawing by the hit's type: plain text, a book's entry or a standard dictionary record. A book's
 * entry goes to the text view or, if the book has a plug-in, to a web view as a page made by that
 * plug-in. Links in such a page come back through followPageLink to jumpHonbun and rely on the
 * engine, book number and plug-in that displayBook stored last.
 */
#include "framework/panels/views/S_ControllerView.h"

#include "framework/bookdict/SDicAPI.h"
#include "framework/bookdict/views/BookHitDisplay.h"
#include "framework/bookdict/views/BookLinkActions.h"
#include "framework/bookdict/views/ZelkoKoumokuCell.h"
#include "framework/bookdict/views/ZelkoWordDataDrawEngine.h"
#include "framework/bookdict/ZelkoQkedEngine.h"
#include "framework/ejdict/module/TarselModule.h"
#include "framework/panels/LookupEntryPage.h"
#include "framework/panels/LookupPanelShare.h"
#include "framework/panels/PanelNotifications.h"
#include "framework/panels/views/ZEFCell.h"
#include "framework/panels/views/ZEFWebView.h"
#include "framework/services/FileAccess.h"
#include "framework/services/FrameworkResources.h"
#include "framework/services/PanelServices.h"
#include "framework/services/ZelkoApplet.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "framework/services/ZelkoPath.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QProcess>
#include <QSplitter>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>

#include <cmath>
#include <cstdlib>
#include <memory>

// Lets a TransData travel inside a QVariant, which is how the list model hands it to the entry
// cell.
Q_DECLARE_METATYPE(TransData)

namespace {

QString localized(const char* key) { return hesperonLocalizedString(QLatin1String(key)); }

// The entry drawing all look-up views share: the first view puts it into the panels' share,
// and it goes with the share.
std::shared_ptr<bookdict::ZelkoWordDataDrawEngine> sharedDrawEngine(LookupPanelShare& share) {
    if (!share.viewShare) share.viewShare = std::make_shared<bookdict::ZelkoWordDataDrawEngine>(share.engine());
    // The cast is unchecked, so viewShare must hold nothing but this type of engine. The returned
    // pointer shares ownership with the one in the share.
    return std::static_pointer_cast<bookdict::ZelkoWordDataDrawEngine>(share.viewShare);
}

// Display modes: banner image and title.
struct Banner {
    const char* image;
    const char* titleKey;
};
// The order matters: bannerOf returns indexes into this table, and banners_ is filled in the same
// order.
const Banner kBanners[4] = {{"ODAll", "DisplayAll"},
                            {"ODPOS", "PartOfSpeechAndTranslation"},
                            {"ODIdiom", "DisplayPhrase"},
                            {"ODExample", "DisplayExample"}};
// Mode 3 gives banner 1 and mode 4 gives banner 2. Any value other than 0, 3 and 4 falls to banner
// 3, so the result stays inside kBanners.
int bannerOf(int mode) { return mode == 0 ? 0 : mode == 3 ? 1 : mode == 4 ? 2 : 3; }

// buildViews picks its starting size by position in this list, so an entry put in front of 12
// would change that size.
const int kSizes[] = {9, 10, 12, 14, 18, 24, 36, 48, 64, 72};

// The display's font, "HiraKakuPro-W3" where the suite came from: the Japanese face installed
// here.
const char* kDisplayFontName = "HiraKakuPro-W3";
// The book whose plug-in pages need their scripts.
constexpr unsigned long kScriptedBook = 337;

// Entry bodies from SDicGetBodyData are released with free, so a unique_ptr holding one needs this
// instead of the usual delete.
struct Freer {
    void operator()(void* p) const { std::free(p); }
};

// The plug-in pages' web page: in-page links of the books go back to the panel and are not
// loaded; nothing but local files is loaded in the view.
class LookupWebPage : public QWebEnginePage {
public:
    LookupWebPage(QWebEngineProfile* profile, S_ControllerView& panel, QObject* parent)
        : QWebEnginePage(profile, parent), panel_(panel) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        (void)type, (void)isMainFrame;
        const QString address = url.toString();
        // Tested before the scheme, so a book link is refused and handed to the panel whatever
        // kind of address it is written as.
        if (lookuppage::linkAddress(address) || lookuppage::linkDataID(address)) {
            // Followed once this navigation has been refused.
            QMetaObject::invokeMethod(
                &panel_, [panel = &panel_, address] { panel->followPageLink(address); }, Qt::QueuedConnection);
            return false;
        }
        // The about and data schemes pass beside local files. An https address is refused, in a
        // frame as well as in the main page, since neither the type nor the frame is looked at.
        return url.isLocalFile() || url.scheme() == QLatin1String("about") || url.scheme() == QLatin1String("data");
    }

private:
    S_ControllerView& panel_;
};

// The entry column draws book hits through the shared headword drawer, any other hit by its
// title.
class LookupItemCell : public bookdict::ZelkoKoumokuCell {
public:
    using ZelkoKoumokuCell::ZelkoKoumokuCell;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QVariant object = index.data(kObjectRole);
        // The model stores the concrete record in the variant, so comparing its type is enough to
        // tell a TransData from the hits the base class draws.
        if (object.metaType() != QMetaType::fromType<TransData>()) {
            ZelkoKoumokuCell::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        // This primitive paints the cell's background and selection but no text; the title is
        // drawn by hand afterwards.
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
        // The view uses one painter for many cells, so the pen set here must not leak into the
        // next one.
        painter->save();
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          object.value<TransData>().indexTitle());
        painter->restore();
    }
};

}  // namespace

// A read-only table over the panel's own result list, of which it keeps no copy. The panel must
// therefore outlive it, and reload must follow a change of the list, or the view goes on with row
// counts that no longer hold.
class LookupResultModel : public QAbstractTableModel {
public:
    explicit LookupResultModel(const S_Controller& panel) : panel_(panel) {}
    // The list has already changed when this is called. The empty reset only makes the view forget
    // its old rows and ask again.
    void reload() {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        // The table is flat: a valid parent means a cell is being asked for children, and it has
        // none.
        return parent.isValid() ? 0 : static_cast<int>(panel_.results().size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const LookupHit& hit = panel_.results()[index.row()];
        if (index.column() == 1) return role == Qt::DisplayRole ? panel_.dictionaryTitle(index.row()) : QVariant();
        // The visit unwraps the hit, so the QVariant holds the record's own type and not the
        // std::variant around it. LookupItemCell depends on that to recognise a TransData.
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

// The parameter has been moved from by the time drawEngine_ is set, and it also hides the method
// of the same name. Hence this->share(), which asks the base class for the pointer it now holds.
S_ControllerView::S_ControllerView(std::shared_ptr<LookupPanelShare> share)
    : S_Controller(std::move(share)), drawEngine_(sharedDrawEngine(this->share())) {}

// A host that took the view in as a child owns it; only a view without a parent is deleted here.
S_ControllerView::~S_ControllerView() {
    if (myView_ && !myView_->parent()) delete myView_.data();
}

void S_ControllerView::initialize(const PanelSetup& setup) {
    // The views come first because the lines below use them. The signals are connected after the
    // base class has been set up, so what it emits while initializing is not shown here.
    buildViews(setup.frame);
    S_Controller::initialize(setup);
    ssResultView_->setDisplayColors({headColor(), textColor(), refColor()});
    connect(this, &S_Controller::listReloaded, this, [this] { model_->reload(); });
    connect(this, &S_Controller::unfoundShown, this, [this] {
        ssResultView_->clearView();
        ssResultView_->setPlainText(localized("No entries"));
    });
    connect(this, &S_Controller::rowSelected, this, [this](int row) {
        // The row comes from outside, so it is checked against the model before an index is made
        // from it.
        if (row < 0 || row >= model_->rowCount()) return;
        ssListView_->selectRow(row);
        if (row != 0) ssListView_->scrollTo(model_->index(row, 0));
        // The table sends no signal when the row was already the current one; this direct call
        // draws the entry in that case too.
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
    // setModel does not take ownership, so the table is made the parent and the model goes with
    // it.
    model_->setParent(ssListView_);
    ssListView_->setModel(model_);
    ssListView_->setAlternatingRowColors(true);
    ssListView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    ssListView_->setSelectionMode(QAbstractItemView::SingleSelection);
    ssListView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ssListView_->verticalHeader()->hide();
    ssListView_->verticalHeader()->setDefaultSectionSize(20);
    // Delegates are not owned by the view either, so both are given the table as parent. The cell
    // gets a bare pointer to the drawing engine, which drawEngine_ keeps alive.
    ssListView_->setItemDelegateForColumn(0, new LookupItemCell(drawEngine_.get(), ssListView_));
    ssListView_->setItemDelegateForColumn(1, new ZEFCell(ssListView_));
    // In a frame 600 wide the entries get 400, and the last column stretches over what remains.
    ssListView_->setColumnWidth(0, frame.width() * 2 / 3);
    ssListView_->horizontalHeader()->setStretchLastSection(true);
    // setModel installs a new selection model, so this connection has to come after it, and would
    // have to be made again if the model were replaced.
    connect(ssListView_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // A selection that becomes empty is recorded as -1, and the entry drawn last stays
                // on screen.
                setSelectedRow(current.isValid() ? current.row() : -1);
                if (current.isValid()) displaySelectedRow(current.row());
            });
    ssSplit_->addWidget(ssListView_);

    ssDetailView_ = new QWidget();
    auto* detail = new QVBoxLayout(ssDetailView_);
    detail->setContentsMargins(0, 0, 0, 0);
    detail->setSpacing(0);
    // The label's pixmap serves as a backdrop, and the title and size box lie on it through the
    // label's own layout. The picture is not scaled: it starts at the top left and is cut off at
    // the label's edges.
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
    // The number is stored beside the text, so the size can be read back without parsing a string
    // such as "12pt".
    for (int size : kSizes) ssHeadSize_->addItem(QStringLiteral("%1pt").arg(size), size);
    // Index 2 is 12 points.
    ssHeadSize_->setCurrentIndex(2);
    // The activated signal comes only from a choice by the user, so setDefaultFontSize changes the
    // box without posting a notification.
    connect(ssHeadSize_, &QComboBox::activated, this, [this](int index) {
        zelkoPostNotification(ZFChangeSizeNotification, ssHeadSize_->itemData(index).toInt());
    });
    banner->addWidget(ssHeadSize_);
    detail->addWidget(ssHeadView_);
    ssResultView_ = new bookdict::ZelkoResultView(ssDetailView_);
    ssResultView_->setObjectName(QStringLiteral("ssResultView"));
    detail->addWidget(ssResultView_);
    ssSplit_->addWidget(ssDetailView_);

    // The 4 are the layout's top and bottom margins. A frame 404 high leaves 400, which gives the
    // list 150 and the entry 250. At 100 or less the two share evenly, since taking 50 from half
    // of so little would leave the list no room.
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
    // A size that is not in the list is ignored: 14 is selected, while 13 leaves the box as it
    // was. The entry on screen is not redrawn here.
    const int index = ssHeadSize_->findData(points);
    if (index >= 0) ssHeadSize_->setCurrentIndex(index);
}

void S_ControllerView::clear() {
    S_Controller::clear();
    // Before initialize there are no views yet, and only the base class's state is cleared.
    if (!ssResultView_) return;
    showResultWeb(false);
    ssResultView_->clearView();
    if (zelkoType() != ZELKO_TYPE_MEDICAL) ssResultView_->setStyleSheet(QStringLiteral("background: rgb(255, 255, 230);"));
}

void S_ControllerView::zubanHide(bool hide) { ssResultView_->hidePictView(hide); }

void S_ControllerView::showResultWeb(bool web) {
    // The web engine is started only for the first book with a display plug-in.
    if (web && !ssResultWeb_) {
        auto* view = new ZEFWebView(QRect(), ssDetailView_);
        // The new page takes over the profile of the view's default page and has the view as its
        // parent, so it goes with it.
        view->setPage(new LookupWebPage(view->page()->profile(), *this, view));
        view->setObjectName(QStringLiteral("ssResultWeb"));
        static_cast<QVBoxLayout*>(ssDetailView_->layout())->addWidget(view);
        ssResultWeb_ = view;
    }
    // One of the two views is shown at a time. Asking for the text view does not start the web
    // engine: if there is no web view yet, there is simply none to hide.
    ssResultView_->setVisible(!web);
    if (ssResultWeb_) ssResultWeb_->setVisible(web);
}

void S_ControllerView::displaySelectedRow(int row) {
    // The row may come from the table or from a signal, so it is checked here against the results
    // themselves.
    if (row < 0 || row >= static_cast<int>(results().size())) return;
    const LookupHit& hit = results()[row];
    if (const auto* trans = std::get_if<TransData>(&hit)) {
        ssHeadView_->hide();
        showResultWeb(false);
        ssResultView_->clearView();
        ssResultView_->setStyleSheet(QStringLiteral("background: white;"));
        ssResultView_->setFont(bookdict::bookFont(defaultFontSize()));
        ssResultView_->setTextColor(bookdict::toQColor(textColor()));
        ssResultView_->setPlainText(trans->detailString());
        resultType_ = 2;
    } else if (const auto* word = std::get_if<bookdict::WordData>(&hit)) {
        displayBook(*word);
        resultType_ = 3;
    } else {
        // std::get throws on any other type, so a new kind of hit needs a branch of its own above
        // this one.
        displayStandard(std::get<TarselData>(hit));
        resultType_ = 1;
    }
}

void S_ControllerView::displayStandard(const TarselData& record) {
    ssHeadView_->show();
    showResultWeb(false);
    // Emptied before anything can fail, so a missing module or an entry that cannot be made leaves
    // a blank view and not the previous entry.
    ssResultView_->clearView();
    ssResultView_->setStyleSheet(QStringLiteral("background: rgb(255, 255, 230);"));
    ejdict::TarselDictionaryManager* manager = gTarselModule ? gTarselModule->objectODM() : nullptr;
    if (!manager) return;
    const int size = defaultFontSize();
    const QFont font = bookdict::bookFont(size);
    const QFontMetricsF metrics(font);
    // Ascent and descent are cut to whole numbers before they are added: 10.7 and 2.9 give 10 and
    // 2, so a line height of 12 and not 13.
    const auto ascender = static_cast<std::uint32_t>(std::trunc(metrics.ascent()));
    const auto descender = static_cast<std::uint32_t>(std::trunc(metrics.descent()));
    manager->SetFontAttribute(kDisplayFontName, std::uint32_t(size), ascender, ascender + descender);
    // Built from pointer and length, so the bytes need no terminating zero and a zero among them
    // does not cut the string.
    const std::string keyword(record.keywordBytes(), std::size_t(record.keywordLength()));
    const std::string headword(record.midashiBytes(), std::size_t(record.midashiLength()));
    const auto mode = static_cast<unsigned char>(ssHeadMode());
    // The call reports only success or failure. The formatted entry is then read back from the
    // module's cache path, so this has to come before the reading.
    const bool made = record.english() ? manager->NewGetImiE(keyword, mode, headword)
                                       : manager->NewGetImiJ(keyword, mode, headword);
    if (!made) return;

    // The formatted entry with its runs of face, size and colour.
    const lookuppage::StyledText entry = lookuppage::readTarselResult(gTarselModule->cachePath());
    ssResultView_->setFont(font);
    ssResultView_->setPlainText(entry.text);
    QTextCursor cursor(ssResultView_->document());
    for (std::size_t i = 0; i < entry.runs.size(); ++i) {
        const lookuppage::StyledRun& run = entry.runs[i];
        // A run stores only its start and lasts until the next one begins, the last until the end
        // of the text. Starts 0 and 6 in a text of 20 characters give 0 to 6 and 6 to 20.
        const int end = i + 1 < entry.runs.size() ? entry.runs[i + 1].start : int(entry.text.size());
        // Two runs with the same start leave the first one empty, and there is nothing to format.
        if (end <= run.start) continue;
        QTextCharFormat format;
        // The face is a set of bits: 1 is bold, 2 is italic, and 3 is both.
        format.setFontWeight(run.face & 1 ? QFont::Bold : QFont::Normal);
        format.setFontItalic((run.face & 2) != 0);
        // A run without a size of its own keeps the one from the view's font.
        if (run.size > 0) format.setFontPointSize(run.size);
        // The shift keeps the high byte of a 16-bit channel: 0x8000 becomes 0x80, or 128.
        format.setForeground(QColor::fromRgb(run.color.red >> 8, run.color.green >> 8, run.color.blue >> 8));
        cursor.setPosition(run.start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    }
    ssResultView_->moveCursor(QTextCursor::Start);
}

void S_ControllerView::displayBook(const bookdict::WordData& record) {
    ssHeadView_->hide();
    ssResultView_->setStyleSheet(QStringLiteral("background: white;"));
    bookdict::ZelkoQkedEngine* books = qkedEngine();
    const auto nameIt = record.dicInfo().find("Name");
    const std::string name =
        nameIt != record.dicInfo().end() && nameIt->second.isString() ? nameIt->second.string() : std::string();
    SDICHANDLE engine = books && !name.empty() ? books->loadEngineWithDecode(name) : nullptr;
    // Stored even when null, so that a link followed later does not go on with the book shown
    // before.
    selectedDictEngine_ = engine;
    selectedDicID_ = engine ? SDicGetDicID(engine) : 0;
    if (!engine) {
        ssResultView_->clearView();
        return;
    }
    const SDICADDRESS address = record.addr();
    char* data = nullptr;
    uint32_t length = 0;
    if (SDicGetBodyData(engine, &address, &data, &length) != 0 || !data) {
        // Data may have been handed out even when the call reports an error, and free accepts
        // null, so one line serves both cases.
        std::free(data);
        ssResultView_->clearView();
        return;
    }
    // Owns the bytes from here on, so the returns below need no free of their own.
    std::unique_ptr<char, Freer> body(data);
    bool already = false;
    // No plug-in for the book means the text view draws the entry. The call also sets already,
    // which tells whether the plug-in still has to be set up.
    pluginObject_ = qkedPlugin() ? qkedPlugin()->pluginWithDictName(name, uint32_t(selectedDicID_), &already) : nullptr;
    if (!pluginObject_) {
        showResultWeb(false);
        ssResultView_->clearView();
        // In the colours the look-up panels share, as the browser's preferences were read last.
        ssResultView_->setDisplayColors({headColor(), textColor(), refColor()});
        ssResultView_->showDetailColor(engine, reinterpret_cast<const uint8_t*>(body.get()), length, address, this,
                                       defaultFontSize());
        ssResultView_->resetCursorRects();
        return;
    }
    if (!already) {
        // Set up once per process: the book's folder, the plug-in's cache folder, its database.
        const auto pathIt = record.dicInfo().find("Path");
        const QString path = pathIt != record.dicInfo().end() && pathIt->second.isString()
                                 ? QString::fromStdString(pathIt->second.string())
                                 : QString();
        pluginObject_->setDictFolder(QFileInfo(path).absolutePath().toStdString());
        pluginObject_->setCachesFolder(lookuppage::pluginCachesFolder(ownedApplet, selectedDicID_).toStdString());
        if (path.contains(QLatin1String("TAVMED20")))
            pluginObject_->openDBF(
                (FileAccess::filePathTemporaryQKED() + QStringLiteral("/UserData.app/Contents/Resources/.TAVMED20/sthacyuK"))
                    .toStdString());
    }
    showPluginPage(reinterpret_cast<const uint8_t*>(body.get()), length, address, false);
}

void S_ControllerView::showPluginPage(const uint8_t* body, uint32_t length, SDICADDRESS address, bool followed) {
    // Has to come first: it makes the web view if there is none, and the next line uses it without
    // a check.
    showResultWeb(true);
    // Set anew for each page, because one web view serves all the books and would otherwise keep
    // the setting of the last one.
    ssResultWeb_->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, selectedDicID_ == kScriptedBook);
    const std::string family = bookdict::bookFont(defaultFontSize()).family().toStdString();
    const double size = defaultFontSize();
    // Three fonts of one family and size that differ in colour, written as red, green, blue and
    // opacity from 0 to 1.
    pluginObject_->setHeadFont({family, size, {1.0, 0.0, 0.2, 1.0}}, {family, size, {0, 0, 0, 1}},
                               {family, size, {0.0, 0.5, 0.25, 1.0}}, uint32_t(selectedDicID_));
    bookdict::Gai2Uni* table = qkedEngine() ? qkedEngine()->loadGai2Uni(selectedDictEngine_) : nullptr;
    // The plug-in returns the path of the page it has written, not the HTML itself, which is why
    // the result is cleaned and loaded as a local file.
    const std::string page = pluginObject_->epwing2HtmlBodydata(body, length, address.dwBlock, address.dwOffset, false,
                                                                selectedDictEngine_, table);
    pluginPage_ = QString::fromStdString(page);
    // An empty path means no page was made; the web view is already showing, but nothing new is
    // loaded into it.
    if (pluginPage_.isEmpty()) return;
    // The file is changed on disk, so this has to be finished before the view loads it.
    lookuppage::cleanPluginPage(pluginPage_, followed ? lookuppage::Cleaning::FollowedLink : lookuppage::Cleaning::Entry);
    ssResultWeb_->load(QUrl::fromLocalFile(pluginPage_));
}

// Returns false for an address that is no book link and for a key that is not found. True means
// only that the link was passed to jumpHonbun, which does not report whether the entry could be
// read.
bool S_ControllerView::followPageLink(const QString& url) {
    bookdict::LinkData link;
    if (const auto address = lookuppage::linkAddress(url)) {
        link.set(selectedDictEngine_, bookdict::LinkData::Honbun, address->block, address->offset, this, 0, 0);
    } else if (const auto key = lookuppage::linkDataID(url)) {
        // A key says nothing about where the entry lies, so the plug-in of the book shown last has
        // to turn it into block and offset.
        bookdict::QkedConverter* plugin = qkedPlugin() ? qkedPlugin()->pluginWithDictID(uint32_t(selectedDicID_)) : nullptr;
        uint32_t block = 0, offset = 0;
        if (!plugin || !plugin->findHonbunID(key->toStdString(), block, offset)) return false;
        link.set(selectedDictEngine_, bookdict::LinkData::Honbun, block, offset, this, 0, 0);
    } else {
        return false;
    }
    jumpHonbun(link);
    return true;
}

void S_ControllerView::jumpHonbun(const bookdict::LinkData& link) {
    if (!link.engine()) return;
    char* data = nullptr;
    uint32_t length = 0;
    SDICADDRESS address{};
    address.dwBlock = link.block();
    address.dwOffset = link.offset();
    // Unlike displayBook, a failed read leaves the present entry on screen.
    if (SDicGetBodyData(link.engine(), &address, &data, &length) != 0 || !data) {
        std::free(data);
        return;
    }
    std::unique_ptr<char, Freer> body(data);
    // A link stays in the web view if that is the one in use. isVisibleTo asks about the view
    // within the panel, so the answer holds even while the panel's window itself is hidden.
    if (ssResultWeb_ && ssResultWeb_->isVisibleTo(myView_) && pluginObject_) {
        showPluginPage(reinterpret_cast<const uint8_t*>(body.get()), length, address, true);
        return;
    }
    showResultWeb(false);
    ssResultView_->clearView();
    // In the colours the look-up panels share, as the browser's preferences were read last.
    ssResultView_->setDisplayColors({headColor(), textColor(), refColor()});
    ssResultView_->showDetailColor(link.engine(), reinterpret_cast<const uint8_t*>(body.get()), length, address, this,
                                   defaultFontSize());
    ssResultView_->resetCursorRects();
}

void S_ControllerView::jumpZuban(const bookdict::LinkData& link, bookdict::ZelkoResultView* view) {
    // Without a view of the caller's own, the picture goes to the panel's text view.
    bookdict::showLinkedPicture(link, view ? view : ssResultView_);
}

void S_ControllerView::jumpSound(const bookdict::LinkData& link) { bookdict::playLinkedSound(link); }

void S_ControllerView::jumpURL(const bookdict::LinkData& link) {
    // The checks below run from left to right, so the opener is started only for a valid,
    // non-empty address. The alert appears if the address fails a check or the program cannot be
    // started; what the detached opener does later is not reported.
    const QUrl url(QString::fromStdString(link.url()));
    // Opened by the desktop's opener, without a shell.
    if (!url.isValid() || url.isEmpty() ||
        !QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)}))
        showFrameworkAlert(QStringLiteral("Error"), QStringLiteral("ErrorLinkQuestionPage"), QStringLiteral("OK"));
}
