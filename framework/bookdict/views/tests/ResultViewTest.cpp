// The entry view over a sample book: text, runs and links, clicks and drops, the hand-cursor
// rectangles, the picture windows a picture link opens, and a sound link handed to the player.
// A rendered entry is saved under the build tree for a look.
#include "framework/bookdict/tests/TestBooks.h"
#include "framework/bookdict/tools/BookWriter.h"
#include "framework/bookdict/views/BookLinkActions.h"
#include "framework/bookdict/views/SoundPlayer.h"
#include "framework/bookdict/views/ZelkoResultView.h"
#include "framework/bookdict/views/tests/ViewTestSupport.h"
#include "framework/services/ZelkoNotificationCenter.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QMimeData>
#include <QTest>
#include <QTextCursor>

#include <fstream>
#include <iterator>
#include <set>

using namespace bookdict;
using namespace bookdict::viewtest;
using bookdict::test::units;

namespace {

// Keeps name and object of the notes in the order they arrive. The empty name filter lets
// different notes into one list: a single recorder sees both QKHonmonNote and QKDropReferenceNote.
// Tests create it after the entry is shown, so the counts cover only the action under test.
struct Recorder {
    std::vector<std::pair<QString, QVariant>> notes;
    Recorder() {
        ZelkoNotificationCenter::defaultCenter().addObserver(
            this, {}, [this](const ZelkoNotification& n) { notes.emplace_back(n.name, n.object); });
    }
    // The observer's lambda holds this, so it has to be removed here; a note posted later would
    // otherwise write into a dead vector.
    ~Recorder() { ZelkoNotificationCenter::defaultCenter().removeObserver(this); }
};

// Stands in for the look-up panel: counts the requests and answers pictures and sounds the way
// the panel does.
struct Handler : ResultLinkHandler {
    int honbun = 0, zuban = 0, sound = 0, url = 0;
    bool pictureShown = false, soundStarted = false;
    // Borrowed, not owned. While it is null, jumpSound only counts the request and soundStarted
    // stays false.
    SoundPlayer* player = nullptr;
    void jumpHonbun(const LinkData&) override { ++honbun; }
    // The view is passed on because the picture window is listed in that view's pictTable().
    void jumpZuban(const LinkData& link, ZelkoResultView* view) override {
        ++zuban;
        pictureShown = showLinkedPicture(link, view);
    }
    void jumpSound(const LinkData& link) override {
        ++sound;
        if (player) soundStarted = playLinkedSound(link, player);
    }
    void jumpURL(const LinkData&) override { ++url; }
};

// The entry 心筋梗塞 of the sample medical book, shown in a view on screen.
struct ShownEntry {
    // Members are built in this order and destroyed in reverse: book needs the manager in books,
    // and view has to go before the handler it was given.
    SampleBooks books;
    SDICHANDLE book = books.manager.loadEngine("MEDICAL");
    Handler handler;
    ZelkoResultView view;
    QString text;

    // A constructor cannot use ASSERT, so failure shows in the members: book stays null when the
    // book does not load, and text stays empty when there is no hit. Tests check book before they
    // use the rest.
    ShownEntry() {
        auto hit = books.manager.lookupQKED("心筋梗塞", false, "MEDICAL");
        if (!book || !hit) return;
        // The view gets its size and is shown before the entry is rendered, so that the glyph
        // positions read later belong to the final width.
        view.resize(480, 240);
        view.show();
        app().processEvents();
        view.showDetailColor(book, reinterpret_cast<const uint8_t*>(hit->body.data()), hit->body.size(),
                             {hit->block, hit->offset}, &handler, 16);
        // Indexes found in this string are used directly as document positions by linkAt() and
        // pointAt().
        text = view.toPlainText();
    }
    // A point on the glyph of the character.
    QPoint pointAt(int index) const {
        QTextCursor c(view.document());
        c.setPosition(index);
        QRect r = view.cursorRect(c);
        return QPoint(r.left() + 3, r.center().y());
    }
    bool underHand(const QPoint& p) const {
        for (const QRect& r : view.cursorRects())
            if (r.contains(p)) return true;
        return false;
    }
};

// Encodes a plain picture in memory; the tests care only about its size. The fill is needed
// because a new QImage has undefined pixels.
std::vector<uint8_t> pngOf(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {bytes.begin(), bytes.end()};
}

// Uses EXPECT because ASSERT returns void and cannot stand in a function with a result. The caller
// owns the window until it moves it into addPictView().
std::unique_ptr<ZelkoPictView> pictureWindow(QSize size = {40, 30}) {
    auto w = std::make_unique<ZelkoPictView>();
    EXPECT_TRUE(w->setData(pngOf(size), QStringLiteral("test")));
    return w;
}

}  // namespace

