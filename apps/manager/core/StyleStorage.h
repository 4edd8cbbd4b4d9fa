// The suite's style plist as the manager keeps it: loaded once at start from the user's file
// (or the installed seed), brought up to date (publisher dictionaries, Japanese-to-English
// option defaults, the former common user dictionary), written whole after every change and
// uploaded to the translation service when the maker's site answers; newer styles downloaded
// from the service, with the local Japanese-to-English user dictionaries brought in line with
// the service's list; and the creation and deletion of those dictionaries forwarded to it.
//
// Other parts of the manager (the style pane, the dictionary selections, export and import)
// work on the plist only through this class: getStyleAtIndex(), getAllStyle(), setStyle(),
// getSelection(), setSelection() and writeZelkoStylePlist().
#pragma once

#include "apps/manager/core/ManagerResources.h"

#include "platform/PlistMerge.h"
#include "platform/PropertyList.h"

#include <QFileSystemWatcher>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace appkit {
class AppDefaults;
}

namespace manager {

// Defaults keys of the storage.
inline constexpr const char* kLastUpdate = "LastUpdate";
inline constexpr const char* kPelmark1stE = "Pelmark1stE";
inline constexpr const char* kPelmark1stJ = "Pelmark1stJ";
inline constexpr const char* kTavrun1stE = "Tavrun1stE";
inline constexpr const char* kTavrun1stJ = "Tavrun1stJ";

// Where a local Japanese-to-English user dictionary goes when the service no longer lists it:
// a folder of this name beside it.
inline constexpr const char* kRemovedFolderName = "Removed";

// The files the storage works with.
struct StyleFiles {
    QString userPlist;      // the user's style plist, written after every change
    QString seedPlist;      // the installed seed, read when the user's plist is missing
    QString userDicFolder;  // the local user dictionaries
    QString jeStationery;   // the empty Japanese-to-English user dictionary
    // The folders of the style's other lists: technical dictionaries of each direction and
    // user translation memories.
    QString techEJFolder, techJEFolder, userTmaFolder;

    // The installation's: ~/Library/Preferences/Orvantide/<style file name>.plist, the seed of
    // that name in the edition's Application Support folder, the path registry's folders and the
    // bundle's "JEStationery.jud2".
    static StyleFiles ofInstallation(const ManagerResources& resources);
};

// The translation service as the storage uses it.
class StyleService {
public:
    virtual ~StyleService() = default;
    // Whether the maker's site answers.
    virtual bool checkConnection() = 0;
    // Whether the service holds styles for the account (no answer: false).
    virtual bool checkStyle() = 0;
    // The service's styles and dictionary list when they are newer than `localUpdate`, which
    // then becomes the service's time.
    virtual bool requestStyle(platform::PlistArray& styles, platform::PlistArray& serverUD,
                              std::string& localUpdate) = 0;
    // Uploads; `updateString` receives the time of sending. True when the service stored them.
    virtual bool sendRegistStyle(const platform::PlistArray& styles, const platform::PlistArray& serverUD,
                                 std::string& updateString) = 0;
    // The service's answer ("**(" in it on an error); nothing without an answer.
    virtual std::optional<std::string> createUsrDic(const QString& name) = 0;
    virtual std::optional<std::string> deleteUsrDic(const QString& name) = 0;
};

// The real service, through the translation client, with the installation's account.
std::unique_ptr<StyleService> makeTranslationStyleService();

// Publisher dictionaries added to the "TD" lists: the fragments that recognise the
// general-medicine, clinical-department and publisher entries, and the names to insert.
struct PublisherInsertion {
    QString generalFragment;   // "IgakuSougou"
    QString clinicalFragment;  // "Shinryouka"
    QString publisherFragment; // "Pelmark" or "Tavrun"
    QString name;              // inserted after the last clinical-department entry
    QString abbrevName;        // appended at the end; empty for none
};
// Every style's `side` ("EJ" or "JE") "TD" list that holds the general-medicine dictionary but
// not the publisher's gets the names. True when a list changed.
bool insertPublisherDictionary(platform::PlistArray& styles, const char* side, const PublisherInsertion& insertion);

// In every style's "JE" "UD" list, an entry that is no ".jud2" becomes `commonUD2` when it
// contains `formerCommonUD` (letter case ignored) and goes otherwise.
void migrateCommonUserDictionary(platform::PlistArray& styles, const QString& formerCommonUD,
                                 const QString& commonUD2);

// What bringing the folder in line with the service's list did.
struct MirrorReport {
    QStringList kept;     // listed and present
    QStringList created;  // listed, made from the template
    QStringList moved;    // not listed, moved into "Removed"
    QStringList failed;   // could not be made or moved
};
// Makes the ".jud2" files of `folder` the ones `relation` names by their local names (letter
// case ignored): a missing one is made from the template with type 'ZRju'; one the list lacks
// is moved into the folder "Removed" beside it under a name that replaces nothing. Names
// that are no plain ".jud2" file name are skipped.
MirrorReport mirrorUserDictionaries(const QString& folder, const platform::PlistArray& relation,
                                    const QString& stationery);

class StyleStorage {
public:
    StyleStorage(appkit::AppDefaults& defaults, ManagerResources resources, StyleFiles files,
                 std::unique_ptr<StyleService> service);
    ~StyleStorage();

