// Start-up of the translation editor on the application shell: the application controller
// with the bundle's strings, the document windows it makes, the preferences window, the URL
// panel, the menus every document window carries (with the bookmarks), and the events of other
// applications.
#pragma once

#include "apps/ruvarodevuzi/core/ZEAppController.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

namespace appkit {
class AppShell;
}
class DocumentWindow;
class QDialog;
class QLineEdit;
class QMenu;
class ZEPrefWindow;

class RuvarodevuziApplication : public QObject {
    Q_OBJECT
public:
    explicit RuvarodevuziApplication(appkit::AppShell& shell);
    ~RuvarodevuziApplication() override;

    ZEAppController& controller() { return *controller_; }
    ZEPrefWindow& preferencesWindow();

    // A new document in its window, shown.
    MyDocument* newDocumentWindow();
    // Opens the files named on the command line as documents; false when none opened.
    bool openFiles(const QStringList& arguments);
    // Save and Save As of the File menu (the save sheet is a file dialog with the formats).
    void saveDocument(DocumentWindow& window, bool askName);
    // Quit: a changed document asks whether to save first; then every document closes and the
    // application ends after the last.
    void quit();
    // The menus of a document window beside its own translation menu.
    void addApplicationMenus(DocumentWindow& window);

private:
    void showURLPanel();
    void fillBookmarks(QMenu& menu, const std::vector<ZEBookmark>& entries);

    appkit::AppShell& shell_;
    std::unique_ptr<ZEAppController> controller_;
    std::unique_ptr<ZEPrefWindow> prefWindow_;
    std::unique_ptr<QDialog> urlPanel_;
    QLineEdit* urlField_ = nullptr;
    std::vector<ZEBookmark> bookmarks_;
    bool bookmarksRead_ = false;
    bool openingFile_ = false;
    QList<QPointer<QMenu>> bookmarkMenus_;
};
