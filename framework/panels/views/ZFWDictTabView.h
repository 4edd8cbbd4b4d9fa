// The dictionaries tab of the preferences window: two radios for the look-up mode (the
// framework's own look-up, the outside dictionary browser), the list of dictionaries with a
// check box each, reordered by the up and down buttons or by dragging a row, over the
// panel window controller's dictionary list (ZFWDictTabModel).
#pragma once

#include "framework/panels/views/ZFWBaseTabView.h"
#include "platform/PropertyList.h"

class QPushButton;
class QRadioButton;
class QTableView;
class DictListTableModel;
class ZFWDictTabModel;

class ZFWDictTabView : public ZFWBaseTabView {
    Q_OBJECT
public:
    explicit ZFWDictTabView(const QRect& frame, QWidget* parent = nullptr);

    // Binds the tab to the controller's list and loads it with the look-up panel's books.
    void loadPreferences(ZelkoEiwaController& controller) override;
    // The same over a list of one's own (the launcher's preferences window, tests).
    void loadPreferences(ZFWDictTabModel& model, const platform::PlistArray& installed);

    ZFWDictTabModel* model() const { return model_; }
    QRadioButton* radioQuick() const { return radioQuick_; }
    QRadioButton* radioQKED() const { return radioQKED_; }
    QTableView* listDict() const { return listDict_; }
    QPushButton* buttonUP() const { return buttonUP_; }
    QPushButton* buttonDOWN() const { return buttonDOWN_; }
    int selectedRow() const;
    void selectRow(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int buttonWidth() const;
    void bind(ZFWDictTabModel& model);
    void updateButtons();
    void showMode(int mode);

    ZFWDictTabModel* model_ = nullptr;
    DictListTableModel* table_ = nullptr;
    QRadioButton* radioQuick_ = nullptr;
    QRadioButton* radioQKED_ = nullptr;
    QTableView* listDict_ = nullptr;
    QPushButton* buttonUP_ = nullptr;
    QPushButton* buttonDOWN_ = nullptr;
};
