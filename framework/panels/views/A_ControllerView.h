// The example-archives panel's widgets over its logic: the query field with the AND/OR control,
// the copy row, the list of examples (source above translation) and the hit label.
#pragma once

#include "framework/panels/A_Controller.h"

#include <QFont>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QScrollArea;
class QTableView;
class QWidget;
class ArchiveListModel;

class A_ControllerView : public A_Controller {
    Q_OBJECT
public:
    A_ControllerView();
    ~A_ControllerView() override;

    void initialize(const PanelSetup& setup) override;
    QObject* view() const override { return myView_; }

    // The copy control's action: puts the segment's text of the selected example on the
    // clipboard.
    void doCopy(int segment);

    QWidget* myView() const { return myView_; }
    QLineEdit* queryField() const { return queryField_; }
    QAbstractButton* andOrButton(int segment) const;
    QAbstractButton* copyButton(int segment) const;
    QTableView* archTable() const { return archTable_; }
    QLabel* archHit() const { return archHit_; }
    const QFont& fontInfo() const { return fontInfo_; }

private:
    void buildViews(const QRect& frame);
    void reload();

    QFont fontInfo_;
    QPointer<QWidget> myView_;
    QLineEdit* queryField_ = nullptr;
    QButtonGroup* andOr_ = nullptr;
    QButtonGroup* copyButtons_ = nullptr;
    QLabel* copyText_ = nullptr;
    QTableView* archTable_ = nullptr;
    ArchiveListModel* model_ = nullptr;
    QLabel* archHit_ = nullptr;
    int frameWidth_ = 0;
};
