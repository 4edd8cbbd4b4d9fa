// The editor's application controller: made once at launch, before any document. It starts
// the path and style registries (when no one has), keeps the objects every document shares
// (preferences, the web-service style object, the dictionary book manager, the engine and
// cache paths), numbers the documents, answers the two events by which other applications
// open a document ('zeTS' text, 'zTMA' template), reads the browser bookmarks, opens help and
// web pages, and runs close-all and the relayout after a preference change.
//
// The shell hands a new document over only through the pending-open values (text file, web
// address, template): it sets one, then asks the document controller for a new document,
// whose window set-up takes it.
#pragma once

#include "apps/ruvarodevuzi/core/ZEDocumentController.h"
#include "apps/ruvarodevuzi/core/ZEPrefController.h"

#include "framework/services/QkcTypes.h"

#include <QByteArray>
#include <QObject>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace appkit {
class AppDefaults;
}
namespace bookdict {
class ZelkoQkedEngine;
}
class AddUDController;
namespace messaging {
struct AppleEvent;
}
namespace translate {
class QKTStyle;
}

// An entry of the bookmarks menu: a folder with its entries, or a web address.
struct ZEBookmark {
    QString title;
    QString url;  // empty for a folder
    bool folder = false;
    std::vector<ZEBookmark> children;
};

class ZEAppController : public QObject {
    Q_OBJECT
public:
    struct Setup {
        appkit::AppDefaults& defaults;
        // The application's string table.
        std::function<QString(const QString& key)> localize;
        // Opens an address in the user's browser (a file: address in its viewer).
        std::function<void(const QString& url)> openURL;
        // Ends the application.
        std::function<void()> terminate;
        // The browser bookmarks file; empty: "Safari/Bookmarks.plist" in the user's Library.
        QString bookmarksFile;
    };
    explicit ZEAppController(Setup setup, QObject* parent = nullptr);
    ~ZEAppController() override;

    // The one controller of the process (null before and after it).
    static ZEAppController* instance();

    // After the main menu is up: the text server module, the bookmarks, the book manager.
    void applicationDidFinishLaunching();
    // Removes the process's document files, and quits the text server module when no other
    // editor is left to use it.
    void applicationWillTerminate();
    // Launches the text server module unless it runs; a failure is only seen later, as failed
    // translations. Waits with the event loop running.
    void launchTextServer();
    // The text server module, shared by every document (ZETextServer).
    ProcessSerialNumber tetsPSN() const;
    QString tetsPath() const;

    ZEPrefController& prefController() { return *prefs_; }
    appkit::AppDefaults& defaults() { return setup_.defaults; }
    ZEDocumentController& documentController() { return documents_; }
    QString localizedString(const QString& key) const;

    // Documents.
    std::uint32_t getDocumentNumber() { return ++documentNumber_; }
    // The folder the open and save panels start in: the last one a file was opened from or
    // saved to (kept in the defaults), the home folder before the first.
    QString lastFolder() const;
    // `path` (a file or a folder) was opened from or saved to: its folder is the next start.
    void rememberFolder(const QString& path);
    // Where the last document window was and how large, as the user left it (none before the
    // first); in screen coordinates, the frame's top left and the content's size.
    std::optional<QRect> documentWindowFrame() const;
    void setDocumentWindowFrame(const QRect& frame);
    // The folder of this process's document files, in the editor's cache folder (removed at
    // the end of the process).
    const QString& cachePath() const { return cachePath_; }
    // Removes the folders that editors which ended without cleaning up (a crash, a kill) left
    // in the cache folder: those named by the id of a process that no longer exists. Done at
    // start, so that no document text outlives its editor for long.
    void removeFoldersOfEndedEditors() const;
    // Removes the temporary files that saves of the editor's settings and of the user's styles
    // left when the editor was killed on the way (a document's go when it is opened). At start.
    void removeTemporariesOfKilledSaves() const;
    const QString& ejEnginePath() const { return ejEnginePath_; }
    const QString& jeEnginePath() const { return jeEnginePath_; }
    // The translation-style file the engines are to use: the user's own once the suite
    // manager has written it, the installed one before.
    QString stylePath() const;
    // Reloads the style titles and the editor's style from the registry.
    std::int32_t currentStyleID();
    translate::QKTStyle* qktStyle() const { return qktStyle_.get(); }
    void setQktStyle(std::unique_ptr<translate::QKTStyle> style);
    bookdict::ZelkoQkedEngine* zelkoQkedEngine() const { return qkedEngine_.get(); }
    void setZelkoQkedEngine(std::unique_ptr<bookdict::ZelkoQkedEngine> engine);
    const QString& userData() const { return userData_; }

