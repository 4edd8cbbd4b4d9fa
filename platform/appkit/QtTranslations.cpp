#include "platform/appkit/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QtDebug>

namespace appkit {

bool installQtJapaneseTranslations(QCoreApplication& application) {
    // One translator per catalog, owned by the application; a second call finds them there.
    if (application.findChild<QTranslator*>(QStringLiteral("qtJapanese"))) return true;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool loaded = false;
    for (const char* catalog : {"qtbase_ja", "qtwebengine_ja"}) {
        auto* translator = new QTranslator(&application);
        if (!translator->load(QString::fromLatin1(catalog), folder)) {
            delete translator;
            continue;
        }
        translator->setObjectName(loaded ? QStringLiteral("qtJapaneseMore") : QStringLiteral("qtJapanese"));
        QCoreApplication::installTranslator(translator);
        loaded = true;
    }
    if (!loaded) qWarning("Qt's Japanese translations are not in %s", qPrintable(folder));
    return loaded;
}

}  // namespace appkit
