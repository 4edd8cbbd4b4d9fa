// Headword drawing and the result list cell: table characters as text, the books with rules of
// their own (written here with their dictionary IDs, and the sample symbols book with its
// pictures), bitmaps that do not fit, and rows of every kind drawn into a list saved for a look.
#include "framework/bookdict/tests/TestBooks.h"
#include "framework/bookdict/views/ZelkoKoumokuCell.h"
#include "framework/bookdict/views/ZelkoResultView.h"
#include "framework/bookdict/views/ZelkoWordDataDrawEngine.h"
#include "framework/bookdict/views/tests/ViewTestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QListView>
#include <QStandardItemModel>

#include <map>

using namespace bookdict;
using namespace bookdict::viewtest;
using bookdict::test::TempDir;
using bookdict::test::units;

namespace {

// Book text from UTF-8: ASCII as narrow text, "{XXXX}" as the unit XXXX.
std::string text(std::string_view utf8) { return writer::bookText(utf8); }

QString joinedText(const std::vector<HeadwordPiece>& pieces) {
    QString s;
    for (const auto& p : pieces)
        if (p.kind == HeadwordPiece::Kind::Text) s += p.text;
    return s;
}

std::vector<const HeadwordPiece*> images(const std::vector<HeadwordPiece>& pieces) {
    std::vector<const HeadwordPiece*> out;
    for (const auto& p : pieces)
        if (p.kind == HeadwordPiece::Kind::Image) out.push_back(&p);
    return out;
}

const HeadwordPiece* textPiece(const std::vector<HeadwordPiece>& pieces, const QString& t) {
    for (const auto& p : pieces)
        if (p.kind == HeadwordPiece::Kind::Text && p.text == t) return &p;
    return nullptr;
}

void writePng(const std::filesystem::path& file, QSize size) {
    std::filesystem::create_directories(file.parent_path());
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::black);
    ASSERT_TRUE(image.save(QString::fromStdString(file.string())));
}

// Small books with the dictionary IDs that have rules, each with a 16-dot font of solid
// glyphs, listed in a browser preferences file of their own.
struct RuleBooks {
    TempDir dir;
    platform::PlistArray list;
    std::map<std::string, std::filesystem::path> catalogs;
    std::unique_ptr<ZelkoQkedEngine> manager;
    std::unique_ptr<ZelkoWordDataDrawEngine> drawer;

    RuleBooks() { app(); }

    void add(const std::string& name, uint32_t id, uint16_t fontFirst, std::size_t glyphs,
             std::vector<unitable::Record> narrow = {}, std::vector<unitable::Record> wide = {}) {
        writer::BookWriter w(dir.path() / name);
        w.bookID = id;
        w.addFont(0x00F1, "GAIJI16F", fontFirst, std::vector<std::vector<uint8_t>>(glyphs, std::vector<uint8_t>(32, 0xFF)));
        writer::BodyText body(w.nextBlock());
        body.unit(0x1F02);
        body.entry(test::jis("見出し"), {test::jis("本文")});
        body.unit(0x1F03);
        w.addSection(0x0000, "HONMON", body.bytes());
        auto catalog = w.finish();
        if (!narrow.empty() || !wide.empty()) writeUniFile(dir.path() / name / "CATALOGS.UNI", narrow, wide, true);
        catalogs[name] = catalog;
        platform::PlistDict entry;
        entry["Name"] = name;
        entry["Path"] = catalog.string();
        list.push_back(entry);
    }

    ZelkoWordDataDrawEngine& open() {
        platform::PlistDict prefs;
        prefs["DictList"] = list;
        platform::writePlistFile(dir.path() / "prefs.plist", prefs);
        manager = std::make_unique<ZelkoQkedEngine>(settings(dir.path() / "temp", dir.path() / "prefs.plist"));
        drawer = std::make_unique<ZelkoWordDataDrawEngine>(manager.get());
        return *drawer;
    }

    WordData word(const std::string& name, const std::string& headword) const {
        platform::PlistDict info;
        info["Name"] = name;
        info["Path"] = catalogs.at(name).string();
        WordData w;
        w.setData(headword, info, {}, {});
        return w;
    }
};