TEST(ResultView, RendersASampleEntryFollowsLinksAndTakesDrops) {
    ShownEntry e;
    ASSERT_NE(e.book, nullptr);
    ZelkoResultView& view = e.view;
    const QString& text = e.text;
    EXPECT_TRUE(text.contains(QStringLiteral("myocardial infarction"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("図"))) << text.toStdString();
    EXPECT_GE(view.gaijiTable().size(), 2u);  // the gaiji mark and the picture

    // The picture link: the placeholder glyph carries it.
    int picture = text.indexOf(QStringLiteral("図"));
    const LinkData* link = view.linkAt(picture);
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->isZuban());

    Recorder rec;
    // No event loop runs between this call and the check of the count, so the note has to be
    // delivered inside followLinkAt() itself.
    ASSERT_TRUE(view.followLinkAt(e.pointAt(picture)));
    ASSERT_EQ(rec.notes.size(), 1u);
    EXPECT_EQ(rec.notes[0].first, QStringLiteral("QKHonmonNote"));
    EXPECT_TRUE(rec.notes[0].second.value<LinkData>().isZuban());
    EXPECT_EQ(e.handler.zuban, 1);  // the view handles its own note and hands it to the panel

    // The empty string must be refused without a note: the count of 2 below is one for the link
    // and one for the second drop, which leaves none for this call.
    EXPECT_FALSE(view.dropReference(QString()));
    EXPECT_TRUE(view.dropReference(QStringLiteral("狭心症")));
    ASSERT_EQ(rec.notes.size(), 2u);
    EXPECT_EQ(rec.notes[1].first, QStringLiteral("QKDropReferenceNote"));
    EXPECT_EQ(rec.notes[1].second.toString(), QStringLiteral("狭心症"));

    // Following the link went through showLinkedPicture(), so picture windows are closed before
    // the entry is saved as a picture.
    view.closePictView();
    app().processEvents();
    QImage shot = view.grab().toImage();
    ASSERT_TRUE(shot.save(QString::fromStdString((outputFolder() / "entry.png").string())));
}

TEST(ResultView, MarkupInBookTextStaysText) {
    app();
    // Between 0x1F04 and 0x1F05 the first three codes must come out as a less-than sign, b and a
    // greater-than sign. Were they taken as HTML, toPlainText() would lose them. The check with
    // startsWith leaves the fourth code open.
    std::string body = units({0x1F04, 0x2163, 0x2362, 0x2164, 0x2126, 0x1F05});
    ZelkoResultView view;
    // Plain text renders without a book and without a handler, so both may be null here.
    view.showDetailColor(nullptr, reinterpret_cast<const uint8_t*>(body.data()), body.size(), {}, nullptr, 14);
    EXPECT_TRUE(view.toPlainText().startsWith(QStringLiteral("<b>")));
}

