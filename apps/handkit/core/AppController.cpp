/*
 * Holds which tool is selected and passes requests on to it. Start-up, toolbar choices and outside
 * requests all meet in selectToolbarAction(), which announces the tool and stores it. The window
 * frame is kept apart from this, as four numbers in one text.
 */
#include "apps/handkit/core/AppController.h"

#include <QStringList>

namespace handkit {

// A tool's position must equal its tag, because the table is indexed by tag. The identifiers are
// what the settings hold; the world clock's is "WCK", while requests name it "WCL".
const std::array<ToolInfo, 3> kHandkitTools = {{
    {"CLD", kCalendarTool, "CalendarName", "Calendar Tip", "CLD32", "CalendarPROTab"},
    {"CVT", kConverterTool, "ConverterName", "Converter Tip", "CVT32", "ConverterPROTab"},
    {"WCK", kWorldClockTool, "WorldClockName", "WorldClock Tip", "WCK32", "WorldClockPROTab"},
}};

AppController::AppController(DefaultsStore& defaults, QObject* parent) : QObject(parent), defaults_(defaults) {}

void AppController::awake() {
    int tag = kCalendarTool;
    if (const platform::PlistValue* stored = defaults_.value("ToolbarTag"); stored && stored->isString()) {
        // An unknown identifier matches nothing and leaves the calendar selected.
        for (const ToolInfo& tool : kHandkitTools)
            if (stored->string() == tool.identifier)
                tag = tool.tag;
    }
    selectToolbarAction(tag);
}

QString AppController::windowTitleKey() const {
    return QString::fromLatin1(kHandkitTools[static_cast<std::size_t>(selectedTag_)].titleKey);
}

void AppController::selectToolbarAction(int tag) {
    if (tag < 0 || tag >= static_cast<int>(kHandkitTools.size()))
        return;
    // Set before the signal, so that a listener asking for windowTitleKey() gets the new tool's
    // title.
    selectedTag_ = tag;
    emit toolSelected(tag);
    defaults_.setValue("ToolbarTag", kHandkitTools[static_cast<std::size_t>(tag)].identifier);
    defaults_.synchronize();
}

void AppController::changeToolbar(int tag) {
    if (tag == kConverterTool || tag == kWorldClockTool)
        selectToolbarAction(tag);
}

void AppController::routeRequest(const QString& receiver, const QString& data) {
    const QString text = data.trimmed();
    if (receiver == QLatin1String("CVT")) {
        // The switch comes first, so the tool is already selected when the text arrives. Other
        // receiver codes are ignored.
        changeToolbar(kConverterTool);
        emit doConvertRequested(text);
    } else if (receiver == QLatin1String("WCL")) {
        changeToolbar(kWorldClockTool);
        emit searchCityRequested(text);
    }
}

std::optional<QRect> AppController::storedFrame() const {
    const platform::PlistValue* stored = defaults_.value("MyWindowFrame");
    if (!stored || !stored->isString())
        return std::nullopt;
    // "100 80 640 480" gives a frame at (100, 80), 640 wide and 480 high. Negative positions are
    // accepted, but a width or height of zero or less rejects the whole text.
    const QStringList parts = QString::fromStdString(stored->string()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (values[2] <= 0 || values[3] <= 0)
        return std::nullopt;
    return QRect(values[0], values[1], values[2], values[3]);
}

void AppController::windowDidMove(const QRect& frame) {
    defaults_.setValue("MyWindowFrame", QStringLiteral("%1 %2 %3 %4")
                                            .arg(frame.x())
                                            .arg(frame.y())
                                            .arg(frame.width())
                                            .arg(frame.height())
                                            .toStdString());
    defaults_.synchronize();
}

QRect AppController::frameForTool(const QRect& oldFrame, const QSize& viewSize, int toolbarHeight) {
    return QRect(oldFrame.topLeft(), QSize(viewSize.width(), viewSize.height() + toolbarHeight));
}

}  // namespace handkit
