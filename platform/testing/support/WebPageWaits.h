// Waiting in tests for what a web page hands back later (its text, a script's value). The page
// may answer after the wait has given up, so its answer goes to state shared with the callback,
// never into the frame of the function that waited and may have returned by then.
#pragma once

#include "platform/testing/support/SpinUntil.h"

#include <QString>
#include <QVariant>
#include <QWebEnginePage>

#include <memory>
#include <optional>

namespace testsupport {

// The page's text once it has come, or nothing after `ms`.
inline std::optional<QString> pagePlainText(QWebEnginePage& page, int ms = 30000) {
    auto text = std::make_shared<std::optional<QString>>();
    page.toPlainText([text](const QString& t) { *text = t; });
    spinUntil([&] { return text->has_value(); }, ms);
    return *text;
}

// The page's text once it has any that is not white space (a page may still be loading), or
// what it had after `ms`.
inline QString pageTextOnceShown(QWebEnginePage& page, int ms = 60000) {
    QString text;
    spinUntil([&] {
        text = pagePlainText(page).value_or(QString());
        return !text.trimmed().isEmpty();
    }, ms);
    return text;
}

// What `script` gives in the page once it has run, or nothing after `ms`.
inline std::optional<QVariant> runPageScript(QWebEnginePage& page, const QString& script, int ms = 30000) {
    auto value = std::make_shared<std::optional<QVariant>>();
    page.runJavaScript(script, [value](const QVariant& v) { *value = v; });
    spinUntil([&] { return value->has_value(); }, ms);
    return *value;
}

}  // namespace testsupport
