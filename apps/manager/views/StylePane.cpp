#include "apps/manager/views/StylePane.h"

#include "apps/manager/core/StyleOptions.h"
#include "apps/manager/views/IconedCell.h"
#include "apps/manager/views/ManagerAlerts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace manager {

namespace {

// The lists of a side in kStyleLists: English-to-Japanese 0-2, Japanese-to-English 3-5.
constexpr const char* kDictTypeTabs[] = {"TDTab", "UDTab", "UTMATab"};

QString withoutExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? name : name.left(dot);
}

// A row of the dictionary tables: the cell draws a 16-point icon in a square of the row's height.
void addRow(QListWidget* list, const QIcon& icon, const QString& name) {
    auto* item = new QListWidgetItem(icon, name);
    item->setSizeHint(QSize(200, 19));
    list->addItem(item);
}

}  // namespace

StylePane::StylePane(AppController& controller, ManagerResources resources, QWidget* parent)
    : QWidget(parent), controller_(controller), resources_(std::move(resources)) {
    setObjectName(QStringLiteral("StylePane"));
    auto* layout = new QVBoxLayout(this);

    // The applications.
    auto* applications = new QHBoxLayout;
    for (int control = 0; control < 3; ++control) {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        segments_[std::size_t(control)] = new QButtonGroup(this);
        segments_[std::size_t(control)]->setExclusive(false);
        for (int index = 0; index < 3; ++index) {
            const int segment = control * 3 + index;
            auto* button = new QToolButton;
            button->setCheckable(true);
            button->setText(resources_.text(QStringLiteral("Seg") + QLatin1String(kStyleSegments[std::size_t(segment)].key)));
            button->setObjectName(QStringLiteral("ZEAppSeg%1_%2").arg(control + 1).arg(index));
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            segments_[std::size_t(control)]->addButton(button, index);
            row->addWidget(button);
        }
        connect(segments_[std::size_t(control)], &QButtonGroup::idClicked, this,
                [this, control](int index) { controller_.appSegChange(control, index); });
        applications->addLayout(row);
        applications->addSpacing(8);
    }
    applications->addStretch(1);
    appIcon_ = new QLabel;
    appIcon_->setFixedSize(32, 32);
    applications->addWidget(appIcon_);
    layout->addLayout(applications);

    // The style menu.
    auto* styleRow = new QHBoxLayout;
    styleRow->addWidget(new QLabel(resources_.text(QStringLiteral("StyleLabel"))));
    stylePopup_ = new QComboBox;
    stylePopup_->setObjectName(QStringLiteral("stylePopup"));
    stylePopup_->setMinimumWidth(220);
    styleRow->addWidget(stylePopup_, 1);
    styleNameEditButton_ = new QPushButton(resources_.text(QStringLiteral("StyleNameEdit")));
    styleNameEditButton_->setObjectName(QStringLiteral("StyleNameEditButton"));
    styleRow->addWidget(styleNameEditButton_);
    layout->addLayout(styleRow);
    connect(stylePopup_, &QComboBox::activated, this, [this](int index) {
        if (!filling_) controller_.changeStyle(index);
    });
    connect(styleNameEditButton_, &QPushButton::clicked, this, &StylePane::editStyleName);

    // The two languages.
    langChangeTab_ = new QTabWidget;
    langChangeTab_->setObjectName(QStringLiteral("langChangeTab"));
    langChangeTab_->addTab(makeSide(0), resources_.text(QStringLiteral("EJTab")));
    langChangeTab_->addTab(makeSide(1), resources_.text(QStringLiteral("JETab")));
    langChangeTab_->tabBar()->setTabData(0, QStringLiteral("EJTab"));
    langChangeTab_->tabBar()->setTabData(1, QStringLiteral("JETab"));
    connect(langChangeTab_, &QTabWidget::currentChanged, this, [this](int index) {
        if (!filling_) controller_.tabViewDidSelect(langChangeTab_->tabBar()->tabData(index).toString());
    });
    layout->addWidget(langChangeTab_, 1);

    // The rename sheet.
    styleNameWindow_ = new QDialog(this);
    styleNameWindow_->setObjectName(QStringLiteral("styleNameWindow"));
    styleNameWindow_->setWindowModality(Qt::WindowModal);
    auto* sheet = new QVBoxLayout(styleNameWindow_);
    sheet->addWidget(new QLabel(resources_.text(QStringLiteral("StyleNameText"))));
    styleNameField_ = new QLineEdit;
    sheet->addWidget(styleNameField_);
    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(resources_.text(QStringLiteral("OK")), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(resources_.text(QStringLiteral("Cancel")), QDialogButtonBox::RejectRole);
    sheet->addWidget(buttons);
    connect(ok, &QPushButton::clicked, this, &StylePane::snOKButtonAction);
    connect(cancel, &QPushButton::clicked, styleNameWindow_, [this] { styleNameWindow_->done(0); });

    connect(&controller_, &AppController::stylesReloaded, this, &StylePane::refillStylePopup);
    connect(&controller_, &AppController::segmentSelected, this, &StylePane::showSegment);
    connect(&controller_, &AppController::styleShown, this, &StylePane::showStyle);
    connect(&controller_, &AppController::langTabReplayRequested, this, &StylePane::replayTabs);
    connect(&controller_, &AppController::alertRequested, this, [this](const QString& header, const QString& message) {
        QApplication::beep();
        QWidget* parent = styleNameWindow_->isVisible() ? static_cast<QWidget*>(styleNameWindow_) : this;
        QMessageBox* box = makeAlert(parent, resources_.text(header), resources_.text(message),
                                     resources_.text(QStringLiteral("AlertClose")));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });
}

QWidget* StylePane::makeSide(int side) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* editPopup = new QComboBox;
    editPopup->addItem(resources_.text(QStringLiteral("DictEdit")), 0);
    editPopup->addItem(resources_.text(QStringLiteral("OptionEdit")), 1);
    editPopups_[std::size_t(side)] = editPopup;
    layout->addWidget(editPopup, 0, Qt::AlignLeft);
    auto* editTab = new QStackedWidget;
    editTabs_[std::size_t(side)] = editTab;
    layout->addWidget(editTab, 1);
    connect(editPopup, &QComboBox::currentIndexChanged, editTab, [editPopup, editTab] {
        editTab->setCurrentIndex(editPopup->currentData().toInt() == 0 ? 0 : 1);
    });

    // Page "Dict": the style's three lists, or all files of a kind in segments 5 and 6.
    auto* cs = new QStackedWidget;
    csTab_[std::size_t(side)] = cs;
    auto* types = new QTabWidget;
    dictTypeTabs_[std::size_t(side)] = types;
    for (int k = 0; k < 3; ++k) {
        auto* list = new QListWidget;
        list->setItemDelegate(new IconedCell(list));
        styleLists_[std::size_t(side * 3 + k)] = list;
        types->addTab(list, resources_.text(QString::fromLatin1(kDictTypeTabs[k])));
        types->tabBar()->setTabData(k, QString::fromLatin1(kDictTypeTabs[k]));
    }
    connect(types, &QTabWidget::currentChanged, this, [this, types](int index) {
        if (!filling_) controller_.tabViewDidSelect(types->tabBar()->tabData(index).toString());
    });
    cs->addWidget(types);
    // Both directions side by side: segments 5 and 6 are about every file of their kind.
    for (int kind = 0; kind < 2; ++kind) {
        auto* all = new QWidget;
        auto* allLayout = new QGridLayout(all);
        for (int direction = 0; direction < 2; ++direction) {
            const QString title = (kind == 0 ? QStringLiteral("AllUDTitle") : QStringLiteral("AllUTMATitle")) +
                                  (direction == 0 ? QStringLiteral("EJ") : QStringLiteral("JE"));
            allLayout->addWidget(new QLabel(resources_.text(title)), 0, direction);
            auto* list = new QListWidget;
            list->setItemDelegate(new IconedCell(list));
            allLists_[std::size_t((side * 2 + kind) * 2 + direction)] = list;
            allLayout->addWidget(list, 1, direction);
        }
        cs->addWidget(all);
    }
    editTab->addWidget(cs);

    // Page "Option".
    auto* options = new QScrollArea;
    options->setWidgetResizable(true);
    auto* grid = new QWidget;
    auto* form = new QGridLayout(grid);
    if (side == 0) {
        for (int tag = 0; tag < int(kEjOptionKeys.size()); ++tag) {
            auto* popup = new QComboBox;
            const QString key = QStringLiteral("EJ_") + QLatin1String(kEjOptionKeys[std::size_t(tag)]);
            for (int item = 0; item < kEjOptionItems[std::size_t(tag)]; ++item)
                popup->addItem(resources_.text(QStringLiteral("%1_%2").arg(key).arg(item)));
            ejPopups_[std::size_t(tag)] = popup;
            form->addWidget(new QLabel(resources_.text(key)), tag, 0);
            form->addWidget(popup, tag, 1);
            connect(popup, &QComboBox::activated, this, [this, tag](int index) {
                if (!filling_) controller_.optionPopupChange(tag, index);
            });
        }
    } else {
        const auto rows = jeOptionRows();
        for (std::size_t r = 0; r < rows.size(); ++r) {
            auto* popup = new QComboBox;
            popup->setObjectName(QString::fromLatin1(rows[r].key));
            for (int tag = 0; tag < rows[r].count(); ++tag) {
                const QString word = rows[r].valueForTag(tag);
                QString title = resources_.text(QStringLiteral("JE_%1_%2").arg(QLatin1String(rows[r].key), word));
                if (title.isEmpty()) title = resources_.text(QStringLiteral("JEWord_") + word);
                popup->addItem(title.isEmpty() ? word : title, tag);
            }
            jePopups_.push_back(popup);
            const QString label = resources_.text(QStringLiteral("JE_") + QLatin1String(rows[r].key));
            const int row = int(r) / 2, column = (int(r) % 2) * 2;
            form->addWidget(new QLabel(label.isEmpty() ? QString::fromLatin1(rows[r].key) : label), row, column);
            form->addWidget(popup, row, column + 1);
            connect(popup, &QComboBox::activated, this, [this, r, popup](int index) {
                if (!filling_) controller_.selectJeOptionPopup(int(r), popup->itemData(index).toInt());
            });
        }
    }
    form->setRowStretch(form->rowCount(), 1);
    options->setWidget(grid);
    editTab->addWidget(options);
    return page;
}