TextAttributes rowAttributes(QColor colour = Qt::black) { return {bookFont(16), colour}; }

}  // namespace

TEST(HeadwordDrawing, ATableCharacterIsDrawnAsTextInTheRowsFontAndColour) {
    SampleBooks books;
    ASSERT_NE(books.manager.loadEngine("MEDICAL"), nullptr);
    auto head = books.manager.lookupQKED("狭心症", true, "MEDICAL");
    ASSERT_TRUE(head);
    WordData word;
    // Two marks from the table after the headword.
    word.setData(head->body + units({0xA122, 0xA121}), *books.manager.loadInfo("MEDICAL"),
                 {head->block, head->offset}, {});
    ZelkoWordDataDrawEngine drawer(&books.manager);
    const QRectF frame(4, 0, 352, 32);
    auto pieces = drawer.layoutHeadword(frame, word, rowAttributes(Qt::red));
    EXPECT_TRUE(images(pieces).empty());
    EXPECT_EQ(joinedText(pieces), QStringLiteral("狭心症【きょうしんしょう】♥⊕"));

    QImage image(360, 32, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        drawer.drawInteriorWithFrame(p, frame, word, rowAttributes(Qt::red));
    }
    // The heart is drawn in the row's red, right of the text before it.
    const HeadwordPiece* heart = nullptr;
    for (const auto& piece : pieces)
        if (piece.text.startsWith(QChar(0x2665))) heart = &piece;
    ASSERT_NE(heart, nullptr);
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = int(heart->rect.left()); x < int(heart->rect.left()) + 12; ++x) {
            QColor c = image.pixelColor(x, y);
            red += c.red() > 150 && c.green() < 100 && c.blue() < 100;
        }
    EXPECT_GT(red, 10);
    ASSERT_TRUE(image.save(QString::fromStdString((outputFolder() / "headword.png").string())));
}

TEST(HeadwordDrawing, BooksWithRulesOfTheirOwn) {
    RuleBooks books;
    books.add("STARS", 0x2C5, 0xA121, 4);
    books.add("NOTATION", 0xBBB, 0xA121, 0x31);
    books.add("SHORTHEAD", 0x151, 0xB15A, 2);
    // The formula book's narrow table gives the bracket and the mu it draws around formulae.
    books.add("FORMULA", 0x2BC, 0xB121, 0x4F, {{0xA147, '[', 0}, {0xA145, 0x3BC, 0}});
    books.add("PLAIN", 7, 0xA121, 4);
    auto& drawer = books.open();

    struct Case {
        const char* book;
        std::string headword;
        const char* shown;
        std::size_t images;
    };
    const Case cases[] = {
        // Stars counted from the star marks follow the text; later special characters vanish.
        {"STARS", text("ab{A423}c"), "abc**", 0},
        {"STARS", text("{A121}{A422}{A121}x{A424}"), "x****", 1},
        // The second bar ends a notation headword; two marks are never drawn.
        {"NOTATION", text("X｜Y｜Z"), "X｜Y", 0},
        {"NOTATION", text("{A150}a{A151}"), "a", 0},
        {"SHORTHEAD", text("ab{B15B}cd"), "ab", 0},
        {"SHORTHEAD", text("ab{B15A}cd"), "abcd", 1},
        {"FORMULA", text("{B129}"), "[CO2", 0},
        {"FORMULA", text("{B127}+{B12B}"), "[O2+[A", 0},
        {"FORMULA", text("{B12A}"), "[a:\u03bc", 0},
        {"FORMULA", text("{B121}z{B14E}"), "z", 0},
        {"FORMULA", text("{B126}"), "", 1},
        {"PLAIN", text("a{A121}b"), "ab", 1},
    };
    for (const auto& c : cases) {
        auto pieces = drawer.layoutHeadword(QRectF(0, 0, 400, 24), books.word(c.book, c.headword), rowAttributes());
        EXPECT_EQ(joinedText(pieces), QString::fromUtf8(c.shown)) << c.book << " " << c.shown;
        EXPECT_EQ(images(pieces).size(), c.images) << c.book << " " << c.shown;
    }
}

