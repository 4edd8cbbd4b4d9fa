// Small requests between the suite's applications: the sender writes the request file (who
// it is for, who sends it, the text) into the cache folder and tells the receiving
// application with a bare 'misc'/'zSIG' event; the receiver reads the file, acts on it and
// deletes it. The receiver is found by its creator code, or launched from the path registry's
// application paths and sent the event once it has registered (platform/messaging).
//
// One instance per process, in gZelkoCommunication. Main thread.
#pragma once

#include "framework/services/ZelkoApplet.h"
#include "framework/services/QkcTypes.h"

#include "platform/PropertyList.h"

#include <QObject>
#include <QString>

#include <optional>

// Keys of the request file (the first is spelled so in every installation).
inline constexpr const char* KeyNameReciever = "Reciever";
inline constexpr const char* KeyNameSender = "Sender";
inline constexpr const char* KeyNameData = "Data";

// The request file: in the cache folder when the process has a common module; otherwise in
// the private runtime folder (platform::runtimeDirectory()), never in a shared one.
inline constexpr const char* cacheFileName = "ZelkoCommunication.plist";
inline constexpr const char* tmpCacheFileName = "AEZelkoCommunication.plist";

// Receiver codes.
inline constexpr const char* NaviAppName = "ZXzm";  // launcher panel: shows the text
inline constexpr const char* TEAppName = "ZXte";    // translation editor
inline constexpr const char* CVTAppName = "CVT";    // Handkit's converter
inline constexpr const char* WCLAppName = "WCL";    // Handkit's world clock
inline constexpr const char* TMAAppName = "ZXtm";   // translation-memory archive browser
inline constexpr const char* GRAppName = "zGR8";    // translation-memory applet

inline constexpr const char* scriptFielNameZC = "ZelkoCommunicationZC.scpt";
inline constexpr const char* scriptFielNameZM = "ZelkoCommunicationZM.scpt";

// The events of the messaging.
inline constexpr OSType kZelkoEventClass = qkcFourCC("misc");
inline constexpr OSType kZelkoSignalEvent = qkcFourCC("zSIG");
inline constexpr OSType kZelkoWebAddressEvent = qkcFourCC("wURL");
inline constexpr OSType kZelkoBrowserCreator = qkcFourCC("zSB8");

// Where a receiver code goes: the creator code searched and the application launched.
struct ZelkoReceiver {
    OSType creator = 0;
    ZELKO_APPLET applet = ZELKO_APPLET_ZM;
};
std::optional<ZelkoReceiver> zelkoReceiver(const QString& code, ZELKO_TYPE edition);

// The running application with that creator code (type 'APPL'), if any.
std::optional<ProcessSerialNumber> zelkoRunningApplication(OSType creator);
// Starts the applet's application from the path registry's application paths, in front.
bool zelkoLaunchApplet(ZELKO_APPLET applet);

class ZelkoCommunication {
public:
    ZelkoCommunication();
    ~ZelkoCommunication();
    ZelkoCommunication(const ZelkoCommunication&) = delete;
    ZelkoCommunication& operator=(const ZelkoCommunication&) = delete;

    // Sending side; a null text or sender is sent as an empty string.
    void doConvert(const QString& data, const QString& sender);
    void doCitySearch(const QString& data, const QString& sender);
    void doCallNavi(const QString& data, const QString& sender);
    void doCallTMA(const QString& data, const QString& sender);
    void doCallGR(const QString& data, const QString& sender);
    // Writes the request and tells its receiver; nothing is reported. When the receiver has to
    // be launched first, the event follows once it has registered (the caller does not wait);
    // when it never comes, the request file stays.
    void doAE(const platform::PlistValue* request);

    // Receiving side.
    bool loadPlist();
    QString reciever() const;
    QString sender() const;
    QString param(const QString& unused = {}) const;  // the "Data", whatever the argument
    void deletePlist();
    // The text without surrounding white space and line ends, or "NO" when nothing is left.
    static QString checkParam(const QString& text);
    QString getCacheFileName() const;

    const std::optional<platform::PlistValue>& cDic() const { return cDic_; }

private:
    void request(const char* receiver, const QString& data, const QString& sender);
    std::optional<QString> readValue(const char* key) const;

    std::optional<platform::PlistValue> cDic_;
    QObject pending_;  // owns the looks for launched receivers; they end with this object
};

extern ZelkoCommunication* gZelkoCommunication;
