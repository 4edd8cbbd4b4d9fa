// UserDictionaryEJ: the user English-to-Japanese dictionary module the dictionary editor
// launches and talks to (see UDModule.h for what it stores and how).
#include "outside/udmodule/UDModule.h"

#include "framework/protocols/EJModuleEvents.h"
#include "platform/appkit/AppInstances.h"
#include "platform/appkit/FacelessShell.h"
#include "platform/messaging/EventPort.h"

using namespace messaging;
using namespace vizuzuruz::ejevents;

namespace {

// Marks the reply as failed by its error number alone. It returns void, so a handler can leave
// with "return fail(reply)".
void fail(AppleEvent& reply, int code = kEventFailed) { reply.setParam(keyErrorNumber, Descriptor::integer(code)); }

// A missing parameter and one that does not convert to an integer both come back empty, so
// handlers need a single test for the two.
std::optional<std::int32_t> integerParam(const AppleEvent& event, FourCC key) {
    const Descriptor* d = event.param(key);
    return d ? d->toInteger() : std::nullopt;
}

// The handlers hold the module by reference, so it must stay alive for as long as the port
// delivers events. A handler that succeeds sets no error number.
void install(EventPort& port, udmodule::UDModule& module) {
    port.setHandler(kClass, kOpen, [&module](const AppleEvent& event, AppleEvent& reply) {
        const Descriptor* path = event.param(kKeyShor);
        if (!path || !module.open(path->bytes().toStdString())) fail(reply);
    });
    port.setHandler(kClass, kCount, [&module](const AppleEvent&, AppleEvent& reply) {
        if (!module.isOpen()) return fail(reply);
        reply.setParam(keyDirectObject, Descriptor::integer(module.count()));
    });
    port.setHandler(kClass, kRead, [&module](const AppleEvent& event, AppleEvent& reply) {
        const auto index = integerParam(event, keyDirectObject);
        // A missing index takes the same way out as one past the end: both leave the entry empty
        // and the reply failed.
        const auto entry = index ? module.read(*index) : std::nullopt;
        if (!entry) return fail(reply);
        // The sender gets a list of two, the code first and the record's bytes second.
        reply.setParam(keyDirectObject, Descriptor::list({shortValue(std::int16_t(entry->first)), anyValue(entry->second)}));
    });
    port.setHandler(kClass, kWrite, [&module](const AppleEvent& event, AppleEvent& reply) {
        const auto loc = integerParam(event, kKeyLoc), code = integerParam(event, kKeyPos);
        const Descriptor* data = event.param(kKeyData);
        // These tests ask whether the parameters came, not what they hold: loc 0 (the first entry)
        // and loc -1 (add a new one) both pass.
        if (!loc || !code || !data) return fail(reply);
        const int written = module.write(*loc, *code, data->bytes());
        // Only this refusal becomes an error number. The other negative codes travel as the direct
        // object below, so a sender has to look at both.
        if (written == udmodule::UDModule::kReplaced) return fail(reply, kErrDictionaryReplaced);
        reply.setParam(keyDirectObject, shortValue(std::int16_t(written)));
    });
    port.setHandler(kClass, kDelete, [&module](const AppleEvent& event, AppleEvent& reply) {
        const auto loc = integerParam(event, kKeyLoc);
        if (!loc) return fail(reply);
        const int removed = module.remove(*loc);
        if (removed == udmodule::UDModule::kReplaced) return fail(reply, kErrDictionaryReplaced);
        reply.setParam(keyDirectObject, shortValue(std::int16_t(removed)));
    });
    // Both events share one handler body. The id is captured by value because the loop variable is
    // gone by the time an event arrives.
    for (FourCC id : {kVerbPast, kAdjBase}) {
        port.setHandler(kClass, id, [&module, id](const AppleEvent& event, AppleEvent& reply) {
            const Descriptor* text = event.param(kKeyShor);
            if (!text) return fail(reply);
            // Candidates are answered without asking for an open dictionary, unlike the count
            // above.
            const auto [n, block] = module.candidates(id == kVerbPast, text->bytes().toStdString());
            reply.setParam(keyDirectObject, Descriptor::list({Descriptor::integer(n), anyValue(block)}));
        });
    }
}

}  // namespace

int main(int argc, char** argv) {
    appkit::FacelessShell shell(argc, argv, QStringLiteral("Keeps the user English-to-Japanese dictionaries for the dictionary editor."));
    if (shell.finished()) return shell.exitCode();
    const appkit::AppBundle& bundle = shell.bundle();
    // The texts are matched to the fields of Texts by position, so their order here must follow
    // the struct's.
    udmodule::UDModule module({bundle.localizedString(QStringLiteral("JidouSuitei")),
                               bundle.localizedString(QStringLiteral("FuseiGobi")),
                               bundle.localizedString(QStringLiteral("EUsageAdverbial"))});
    // The handlers go in before exec starts serving events.
    install(shell.port(), module);
    // The module serves the dictionary editor (either edition's) and whoever else sends it
    // entries: it ends with the last of them.
    appkit::LastUserWatch lastUser({fourCC("mUD8"), fourCC("zUD8")});
    lastUser.watchSenders(shell.port());
    return shell.exec();
}
