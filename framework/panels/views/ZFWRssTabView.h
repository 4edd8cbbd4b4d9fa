// The RSS preference tab: the subscribed sites (number, name, mode, style), reload, rename
// (a sheet over the preferences window) and remove, the refresh interval, the items kept and
// the force-translation radios; rows are reordered by dragging, and a double click opens the
// site in the RSS panel. The logic is ZFWRssTabModel.
#pragma once

#include "framework/panels/ZFWRssTabModel.h"
#include "framework/panels/views/ZFWBaseTabView.h"

class QComboBox;
class QDialog;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTableView;
class QToolButton;
class R_Controller;
class RssSiteTable;

class ZFWRssTabView : public ZFWBaseTabView {
    Q_OBJECT
public:
    explicit ZFWRssTabView(const QRect& frame, QWidget* parent = nullptr);
    ~ZFWRssTabView() override;

    void loadPreferences(ZelkoEiwaController& controller) override;
    void loadPreferences(R_Controller* panel);
    // The window the rename sheet is attached to.
    void setParent(QWidget* window) { myParent_ = window; }

    ZFWRssTabModel& model() { return model_; }
    QTableView* listBookmark() const { return listBookmark_; }
    QComboBox* popupInterval() const { return popupInterval_; }
    QComboBox* popupStock() const { return popupStock_; }
    QRadioButton* radioRange(int tag) const { return tag == 1 ? radioOn_ : radioOff_; }
    QDialog* editSheet() const { return zfwRssEditSheet_; }
    QLineEdit* editSite() const { return editSite_; }

    void clickedEdit();
    // Ends the rename sheet: code 1 renames the selected site.
    void endSheet(int code);
    int selectedRow() const;

private:
    void showSettings();

    ZFWRssTabModel model_;
    RssSiteTable* table_ = nullptr;
    QTableView* listBookmark_ = nullptr;
    QToolButton* segmentReload_ = nullptr;
    QToolButton* segmentEdit_ = nullptr;
    QToolButton* segmentRemove_ = nullptr;
    QComboBox* popupInterval_ = nullptr;
    QComboBox* popupStock_ = nullptr;
    QRadioButton* radioOn_ = nullptr;
    QRadioButton* radioOff_ = nullptr;
    QDialog* zfwRssEditSheet_ = nullptr;
    QLineEdit* editSite_ = nullptr;
    QPlainTextEdit* editAddress_ = nullptr;
    QWidget* myParent_ = nullptr;
    int sheetRow_ = -1;
};
