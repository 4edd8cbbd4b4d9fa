// The find panel of a document window: the search text, and Next and Previous. It is the
// document's: its field follows the document's search text both ways, and Next (also Return
// in the field) runs the document's find next.
#pragma once

#include <QWidget>

class MyDocument;
class QLineEdit;
class QPushButton;

class ZEFindPanel : public QWidget {
    Q_OBJECT
public:
    ZEFindPanel(MyDocument& document, QWidget* parent);

    QLineEdit* findQuery() const { return findQuery_; }
    QPushButton* nextButton() const { return next_; }
    QPushButton* previousButton() const { return previous_; }
    // Comes to the front as the key window, the search text selected.
    void showPanel();

private:
    QLineEdit* findQuery_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* previous_ = nullptr;
};
