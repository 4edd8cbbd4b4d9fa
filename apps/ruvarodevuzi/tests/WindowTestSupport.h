// Editor tests with document windows on screen: the panels' views and the editor's images set up
// over the fixture `Base`, and every window a test opens closed at its end.
#pragma once

#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/tests/EditorTestSupport.h"
#include "apps/ruvarodevuzi/views/DocumentWindow.h"
#include "apps/ruvarodevuzi/views/EditorResources.h"

#include "framework/panels/views/PanelViews.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QTextDocument>

namespace editortest {

template <class Base>
class WithWindows : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        installPanelViews();
        EditorResources::setFolder(QStringLiteral(EDITOR_IMAGES));
    }
    void TearDown() override {
        for (auto& w : windows_) delete w.data();
        windows_.clear();
        EditorResources::setFolder({});
        Base::TearDown();
    }

    struct Shown {
        QSize size{1000, 560};
        bool active = true;
    };
    // A new window of the given size, laid out, whose rows hold `sources` (stacked once); with
    // no sources it keeps the one empty row of a new document.
    DocumentWindow& openWindow(const QStringList& sources, Shown shown) {
        auto* w = new DocumentWindow(this->controller());
        windows_.append(w);
        w->resize(shown.size);
        w->show();
        if (shown.active) w->activateWindow();
        QCoreApplication::processEvents();
        w->windowDidResize();
        if (sources.isEmpty()) return *w;
        MyDocument& doc = w->document();
        doc.sentenceArray().srcStorageAtIndex(0)->setPlainText(sources.value(0));
        for (qsizetype i = 1; i < sources.size(); ++i) doc.newSentence(sources[i], unsigned(i - 1), 1);
        doc.resizeView();
        return *w;
    }
    // A new active window whose rows hold `sources`.
    DocumentWindow& openWindow(const QStringList& sources) { return openWindow(sources, Shown{}); }

    QList<QPointer<DocumentWindow>> windows_;
};

}  // namespace editortest