TEST(HeadwordDrawing, ABitmapThatDoesNotFitIsLeftOutAndTheTextMovesOnAsIfItWereThere) {
    RuleBooks books;
    books.add("PLAIN", 7, 0xA121, 4);
    auto& drawer = books.open();
    const TextAttributes attributes = rowAttributes();
    const QFontMetricsF metrics(attributes.font);
    const double a = metrics.horizontalAdvance(QStringLiteral("a"));
    const double wide = metrics.horizontalAdvance(drawer.fullString());
    // Wide enough for "a" and the glyph's left margin, two dots short of the glyph.
    const QRectF frame(10, 0, a + 1.0 + wide - 2.0, 24);
    auto pieces = drawer.layoutHeadword(frame, books.word("PLAIN", text("a{A121}b")), attributes);
    ASSERT_TRUE(images(pieces).empty());
    const HeadwordPiece* b = textPiece(pieces, QStringLiteral("b"));
    ASSERT_NE(b, nullptr);
    EXPECT_DOUBLE_EQ(b->rect.left(), 10 + a + drawer.fullSize().width() + 2.0);

    // In a wide frame the glyph is drawn one dot right of the pen, at the wide box's size.
    pieces = drawer.layoutHeadword(QRectF(10, 0, 400, 24), books.word("PLAIN", text("a{A121}b")), attributes);
    ASSERT_EQ(images(pieces).size(), 1u);
    EXPECT_EQ(images(pieces)[0]->rect, QRectF(QPointF(10 + a + 1.0, 0), drawer.fullSize()));
}

TEST(HeadwordDrawing, CachedPicturesOfTheirBookAndBitmapsWhereThereIsNone) {
    RuleBooks books;
    books.add("CACHED", 0x2BD, 0xB229, 2);
    auto& drawer = books.open();
    const auto cache = books.dir.path() / "cache";
    writePng(cache / "000002BD" / "b229.png", {16, 16});
    drawer.setCacheFolder([cache] { return cache; });

    auto pieces = drawer.layoutHeadword(QRectF(5, 3, 400, 24), books.word("CACHED", text("{B229}{B22A}")), rowAttributes());
    auto drawn = images(pieces);
    ASSERT_EQ(drawn.size(), 2u);
    const QSizeF full = drawer.fullSize();
    // The picture: a little narrower than the box and two dots down.
    EXPECT_EQ(drawn[0]->rect, QRectF(6, 5, 0.9 * full.width(), full.height()));
    EXPECT_EQ(drawn[0]->image.size(), QSize(16, 16));
    // No picture for the second: the book's own glyph, one box and two dots further on.
    EXPECT_EQ(drawn[1]->rect, QRectF(QPointF(5 + full.width() + 2.0 + 1.0, 3), full));
}

TEST(HeadwordDrawing, TheSymbolsBookDrawsItsPicturesFromBesideItsCatalog) {
    SampleBooks books;
    ZelkoWordDataDrawEngine drawer(&books.manager);
    ASSERT_NE(books.manager.loadEngine("SYMBOLS"), nullptr);
    auto info = books.manager.loadInfo("SYMBOLS");
    ASSERT_TRUE(info);
    auto headwordOf = [&](const char* key) {
        auto hit = books.manager.lookupQKED(key, true, "SYMBOLS");
        WordData w;
        if (hit) w.setData(hit->body, *info, {hit->block, hit->offset}, {});
        return w;
    };

    auto pieces = drawer.layoutHeadword(QRectF(0, 0, 400, 24), headwordOf("分時換気量"), rowAttributes());
    ASSERT_EQ(images(pieces).size(), 1u);
    EXPECT_EQ(images(pieces)[0]->image.size(), QSize(16, 16));
    EXPECT_EQ(images(pieces)[0]->rect, QRectF(QPointF(1, 0), drawer.fullSize()));
    EXPECT_EQ(joinedText(pieces), QStringLiteral("｜ぶいどっと"));

    pieces = drawer.layoutHeadword(QRectF(0, 0, 400, 24), headwordOf("フィブリン安定化因子"), rowAttributes());
    EXPECT_EQ(images(pieces).size(), 1u);
    EXPECT_EQ(joinedText(pieces), QStringLiteral("第因子｜だいじゅうさんいんし"));

    // A notation book without its pictures draws nothing for them and keeps its pen.
    RuleBooks bare;
    bare.add("NOTATION", 0xBBB, 0xA121, 0x31);
    auto& bareDrawer = bare.open();
    pieces = bareDrawer.layoutHeadword(QRectF(7, 0, 400, 24), bare.word("NOTATION", text("{A13B}a")), rowAttributes());
    EXPECT_TRUE(images(pieces).empty());
    ASSERT_NE(textPiece(pieces, QStringLiteral("a")), nullptr);
    EXPECT_EQ(textPiece(pieces, QStringLiteral("a"))->rect.left(), 7);
}

