// Windows drawn by the tests are saved as PNG in the build tree, so that a reviewer can look at
// them: <test's build folder>/pictures/<name>.png.
#pragma once

#include <filesystem>
#include <string>

class QWidget;

namespace testsupport {

std::filesystem::path pictureFolder();
// Renders the widget and saves it; the path of the picture, or an empty path when it could not
// be written.
std::filesystem::path saveWindowPicture(QWidget& widget, const std::string& name);
// Runs the event loop until the widget draws more than one colour (a web page painted after it
// has loaded, a list's rows laid out), or `ms` have passed; whether it did. A picture taken
// earlier would show an empty frame.
bool waitUntilDrawn(QWidget& widget, int ms = 30000);

}  // namespace testsupport
