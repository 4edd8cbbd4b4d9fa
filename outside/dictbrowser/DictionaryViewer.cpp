// DictionaryViewer: the suite's stand-in for the outside dictionary browser. It answers the
// search event 'QKae'/'ssTP' by choosing the book the event names ('ssID'; without one the book
// chosen before, at first the first of its list), searching it for the event's text and showing
// the headwords found in its window; each request is logged as one line.
#include "outside/dictbrowser/BrowserSearch.h"
#include "outside/dictbrowser/BrowserWindow.h"
#include "platform/appkit/AppShell.h"
#include "platform/messaging/EventPort.h"

#include <QApplication>

int main(int argc, char** argv) {
    appkit::AppShell shell(argc, argv,
                           QStringLiteral("Browses the book dictionaries of its list and answers the panels' "
                                          "look-ups."));
    if (shell.finished()) return shell.exitCode();
    dictbrowser::BrowserSearch search;
    dictbrowser::BrowserWindow window(search);
    shell.port().setHandler(dictbrowser::kBrowserEventClass, dictbrowser::kSearchEvent,
                            [&search, &window](const messaging::AppleEvent& event, messaging::AppleEvent&) {
                                const dictbrowser::SearchRequest request = dictbrowser::requestFromEvent(event);
                                dictbrowser::SearchResult result = search.search(request);
                                qInfo().noquote() << dictbrowser::describe(request, result);
                                window.showResult(request, std::move(result));
                            });
    return shell.exec();
}
