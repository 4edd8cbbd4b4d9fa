// The editor's preferences window over its controller: the sentence and print fonts, the six
// colour wells, the source-colouring switch and its target, the five check boxes and Reset.
// Every control calls the controller's action at once; the window shows the values again
// whenever they change.
#pragma once

#include <QWidget>

#include <functional>
#include <map>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class ZEPrefController;

class ZEPrefWindow : public QWidget {
    Q_OBJECT
public:
    ZEPrefWindow(ZEPrefController& controller, const std::function<QString(const QString&)>& localize,
                 QWidget* parent = nullptr);

    // Brings the window to the front.
    void showPreference();

    QPushButton* colorWell(int tag) const { return wells_.at(tag); }
    QCheckBox* sourceSwitch() const { return sourceSwitch_; }
    QComboBox* sourceTarget() const { return sourceTarget_; }
    QLabel* displayFont() const { return displayFont_; }

private:
    void showValues();
    void chooseColor(int tag);
    void chooseFont(int tag);

    ZEPrefController& controller_;
    QLabel* displayFont_ = nullptr;
    QLabel* printFont_ = nullptr;
    std::map<int, QPushButton*> wells_;
    std::map<int, QCheckBox*> switches_;
    QCheckBox* sourceSwitch_ = nullptr;
    QComboBox* sourceTarget_ = nullptr;
};
