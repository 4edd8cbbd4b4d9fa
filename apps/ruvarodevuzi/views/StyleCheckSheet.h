// The Japanese style-check sheet of a document window ("jjPabel"): the checker's findings, the
// row's sentence and the proposed correction, which the user may edit; OK hands the edited
// correction to the document, Cancel nothing.
#pragma once

#include <QDialog>

class MyDocument;
class QPushButton;
class QTextEdit;

class ZEStyleCheckSheet : public QDialog {
    Q_OBJECT
public:
    ZEStyleCheckSheet(MyDocument& document, QWidget* window);

    // Shows the sheet on its window with the checker's answer.
    void showSheet(const QString& findings, const QString& sentence, const QString& proposal);

    QTextEdit* jjStatusView() const { return jjStatusView_; }
    QTextEdit* jjOrgView() const { return jjOrgView_; }
    QTextEdit* jjDstView() const { return jjDstView_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    void jjCheckOk() { done(1); }
    void jjCheckCancel() { done(0); }

private:
    void sheetDidEnd(int returnCode);

    MyDocument& document_;
    QTextEdit* jjStatusView_ = nullptr;
    QTextEdit* jjOrgView_ = nullptr;
    QTextEdit* jjDstView_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Makes the window's sheet, shown whenever the document asks for it.
void attachStyleCheckSheet(QWidget& window, MyDocument& document);
