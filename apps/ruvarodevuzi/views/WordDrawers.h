// The word drawers beside a document window, as thin views over their models in core/: the
// alternative-word drawer (the clicked word's alternatives with their dictionaries) and the
// template-word drawer (a placeholder's word and the target words found for it).
#pragma once

#include <QDockWidget>

class MyDocument;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QTableWidget;
class ZEAltWordController;
class ZETemplateWordController;

class ZEAltWordDrawer : public QDockWidget {
    Q_OBJECT
public:
    ZEAltWordDrawer(ZEAltWordController& model, MyDocument& document, QWidget* parent = nullptr);
    QTableWidget* table() const { return altWordTableView_; }
    QPushButton* clearButton() const { return clearButton_; }

private:
    void reload();
    ZEAltWordController& model_;
    QLabel* altWordDrawerTitle_ = nullptr;
    QLabel* altWordOriginalTitle_ = nullptr;
    QLabel* altWordOriginal_ = nullptr;
    QLabel* altWordMessage_ = nullptr;
    QTableWidget* altWordTableView_ = nullptr;
    QPushButton* clearButton_ = nullptr;
    QPushButton* replaceButton_ = nullptr;
};

class ZETemplateWordDrawer : public QDockWidget {
    Q_OBJECT
public:
    ZETemplateWordDrawer(ZETemplateWordController& model, MyDocument& document, QWidget* parent = nullptr);
    QTableWidget* table() const { return templateWordTableView_; }
    QLineEdit* field() const { return templateWordField_; }

private:
    void reload();
    ZETemplateWordController& model_;
    QLineEdit* templateWordField_ = nullptr;
    QTableWidget* templateWordTableView_ = nullptr;
    QPushButton* replaceButton_ = nullptr;
};

// Makes both drawers for the document's window and docks them at its right.
void attachWordDrawers(QMainWindow& window, MyDocument& document);
