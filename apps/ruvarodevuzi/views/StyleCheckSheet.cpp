/*
 * Builds a window-modal sheet with three plain text fields and hands its result to the document.
 * The sheet is made once and refilled by showSheet for each request. Either button ends the dialog
 * with a code, and the finished signal then carries that code and the proposal's text back.
 */
#include "apps/ruvarodevuzi/views/StyleCheckSheet.h"

#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/core/ZEPrefController.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

QTextEdit* sheetText(QWidget* parent, const char* name, bool editable, int height) {
    auto* view = new QTextEdit(parent);
    view->setObjectName(QString::fromLatin1(name));
    // Pasted text loses its formatting, so the fields hold plain text in the view's font.
    view->setAcceptRichText(false);
    view->setReadOnly(!editable);
    view->setMinimumHeight(height);
    return view;
}

}  // namespace

ZEStyleCheckSheet::ZEStyleCheckSheet(MyDocument& document, QWidget* window)
    : QDialog(window, Qt::Sheet), document_(document) {
    setObjectName(QStringLiteral("jjPabel"));
    setWindowModality(Qt::WindowModal);
    ZEAppController& app = document.app();
    auto localized = [&app](const char* key) { return app.localizedString(QString::fromLatin1(key)); };
    setWindowTitle(localized("JJCheckTitle"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(localized("JJCheckFindings"), this));
    jjStatusView_ = sheetText(this, "jjStatusView", false, 70);
    column->addWidget(jjStatusView_);
    column->addWidget(new QLabel(localized("JJCheckSentence"), this));
    jjOrgView_ = sheetText(this, "jjOrgView", false, 50);
    column->addWidget(jjOrgView_);
    column->addWidget(new QLabel(localized("JJCheckProposal"), this));
    jjDstView_ = sheetText(this, "jjDstView", true, 50);
    column->addWidget(jjDstView_);
    auto* buttons = new QDialogButtonBox(this);
    cancel_ = buttons->addButton(localized("Cancel"), QDialogButtonBox::RejectRole);
    ok_ = buttons->addButton(localized("OK"), QDialogButtonBox::AcceptRole);
    ok_->setDefault(true);
    column->addWidget(buttons);
    // The buttons end the sheet through their own clicks, with 1 for OK and 0 for Cancel. The
    // button box's accepted and rejected signals are not connected, so done runs once per click.
    connect(ok_, &QPushButton::clicked, this, &ZEStyleCheckSheet::jjCheckOk);
    connect(cancel_, &QPushButton::clicked, this, &ZEStyleCheckSheet::jjCheckCancel);
    // Listening to finished also covers Escape, which rejects the dialog with code 0 just as
    // Cancel does.
    connect(this, &QDialog::finished, this, &ZEStyleCheckSheet::sheetDidEnd);
    resize(460, 360);
}

void ZEStyleCheckSheet::showSheet(const QString& findings, const QString& sentence, const QString& proposal) {
    // Read at each showing, so a sentence font changed in the preferences applies to the next
    // sheet.
    const QFont font = document_.app().prefController().sentenceFont();
    jjStatusView_->setPlainText(findings);
    // The sentence and its correction are shown in the sentence font; the findings keep the
    // view's own.
    jjOrgView_->document()->setDefaultFont(font);
    jjOrgView_->setPlainText(sentence);
    jjDstView_->document()->setDefaultFont(font);
    jjDstView_->setPlainText(proposal);
    // Returns at once; the answer arrives later in sheetDidEnd.
    open();
}

void ZEStyleCheckSheet::sheetDidEnd(int returnCode) {
    hide();
    // The proposal's text is passed along for both codes, so the document must look at the code to
    // tell a confirmed correction from a cancelled one.
    document_.sheetDidEnd(returnCode, jjDstView_->toPlainText());
}

void attachStyleCheckSheet(QWidget& window, MyDocument& document) {
    // The window owns the sheet, which stays hidden between requests and is not deleted on
    // closing.
    auto* jjPabel = new ZEStyleCheckSheet(document, &window);
    QObject::connect(&document, &MyDocument::styleCheckSheetRequested, jjPabel, &ZEStyleCheckSheet::showSheet);
}