TEST(ResultView, AClickedPictureLinkOpensOneListedWindowThatClearViewCloses) {
    ShownEntry e;
    ASSERT_NE(e.book, nullptr);
    const int picture = e.text.indexOf(QStringLiteral("図"));
    const QPoint at = e.pointAt(picture);
    // Makes sure the click below lands where the hand shows; otherwise a miss would look like a
    // failure of the link.
    ASSERT_TRUE(e.underHand(at));

    Recorder rec;
    // The viewport, not the view, receives mouse events in a Qt scroll area, and the point is
    // relative to it.
    QTest::mouseClick(e.view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(rec.notes.size(), 1u);
    EXPECT_EQ(rec.notes[0].first, QStringLiteral("QKHonmonNote"));
    ASSERT_TRUE(e.handler.pictureShown);
    ASSERT_EQ(e.view.pictTable().size(), 1u);
    // A reference into the table, good only while the table is unchanged. After the second click
    // the record is read afresh, and after clearView() it must not be touched.
    const auto& record = e.view.pictTable()[0];
    EXPECT_EQ(record.offset, e.view.linkAt(picture)->index());
    ZelkoPictPanel* window = record.view->window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("心電図のＳＴ上昇"));
    // The picture (20 x 10 dots) is smaller than the window: shown unscaled in a window of the
    // smallest size.
    EXPECT_EQ(record.view->imageView()->image().size(), QSize(20, 10));
    EXPECT_EQ(record.view->imageView()->scaling(), PictureImageView::Scaling::None);
    EXPECT_EQ(window->size(), QSize(ZelkoPictView::kMinimumWidth, ZelkoPictView::kMinimumHeight));
    // The first window opens at the top-left of the view's window.
    EXPECT_EQ(window->pos(), e.view.window()->frameGeometry().topLeft());
    app().processEvents();
    ASSERT_FALSE(saveWindowPicture(*window, "picture-window").empty());

    // The same picture again brings the same window forward.
    window->hide();
    // The window was hidden first, so its being visible afterwards proves that this click showed
    // it. The handler is asked a second time, yet the table stays at one record.
    QTest::mouseClick(e.view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(e.handler.zuban, 2);
    ASSERT_EQ(e.view.pictTable().size(), 1u);
    EXPECT_EQ(e.view.pictTable()[0].view->window(), window);
    EXPECT_TRUE(window->isVisible());

    // QPointer turns null when the window is destroyed, where the raw pointer would dangle. No
    // events are processed before the check, so clearView() has to destroy the window at once
    // rather than leave it to the event loop.
    QPointer<ZelkoPictPanel> watched(window);
    e.view.clearView();
    EXPECT_TRUE(e.view.pictTable().empty());
    EXPECT_TRUE(e.view.toPlainText().isEmpty());
    EXPECT_TRUE(e.view.cursorRects().empty());
    EXPECT_EQ(e.view.cascadePoint(), QPoint(0, 0));
    EXPECT_TRUE(watched.isNull());  // closed and gone with its record
}

TEST(ResultView, PictureWindowsCascadeAndCanBeHiddenAndShownAgain) {
    app();
    QWidget host;
    host.setGeometry(100, 80, 500, 300);
    // As a child of host, the view has host as its window, and the cascade starts at that window's
    // frame corner.
    ZelkoResultView view(&host);
    host.show();
    app().processEvents();
    const QPoint corner = host.frameGeometry().topLeft();

    // Three different offsets give three records; the table takes over the windows.
    for (uint32_t offset : {10u, 20u, 30u}) view.addPictView(pictureWindow(), offset);
    ASSERT_EQ(view.pictTable().size(), 3u);
    EXPECT_EQ(view.pictTable()[0].view->window()->pos(), corner);
    // The step is measured from the second window instead of being fixed here. With a corner of
    // (100, 80) and a step of (20, 20), the third window belongs at (140, 120).
    const QPoint step = view.pictTable()[1].view->window()->pos() - corner;
    EXPECT_GT(step.x(), 0);
    EXPECT_GT(step.y(), 0);
    EXPECT_EQ(view.pictTable()[2].view->window()->pos(), corner + 2 * step);

    // Hiding keeps the records, which is what lets the same windows be shown again;
    // closePictView() below empties the table.
    view.hidePictView(true);
    for (const auto& r : view.pictTable()) EXPECT_FALSE(r.view->window()->isVisible());
    EXPECT_EQ(view.pictTable().size(), 3u);
    view.hidePictView(false);
    for (const auto& r : view.pictTable()) EXPECT_TRUE(r.view->window()->isVisible());

    // After closing, the cascade starts again at the corner.
    view.closePictView();
    EXPECT_TRUE(view.pictTable().empty());
    view.addPictView(pictureWindow(), 10);
    EXPECT_EQ(view.pictTable()[0].view->window()->pos(), corner);
}

TEST(ResultView, EachViewDrawsInItsOwnColours) {
    app();
    const std::string body = writer::keyText("本文");
    const auto textColour = [&](ZelkoResultView& view) {
        view.showDetailColor(nullptr, reinterpret_cast<const uint8_t*>(body.data()), body.size(), {}, nullptr, 14);
        QTextCursor cursor(view.document());
        // charFormat() describes the character before the cursor, so position 1 reads the first
        // character.
        cursor.setPosition(1);
        return cursor.charFormat().foreground().color();
    };
    ZelkoResultView browser, panel;
    // The second of the three colours is the one expected for the text. The panel is drawn first,
    // so colours shared between views would show up in the browser, which has to stay black.
    panel.setDisplayColors({{0, 0, 1, 1}, {0.5, 0, 0, 1}, {0, 1, 0, 1}});
    EXPECT_EQ(textColour(panel), QColor::fromRgbF(0.5f, 0, 0, 1));
    EXPECT_EQ(textColour(browser), QColor::fromRgbF(0, 0, 0, 1)) << "another view keeps its own";
}

TEST(ResultView, ALinkThatWrapsGetsOneHandRectanglePerLine) {
    app();
    // Plain text, then a long reference, then plain text again.
    std::string body = writer::keyText("本文") + units({0x1F42}) +
                       writer::keyText("循環器系の疾患と呼吸器系の疾患についての総説を参照") +
                       units({0x1F62}) + writer::bcd(1, 4) + writer::bcd(0, 2) + writer::keyText("終わり");
    ZelkoResultView view;
    // Narrow on purpose: the reference has to break over at least two lines, which is asserted
    // below.
    view.resize(170, 300);
    view.show();
    app().processEvents();
    view.showDetailColor(nullptr, reinterpret_cast<const uint8_t*>(body.data()), body.size(), {}, nullptr, 16);
    app().processEvents();

    // The two characters of the leading plain text take positions 0 and 1, so the link starts at
    // 2.
    const LinkData* link = view.linkAt(2);
    ASSERT_NE(link, nullptr);
    auto [start, length] = link->range();
    // Characters on one line share the same top, so the set ends up with one entry per line the
    // link covers.
    std::set<int> lineTops;
    for (uint32_t i = start; i < start + length; ++i) {
        QTextCursor c(view.document());
        c.setPosition(int(i));
        lineTops.insert(view.cursorRect(c).top());
    }
    ASSERT_GE(lineTops.size(), 2u) << "the reference should wrap in a narrow view";
    ASSERT_EQ(view.cursorRects().size(), lineTops.size());
    // An equal count alone would let two rectangles share a line; equal numbers of distinct tops
    // rule that out.
    std::set<int> rectTops;
    for (const QRect& r : view.cursorRects()) rectTops.insert(r.top());
    EXPECT_EQ(rectTops.size(), lineTops.size());

    // The hand shows over the link and not over plain text.
    auto cursorAfterMoveTo = [&](QPoint p) {
        // A hand-made move with no button held, sent straight to the viewport, so the result does
        // not depend on where the real pointer is.
        QMouseEvent move(QEvent::MouseMove, p, view.viewport()->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &move);
        return view.viewport()->cursor().shape();
    };
    EXPECT_EQ(cursorAfterMoveTo(view.cursorRects().front().center()), Qt::PointingHandCursor);
    QTextCursor plain(view.document());
    plain.setPosition(0);
    QPoint onPlain = view.cursorRect(plain).center() + QPoint(3, 0);
    EXPECT_NE(cursorAfterMoveTo(onPlain), Qt::PointingHandCursor);

    // A click on the second line of the link follows it; one on plain text does not.
    Recorder rec;
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, view.cursorRects().back().center());
    ASSERT_EQ(rec.notes.size(), 1u);
    EXPECT_TRUE(rec.notes[0].second.value<LinkData>().isHonbun());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, onPlain);
    EXPECT_EQ(rec.notes.size(), 1u);
}

