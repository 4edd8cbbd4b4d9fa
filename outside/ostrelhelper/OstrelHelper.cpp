// OstrelHelper: answers dictionary look-up events ('misc'/'dsEJ' English, 'misc'/'dsJE'
// Japanese) from the dictionary library in the path registry's dictionary folder. Each event
// names a result file in the cache folder ('file'), the field filter ('mode'), the key
// ('qury', Shift-JIS) and the font size ('size'); the result is written there with its style
// sidecar. Replies: 1 found, 0 nothing found, -2 a request without a key or file name, -3 the
// library cannot answer. Quits after a minute without events.
//
// The path plist is the general edition's unless ORVANTIDE_PATH_PLIST names another (without
// ".plist").
#include "framework/ejdict/TarselDictionaryManager.h"
#include "framework/ejdict/module/LookupEvents.h"
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoPath.h"

#include <cstdlib>
#include <cstring>

int main() {
    zelkoPathInitialize();
    const char* plist = std::getenv("ORVANTIDE_PATH_PLIST");
    zelkoPathLoadDictAndHelper(QString::fromUtf8(plist ? plist : kZelkoGeneralPathPlist));
    QString folder = zelkoPathOstrelDicFolderURL();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    const QString cache = zelkoPathCacheFolderURL();

    ejdict::TarselDictionaryManager manager;
    const bool ready = manager.InitializeDictionaries(folder.toStdString(), "", "", nullptr);
    ejdict::LookupEventListener listener;
    if (!listener.listen()) return 1;
    for (;;) {
        ejdict::LookupEvent event;
        int connection = listener.next(event, 60000);
        if (connection == -2) break;  // idle for a minute
        if (connection < 0) continue;
        auto file = event.text(qkcFourCC("file"));
        auto key = event.text(qkcFourCC("qury"));
        const bool english = event.eventId == qkcFourCC("dsEJ");
        if (event.eventClass != qkcFourCC("misc") || (!english && event.eventId != qkcFourCC("dsJE")) || !file ||
            !key || key->empty() || file->empty() || file->find('/') != std::string::npos) {
            ejdict::LookupEventListener::reply(connection, -2);
            continue;
        }
        if (!ready) {
            ejdict::LookupEventListener::reply(connection, -3);
            continue;
        }
        int size = event.longValue(qkcFourCC("size")).value_or(12);
        auto mode = static_cast<unsigned char>(event.longValue(qkcFourCC("mode")).value_or(0));
        manager.SetFontAttribute("Osaka", static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(size),
                                 static_cast<std::uint32_t>(size + size / 3));
        std::string text;
        bool found = english ? manager.GetImiE2(*key, mode, text) : manager.GetImiJ2(*key, mode, text);
        ejdict::FSSpec spec{};
        std::string path = (cache + QLatin1Char('/') + ZelkoCommonModule::sjisToNSString(file->c_str())).toStdString();
        if (path.size() > ejdict::kMaxFullPath) {
            ejdict::LookupEventListener::reply(connection, -2);
            continue;
        }
        std::memcpy(spec.path, path.c_str(), path.size() + 1);
        manager.OutputResultFile(&spec, found ? manager.result() : std::string());
        ejdict::LookupEventListener::reply(connection, found ? 1 : 0);
    }
    return 0;
}
