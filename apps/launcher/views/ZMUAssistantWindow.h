// The universal assistant's window: translucent, floating, a title bar only. The text to work
// on above, the column browser of tasks below with the selected task's description and
// application icon, a transparency slider, and the clear and cancel buttons. Text, a file or a
// folder can be dropped on it. All state is in ZMUAssistantController.
#pragma once

#include <QWidget>

class HCNode;
class QColumnView;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QStandardItemModel;
class QStandardItem;
class ZMUAssistantController;

class ZMUAssistantWindow : public QWidget {
    Q_OBJECT
public:
    explicit ZMUAssistantWindow(ZMUAssistantController& controller, QWidget* parent = nullptr);

    QColumnView* naviBrowser() const { return naviBrowser_; }
    QPlainTextEdit* sourceView() const { return sourceView_; }
    QPushButton* clearButton() const { return clearButton_; }
    QLabel* detailView() const { return detailView_; }
    // The node of a browser index.
    const HCNode* nodeAt(const QModelIndex& index) const;
    // Rebuilds the browser from the controller's tree.
    void reloadData();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void addChildren(QStandardItem* parent, const HCNode& node);
    void applyTransparency(double value);

    ZMUAssistantController& controller_;
    QPlainTextEdit* sourceView_ = nullptr;
    QPushButton* clearButton_ = nullptr;
    QColumnView* naviBrowser_ = nullptr;
    QStandardItemModel* model_ = nullptr;
    QLabel* detailView_ = nullptr;
    QLabel* appIcon_ = nullptr;
    QWidget* appMessage_ = nullptr;
    QSlider* transparencyLevel_ = nullptr;
};
