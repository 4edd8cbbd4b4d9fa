/*
 * Turns events from other programs into calls on the launcher's controller. Installing registers a
 * handler on the port for each event id. The handlers take their text from the event itself, from
 * a file in the cache folder or from the shared gZelkoCommunication object, and pass it to lookup,
 * the assistant, the Services entry or URL handling. They hold a reference to the controller, so
 * they must be removed before it is destroyed.
 */
#include "apps/launcher/LauncherEvents.h"

#include "apps/launcher/core/ZMAppController.h"

#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoCommunication.h"
#include "framework/services/ZelkoPath.h"
#include "platform/messaging/EventPort.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

using messaging::AppleEvent;
using messaging::fourCC;

namespace {

constexpr messaging::FourCC kMisc = fourCC("misc");
constexpr messaging::FourCC kLookupText = fourCC("zmME");
constexpr messaging::FourCC kLookupFile = fourCC("zmFI");
constexpr messaging::FourCC kNavigation = fourCC("zmNV");
constexpr messaging::FourCC kSignal = fourCC("zSIG");
// Serves as both class and id, so this event is registered and removed apart from the 'misc' ones.
constexpr messaging::FourCC kURLEvent = fourCC("GURL");
constexpr messaging::FourCC kService = fourCC("zmSV");

// Falls back to the first entry of the parameter list when the sender set no direct object. The
// pointer leads into the event, so it must not be kept after the event is gone.
const messaging::Descriptor* firstParameter(const AppleEvent& event) {
    if (const auto* direct = event.param(messaging::keyDirectObject)) return direct;
    return event.params.empty() ? nullptr : &event.params.begin()->second;
}

// A file name is Shift-JIS unless it holds a zero byte; then it is UTF-16, little-endian
// unless it starts with a byte-order mark.
QString fileName(const QByteArray& data) {
    if (data.size() < 2 || !data.contains('\0')) return ZelkoCommonModule::sjisDataToNSString(data);
    QByteArray bytes = data;
    if (static_cast<unsigned char>(bytes[0]) != 0xFF && static_cast<unsigned char>(bytes[1]) != 0xFE)
        bytes.prepend("\xFF\xFE", 2);
    QStringDecoder decoder(QStringDecoder::Utf16);
    return decoder.decode(bytes);
}

}  // namespace

AppleEvent launcherURLEvent(const QString& url) {
    AppleEvent event{kURLEvent, kURLEvent, {}};
    event.setParam(messaging::keyDirectObject, messaging::Descriptor::utf8(url));
    return event;
}

AppleEvent launcherServiceEvent(const QString& text) {
    AppleEvent event{kMisc, kService, {}};
    event.setParam(messaging::keyDirectObject, messaging::Descriptor::utf8(text));
    return event;
}

// A null string means the event has no parameter at all, which callers can tell from a parameter
// with empty text.
QString launcherEventText(const AppleEvent& event) {
    const messaging::Descriptor* value = firstParameter(event);
    if (!value) return {};
    if (value->type() == messaging::typeText) return ZelkoCommonModule::sjisDataToNSString(value->bytes());
    return value->toString();
}

void installLauncherEvents(messaging::EventPort& port, ZMAppController& controller, ZMAssistantText assistant) {
    // Filled in before the handlers are made, because 'zmNV' and 'zSIG' each capture their own
    // copy.
    if (!assistant) assistant = [&controller](const QString& text) { controller.showAssistantWithText(text); };
    port.setHandler(kMisc, kLookupText, [&controller](const AppleEvent& event, AppleEvent&) {
        const QString text = launcherEventText(event);
        // Tests for null, not for empty: an empty text still reaches the controller.
        if (!text.isNull()) controller.doLookupOrTranslate(text);
    });
    port.setHandler(kMisc, kLookupFile, [&controller](const AppleEvent& event, AppleEvent&) {
        const messaging::Descriptor* value = firstParameter(event);
        if (!value || value->bytes().isEmpty()) return;
        const QString name = fileName(value->bytes());
        // A name, not a path: nothing outside the cache folder is read.
        if (name.isEmpty() || name.contains(u'/') || name == QLatin1String("..")) return;
        QFile file(zelkoPathCacheFolderURL() + u'/' + name);
        if (!file.open(QIODevice::ReadOnly)) return;
        QByteArray bytes = file.readAll();
        // The content is trimmed as bytes and then read as Shift-JIS, even when the file's name
        // came as UTF-16.
        ZelkoCommonModule::trimHeadTail(bytes);
        controller.doLookupOrTranslate(ZelkoCommonModule::sjisDataToNSString(bytes));
    });
    port.setHandler(kMisc, kNavigation, [assistant](const AppleEvent& event, AppleEvent&) {
        const QString text = launcherEventText(event);
        if (assistant) assistant(text);
    });
    // This event is a mere signal: its parameters are ignored and the text comes from the plist
    // that gZelkoCommunication loads.
    port.setHandler(kMisc, kSignal, [assistant](const AppleEvent&, AppleEvent&) {
        if (!gZelkoCommunication) return;
        if (gZelkoCommunication->loadPlist()) {
            const QString data = gZelkoCommunication->param();
            if (!data.isNull() && assistant) assistant(data);
        }
        // Done even when loading failed or gave no text, so that the next signal does not meet the
        // same plist again.
        gZelkoCommunication->deletePlist();
    });
    port.setHandler(kMisc, kService, [&controller](const AppleEvent& event, AppleEvent&) {
        const QString text = launcherEventText(event);
        // Empty text is passed as a null string, so the controller sees one form of "no text". An
        // error goes to the log, not into the reply.
        const QString error = controller.orvantideMenu(true, text.isEmpty() ? QString() : text);
        if (!error.isEmpty()) qWarning("OrvantideMenu: %s", qPrintable(error));
    });
    port.setHandler(kURLEvent, kURLEvent, [&controller](const AppleEvent& event, AppleEvent&) {
        // Reads the direct object alone, without the fallback to another parameter that the text
        // events have.
        const messaging::Descriptor* value = event.param(messaging::keyDirectObject);
        if (value) controller.handleURLEvent(value->toString());
    });
}

void removeLauncherEvents(messaging::EventPort& port) {
    // Must name the same ids that installLauncherEvents registers; a handler left behind would
    // still refer to the controller.
    for (const auto id : {kLookupText, kLookupFile, kNavigation, kSignal, kService}) port.removeHandler(kMisc, id);
    port.removeHandler(kURLEvent, kURLEvent);
}
