// The universal assistant: a floating window in which the user types, pastes or drops a text,
// a file or a folder and picks in a column browser the task to apply to it. The task tree comes
// from "AppList.plist" in the launcher's bundle. No widgets here: the window (views/) binds to
// the state and signals and reports clicks, drops and the slider.
//
//   ZMUAssistantController assistant(controller, defaults);
//   assistant.loadAppList(bundle.resourcePath("AppList", "plist"));
//   assistant.setMenuAction(false); assistant.showNavi(); assistant.setString(text);
//
// Main thread only.
#pragma once

#include "platform/PropertyList.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace appkit {
class AppDefaults;
}
class ZMAppController;

// One node of the task tree: a group (naviApp -1, with children) or a task with its launch
// code.
class HCNode {
public:
    HCNode(HCNode* parent, QString title, QString type, QString detail, int naviApp)
        : parent_(parent), title_(std::move(title)), type_(std::move(type)), detail_(std::move(detail)),
          naviApp_(naviApp) {}
    // The items of an "AppItem" array, in order; groups filled from their own "AppItem".
    void setAppItem(const platform::PlistArray& items);
    const std::vector<std::unique_ptr<HCNode>>& children() const { return child_; }
    HCNode* parent() const { return parent_; }
    const QString& title() const { return title_; }
    const QString& type() const { return type_; }
    const QString& detail() const { return detail_; }
    int naviApp() const { return naviApp_; }
    bool isLeaf() const { return child_.empty(); }

private:
    HCNode* parent_;
    std::vector<std::unique_ptr<HCNode>> child_;
    QString title_, type_, detail_;
    int naviApp_;
};

class ZMUAssistantController : public QObject {
    Q_OBJECT
public:
    // What the launch codes 0, 1 and 8 to 11 reach outside the launcher; the defaults go to the
    // web-browser applet and through the framework's applet messaging.
    struct Outside {
        std::function<bool(const QByteArray& sjisText)> openURL;   // 0
        std::function<bool(const QString& path)> openFile;         // 1
        std::function<void(int code, const QString& text)> applet;  // 8 to 11
    };

    ZMUAssistantController(ZMAppController& launcher, appkit::AppDefaults& defaults, QObject* parent = nullptr);
    ~ZMUAssistantController() override;

    // A text of the launcher's string table, for the window.
    QString localized(const QString& key) const;

    // Reads the task tree; false (and "List load error." logged) when the file cannot be read.
    bool loadAppList(const QString& path);
    const HCNode& rootItem() const { return *root_; }
    // The nodes of browser column n for the titles chosen in columns 0 to n-1 (compared
    // ignoring case, the first match followed); empty when the path leads nowhere.
    std::vector<const HCNode*> nodesOfColumn(const QStringList& path) const;
    // The application path whose icon a task shows, or empty.
    QString appPath(const QString& title) const { return appPath_.value(title); }
    void setBundleSignature(const QString& signature) { bundleSignature_ = signature; }
    void setOutside(Outside outside) { outside_ = std::move(outside); }

    // --- the window ----------------------------------------------------------------------------
    void showNavi();
    void hideNavi();
    bool isShown() const { return shown_; }
    void setString(const QString& text);
    const QString& string() const { return text_; }
    bool clearEnabled() const { return !text_.isEmpty(); }
    void setMenuAction(bool flag) { menuAction_ = flag; }
    bool menuAction() const { return menuAction_; }
    // The cancel button: hides the window, and brings the panel back unless a request opened it.
    void doCancel();
    void doClear() { setString(QString()); }
    // What the user typed.
    void textDidChange(const QString& text);
    // The slider: the background's alpha is 1 - value.
    void changeTransparency(double value);
    double transparency() const { return transparency_; }
    // A drop on the window: a text, or file names (more than one is refused).
    bool drop(const QString& text, const QStringList& files);

    // --- the browser ---------------------------------------------------------------------------
    // The node picked (single click): the detail and the icon's application, or empties.
    void browserSingleClick(const HCNode* node);
    const QString& detailText() const { return detail_; }
    const QString& iconPath() const { return icon_; }
    bool appMessageVisible() const { return !detail_.isEmpty(); }
    // Double click: the node's task.
    void browserDoubleClick(const HCNode* node);
    // Hides the window and runs the task of the code on the text; codes outside 0 to 11 do
    // nothing.
    void launchApp(int code);

    // "ZMPrefUniversalAssistantKey": the frame string and the slider.
    void loadPreferences();
    void savePreferences();
    void setFrameString(const QString& frame) { frame_ = frame; }
    const QString& frameString() const { return frame_; }

signals:
    void shown();
    void hidden();
    void stringChanged(const QString& text);
    void transparencyChanged(double value);
    void selectionChanged();
    void frameRestored(const QString& frame);
    void beep();

private:
    ZMAppController& launcher_;
    appkit::AppDefaults& defaults_;
    std::unique_ptr<HCNode> root_;
    QMap<QString, QString> appPath_;
    QString bundleSignature_;
    Outside outside_;
    QString text_;
    QString detail_, icon_;
    QString frame_;
    double transparency_ = 0.7;
    bool menuAction_ = true;
    bool shown_ = false;
};
