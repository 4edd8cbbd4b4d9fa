// OstrelHelper: answers dictionary look-up events ('misc'/'dsEJ' English, 'misc'/'dsJE'
// Japanese) from the dictionary library in the path registry's dictionary folder. Each event
// names a result file in the cache folder ('file'), the field filter ('mode'), the key
// ('qury', Shift-JIS) and the font size ('size'); the result is written there with its style
// sidecar. The reply's direct object: 1 found, 0 nothing found, -2 a request without a key or
// with a file name that is no plain name, -3 the library cannot answer. Registers under the
// creator 'ZXds'; quits after a minute without events.
//
// The path plist is the general edition's unless ORVANTIDE_PATH_PLIST names another (without
// ".plist").
#include "framework/ejdict/TarselDictionaryManager.h"
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoPath.h"

#include "platform/messaging/EventPort.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    zelkoPathInitialize();
    const char* plist = std::getenv("ORVANTIDE_PATH_PLIST");
    zelkoPathLoadDictAndHelper(QString::fromUtf8(plist ? plist : kZelkoGeneralPathPlist));
    QString folder = zelkoPathOstrelDicFolderURL();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    const QString cache = zelkoPathCacheFolderURL();

    ejdict::TarselDictionaryManager manager;
    const bool ready = manager.InitializeDictionaries(folder.toStdString(), "", "", nullptr);

    using namespace messaging;
    EventPort port(fourCC("ZXds"), typeApplication, QStringLiteral("OstrelHelper"));
    if (!port.isOpen()) return 1;
    QTimer idle;
    idle.setSingleShot(true);
    QObject::connect(&idle, &QTimer::timeout, &app, &QCoreApplication::quit);
    idle.start(60000);

    auto lookup = [&](bool english) {
        return [&, english](const AppleEvent& event, AppleEvent& reply) {
            idle.start(60000);
            auto answer = [&](std::int32_t v) { reply.setParam(keyDirectObject, Descriptor::integer(v)); };
            const Descriptor* file = event.param(fourCC("file"));
            const Descriptor* key = event.param(fourCC("qury"));
            if (!file || !key || key->bytes().isEmpty() || file->bytes().isEmpty() || file->bytes().contains('/')) {
                answer(-2);
                return;
            }
            if (!ready) {
                answer(-3);
                return;
            }
            const Descriptor* sizeParam = event.param(fourCC("size"));
            const Descriptor* modeParam = event.param(fourCC("mode"));
            int size = sizeParam && sizeParam->toInteger() ? *sizeParam->toInteger() : 12;
            auto mode = static_cast<unsigned char>(modeParam && modeParam->toInteger() ? *modeParam->toInteger() : 0);
            manager.SetFontAttribute("Osaka", static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(size),
                                     static_cast<std::uint32_t>(size + size / 3));
            std::string text, k(key->bytes().constData(), static_cast<std::size_t>(key->bytes().size()));
            bool found = english ? manager.GetImiE2(k, mode, text) : manager.GetImiJ2(k, mode, text);
            std::string path = (cache + QLatin1Char('/') + ZelkoCommonModule::sjisDataToNSString(file->bytes())).toStdString();
            ejdict::FSSpec spec{};
            if (path.size() > ejdict::kMaxFullPath) {
                answer(-2);
                return;
            }
            std::memcpy(spec.path, path.c_str(), path.size() + 1);
            manager.OutputResultFile(&spec, found ? manager.result() : std::string());
            answer(found ? 1 : 0);
        };
    };
    port.setHandler(fourCC("misc"), fourCC("dsEJ"), lookup(true));
    port.setHandler(fourCC("misc"), fourCC("dsJE"), lookup(false));
    return app.exec();
}
