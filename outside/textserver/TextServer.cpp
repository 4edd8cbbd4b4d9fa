// TextServer: the text server module the translation editor sends its English rows to (see
// TextServerModule.h for the work and framework/protocols/TextServerEvents.h for the
// events). Each request is logged on standard error with the style it runs under.
#include "framework/protocols/TextServerEvents.h"
#include "outside/textserver/TextServerModule.h"

#include "platform/MacJapaneseFolding.h"
#include "platform/appkit/AppInstances.h"
#include "platform/appkit/FacelessShell.h"
#include "platform/messaging/EventPort.h"

#include <QtDebug>

using namespace messaging;

namespace {

void fail(AppleEvent& reply) { reply.setParam(keyErrorNumber, Descriptor::integer(kEventFailed)); }

void answer(AppleEvent& reply, const std::optional<platform::PlistValue>& result) {
    if (!result) return fail(reply);
    const std::string xml = platform::toXmlPlist(*result);
    reply.setParam(keyDirectObject, Descriptor::list({Descriptor::text(QByteArray(xml.data(), qsizetype(xml.size())))}));
}

// A request's text as the engine is given it: Shift-JIS as it came, UTF-8 text folded.
QByteArray engineText(const Descriptor& text) {
    if (text.type() != typeUTF8Text) return text.bytes();
    const QByteArray utf8 = text.bytes();
    return QByteArray::fromStdString(platform::macjapanese::engineBytesFromUtf8(std::string_view(utf8.constData(), std::size_t(utf8.size()))));
}

void logRequest(const textserver::TextServerModule& module, const char* request, const QByteArray& text) {
    qInfo().noquote() << QStringLiteral("TextServer: %1 style %2:").arg(QLatin1String(request)).arg(module.style())
                      << Descriptor::text(text).toString();
}

void install(EventPort& port, textserver::TextServerModule& module) {
    using namespace textserver;
    port.setHandler(kClass, kSetStyle, [&module](const AppleEvent& event, AppleEvent& reply) {
        const Descriptor* path = event.param(kKeyPath);
        const Descriptor* style = event.param(kKeyStyle);
        const std::optional<std::int32_t> index = style ? style->toInteger() : std::nullopt;
        if (!path || !index) return fail(reply);
        module.setStyle(QString::fromUtf8(path->bytes()), *index);
    });
    // The handlers run one after another on the event loop, and each waits for its engine
    // run: the jobs never overlap.
    port.setHandler(kClass, kSplit, [&module](const AppleEvent& event, AppleEvent& reply) {
        const Descriptor* text = event.param(keyDirectObject);
        if (!text) return fail(reply);
        const QByteArray sjis = engineText(*text);
        logRequest(module, "svEE", sjis);
        answer(reply, module.split(sjis));
    });
    port.setHandler(kClass, kTranslate, [&module](const AppleEvent& event, AppleEvent& reply) {
        const Descriptor* text = event.param(keyDirectObject);
        if (!text) return fail(reply);
        const QByteArray sjis = engineText(*text);
        logRequest(module, "svEJ", sjis);
        answer(reply, module.translate(sjis));
    });
    port.setHandler(kClass, kLearn, [&module](const AppleEvent& event, AppleEvent& reply) {
        const Descriptor* request = event.param(keyDirectObject);
        if (!request || !module.learn(request->bytes())) fail(reply);
    });
}

}  // namespace

int main(int argc, char** argv) {
    appkit::FacelessShell shell(argc, argv, QStringLiteral("Splits, translates and learns English text for the translation editor."));
    if (shell.finished()) return shell.exitCode();
    textserver::TextServerModule module(textserver::TextServerModule::settingsFor(shell.bundle().path()));
    if (!module.isReady()) {
        qCritical("TextServer: no private temporary folder");
        return 1;
    }
    install(shell.port(), module);
    // It serves the editors that send it rows: it ends once the last of them has gone, also
    // when that one was killed.
    appkit::LastUserWatch lastUser({});
    lastUser.watchSenders(shell.port());
    return shell.exec();
}
