/*
 * Builds a small tool window whose field and buttons drive the document's search. The document
 * holds the search text; the field writes each edit to it and takes up changes made elsewhere.
 */
#include "apps/ruvarodevuzi/views/FindPanel.h"

#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ZEFindPanel::ZEFindPanel(MyDocument& document, QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName(QStringLiteral("findPanel"));
    auto text = [&document](const char* key) { return document.app().localizedString(QString::fromLatin1(key)); };
    setWindowTitle(text("FindPanelTitle"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(text("FindPanelLabel"), this));
    findQuery_ = new QLineEdit(this);
    findQuery_->setObjectName(QStringLiteral("findQuery"));
    findQuery_->setMinimumWidth(260);
    // Filled in before the signals are connected, so opening the panel does not write the text
    // back to the document.
    findQuery_->setText(document.findQuery());
    row->addWidget(findQuery_, 1);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    previous_ = new QPushButton(text("FindPrevious"), this);
    next_ = new QPushButton(text("FindNext"), this);
    next_->setDefault(true);
    buttons->addWidget(previous_);
    buttons->addWidget(next_);
    layout->addLayout(buttons);

    MyDocument* doc = &document;
    connect(findQuery_, &QLineEdit::textChanged, doc, &MyDocument::setFindQuery);
    connect(doc, &MyDocument::findQueryChanged, this, [this](const QString& query) {
        // An edit typed here comes back through this signal. Setting the same text again would
        // move the cursor to the end while the user types.
        if (findQuery_->text() != query) findQuery_->setText(query);
    });
    // The panel is a plain widget, not a QDialog, so Return in the field needs its own connection;
    // a default button alone would not react.
    connect(findQuery_, &QLineEdit::returnPressed, doc, &MyDocument::nextFind);
    connect(next_, &QPushButton::clicked, doc, &MyDocument::nextFind);
    connect(previous_, &QPushButton::clicked, doc, &MyDocument::prevFind);
}

void ZEFindPanel::showPanel() {
    show();
    raise();
    activateWindow();
    findQuery_->setFocus(Qt::OtherFocusReason);
    findQuery_->selectAll();
}
