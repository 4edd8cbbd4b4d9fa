// The open documents of the editor, in the order they were opened, and the making of new
// untitled ones. The views give the maker (a document with its window set up); a document
// leaves the list when it is destroyed. After a close, a document that carries the terminate
// flag of close-all ends the application once fewer than two documents are open.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class MyDocument;

class ZEDocumentController : public QObject {
    Q_OBJECT
public:
    using Maker = std::function<MyDocument*()>;
    explicit ZEDocumentController(QObject* parent = nullptr) : QObject(parent) {}

    void setMaker(Maker maker) { maker_ = std::move(maker); }
    void setTerminate(std::function<void()> terminate) { terminate_ = std::move(terminate); }

    // A new untitled document (null without a maker).
    MyDocument* openUntitledDocument();
    // Adds a document made elsewhere.
    void addDocument(MyDocument* document);
    QList<MyDocument*> documents() const;
    // The window of `document` closed (the document goes after this).
    void documentClosed(MyDocument* document);
    // The number of the untitled document `document`: the smallest that no other open untitled
    // document has (the first is 1).
    unsigned nextUntitledNumber(const MyDocument* document) const;
    // The one open document when it is untitled and untouched (a document opened from a file
    // takes its window's place), else null.
    MyDocument* untouchedOnlyDocument() const;

private:
    Maker maker_;
    std::function<void()> terminate_;
    QList<QPointer<MyDocument>> documents_;
};
