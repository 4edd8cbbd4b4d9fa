/*
 * Holds the assistant's tree of entries and its current text, and sends that text to the service
 * whose code the chosen entry carries. loadAppList() fills the tree, nodesOfColumn() hands its
 * nodes to a column browser, and a double click leads through launchApp() to the launcher, the
 * translation panels or an applet. Dropped text takes a detour through the notification center and
 * arrives in setString(). The outside_ functions set in the constructor stand between launchApp()
 * and other processes, and each is tested for being set before it is called. Views learn of
 * changes by signals.
 */
#include "apps/launcher/core/ZMUAssistantController.h"

#include "apps/launcher/core/LauncherText.h"
#include "apps/launcher/core/ZMAppController.h"
#include "apps/launcher/core/ZMNames.h"

#include "framework/panels/PanelEvents.h"
#include "framework/panels/ZelkoEiwaController.h"
#include "framework/services/ZelkoApplet.h"
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoPath.h"
#include "framework/services/ZelkoCommunication.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "platform/MacJapanese.h"
#include "platform/appkit/AppDefaults.h"

#include <QDebug>
#include <QFileInfo>

using messaging::AppleEvent;
using messaging::Descriptor;

namespace {

using launcher_text::toShiftJIS;

constexpr const char* kUAFrameKey = "ZMPrefUAFrameKey";
constexpr const char* kUATransparencyKey = "ZMPrefUATransparencyKey";

QString str(const platform::PlistValue& item, const char* key) {
    const auto value = item.stringAt(key);
    return value ? QString::fromStdString(*value) : QString();
}

// False when the applet cannot be started; an applet started but not yet seen is not sent to.
bool sendToBrowserApplet(const messaging::AppleEvent& event) {
    ProcessSerialNumber psn;
    if (ZelkoCommonModule::launchedApplication(zelkoPathGetAppleyPath(ZELKO_APPLET_SB), psn, true) == -1) return false;
    if (psn.pid() > 0) panelevents::sendToLaunched(psn.pid(), event);
    return true;
}

}  // namespace

// Groups are filled recursively and get the code -1, as does an entry without a "Tag"; launchApp()
// ignores negative codes, so double-clicking either does nothing.
void HCNode::setAppItem(const platform::PlistArray& items) {
    for (const platform::PlistValue& item : items) {
        if (!item.isDict()) continue;
        if (str(item, "Type") == QLatin1String("Group")) {
            auto group = std::make_unique<HCNode>(this, str(item, "Title"), str(item, "Type"), str(item, "Detail"), -1);
            if (const platform::PlistArray* inner = item.arrayAt("AppItem")) group->setAppItem(*inner);
            // Only the pointer moves, not the node, so the `this` already given to the inner nodes
            // stays valid.
            child_.push_back(std::move(group));
        } else {
            const int code = static_cast<int>(item.integerAt("Tag").value_or(-1));
            child_.push_back(std::make_unique<HCNode>(this, str(item, "Title"), str(item, "Type"), str(item, "Detail"), code));
        }
    }
}

ZMUAssistantController::ZMUAssistantController(ZMAppController& launcher, appkit::AppDefaults& defaults, QObject* parent)
    : QObject(parent), launcher_(launcher), defaults_(defaults),
      root_(std::make_unique<HCNode>(nullptr, QString(), QString(), QString(), -1)) {
    ZelkoNotificationCenter::defaultCenter().addObserver(
        this, QString::fromLatin1(ZMUAssistantDropNotification),
        [this](const ZelkoNotification& note) { setString(note.object.toString()); });
    // Codes 0 and 1: the web-browser applet, started when it does not run, opens the address
    // or the file.
    outside_.openURL = [](const QByteArray& sjisText) {
        AppleEvent event{panelevents::kSuiteClass, messaging::fourCC("tURL"), {}};
        event.setParam(messaging::keyDirectObject, Descriptor::raw(messaging::fourCC("furl"), sjisText));
        return sendToBrowserApplet(event);
    };
    outside_.openFile = [](const QString& path) {
        AppleEvent event{messaging::fourCC("aevt"), messaging::fourCC("odoc"), {}};
        event.setParam(messaging::keyDirectObject, Descriptor::file(path));
        return sendToBrowserApplet(event);
    };
    // Serves codes 8 to 11; without a communication object the request is dropped without a beep.
    outside_.applet = [this](int code, const QString& text) {
        if (!gZelkoCommunication) return;
        switch (code) {
        case 8: gZelkoCommunication->doCallTMA(text, bundleSignature_); break;
        case 9: gZelkoCommunication->doCitySearch(text, bundleSignature_); break;
        case 10: gZelkoCommunication->doConvert(text, bundleSignature_); break;
        case 11: gZelkoCommunication->doCallGR(text, bundleSignature_); break;
        default: break;
        }
    };
}

