/*
 * Turns a stored font name into a usable entry font and lets the user change it through a small
 * window. The constructor resolves the name and fills the window; a click on its button opens the
 * font dialog, whose changes run through changeFont, which updates the field, stores the family
 * and tells listeners. Resolving a name stores nothing, so a fallback does not overwrite the
 * stored name.
 */
#include "apps/vizuzuruz/views/UDPrefController.h"

#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace vizuzuruz {

namespace {

constexpr double kEntryFontSize = 13.0;
const char* const kDefaultFontName = "HiraKakuPro-W3";
const char* const kFallbackFamilies[] = {"IPAGothic", "IPAPGothic", "Noto Sans CJK JP"};

QString displayName(const QFont& font) { return font.family() + QLatin1Char(' ') + font.styleName(); }

}  // namespace

QFont entryFont(const QString& name) {
    const QString wanted = name.isEmpty() ? QString::fromLatin1(kDefaultFontName) : name;
    QString family;
    if (QFontDatabase::hasFamily(wanted)) {
        family = wanted;
    } else {
        // The order of the list is the preference: with "IPAGothic" missing and "IPAPGothic"
        // installed, the second is taken and the third is not tried.
        for (const char* fallback : kFallbackFamilies)
            if (QFontDatabase::hasFamily(QString::fromLatin1(fallback))) {
                family = QString::fromLatin1(fallback);
                break;
            }
    }
    // With no family found, QFont() gives the application's default font, still set to 13 points
    // below.
    QFont font = family.isEmpty() ? QFont() : QFont(family);
    font.setPointSizeF(kEntryFontSize);
    return font;
}

UDPrefController::UDPrefController(const QString& fontName, std::function<void(const QString&)> store,
                                   std::function<QString(const QString&)> localize, QObject* parent)
    : QObject(parent), store_(std::move(store)), fontInfo_(entryFont(fontName)) {
    // Created without a parent, so the destructor has to delete it; its label, field, button and
    // font dialog go with it as children.
    preferenceWindow_ = new QWidget(nullptr, Qt::Window);
    preferenceWindow_->setObjectName(QStringLiteral("UDPreferences"));
    preferenceWindow_->setWindowTitle(localize(QStringLiteral("PreferencesTitle")));
    auto* layout = new QHBoxLayout(preferenceWindow_);
    layout->addWidget(new QLabel(localize(QStringLiteral("PreferencesFont")), preferenceWindow_));
    fontField_ = new QLineEdit(preferenceWindow_);
    fontField_->setReadOnly(true);
    fontField_->setMinimumWidth(220);
    layout->addWidget(fontField_);
    auto* button = new QPushButton(localize(QStringLiteral("PreferencesChoose")), preferenceWindow_);
    layout->addWidget(button);
    connect(button, &QPushButton::clicked, this, &UDPrefController::pushedButton);
    fontField_->setText(displayName(fontInfo_));
}

UDPrefController::~UDPrefController() { delete preferenceWindow_; }

void UDPrefController::showPreference() {
    preferenceWindow_->show();
    preferenceWindow_->raise();
    preferenceWindow_->activateWindow();
}

void UDPrefController::pushedButton() {
    // The dialog is made on first use and kept, so the signal is connected only once.
    if (!fontPanel_) {
        fontPanel_ = new QFontDialog(preferenceWindow_);
        // currentFontChanged fires as the selection changes, so a font takes effect before the
        // dialog is accepted.
        connect(fontPanel_, &QFontDialog::currentFontChanged, this, &UDPrefController::changeFont);
    }
    fontPanel_->setCurrentFont(fontInfo_);
    fontPanel_->show();
    fontPanel_->raise();
}

void UDPrefController::changeFont(const QFont& font) {
    fontInfo_ = font;
    fontField_->setText(displayName(fontInfo_));
    // Only the family is stored; style and size are not, and entryFont sets 13 points when the
    // name is read again.
    if (store_) store_(font.family());
    emit fontChanged(fontInfo_);
}

}  // namespace vizuzuruz
