/*
 * Builds one action per entry, and a triggered action passes the entry's command name and tag to
 * the document.
 */
#include "apps/ruvarodevuzi/views/MenuEntries.h"

#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"

#include <QMenu>

void insertMenuEntries(QMenu& menu, const std::vector<ZEMenuEntry>& entries, MyDocument& document, QAction* before) {
    // A menu may outlive its document; the guarded pointer then makes a triggered action do
    // nothing.
    QPointer<MyDocument> target(&document);
    for (const ZEMenuEntry& entry : entries) {
        QAction* action = nullptr;
        if (entry.separator) {
            action = new QAction(&menu);
            action->setSeparator(true);
        } else {
            action = new QAction(document.app().localizedString(entry.key), &menu);
            action->setData(entry.tag);
            action->setObjectName(entry.action);
            // Copied because the entry is only a reference into the caller's list, while the
            // action fires later.
            const QString command = entry.action;
            const int tag = entry.tag;
            QObject::connect(action, &QAction::triggered, &menu, [target, command, tag] {
                if (target) target->perform(command, tag);
            });
        }
        menu.insertAction(before, action);
    }
}
