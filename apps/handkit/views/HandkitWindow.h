// Handkit's main window: the toolbar of the three tools over the selected tool's view. The
// window takes the size of each tool's view and keeps its top-left corner where it is.
#pragma once

#include "apps/handkit/core/HandkitSupport.h"

#include <QMainWindow>

#include <array>
#include <filesystem>

class QActionGroup;
class QStackedWidget;

namespace handkit {

class AppController;

class HandkitWindow : public QMainWindow {
    Q_OBJECT
public:
    // `tools` are the calendar's, the converter's and the world clock's views, in tag order;
    // the toolbar images come from `images` ("CLD32.png", ...), when there.
    HandkitWindow(AppController& controller, Localizer localize, std::array<QWidget*, 3> tools,
                  const std::filesystem::path& images = {}, QWidget* parent = nullptr);

    QWidget* currentTool() const;

protected:
    void moveEvent(QMoveEvent* event) override;

private:
    void showTool(int tag);

    AppController& controller_;
    Localizer localize_;
    std::array<QWidget*, 3> tools_;
    QStackedWidget* stack_;
    QToolBar* toolbar_;
    QActionGroup* actions_;
    bool restoring_ = false;
};

}  // namespace handkit