    // The add-to-user-dictionary controller the documents share (made at start-up): hands a
    // word and the style index to the user dictionary editor.
    AddUDController& udController() { return *addUD_; }
    // Replaces what deliverToUD does (tests).
    using AddToUserDictionary = std::function<void(const QString& word, int style)>;
    void setUDController(AddToUserDictionary controller) { udController_ = std::move(controller); }
    // A document's register-in-user-dictionary command: when the style has no user dictionary
    // for the word, the question (when one is set) offers to make one or says what to do, and
    // its answer goes on; otherwise the word goes to the dictionary editor at once.
    void addToUD(const QString& word, int style);
    // The word to the user dictionary editor, with the style's dictionary.
    void deliverToUD(const QString& word, int style);

    // Registering a word when the document's style has no user dictionary to take it: what is
    // missing, and the dictionary the editor offers to make for the style.
    struct MissingUserDictionary {
        bool japanese = false;  // the word is Japanese: the style lacks a Japanese-to-English one
        QString styleName;
        QString fileName;  // proposed: the style's name with the extension of the kind
    };
    // Nothing when the style lists a user dictionary of the word's direction that exists in
    // the user-dictionary folder (core/UserDictionaries.cpp).
    std::optional<MissingUserDictionary> missingUserDictionary(const QString& word, int style) const;
    // Makes the English-to-Japanese user dictionary `fileName` in the user-dictionary folder
    // from the empty one the editor carries (a file of that name already there is kept, never
    // overwritten) and adds it to the style's list in the user's style file, which is made
    // from the installed one when the user has none yet. False when either step failed.
    bool createUserDictionary(int style, const QString& fileName);
    // The question addToUD asks when the style has no user dictionary (the views set it).
    using UserDictionaryQuestion = std::function<void(const QString& word, int style, const MissingUserDictionary&)>;
    void setUserDictionaryQuestion(UserDictionaryQuestion question) { udQuestion_ = std::move(question); }
    // The empty dictionary copied for a new one: the bundle's "EJStationery.eud2" unless set.
    void setUserDictionaryStationery(const QString& path) { stationery_ = path; }
    QString userDictionaryStationery() const;

    // Pending opens; a new document takes (reads and clears) them.
    const std::optional<QString>& cacheFileZeTS() const { return cacheFile_zeTS_; }
    const std::optional<QString>& enterURL() const { return enterURL_; }
    const std::optional<QString>& templatePath() const { return templatePath_; }
    std::optional<QString> takeCacheFileZeTS() { return std::exchange(cacheFile_zeTS_, std::nullopt); }
    std::optional<QString> takeEnterURL() { return std::exchange(enterURL_, std::nullopt); }
    std::optional<QString> takeTemplatePath() { return std::exchange(templatePath_, std::nullopt); }

    // 'misc'/'zeTS': a text file in the framework cache folder named by item 1; a new document
    // translates it.
    void handleAppleEvent_zeTS(const messaging::AppleEvent& event);
    // 'misc'/'zTMA': the template file at the path of item 1 (UTF-8).
    void handleAppleEvent_zeTMA(const messaging::AppleEvent& event);
    // The cache-folder path the event names; nothing without items or without a usable name.
    static std::optional<QString> cacheFileNameAlloc(const messaging::AppleEvent& event);
    // The file name in a 'zeTS' item: Shift-JIS, or UTF-16 when the bytes hold a NUL (a
    // little-endian mark is put in front when none is there). Only its last path component
    // is kept, so a name never reaches outside the cache folder; nothing when that leaves no
    // name or the bytes do not decode.
    static std::optional<QString> decodeCacheFileName(const QByteArray& bytes);

    // The bookmarks menu, read from the browser's bookmarks file; nothing when there is none
    // (the menu stays as it is).
    std::optional<std::vector<ZEBookmark>> makeBookmarkMenu() const;
    static std::optional<std::vector<ZEBookmark>> readBookmarks(const QString& file);
    void bookmarkSelected(const QString& url);

    // Menu actions.
    void actionURLOK(const QString& text);
    void actionOpenTemplate();
    void menuManager();
    void jumpHelp();
    void jumpOrvantide();
    void jumpSupport();

    // Notifications.
    void handlePrefChange();
    void handleAllClose();

    // The fixed demonstration template.
    static QString demonstrationTemplatePath();

signals:
    // The bookmarks were read (the menu is built from them).
    void bookmarksRead(const std::vector<ZEBookmark>& bookmarks);

private:
    void openUntitledDocument();

    Setup setup_;
    std::unique_ptr<ZEPrefController> prefs_;
    ZEDocumentController documents_;
    std::unique_ptr<translate::QKTStyle> qktStyle_;
    std::unique_ptr<bookdict::ZelkoQkedEngine> qkedEngine_;
    bool ownsCommonModule_ = false;
    std::uint32_t documentNumber_ = 0;
    QString cachePath_, ejEnginePath_, jeEnginePath_;
    std::int32_t currentStyleID_ = -1;
    QString userData_;
    std::optional<QString> cacheFile_zeTS_, enterURL_, templatePath_;
    std::unique_ptr<AddUDController> addUD_;
    AddToUserDictionary udController_;
    QString stationery_;
    UserDictionaryQuestion udQuestion_;
};
