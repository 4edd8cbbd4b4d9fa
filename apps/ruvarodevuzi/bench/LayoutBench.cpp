// Lays out a document of a thousand rows in its window and prints how long placing them one by
// one (then stacking them once), filling their translations (rows grow as their text needs),
// the full layout (window resize), a preference relayout, keeping the rows for undo (the first
// time, and again with nothing changed) and an undo take. A benchmark, not a test:
//   ruvarodevuzi_layout_bench [rows]
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/views/DocumentWindow.h"

#include "platform/appkit/AppDefaults.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir home;
    ::setenv("HOME", home.path().toUtf8().constData(), 1);
    QApplication app(argc, argv);
    const unsigned count = argc > 1 ? unsigned(std::atoi(argv[1])) : 1000;

    appkit::AppDefaults defaults(QStringLiteral("jp.orvantide.Ruvarodevuzi"));
    ZEAppController controller({defaults,
                                [](const QString& key) {
                                    return key == QLatin1String("DefaultPath")
                                               ? QStringLiteral("/Library/Application Support/Orvantide/Hesperon/HesperonPath")
                                               : key;
                                },
                                {}, {}, {}});
    auto* window = new DocumentWindow(controller);
    window->resize(1000, 700);
    window->show();
    MyDocument& doc = window->document();
    SentenceArray& rows = doc.sentenceArray();
    QElapsedTimer t;
    t.start();
    for (unsigned i = 1; i < count; ++i)
        doc.newSentence(QStringLiteral("Row %1: the patient complained of fever, and his blood pressure remained stable "
                                       "throughout the night.").arg(i), i - 1, 1);
    // The rows are stacked once for the whole batch, as the readers and runs do.
    doc.resizeView();
    const qint64 build = t.restart();
    for (unsigned i = 1; i < count; ++i)
        rows.dstStorageAtIndex(i)->setPlainText(QStringLiteral("患者は発熱を訴え、血圧は一晩中安定していた。"));
    const qint64 fill = t.restart();
    window->windowDidResize();
    const qint64 layout = t.restart();
    window->doWindowResize();
    const qint64 relayout = t.restart();
    doc.rememberRows();
    const qint64 remember = t.restart();
    doc.rememberRows();
    const qint64 rememberAgain = t.restart();
    doc.undo();
    const qint64 undo = t.restart();
    std::printf("%u rows: placed in %lld ms, translations filled in %lld ms, full layout %lld ms, preference relayout "
                "%lld ms, kept for undo in %lld ms (again, unchanged: %lld ms), undone in %lld ms\n",
                count, static_cast<long long>(build), static_cast<long long>(fill), static_cast<long long>(layout),
                static_cast<long long>(relayout), static_cast<long long>(remember), static_cast<long long>(rememberAgain),
                static_cast<long long>(undo));
    delete window;
    return 0;
}
