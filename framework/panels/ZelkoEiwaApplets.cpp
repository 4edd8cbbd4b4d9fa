// The panel window controller's messages to the suite's other applications.
#include "framework/panels/ZelkoEiwaController.h"

#include "framework/services/FrameworkResources.h"
#include "framework/services/ZelkoCommunication.h"
#include "framework/services/ZelkoPath.h"
#include "platform/messaging/EventPort.h"

#include <QSaveFile>

namespace {
// The event id that asks the editor to translate the file named in the event.
constexpr messaging::FourCC kTranslateTextEvent = messaging::fourCC("zeTS");
}

void ZelkoEiwaController::translateTE(const QByteArray& sjis) {
    const QString name = hesperonLocalizedStringOrKey(QStringLiteral("QKAssistant.txt"));
    // QSaveFile puts the file in place only on commit, so the editor cannot read a half-written
    // text. A failed open, short write or failed commit ends here and no event is sent.
    QSaveFile file(zelkoPathCacheFolderURL() + u'/' + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(sjis) != sjis.size() || !file.commit()) {
        qWarning("TE launch error");
        return;
    }
    const auto editor = zelkoReceiver(QString::fromLatin1(TEAppName), zelkoType());
    if (!editor) return;
    // The event carries just the file's name, not its bytes or folder, so the file must be
    // committed before the event goes out.
    messaging::AppleEvent event{kZelkoEventClass, kTranslateTextEvent, {}, 0};
    event.setParam(messaging::keyDirectObject, messaging::Descriptor::textFromString(name));
    // The event is captured by value because this function has returned by the time a freshly
    // launched editor registers.
    const auto send = [event](pid_t pid) { messaging::sendAppleEvent(pid, event, messaging::SendMode::NoReply); };
    if (const auto running = zelkoRunningApplication(editor->creator)) {
        send(running->pid());
        return;
    }
    if (!zelkoLaunchApplet(editor->applet)) return;  // no editor: nothing happens
    // The editor takes a while to start; it is looked for on the event loop.
    messaging::whenRegistered(editor->creator, kQkcApplicationType, this,
                              [send](std::optional<messaging::RegisteredProcess> launched) {
                                  if (launched) send(launched->pid);
                              });
}