TEST(ResultView, AMenuItemLinkIsPostedButAsksThePanelForNothing) {
    app();
    std::string body = units({0x1F43}) + writer::keyText("項目") + units({0x1F63}) + writer::bcd(2, 4) +
                       writer::bcd(0, 2);
    // A real handler is passed so that the zero sum at the end means the view chose not to call
    // it, not that there was nobody to call.
    Handler handler;
    ZelkoResultView view;
    view.resize(300, 100);
    view.show();
    app().processEvents();
    view.showDetailColor(nullptr, reinterpret_cast<const uint8_t*>(body.data()), body.size(), {}, &handler, 16);
    // front() on an empty list is undefined, so the test has to stop here if the link got no
    // rectangle.
    ASSERT_FALSE(view.cursorRects().empty());
    Recorder rec;
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, view.cursorRects().front().center());
    ASSERT_EQ(rec.notes.size(), 1u);
    EXPECT_TRUE(rec.notes[0].second.value<LinkData>().isMenu());
    EXPECT_EQ(handler.honbun + handler.zuban + handler.sound + handler.url, 0);
}

TEST(ResultView, ASoundLinkIsHandedToThePlayerWithoutWaitingForIt) {
    ShownEntry e;
    ASSERT_NE(e.book, nullptr);
    // Declared before the player and so removed after it: the player writes its output into this
    // folder.
    testsupport::TempDir folder("bookdict-views-clip");
    const auto out = folder / "clip.wav";
    const auto gate = folder / "gate";
    // A player that plays until the test lets it end: the click must not wait for it.
    SoundPlayer player(gatedPlayer(out, gate));
    // From here on jumpSound() plays the clip as well as counting the request.
    e.handler.player = &player;

    const int sound = e.text.indexOf(QStringLiteral("心音"));
    // indexOf() gives -1 when the word is missing, which must not be used as a position.
    ASSERT_GE(sound, 0);
    ASSERT_TRUE(e.view.linkAt(sound) && e.view.linkAt(sound)->isSound());
    QTest::mouseClick(e.view.viewport(), Qt::LeftButton, Qt::NoModifier, e.pointAt(sound));
    ASSERT_EQ(e.handler.sound, 1);
    ASSERT_TRUE(e.handler.soundStarted);
    // The gate is still closed, so the player cannot have ended: the click came back while it was
    // running.
    EXPECT_TRUE(player.isPlaying());

    openGate(gate);
    // The output is read only after the player has ended, since the file may be incomplete before.
    // The minute is an upper limit, not a fixed wait.
    ASSERT_TRUE(player.waitForFinished(60000));
    EXPECT_EQ(player.lastExitCode(), 0);
    std::ifstream in(out, std::ios::binary);
    std::string clip((std::istreambuf_iterator<char>(in)), {});
    // The book's clip: 2,205 samples of 8-bit mono at 22,050 Hz behind a 44-byte WAVE head.
    ASSERT_EQ(clip.size(), 44u + 2205u);
    // Bytes 4 to 7 hold the RIFF size and are passed over; the form type and the first chunk name
    // follow from byte 8.
    EXPECT_EQ(clip.substr(0, 4), "RIFF");
    EXPECT_EQ(clip.substr(8, 8), "WAVEfmt ");
}