    enum class LoadResult { FromUser, FromSeed, Failed };
    // Loads the plist (once, at start); Failed when neither the user's file nor the seed can
    // be read or the user's folder cannot be made. A user's file that is there but cannot be
    // read is kept beside it under a new name (damagedCopy()) before the seed takes its place;
    // when it cannot be moved, the load fails and the file stays as it is.
    LoadResult loadUserInfor();
    // Where the last load kept the user's damaged file; empty when it found none.
    const QString& damagedCopy() const { return damagedCopy_; }

    // Stores "Server", writes the user's plist atomically, and, when not loading, has the
    // styles uploaded when the site answers. A file that someone else wrote since it was read
    // here (another run of the manager, the translation editor adding a dictionary to a style)
    // is read again and merged first: their changes stay beside this one, and
    // stylesMergedFromFile runs afterwards so that the window shows them. The upload runs off the main thread, so that the
    // window never waits on the network; an upload that a newer one has overtaken is skipped.
    // False when the file could not be written.
    bool writeZelkoStylePlist();

    enum class SyncResult { Registered, Unchanged, Downloaded };
    // Registers the local styles when the service has none, else downloads newer ones and
    // mirrors the service's dictionaries; after Downloaded the caller shows the new styles.
    // Runs on the caller's thread (at start), after what was handed to the service before.
    SyncResult sendPlist();
    // A new or deleted Japanese-to-English user dictionary, by its service name; told to the
    // service off the main thread, like the uploads and in order with them.
    void udCreate(const QString& serviceName);
    void udDelete(const QString& serviceName);
    // Waits until everything handed to the service so far has been done and its answers are
    // in (the last-update time stored). The end of the storage does the same.
    void waitForService();

    // While set, writes are not uploaded.
    bool awakeFlag() const { return awakeFlag_; }
    void setAwakeFlag(bool on) { awakeFlag_ = on; }

    const platform::PlistValue& zelkoStyle() const { return zelkoStyle_; }
    // The style at a position; null when "Style" is missing or the position is past its end.
    const platform::PlistValue* getStyleAtIndex(std::size_t position) const;
    // "Style"; null when missing or empty.
    const platform::PlistArray* getAllStyle() const;
    // Replaces the style at the position and writes. False for a position past the end.
    bool setStyle(std::size_t position, const platform::PlistValue& style);
    // Replaces every style at once (import of a whole list, a download) without writing.
    void replaceAllStyles(platform::PlistArray styles);
    // "Selection"; null when missing.
    const platform::PlistDict* getSelection() const;
    // "Selection"[key] = position, and writes. Nothing when "Selection" is missing.
    bool setSelection(const QString& key, int position);
    // "Selection"[key]; 0 when missing.
    int selectedPosition(const QString& key) const;

    // Whether a style is a separator line of the style menu.
    bool isSeparator(const platform::PlistValue& style) const;

    const StyleFiles& files() const { return files_; }
    StyleService& service() { return *service_; }

    // Called (from the event loop) when changes that another writer made to the file have been
    // merged in: at a write, or as soon as the file changes under a running manager, so that
    // what the window shows is never older than the file for long.
    std::function<void()> stylesMergedFromFile;
    // Reads the file again when someone else wrote it since it was read or written here, and
    // merges their changes in. True when that changed the styles held here.
    bool mergeFromFile();

private:
    class ServiceQueue;
    void storeLastUpdate(const std::string& time);

    appkit::AppDefaults& defaults_;
    ManagerResources resources_;
    StyleFiles files_;
    std::unique_ptr<StyleService> service_;
    platform::PlistValue zelkoStyle_;
    // The user's file as last read or written here, and which version of it that was.
    platform::PlistValue filePlist_;
    platform::FileIdentity fileIdentity_;
    std::unique_ptr<QFileSystemWatcher> watcher_;
    void watchFile();
    void announceMerge();
    bool awakeFlag_ = true;
    QString damagedCopy_;
    std::unique_ptr<ServiceQueue> queue_;
    // The newest upload handed to the queue; an older one still waiting there is skipped.
    std::shared_ptr<std::atomic<unsigned>> latestUpload_;
};

// Moves a file that cannot be read to "<name> (damaged).<ext>" beside it, or "<name>
// (damaged 2).<ext>" and so on: a name that replaces nothing. Answers the new path, empty
// when the file could not be moved.
QString keepDamagedFile(const QString& path);

}  // namespace manager
