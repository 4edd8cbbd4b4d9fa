// The panel's drawer with the web-page translation controls: the page's address, three kinds
// of translation and the colour of translated text. It opens under the panel and keeps its
// state in the controller's webController.
#pragma once

#include <QWidget>

class QButtonGroup;
class QLineEdit;
class QPushButton;
class ZMAppController;
class ZMImages;

class ZMWebDrawer : public QWidget {
    Q_OBJECT
public:
    ZMWebDrawer(ZMAppController& controller, const ZMImages& images, QWidget* panel);

    QButtonGroup* modeButton() const { return modeButton_; }
    QLineEdit* address() const { return address_; }
    QPushButton* fontColor() const { return fontColor_; }
    // Opens under the panel, or closes; the controller hears the new state.
    void openDrawer();
    void closeDrawer();

private:
    void showColor();

    ZMAppController& controller_;
    QWidget* panel_;
    QLineEdit* address_ = nullptr;
    QButtonGroup* modeButton_ = nullptr;
    QPushButton* fontColor_ = nullptr;
};
