/*
 * Adds Japanese texts for Qt's own dialogs and menus to the application's translators, from two
 * sources: catalogs in Qt's translations folder and a property list of the installation for web
 * engine menus. Qt asks the translator installed last first, so the property list, installed
 * before the catalogs, answers only what they leave open. The result tells whether a catalog
 * loaded; the property list does not count.
 */
#include "platform/appkit/QtTranslations.h"

#include "platform/Paths.h"
#include "platform/PropertyList.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QTranslator>
#include <QtDebug>

namespace appkit {

namespace {

// Texts of Qt's web engine (its views' menus), for which Qt ships no Japanese catalog: a table
// of the suite's installation, source text to Japanese.
class WebEngineJapanese : public QTranslator {
public:
    explicit WebEngineJapanese(QObject* parent) : QTranslator(parent) {
        setObjectName(QStringLiteral("qtWebEngineJapanese"));
        const auto table = platform::tryReadPlistFile(platform::resolveInstallPath(kWebEngineTable));
        if (!table || !table->isDict()) return;
        for (const auto& [source, text] : table->dict())
            if (text.isString()) texts_.insert(QString::fromStdString(source), QString::fromStdString(text.string()));
    }
    // The base class looks only at loaded catalogs and would report this translator as empty,
    // though its texts are in texts_.
    bool isEmpty() const override { return texts_.isEmpty(); }
    QString translate(const char* context, const char* sourceText, const char*, int) const override {
        const QLatin1String in(context ? context : "");
        // A null string, here or for a text missing from the table, lets Qt go on to the next
        // translator.
        if (in != QLatin1String("RenderViewContextMenuQt") && in != QLatin1String("QWebEnginePage")) return {};
        return texts_.value(QString::fromUtf8(sourceText));
    }

private:
    static constexpr const char* kWebEngineTable = "/Library/Application Support/Orvantide/Hesperon/QtWebEngine_ja.plist";
    QHash<QString, QString> texts_;
};

}  // namespace

bool installQtJapaneseTranslations(QCoreApplication& application) {
    // One translator per catalog, owned by the application; a second call finds them there.
    if (application.findChild<QTranslator*>(QStringLiteral("qtJapanese"))) return true;
    auto* web = new WebEngineJapanese(&application);
    if (web->isEmpty()) delete web;
    else QCoreApplication::installTranslator(web);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool loaded = false;
    for (const char* catalog : {"qtbase_ja", "qtwebengine_ja"}) {
        auto* translator = new QTranslator(&application);
        if (!translator->load(QString::fromLatin1(catalog), folder)) {
            delete translator;
            continue;
        }
        // Whichever catalog loads first takes the name looked for at the top, so that check also
        // works where only qtwebengine_ja is there.
        translator->setObjectName(loaded ? QStringLiteral("qtJapaneseMore") : QStringLiteral("qtJapanese"));
        QCoreApplication::installTranslator(translator);
        loaded = true;
    }
    if (!loaded) qWarning("Qt's Japanese translations are not in %s", qPrintable(folder));
    return loaded;
}

}  // namespace appkit
