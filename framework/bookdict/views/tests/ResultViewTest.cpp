// The entry view over a sample book: text, runs and links, clicks and drops, and pictures of a
// rendered entry and a headword saved under the build tree for a look.
#include "framework/bookdict/ZelkoQkedEngine.h"
#include "framework/bookdict/views/BookNotificationCenter.h"
#include "framework/bookdict/views/ZelkoResultView.h"
#include "framework/bookdict/views/ZelkoWordDataDrawEngine.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMimeData>
#include <QTextCursor>
#include <QAbstractTextDocumentLayout>

#include <filesystem>

using namespace bookdict;

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "bookdict_views_tests";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: the widgets' statics outlive the tests.
    static auto* a = new QApplication(argc, argv);
    return *a;
}

struct Recorder {
    std::vector<std::pair<QString, QVariant>> notes;
    QMetaObject::Connection c;
    Recorder() {
        c = QObject::connect(&BookNotificationCenter::defaultCenter(), &BookNotificationCenter::posted,
                             [this](const QString& n, const QVariant& o, const QVariantMap&) { notes.emplace_back(n, o); });
    }
    ~Recorder() { QObject::disconnect(c); }
};

struct Handler : ResultLinkHandler {
    int honbun = 0, zuban = 0, sound = 0, url = 0;
    void jumpHonbun(const LinkData&) override { ++honbun; }
    void jumpZuban(const LinkData&, ZelkoResultView*) override { ++zuban; }
    void jumpSound(const LinkData&) override { ++sound; }
    void jumpURL(const LinkData&) override { ++url; }
};

std::filesystem::path outputFolder() {
    auto dir = std::filesystem::current_path() / "pictures";
    std::filesystem::create_directories(dir);
    return dir;
}

ZelkoQkedEngine::Settings settings(const std::filesystem::path& temp) {
    auto s = ZelkoQkedEngine::defaultSettings(temp / "QKED", temp / "Caches");
    s.browserPreferences = platform::resolveInstallPath(
        "/Library/Application Support/Orvantide/QKEDBrowser/jp.orvantide.QKEDBrowser.plist");
    return s;
}

// The manager over the sample installation with the medical book open.
struct MedicalBook {
    std::filesystem::path temp = std::filesystem::temp_directory_path() / "bookdict-views";
    ZelkoQkedEngine manager{settings(temp)};
    SDICHANDLE book = manager.loadEngine("MEDICAL");
    MedicalBook() { app(); }
    ~MedicalBook() { std::filesystem::remove_all(temp); }
};

}  // namespace

TEST(ResultView, RendersASampleEntryFollowsLinksAndTakesDrops) {
    MedicalBook medical;
    auto& manager = medical.manager;
    SDICHANDLE book = medical.book;
    ASSERT_NE(book, nullptr);
    auto hit = manager.lookupQKED("心筋梗塞", false, "MEDICAL");
    ASSERT_TRUE(hit);

    Handler handler;
    ZelkoResultView view;
    view.resize(480, 240);
    view.showDetailColor(book, reinterpret_cast<const uint8_t*>(hit->body.data()), hit->body.size(),
                         {hit->block, hit->offset}, &handler, 16);
    QString text = view.toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("myocardial infarction"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("図"))) << text.toStdString();
    EXPECT_GE(view.gaijiTable().size(), 2u);  // the gaiji mark and the picture

    // The picture link: the placeholder glyph carries it.
    int picture = text.indexOf(QStringLiteral("図"));
    const LinkData* link = view.linkAt(picture);
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->isZuban());

    view.show();
    app().processEvents();
    QTextCursor c(view.document());
    c.setPosition(picture);
    QRect r = view.cursorRect(c);
    Recorder rec;
    ASSERT_TRUE(view.followLinkAt(QPoint(r.left() + 3, r.center().y())));
    ASSERT_EQ(rec.notes.size(), 1u);
    EXPECT_EQ(rec.notes[0].first, QStringLiteral("QKHonmonNote"));
    EXPECT_TRUE(rec.notes[0].second.value<LinkData>().isZuban());
    EXPECT_EQ(handler.zuban, 1);  // the view handles its own note and hands it to the panel

    EXPECT_FALSE(view.dropReference(QString()));
    EXPECT_TRUE(view.dropReference(QStringLiteral("狭心症")));
    ASSERT_EQ(rec.notes.size(), 2u);
    EXPECT_EQ(rec.notes[1].first, QStringLiteral("QKDropReferenceNote"));
    EXPECT_EQ(rec.notes[1].second.toString(), QStringLiteral("狭心症"));

    QImage shot = view.grab().toImage();
    auto file = outputFolder() / "entry.png";
    ASSERT_TRUE(shot.save(QString::fromStdString(file.string())));
}

TEST(ResultView, MarkupInBookTextStaysText) {
    app();
    std::string body;
    for (unsigned u : {0x1F04u, 0x2163u, 0x2362u, 0x2164u, 0x2126u, 0x1F05u}) {
        body += char(u >> 8);
        body += char(u & 0xFF);
    }
    ZelkoResultView view;
    view.showDetailColor(nullptr, reinterpret_cast<const uint8_t*>(body.data()), body.size(), {}, nullptr, 14);
    EXPECT_TRUE(view.toPlainText().startsWith(QStringLiteral("<b>")));
}

TEST(HeadwordDrawing, DrawsAHeadwordWithItsSpecialCharacter) {
    MedicalBook medical;
    auto& manager = medical.manager;
    SDICHANDLE book = medical.book;
    ASSERT_NE(book, nullptr);
    auto head = manager.lookupQKED("狭心症", true, "MEDICAL");
    ASSERT_TRUE(head);
    WordData word;
    std::string data = head->body + std::string("\xA1\x22\xA1\x21", 4);  // two marks from the table
    word.setData(data, {}, {head->block, head->offset}, {});
    QImage image(360, 32, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        ZelkoWordDataDrawEngine().drawWordData(p, QRectF(4, 0, 352, 32), word, book, manager.loadGai2Uni(book),
                                               bookFont(16), Qt::black);
    }
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ink += image.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(ink, 50);
    ASSERT_TRUE(image.save(QString::fromStdString((outputFolder() / "headword.png").string())));
}