// The observer's function captures `this`, so the registration must not outlive the object.
ZMUAssistantController::~ZMUAssistantController() { ZelkoNotificationCenter::defaultCenter().removeObserver(this); }

bool ZMUAssistantController::loadAppList(const QString& path) {
    // The old tree goes before the new file is read. A failed load therefore leaves an empty list,
    // and node pointers obtained earlier from nodesOfColumn() are dangling after any call.
    root_ = std::make_unique<HCNode>(nullptr, QString(), QString(), QString(), -1);
    appPath_.clear();
    const auto list = path.isEmpty() ? std::nullopt : platform::tryReadPlistFile(path.toStdString());
    if (!list || !list->isDict()) {
        qWarning("List load error.");
        return false;
    }
    if (const platform::PlistArray* items = list->arrayAt("AppItem")) root_->setAppItem(*items);
    if (const platform::PlistDict* paths = list->dictAt("AppPath"))
        for (const auto& [title, value] : *paths)
            if (value.isString()) appPath_.insert(QString::fromStdString(title), QString::fromStdString(value.string()));
    return true;
}

QString ZMUAssistantController::localized(const QString& key) const { return launcher_.localized(key); }

// Walks down from the root by title, ignoring case; among siblings with equal titles the first is
// taken. An empty path gives the top level, and an unknown title gives no nodes. The tree keeps
// ownership of the nodes returned.
std::vector<const HCNode*> ZMUAssistantController::nodesOfColumn(const QStringList& path) const {
    const HCNode* at = root_.get();
    for (const QString& component : path) {
        const HCNode* next = nullptr;
        for (const auto& child : at->children())
            if (child->title().compare(component, Qt::CaseInsensitive) == 0) {
                next = child.get();
                break;
            }
        if (!next) return {};
        at = next;
    }
    std::vector<const HCNode*> nodes;
    for (const auto& child : at->children()) nodes.push_back(child.get());
    return nodes;
}

void ZMUAssistantController::showNavi() {
    // Set before the signal, so that a slot already sees the new state.
    shown_ = true;
    emit shown();
}

void ZMUAssistantController::hideNavi() {
    shown_ = false;
    emit hidden();
}

void ZMUAssistantController::setString(const QString& text) {
    // Equal text stops here without a signal, which keeps a view that reports its text back from
    // starting a loop. A null and an empty QString compare equal.
    if (text_ == text) return;
    text_ = text;
    emit stringChanged(text_);
}

// Sends no stringChanged, unlike setString(), so text reported by the view is not echoed into it.
void ZMUAssistantController::textDidChange(const QString& text) { text_ = text; }

void ZMUAssistantController::doCancel() {
    hideNavi();
    if (menuAction_) launcher_.viewPanel(true);
    // The flag holds for one cancel: when it was false the panel is not brought up this time, but
    // the next cancel does so again.
    menuAction_ = true;
}

void ZMUAssistantController::changeTransparency(double value) {
    transparency_ = std::clamp(value, 0.0, 1.0);
    emit transparencyChanged(transparency_);
}