TEST(PictureWindow, SizesItselfToThePictureOrToItsSmallestSize) {
    app();
    ZelkoPictView large;
    ASSERT_TRUE(large.setData(pngOf({400, 300}), QStringLiteral("large")));
    // Neither side is below the smallest size, so the window takes the picture's own size and the
    // picture follows the window.
    EXPECT_EQ(large.window()->size(), QSize(400, 300));
    EXPECT_EQ(large.imageView()->scaling(), PictureImageView::Scaling::ToFit);
    EXPECT_EQ(large.window()->windowTitle(), QStringLiteral("large"));

    ZelkoPictView narrow;
    ASSERT_TRUE(narrow.setData(pngOf({60, 300}), QStringLiteral("narrow")));
    // 60 is less than the smallest width, so only the width is raised and the height stays 300.
    // The picture is then left unscaled, as filling the wider window would distort it.
    EXPECT_EQ(narrow.window()->size(), QSize(ZelkoPictView::kMinimumWidth, 300));
    EXPECT_EQ(narrow.imageView()->scaling(), PictureImageView::Scaling::None);

    // Shown, the window keeps the picture as laid out; a resize by the user stretches it.
    narrow.showPictView();
    app().processEvents();
    EXPECT_EQ(narrow.imageView()->scaling(), PictureImageView::Scaling::None);
    narrow.window()->resize(320, 320);
    // The resize has to reach the image view before its scaling is read.
    app().processEvents();
    EXPECT_EQ(narrow.imageView()->scaling(), PictureImageView::Scaling::ToFit);
    narrow.closePictView();

    ZelkoPictView broken;
    // Three bytes that are no picture: setData() reports failure and the image stays null.
    EXPECT_FALSE(broken.setData({'n', 'o', 't'}, QStringLiteral("x")));
    EXPECT_TRUE(broken.imageView()->image().isNull());

    // The expected size adds the 20 by which 200 x 150 exceeds 180 x 130 to the 50 x 400 picture,
    // giving 70 x 420. The width is under 160, so it is raised to 160 and not scaled; 420 is above
    // 100, so the height stands and is scaled.
    const PictureWindowLayout l = layoutPictureWindow({200, 150}, {160, 100}, {180, 130}, {50, 400});
    EXPECT_EQ(l.size, QSize(160, 420));
    EXPECT_FALSE(l.scaleWidth);
    EXPECT_TRUE(l.scaleHeight);
}

