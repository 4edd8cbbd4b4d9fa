/*
 * Keeps the open documents in a list of weak pointers and answers questions about it. A document
 * enters once, through addDocument, and leaves when its window closes or when it is destroyed,
 * whichever comes first.
 */
#include "apps/ruvarodevuzi/core/ZEDocumentController.h"

#include "apps/ruvarodevuzi/core/MyDocument.h"

#include <algorithm>

MyDocument* ZEDocumentController::openUntitledDocument() {
    if (!maker_) return nullptr;
    MyDocument* document = maker_();
    if (document) addDocument(document);
    return document;
}

void ZEDocumentController::addDocument(MyDocument* document) {
    if (!document || documents_.contains(document)) return;
    documents_.append(document);
    connect(document, &QObject::destroyed, this, [this](QObject* gone) {
        // QPointers are already null when destroyed is emitted, so the null test is what finds the
        // entry.
        documents_.removeIf([gone](const QPointer<MyDocument>& d) { return !d || d.data() == gone; });
    });
}

QList<MyDocument*> ZEDocumentController::documents() const {
    QList<MyDocument*> list;
    for (const QPointer<MyDocument>& d : documents_) {
        if (d) list.append(d);
    }
    return list;
}

void ZEDocumentController::documentClosed(MyDocument* document) {
    const bool terminate = document && document->terminateFlag();
    documents_.removeIf([document](const QPointer<MyDocument>& d) { return !d || d.data() == document; });
    // A changed document still open (asking whether to save) keeps the application.
    const bool changedLeft = std::any_of(documents_.begin(), documents_.end(),
                                         [](const QPointer<MyDocument>& d) { return d && d->isDocumentEdited(); });
    // The size is taken after the removal: closing one of three documents leaves two and goes on,
    // closing one of two can end the application.
    if (terminate && documents_.size() < 2 && !changedLeft && terminate_) terminate_();
}

unsigned ZEDocumentController::nextUntitledNumber(const MyDocument* document) const {
    QList<unsigned> taken;
    for (const QPointer<MyDocument>& d : documents_)
        if (d && d.data() != document && d->untitledNumber() > 0 && d->isUntitled()) taken << d->untitledNumber();
    // Gaps are filled first: with 1 and 3 taken, the answer is 2.
    unsigned n = 1;
    while (taken.contains(n)) ++n;
    return n;
}

MyDocument* ZEDocumentController::untouchedOnlyDocument() const {
    const QList<MyDocument*> open = documents();
    return open.size() == 1 && open.front()->isUntouched() ? open.front() : nullptr;
}
