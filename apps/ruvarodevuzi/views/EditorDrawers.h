// The drawers beside a document window, as thin views over their models in core/: the
// selection-translation drawer and the alternative-translation drawer. Each shows and hides
// itself with its model's state.
#pragma once

#include "apps/ruvarodevuzi/core/ZEDrawerModel.h"

#include <QDockWidget>

class MyDocument;
class QComboBox;
class QProgressBar;
class QTableWidget;
class QTextEdit;
class ZEAltTransController;
class ZEConfTransController;

// A drawer shows while its model is open and reloads whenever the model's contents change.
template <class Drawer>
void followDrawerModel(Drawer* drawer, ZEDrawerModel& model, void (Drawer::*reload)()) {
    QObject::connect(&model, &ZEDrawerModel::stateChanged, drawer,
                     [drawer, &model] { drawer->setVisible(model.state() == ZEDrawerModel::Open); });
    QObject::connect(&model, &ZEDrawerModel::changed, drawer, reload);
    drawer->setVisible(model.state() == ZEDrawerModel::Open);
    (drawer->*reload)();
}

class ZEConfTransDrawer : public QDockWidget {
    Q_OBJECT
public:
    ZEConfTransDrawer(ZEConfTransController& model, MyDocument& document, QWidget* parent = nullptr);

private:
    void follow();
    ZEConfTransController& model_;
    QTextEdit* confTransTextView_ = nullptr;
    QTextEdit* confTransDstView_ = nullptr;
    QProgressBar* confTransProgress_ = nullptr;
};

class ZEAltTransDrawer : public QDockWidget {
    Q_OBJECT
public:
    ZEAltTransDrawer(ZEAltTransController& model, MyDocument& document, QWidget* parent = nullptr);
    QTableWidget* table() const { return altTransTableView_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void reload();
    ZEAltTransController& model_;
    QTableWidget* altTransTableView_ = nullptr;
    QComboBox* altTransNumber_ = nullptr;
};

// A drawer docked beside its window: named, fixed, without title bar, at least that wide.
void dockDrawerAtRight(QDockWidget& drawer, const char* name, int minimumWidth);

// Makes the drawers for the document's window (the word drawers too) and docks them at its right.
void attachEditorDrawers(class QMainWindow& window, MyDocument& document);
