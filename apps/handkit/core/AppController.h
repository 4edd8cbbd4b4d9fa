// Handkit's shell: three tools in one window (calendar, converter, world clock), chosen by
// the toolbar; the last tool and the window frame are remembered; requests from the suite's
// other applications switch to the converter ("CVT") or the world clock ("WCL") and hand
// them the trimmed text.
//
// The in-process notifications of the tools are this object's signals: toolSelected is
// "appToolbarChangeNotification" (the tools close their drawers when the tag is not theirs),
// doConvertRequested is "AEDoConvert", searchCityRequested is "AESearchCity".
//
// Settings: "ToolbarTag" (identifier of the last tool), "MyWindowFrame" (the frame as text).
#pragma once

#include "apps/handkit/core/HandkitSupport.h"

#include <QObject>
#include <QRect>
#include <QString>

#include <array>
#include <optional>

namespace handkit {

enum ToolTag { kCalendarTool = 0, kConverterTool = 1, kWorldClockTool = 2 };

struct ToolInfo {
    const char* identifier;  // "CLD", "CVT", "WCK"
    int tag;
    const char* labelKey;
    const char* tipKey;
    const char* image;
    const char* titleKey;
};
extern const std::array<ToolInfo, 3> kHandkitTools;

class AppController : public QObject {
    Q_OBJECT
public:
    explicit AppController(DefaultsStore& defaults, QObject* parent = nullptr);

    // Start-up: selects the tool stored under "ToolbarTag", else the calendar.
    void awake();

    int selectedTag() const { return selectedTag_; }
    // The window title's key of the selected tool.
    QString windowTitleKey() const;
    // Switches to the tool of `tag` (announced by toolSelected) and stores its identifier.
    void selectToolbarAction(int tag);
    // Selects the converter (1) or the world clock (2) on a request.
    void changeToolbar(int tag);

    // A request of another application, by its receiver code and text.
    void routeRequest(const QString& receiver, const QString& data);

    // The window frame: what "MyWindowFrame" holds, and storing a moved window's frame.
    std::optional<QRect> storedFrame() const;
    void windowDidMove(const QRect& frame);
    // The frame for a tool view of `viewSize` under a toolbar of `toolbarHeight`: the left
    // and top edges stay where they are.
    static QRect frameForTool(const QRect& oldFrame, const QSize& viewSize, int toolbarHeight);

signals:
    void toolSelected(int tag);
    void doConvertRequested(const QString& text);
    void searchCityRequested(const QString& text);

private:
    DefaultsStore& defaults_;
    int selectedTag_ = kCalendarTool;
};

}  // namespace handkit