bool ZMUAssistantController::drop(const QString& text, const QStringList& files) {
    // One existing file or folder is a file drag; else text wins; else the file names, of
    // which only one is taken.
    QString object;
    if (files.size() == 1 && QFileInfo::exists(files.front())) object = files.front();
    else if (!text.isEmpty()) object = text;
    else if (files.size() == 1) object = files.front();
    // Several files without any text end here, as does an empty drop.
    if (object.isEmpty()) return false;
    // The observer registered in the constructor receives this and passes the object on to
    // setString().
    zelkoPostNotification(QString::fromLatin1(ZMUAssistantDropNotification), object);
    return true;
}

void ZMUAssistantController::browserSingleClick(const HCNode* node) {
    if (!node || node->detail().isEmpty()) {
        detail_.clear();
        icon_.clear();
    } else {
        detail_ = node->detail();
        // Icons are found by the entry's title in the "AppPath" dictionary; a title not listed
        // there gives an empty path.
        icon_ = appPath_.value(node->title());
    }
    emit selectionChanged();
}

void ZMUAssistantController::browserDoubleClick(const HCNode* node) {
    if (node) launchApp(node->naviApp());
}

// Codes 0 and 1 go to the browser applet, 2, 3 and 7 to ZelkoEiwaController, 4 to 6 back to the
// launcher, and 8 to 11 to outside_.applet. The window is hidden before the work starts and stays
// hidden if that fails. Codes 4 to 6 and 8 to 11 receive the text untrimmed.
void ZMUAssistantController::launchApp(int code) {
    if (code < 0 || code > 11) return;
    hideNavi();
    const QString trimmed = text_.trimmed();
    switch (code) {
    case 0:
    case 1: {
        // Code 0 sends these bytes. Code 1 uses them only as a check that the conversion yields
        // something, and opens the file by the trimmed text itself.
        const QByteArray sjis = toShiftJIS(trimmed);
        if (sjis.isEmpty()) {
            emit beep();
            qWarning("File path error");
            return;
        }
        // A function that is not set counts as a failed launch and beeps as well.
        const bool sent = code == 0 ? (outside_.openURL && outside_.openURL(sjis))
                                    : (outside_.openFile && outside_.openFile(trimmed));
        if (!sent) {
            emit beep();
            qWarning("SB launch error");
        }
        return;
    }
    case 2:
        ZelkoEiwaController::translateTE(launcher_text::toEngineText(trimmed));
        return;
    case 3:
        ZelkoEiwaController::translateTEOfFile(trimmed);
        return;
    case 4: launcher_.forceLookup(text_); return;
    case 5: launcher_.forceTranslate(text_); return;
    case 6: launcher_.forceRss(text_); return;
    case 7:
        ZelkoEiwaController::lookupUD(launcher_text::toEngineText(trimmed));
        return;
    default:
        if (outside_.applet) outside_.applet(code, text_);
        return;
    }
}

void ZMUAssistantController::loadPreferences() {
    const platform::PlistValue* stored = defaults_.value(ZMPrefUniversalAssistantKey);
    if (!stored || !stored->isDict()) return;
    if (const auto frame = stored->stringAt(kUAFrameKey)) {
        frame_ = QString::fromStdString(*frame);
        emit frameRestored(frame_);
    }
    // Going through changeTransparency() clamps a stored level, so 1.7 becomes 1.0, and tells the
    // views.
    if (const platform::PlistValue* level = stored->find(kUATransparencyKey); level && level->isNumber())
        changeTransparency(level->real());
}

void ZMUAssistantController::savePreferences() {
    const platform::PlistValue* stored = defaults_.value(ZMPrefUniversalAssistantKey);
    // Works on a copy of the stored dictionary, so other keys in it are written back unchanged.
    platform::PlistValue dict = stored && stored->isDict() ? *stored : platform::PlistValue();
    dict[kUAFrameKey] = frame_.toStdString();
    dict[kUATransparencyKey] = transparency_;
    defaults_.set(ZMPrefUniversalAssistantKey, dict);
}
