/*
 * Keeps the check boxes of the general pane, the ModePref flags and the stored dictionary in step,
 * sizes the preferences window and writes the login item's autostart entry. Changes go through
 * click, which loading uses too, so a box and its flag cannot part there. The login box should be
 * initialized before loading, because a box without a stored key keeps its present state.
 */
#include "apps/launcher/core/PrefGeneral.h"

#include "apps/launcher/core/ZMModes.h"

#include "platform/appkit/AppDefaults.h"

#include <QDir>
#include <QSaveFile>

// These strings are the keys in the stored dictionary; changing one loses the setting users have
// saved under it.
const char* PrefGeneral::key(Box box) {
    switch (box) {
    case LoginWindow: return "Startup";
    case TopCheck: return "Toplevel";
    case AnimateDisplay: return "Animate";
    case AssistantMode: return "UAssistantMode";
    }
    return "";
}

PrefGeneral::PrefGeneral(appkit::AppDefaults& defaults, ModePref& modePref, std::function<void(bool)> autostart)
    : defaults_(defaults), modePref_(modePref), autostart_(std::move(autostart)) {}

void PrefGeneral::initializeSheet() { boxes_[LoginWindow] = modePref_.loginWindow(); }

void PrefGeneral::click(Box box, bool on) {
    boxes_[box] = on;
    switch (box) {
    case LoginWindow:
        modePref_.setLoginWindow(on);
        if (autostart_) autostart_(on);
        break;
    case TopCheck: modePref_.setTopWindow(on); break;
    case AnimateDisplay: modePref_.setAnimateDisplay(on); break;
    case AssistantMode: modePref_.setAssistantMode(on); break;
    }
}

void PrefGeneral::loadPreferencesItem() {
    const platform::PlistValue stored = defaults_.entry(ZMPreferenceGeneral);
    for (int i = 0; i < kBoxCount; ++i) {
        const auto box = static_cast<Box>(i);
        bool on = boxes_[box];
        if (const auto value = stored.booleanAt(key(box))) on = *value;
        // Runs for boxes without a stored key as well, so loading also calls the autostart
        // function with the login box's state.
        click(box, on);
    }
}

void PrefGeneral::savePreferencesItem() {
    // Read afresh so that keys written by others survive; a stored value that is no dictionary is
    // replaced.
    platform::PlistValue stored = defaults_.entry(ZMPreferenceGeneral);
    if (!stored.isDict()) stored = platform::PlistValue();
    for (int i = 0; i < kBoxCount; ++i) stored[key(static_cast<Box>(i))] = platform::PlistValue(boxes_[i]);
    defaults_.set(ZMPreferenceGeneral, std::move(stored));
}

PrefPaneFrame prefPaneFrame(const QRect& oldFrame, QSize base, QSize current, bool resizable, int toolbarHeight) {
    PrefPaneFrame pane;
    // With base 500x300, current 640x280 and a toolbar of 50, a resizable pane gets a 640x350
    // frame and a 500x350 minimum; a fixed pane gets 500x350 for frame, minimum and maximum.
    const QSize content = resizable ? base.expandedTo(current) : base;
    pane.frame = QRect(oldFrame.topLeft(), QSize(content.width(), content.height() + toolbarHeight));
    pane.minimum = QSize(base.width(), base.height() + toolbarHeight);
    if (!resizable) pane.maximum = pane.minimum;
    return pane;
}

bool writeAutostartEntry(const QString& autostartFolder, const QString& program, bool enabled) {
    // The entry is read line by line, so a line break in the path would start a new key. This is
    // tested first, so a refused path creates no folder.
    if (program.contains(u'\n') || program.contains(u'\r') || !QDir().mkpath(autostartFolder)) return false;
    // Inside the quotes of Exec '"', '`', '$' and '\\' are escaped, and then, as in every
    // value of the entry, each backslash once more.
    QString quoted;
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        quoted += c;
    }
    // Must follow the loop, so that the backslashes added there are doubled too: "a$b" becomes
    // "a\$b" and then "a\\$b".
    quoted.replace(u'\\', QLatin1String("\\\\"));
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=OrvantideMenu\n"
                                         "Exec=\"%1\" --login\nTerminal=false\nHidden=%2\n"
                                         "X-GNOME-Autostart-enabled=%3\n")
                              .arg(quoted, enabled ? QStringLiteral("false") : QStringLiteral("true"),
                                   enabled ? QStringLiteral("true") : QStringLiteral("false"));
    // QSaveFile replaces the old entry at commit, which also reports a failed write; until then
    // the old entry stays intact.
    QSaveFile file(autostartFolder + QStringLiteral("/OrvantideMenu.desktop"));
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(entry.toUtf8());
    return file.commit();
}