int StylePane::selectedSegment() const {
    for (int control = 0; control < 3; ++control)
        for (int index = 0; index < 3; ++index)
            if (segments_[std::size_t(control)]->button(index)->isChecked()) return control * 3 + index;
    return -1;
}

void StylePane::refillStylePopup() {
    filling_ = true;
    stylePopup_->clear();
    const QStringList titles = controller_.styleTitles();
    for (int i = 0; i < titles.size(); ++i) {
        if (controller_.isSeparatorAt(i))
            stylePopup_->insertSeparator(i);
        else
            stylePopup_->addItem(titles[i]);
    }
    stylePopup_->setCurrentIndex(controller_.selectedStyle());
    filling_ = false;
}

void StylePane::showSegment(int segment) {
    for (int control = 0; control < 3; ++control)
        for (int index = 0; index < 3; ++index)
            segments_[std::size_t(control)]->button(index)->setChecked(control * 3 + index == segment);
    // The bundle holds the images as PNG under the names' base.
    const QFileInfo image(QString::fromLatin1(kStyleSegments[std::size_t(segment)].image));
    QString path = resources_.resource(image.completeBaseName(), image.suffix());
    if (path.isEmpty()) path = resources_.resource(image.completeBaseName(), QStringLiteral("png"));
    appIcon_->setPixmap(path.isEmpty() ? QPixmap() : QPixmap(path).scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    const int page = controller_.lowerPage();
    for (QStackedWidget* cs : csTab_) cs->setCurrentIndex(page);
    if (page != 0) {
        // The lists of every file show on the "Dict" page.
        for (QComboBox* edit : editPopups_) edit->setCurrentIndex(0);
        reloadAllLists();
    }
    showStyle();
}

void StylePane::reloadAllLists() {
    const QIcon icons[] = {style()->standardIcon(QStyle::SP_FileIcon), style()->standardIcon(QStyle::SP_FileDialogContentsView)};
    // User dictionaries: lists 1 (English-to-Japanese) and 4; memories: 2 and 5.
    const int sources[2][2] = {{1, 4}, {2, 5}};
    for (int side = 0; side < 2; ++side)
        for (int kind = 0; kind < 2; ++kind)
            for (int direction = 0; direction < 2; ++direction) {
                QListWidget* list = allList(side, kind, direction);
                list->clear();
                for (const QString& name : controller_.dictController(sources[kind][direction]).getAllDictionary())
                    addRow(list, icons[kind], name);
            }
}

void StylePane::showStyle() {
    filling_ = true;
    stylePopup_->setCurrentIndex(controller_.selectedStyle());
    styleNameEditButton_->setEnabled(controller_.styleNameEditable());
    for (int tag = 0; tag < int(ejPopups_.size()); ++tag) ejPopups_[std::size_t(tag)]->setCurrentIndex(controller_.ejOption(tag));
    for (std::size_t r = 0; r < jePopups_.size(); ++r) {
        const int at = jePopups_[r]->findData(controller_.jeOptionTag(int(r)));
        if (at >= 0) jePopups_[r]->setCurrentIndex(at);
    }
    const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
    for (int i = 0; i < int(styleLists_.size()); ++i) {
        styleLists_[std::size_t(i)]->clear();
        for (const QString& name : controller_.dictController(i).selectedDictionary())
            addRow(styleLists_[std::size_t(i)], icon, withoutExtension(name));
    }
    filling_ = false;
}

void StylePane::replayTabs() {
    const int side = langChangeTab_->currentIndex();
    const QString language = langChangeTab_->tabBar()->tabData(side).toString();
    QTabWidget* types = dictTypeTabs_[std::size_t(side)];
    controller_.changeLangTab(language, QString(), types->tabBar()->tabData(types->currentIndex()).toString());
}

void StylePane::editStyleName() {
    styleNameField_->setText(controller_.editStyleName());
    styleNameWindow_->open();
}

void StylePane::snOKButtonAction() {
    QString name = styleNameField_->text();
    const AppController::RenameResult result = controller_.snOKButtonAction(name);
    styleNameField_->setText(name);
    if (result == AppController::RenameResult::Renamed) styleNameWindow_->done(1);
}

}  // namespace manager
