/*
 * Opens the dictionary library on a result file in the cache folder and runs look-ups directly or
 * through a separate server process. load() creates the manager that simpleLookup() needs, so it
 * has to come first. tarselLookup() is static and uses no instance: it finds or launches the
 * server, sends the key and settings as an event, and turns the integer answer into a path or a
 * null string.
 */
#include "framework/ejdict/module/TarselModule.h"

#include "framework/services/QkcFiles.h"
#include "framework/services/QkcProcess.h"
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoPath.h"

#include <QFile>

#include "platform/messaging/EventPort.h"

#include <cmath>
#include <climits>

TarselModule* gTarselModule = nullptr;

// Metrics need the platform's font system, which lives with the windows (installPanelViews()
// puts it here); without it, the usual proportions of a Japanese font stand in.
std::function<void(const QString&, int, double&, double&)> TarselModule::fontMetrics =
    [](const QString&, int size, double& ascender, double& descender) {
        ascender = size * 0.88;
        descender = -size * 0.12;
    };

TarselModule::~TarselModule() = default;

bool TarselModule::load(const QString& cacheName) {
    QString folder;
    try {
        folder = zelkoPathOstrelDicFolderURL();
    } catch (...) {
        return false;
    }
    if (folder.isEmpty()) return false;
    QByteArray path = folder.toUtf8();
    // The limit is tested before the slash is added, so the longest folder path handed on is 255
    // bytes. A longer one leaves the manager uncreated.
    if (path.size() < 255) {
        if (!path.endsWith('/')) path += '/';
        tarselCachePath_ = zelkoPathCacheFolderURL() + QLatin1Char('/') + cacheName;
        // The old file is removed and an empty one made, so text from an earlier session cannot
        // pass for a new result.
        QFile::remove(tarselCachePath_);
        QFile file(tarselCachePath_);
        bool made = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.close();
        QkcFileSpec spec;
        if (made && qkcCFStringToFSSpec(tarselCachePath_, spec)) {
            ejdict::FSSpec result{};
            std::string full = spec.path().string();
            if (full.size() <= ejdict::kMaxFullPath) {
                std::memcpy(result.path, full.c_str(), full.size() + 1);
                tarselDictionaryManager_ = std::make_unique<ejdict::TarselDictionaryManager>();
                tarselDictionaryManager_->InitializeDictionaries(path.toStdString(), "", "", &result);
            }
        }
    }
    if (!tarselDictionaryManager_) qWarning("Initialize Error:Ostrel Dictionary.");
    return tarselDictionaryManager_ != nullptr;
}

bool TarselModule::simpleLookup(const QByteArray& key, std::uint8_t mode, bool english, int fontSize) {
    if (!tarselDictionaryManager_) return false;
    double ascender = 0, descender = 0;
    fontMetrics(QStringLiteral("Osaka"), fontSize, ascender, descender);
    // Both values are cut toward zero and added as signed numbers before the cast. With the
    // default metrics at size 14, 12.32 becomes 12 and -1.68 becomes -1, so the last argument is
    // 11.
    auto a = static_cast<std::uint32_t>(std::trunc(ascender));
    auto d = static_cast<std::int32_t>(std::trunc(descender));
    tarselDictionaryManager_->SetFontAttribute("Osaka", static_cast<std::uint32_t>(fontSize), a,
                                               static_cast<std::uint32_t>(static_cast<std::int32_t>(a) + d));
    // Filled by the call but not passed on; the caller gets only success or failure and reads the
    // text from the file at cachePath().
    std::string text;
    std::string k(key.constData(), static_cast<std::size_t>(key.size()));
    return english ? tarselDictionaryManager_->GetImiE2(k, mode, text) : tarselDictionaryManager_->GetImiJ2(k, mode, text);
}

QString TarselModule::tarselLookup(const QByteArray& key, int mode, bool english, int fontSize, const QString& cacheName) {
    // Gives each failure one logged number and the null string: 2 when the server cannot be
    // started or does not register, 4 when the exchange fails, 5 when the file name cannot be
    // converted or the reply holds no integer.
    auto fail = [](int error) {
        qWarning("Lookup error:%d", error);
        return QString();
    };
    using namespace messaging;
    const FourCC creator = fourCC("ZXds");
    auto server = ProcessRegistry::find(creator, typeApplication);
    if (!server) {
        ProcessSerialNumber psn;
        if (ZelkoCommonModule::launchedApplication(zelkoPathHelperOstrelDictionary(), psn, true) != 1) return fail(2);
        // Running is not yet answering: the server opens its event port right after start.
        server = waitForRegistration(creator, typeApplication, LaunchPolling{std::chrono::milliseconds(100), 100});
        if (!server) return fail(2);
    }
    AppleEvent event;
    event.eventClass = fourCC("misc");
    event.eventID = fourCC(english ? "dsEJ" : "dsJE");
    char name[1024];
    if (ZelkoCommonModule::getSjisFromNSString(cacheName, name, sizeof name)) return fail(5);
    event.setParam(fourCC("file"), Descriptor::text(QByteArray(name)));
    event.setParam(fourCC("mode"), Descriptor::integer(mode));
    event.setParam(fourCC("qury"), Descriptor::text(key));
    event.setParam(fourCC("size"), Descriptor::integer(fontSize));
    AppleEvent reply;
    // The exchange waits for the server as long as it takes.
    if (sendAppleEvent(server->pid, event, SendMode::WaitReply, INT_MAX, &reply) != kNoErr) return fail(4);
    const Descriptor* value = reply.param(keyDirectObject);
    std::optional<std::int32_t> answer = value ? value->toInteger() : std::nullopt;
    if (!answer) return fail(5);
    // Adding 5 turns -5 to 0 into the indexes 0 to 5, so -4 picks entry 1 and logs 4, while -3, -2
    // and -1 all log 3. The range test keeps the index inside the table; a positive answer goes on
    // to the path.
    if (*answer >= -5 && *answer <= 0) {
        static const int errors[] = {5, 4, 3, 3, 3, 1};  // -5 .. 0
        return fail(errors[*answer + 5]);
    }
    // The server was sent the bare file name, so this path is right only while both processes use
    // the same cache folder.
    return zelkoPathCacheFolderURL() + QLatin1Char('/') + cacheName;
}
