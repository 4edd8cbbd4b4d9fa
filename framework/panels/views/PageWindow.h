// The suite's own window for a page that no browser took: a translated page, a help page, a
// link of a feed. One window for the process, brought to the front with each page; back,
// forward and reload, the address it shows, and the page in a web view that runs no scripts and
// takes no address of the suite's own schemes. Local pages reach remote pictures (a translated
// page keeps its site's), not other local files.
#pragma once

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QToolButton;
class QWebEngineView;

class PageWindow : public QWidget {
    Q_OBJECT
public:
    // Shows the page in the process's page window, made at the first page; false for an address
    // it does not show (not http, https or a local file).
    static bool showPage(const QString& url);
    // The window, once made (for tests and pictures).
    static PageWindow* current();

    QWebEngineView* view() const { return view_; }
    QLineEdit* address() const { return address_; }
    // Whether the window shows addresses of this kind.
    static bool canShow(const QUrl& url);

private:
    PageWindow();
    void load(const QUrl& url);
    void showActions();

    QWebEngineView* view_ = nullptr;
    QLineEdit* address_ = nullptr;
    QToolButton* back_ = nullptr;
    QToolButton* forward_ = nullptr;
    QToolButton* reload_ = nullptr;
    static QPointer<PageWindow> window_;
};