TEST(HeadwordDrawing, OnlyTheFirst1024BytesCountAndABookThatWillNotOpenDrawsNothing) {
    RuleBooks books;
    books.add("PLAIN", 7, 0xA121, 4);
    auto& drawer = books.open();
    std::string longHead;
    for (int i = 0; i < 600; ++i) longHead += test::jis("あ");
    auto pieces = drawer.layoutHeadword(QRectF(0, 0, 100000, 24), books.word("PLAIN", longHead), rowAttributes());
    EXPECT_EQ(joinedText(pieces).size(), 512);

    WordData unknown;
    platform::PlistDict info;
    info["Name"] = "NOSUCHBOOK";
    unknown.setData(test::jis("あ"), info, {}, {});
    testing::internal::CaptureStderr();
    EXPECT_TRUE(drawer.layoutHeadword(QRectF(0, 0, 100, 24), unknown, rowAttributes()).empty());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Dictionary engine error."), std::string::npos);
}

TEST(ResultListCell, DrawsBookHitsAndLibraryHitsAndLeavesOtherRowsBlank) {
    SampleBooks books;
    ZelkoWordDataDrawEngine drawer(&books.manager);
    ZelkoKoumokuCell cell(&drawer);
    cell.setFontColor(rowAttributes(QColor(0, 0, 160)));

    auto hitOf = [&](const char* book, const char* key) {
        auto hit = books.manager.lookupQKED(key, true, book);
        EXPECT_TRUE(hit) << key;
        WordData w;
        if (hit) w.setData(hit->body, *books.manager.loadInfo(book), {hit->block, hit->offset}, {});
        return QVariant::fromValue(w);
    };
    TarselData library;
    library.setDataIndexTitle(QStringLiteral("infarction [ìnfάːkʃən] 梗塞"), QString());
    const std::vector<QVariant> rows = {
        hitOf("MEDICAL", "心筋梗塞"),   hitOf("SYMBOLS", "換気血流比"), hitOf("SYMBOLS", "標本平均"),
        hitOf("SYMBOLS", "フィブリン安定化因子"), hitOf("SYMBOLS", "水疱性類天疱瘡抗原"), QVariant::fromValue(library),
        QVariant(42),
    };

    // Each row on its own: every hit leaves ink, the row of another kind none.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QImage row(360, 24, QImage::Format_ARGB32);
        row.fill(Qt::white);
        {
            QPainter p(&row);
            cell.drawInteriorWithFrame(p, QRectF(2, 2, 356, 20), rows[i]);
        }
        if (i + 1 < rows.size()) EXPECT_GT(inkIn(row, row.rect()), 30) << "row " << i;
        else EXPECT_EQ(inkIn(row, row.rect()), 0);
    }

    // The rows in a list, as the panel shows them.
    QStandardItemModel model;
    for (const auto& v : rows) {
        auto* item = new QStandardItem;
        item->setData(v, ZelkoKoumokuCell::kObjectRole);
        item->setSizeHint(QSize(340, 26));
        model.appendRow(item);
    }
    QListView list;
    list.setModel(&model);
    list.setItemDelegate(&cell);
    list.resize(360, 26 * int(rows.size()) + 6);
    list.setCurrentIndex(model.index(1, 0));
    list.show();
    app().processEvents();
    ASSERT_FALSE(saveWindowPicture(list, "list").empty());
}