TEST(ResultView, ADroppedStringIsPostedOnceAndADropWithoutOneIsRefused) {
    app();
    ZelkoResultView view;
    view.resize(200, 100);
    view.show();
    app().processEvents();
    const QPointF at(20, 20);
    // Sends the enter and then the drop, as a real drag does, and returns both answers, since a
    // view could accept the one and refuse the other. The events only borrow the data, which stays
    // with the caller.
    auto drop = [&](QMimeData& data) {
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &enter);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &dropped);
        return std::make_pair(enter.isAccepted(), dropped.isAccepted());
    };
    Recorder rec;
    QMimeData text;
    text.setText(QStringLiteral("心不全"));
    EXPECT_EQ(drop(text), std::make_pair(true, true));
    // One note for the whole drag: neither the enter nor the text view's own drop handling may add
    // another.
    ASSERT_EQ(rec.notes.size(), 1u);
    EXPECT_EQ(rec.notes[0].first, QStringLiteral("QKDropReferenceNote"));
    EXPECT_EQ(rec.notes[0].second.toString(), QStringLiteral("心不全"));

    QMimeData picture;
    // Image data without text gives the view no string to post, so both events must be refused and
    // the count stays at 1.
    picture.setImageData(QImage(4, 4, QImage::Format_RGB32));
    EXPECT_EQ(drop(picture), std::make_pair(false, false));
    EXPECT_EQ(rec.notes.size(), 1u);
}
