// The entry font preference: a small window that shows the font's name and opens the font
// dialog; a font chosen there becomes the entry font and is stored under "UDFontName".
#pragma once

#include <QFont>
#include <QObject>
#include <QString>

#include <functional>

class QFontDialog;
class QLineEdit;
class QWidget;

namespace vizuzuruz {

// The entry font of a stored name at 13 points. A name no installed font family answers
// falls back to the Japanese font the installation brings (IPAGothic), then to the default.
QFont entryFont(const QString& name);

class UDPrefController : public QObject {
    Q_OBJECT
public:
    // fontName: the stored name, or empty for the default; store: writes a new name.
    UDPrefController(const QString& fontName, std::function<void(const QString&)> store,
                     std::function<QString(const QString&)> localize, QObject* parent = nullptr);
    ~UDPrefController() override;

    void showPreference();
    void pushedButton();
    void changeFont(const QFont& font);

    const QFont& fontInfo() const { return fontInfo_; }
    QWidget* preferenceWindow() const { return preferenceWindow_; }
    QLineEdit* fontField() const { return fontField_; }

signals:
    void fontChanged(const QFont& font);

private:
    std::function<void(const QString&)> store_;
    QFont fontInfo_;
    QWidget* preferenceWindow_ = nullptr;
    QLineEdit* fontField_ = nullptr;
    QFontDialog* fontPanel_ = nullptr;
};

}  // namespace vizuzuruz
