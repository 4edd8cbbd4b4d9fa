// The translation preference tab: how the launcher translates typed text (quick or text
// translation), the quick translation's mode, and the button that opens the suite manager's
// translation-style window (ZFWTransTabModel keeps and sends them).
#pragma once

#include "framework/panels/ZFWTransTabModel.h"
#include "framework/panels/views/ZFWBaseTabView.h"

class QButtonGroup;
class QLabel;
class QPushButton;

class ZFWTransTabView : public ZFWBaseTabView {
    Q_OBJECT
public:
    explicit ZFWTransTabView(const QRect& frame, QWidget* parent = nullptr);

    void loadPreferences(ZelkoEiwaController&) override { loadPreferences(); }
    void loadPreferences();
    const ZFWTransTabModel& model() const { return model_; }
    // YES when typed text goes to quick translation; the launcher reads it.
    bool isQuickTrans() const { return model_.isQuickTrans(); }

    QButtonGroup* radioTrans() const { return radioTrans_; }
    QButtonGroup* radioMode() const { return radioMode_; }
    QLabel* fieldMode() const { return fieldMode_; }
    QPushButton* buttonManager() const { return buttonManager_; }

private:
    void showState();

    ZFWTransTabModel model_;
    QButtonGroup* radioTrans_ = nullptr;
    QButtonGroup* radioMode_ = nullptr;
    QLabel* fieldMode_ = nullptr;
    QPushButton* buttonManager_ = nullptr;
};
