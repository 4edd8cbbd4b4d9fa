/*
 * Displays a book entry as formatted text and handles the clicks, drops and picture windows that
 * belong to it. showDetailColor has the body rendered to text and runs, turns the runs into
 * formats and stores each link as a property of its characters, where linkAt and resetCursorRects
 * find it again. A click is tested against cursorRects_, becomes a notification in followLinkAt
 * and comes back to handleHonmon, which calls the link's sender. cursorRects_ is in viewport
 * coordinates, so it has to be rebuilt when text, scroll position or size changes.
 */
#include "framework/bookdict/views/ZelkoResultView.h"

#include "framework/bookdict/BookNotifications.h"
#include "framework/services/FrameworkResources.h"
#include "framework/services/ZelkoNotificationCenter.h"

#include <QAbstractTextDocumentLayout>
#include <QDragEnterEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace bookdict {

namespace {

// How far each new picture window moves right and down from the one before.
constexpr int kCascadeStep = 22;

// The framework's sample text for a size, or a full-width character when it has none.
QString sampleText(const char* key, char16_t fallback) {
    QString s = hesperonLocalizedString(QString::fromLatin1(key));
    return s.isEmpty() ? QString(QChar(fallback)) : s;
}

}  // namespace

QFont bookFont(double pointSize) {
    QFont f;
    // The first installed family wins; with none of them installed the default family stays.
    for (const char* family : {"IPAGothic", "IPAexGothic", "Noto Sans CJK JP", "Noto Sans JP", "VL Gothic"})
        if (QFontDatabase::hasFamily(QString::fromLatin1(family))) {
            f.setFamily(QString::fromLatin1(family));
            break;
        }
    // Point sizes must be positive: showDetailColor asks for fontSize - 5, which for a size of 4
    // would be -1 and becomes 1 here.
    f.setPointSizeF(pointSize > 1 ? pointSize : 1);
    return f;
}

QColor toQColor(const RGBA& c) { return QColor::fromRgbF(float(c[0]), float(c[1]), float(c[2]), float(c[3])); }

ZelkoResultView::ZelkoResultView(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // Without tracking, moves with no button pressed would not arrive and the hand would not
    // appear over links.
    viewport()->setMouseTracking(true);
    setAcceptRichText(false);
    // The observer captures this view, so the destructor has to remove it before the view is gone.
    ZelkoNotificationCenter::defaultCenter().addObserver(this, kQKHonmonNote, [this](const ZelkoNotification& note) {
        handleHonmon(note.name, note.object, note.userInfo);
    });
}

// The picture windows go with their records.
ZelkoResultView::~ZelkoResultView() { ZelkoNotificationCenter::defaultCenter().removeObserver(this); }

const QCursor& ZelkoResultView::handCursor() {
    static const QCursor hand(Qt::PointingHandCursor);
    return hand;
}

// The formats are merged in a fixed order: style runs, links, image runs. A later merge wins for
// the properties it sets, so placeholders end up transparent whatever colour a style run gave
// them. Open picture windows are left alone here; clearView is what closes them.
void ZelkoResultView::showDetailColor(SDICHANDLE engine, const uint8_t* body, std::size_t length, SDICADDRESS addr,
                                      ResultLinkHandler* sender, int fontSize) {
    setPlainText(QString());
    const QFont font = bookFont(fontSize), small = bookFont(fontSize - 5), pictureFont = bookFont(24.0);
    QFontMetricsF fm(font), pm(pictureFont);
    // Sizes in the units the view draws in: the fonts' sizes as pixels.
    RenderMetrics metrics;
    metrics.lineHeight = QFontInfo(font).pixelSize();
    metrics.narrowWidth = fm.horizontalAdvance(QStringLiteral("#"));
    metrics.wideWidth = fm.horizontalAdvance(sampleText("DoubleWord", 0x6F22));
    // Measured in pictureFont, the font the PicturePlace runs are given below; changing one
    // without the other would make the metrics disagree with the text.
    metrics.zuban = {pm.horizontalAdvance(sampleText("DoubleWordZu", 0x56F3)), double(QFontInfo(pictureFont).pixelSize())};

    RenderedEntry r = renderEntryBody(engine, body, length, addr, sender, colors_, metrics);
    gaiji_ = r.images;
    gaijiImages_.clear();
    for (const auto& g : gaiji_) {
        QImage img;
        if (!g.imageData().empty()) img.loadFromData(g.imageData().data(), int(g.imageData().size()));
        // A missing or undecodable image is stored as a null one, because paintEvent uses one
        // index for both gaiji_ and gaijiImages_.
        gaijiImages_.push_back(img);
    }

    // Book text goes in as plain text: markup characters in it stay characters.
    QTextDocument* doc = document();
    doc->clear();
    QTextCursor cur(doc);
    QTextCharFormat base;
    base.setFont(font);
    base.setForeground(toQColor(colors_.text));
    cur.insertText(QString::fromStdU16String(r.text), base);

    // Run positions are used directly as document positions, so they have to count UTF-16 units
    // from the start of the text. Merging leaves properties that the change does not set, which
    // lets a link property join the colour already there.
    auto apply = [&](uint32_t start, uint32_t len, const auto& change) {
        QTextCursor c(doc);
        c.setPosition(int(start));
        c.setPosition(int(start + len), QTextCursor::KeepAnchor);
        QTextCharFormat f;
        change(f);
        c.mergeCharFormat(f);
    };
    for (const auto& run : r.styleRuns) {
        auto [start, len] = run.getRange();
        switch (run.getType()) {
        case FontData::Emphasis: apply(start, len, [](QTextCharFormat& f) { f.setFontUnderline(true); }); break;
        case FontData::SubHead: case FontData::Sub: case FontData::SubRef:
        case FontData::SuperHead: case FontData::Super: case FontData::SuperRef: {
            // Both lines need the six enumerators to be consecutive in the order of the case
            // labels. SuperRef is then 5 past SubHead: 5 % 3 = 2 picks the reference colour, and
            // lying above SubRef makes it superscript.
            bool sub = run.getType() <= FontData::SubRef;
            int kind = (run.getType() - FontData::SubHead) % 3;  // 0 heading, 1 plain, 2 reference
            QColor colour = toQColor(kind == 0 ? colors_.head : kind == 1 ? colors_.text : colors_.ref);
            apply(start, len, [&](QTextCharFormat& f) {
                f.setVerticalAlignment(sub ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignSuperScript);
                f.setFont(small);
                f.setForeground(colour);
            });
            break;
        }
        case FontData::Head:
            apply(start, len, [&](QTextCharFormat& f) { f.setFont(font); f.setForeground(toQColor(colors_.head)); });
            break;
        case FontData::Link:
            apply(start, len, [&](QTextCharFormat& f) { f.setFont(font); f.setForeground(toQColor(colors_.ref)); });
            break;
        case FontData::Paragraph: {
            QTextCursor c(doc);
            c.setPosition(int(start));
            c.setPosition(int(start + len), QTextCursor::KeepAnchor);
            QTextBlockFormat b;
            // The margin belongs to whole blocks, so a run that covers only part of a paragraph
            // still indents all of it.
            b.setLeftMargin(run.getIndent());
            b.setTextIndent(0);
            c.mergeBlockFormat(b);
            break;
        }
        default: break;
        }
    }
    for (int i = 0; i < int(r.links.size()); ++i) {
        auto [start, len] = r.links[std::size_t(i)].range();
        QVariant v = QVariant::fromValue(r.links[std::size_t(i)]);
        apply(start, len, [&](QTextCharFormat& f) { f.setProperty(kLinkProperty, v); });
    }
    for (const auto& run : r.imageRuns) {
        auto [start, len] = run.getRange();
        bool picture = run.getType() == FontData::PicturePlace;
        apply(start, len, [&](QTextCharFormat& f) {
            // The placeholder keeps its space in the line but is not seen; paintEvent draws the
            // character images at their places.
            f.setForeground(Qt::transparent);
            if (picture) f.setFont(pictureFont);
        });
    }
    verticalScrollBar()->setValue(0);
    // Needed even after the scroll bar call, which triggers no rebuild when the bar already stands
    // at 0.
    resetCursorRects();
    viewport()->update();
}

void ZelkoResultView::clearView() {
    setPlainText(QString());
    gaiji_.clear();
    gaijiImages_.clear();
    // Rebuilding on the empty document leaves no rectangles, so the old entry's links can no
    // longer be hit.
    resetCursorRects();
    closePictView();
}

const LinkData* ZelkoResultView::linkAt(int index) const {
    QTextCursor c(document());
    // charFormat describes the character before the cursor's position, so the cursor has to end at
    // index + 1 to answer for index.
    c.setPosition(index);
    c.setPosition(index + 1, QTextCursor::KeepAnchor);
    QVariant v = c.charFormat().property(kLinkProperty);
    // The last position is the document's closing separator, which characterCount includes.
    if (index < 0 || index >= document()->characterCount() - 1 || !v.isValid()) return nullptr;
    // One object per thread serves all views: the next successful call overwrites it, so a caller
    // that keeps the link has to copy it.
    static thread_local LinkData found;
    found = v.value<LinkData>();
    return &found;
}

int ZelkoResultView::glyphIndexAt(const QPoint& viewportPoint) const {
    QPointF docPoint = viewportPoint + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // A point in the right half of glyph 4 gives caret position 5; glyph 5 is tried first, does
    // not contain the point, and 4 is returned.
    int near = document()->documentLayout()->hitTest(docPoint, Qt::FuzzyHit);
    // The layout answers the nearest caret position: the glyph is the one before or after it.
    for (int index : {near, near - 1})
        if (index >= 0 && characterRect(index).contains(viewportPoint)) return index;
    return -1;
}

bool ZelkoResultView::followLinkAt(const QPoint& viewportPoint) {
    int index = glyphIndexAt(viewportPoint);
    if (index < 0) return false;
    auto [first, count] = visibleRangeInBounds(viewport()->rect());
    if (index < first || index >= first + count) return false;
    const LinkData* link = linkAt(index);
    if (!link) return false;
    QVariantMap info;
    // Names the posting view, which handleHonmon compares with itself.
    info.insert(kQKPostMySelfKey, QVariant::fromValue(static_cast<QObject*>(this)));
    zelkoPostNotification(kQKHonmonNote, QVariant::fromValue(*link), info);
    return true;
}

// Only posts the text; acting on it is left to observers. Empty text posts nothing, and dropEvent
// then ignores the drop.
bool ZelkoResultView::dropReference(const QString& text) {
    if (text.isEmpty()) return false;
    zelkoPostNotification(kQKDropReferenceNote, QVariant(text));
    return true;
}

void ZelkoResultView::handleHonmon(const QString& name, const QVariant& object, const QVariantMap& info) {
    if (name != QLatin1String(kQKHonmonNote)) return;
    // Each result view observes this note, so without this test one click would be followed once
    // for every open view.
    if (info.value(kQKPostMySelfKey).value<QObject*>() != this) return;
    LinkData link = object.value<LinkData>();
    // The cast is unchecked: the sender given to showDetailColor has to be alive for as long as
    // its links can be clicked.
    auto* sender = static_cast<ResultLinkHandler*>(link.sender());
    if (!sender) return;
    // The kinds are tried in turn, and what is left counts as a URL, except a menu link, which
    // does nothing.
    if (link.isHonbun()) sender->jumpHonbun(link);
    else if (link.isZuban()) sender->jumpZuban(link, this);
    else if (link.isSound()) sender->jumpSound(link);
    else if (!link.isMenu()) sender->jumpURL(link);
}

// Takes the caret positions on both sides of the character as its left and right edges and moves
// the result from document to viewport coordinates. In right-to-left text the second position lies
// to the left, hence min and abs. An index without a valid block or line gives a null rectangle.
// Top and height are those of the line, so characters sharing a line share them.
QRect ZelkoResultView::characterRect(int index) const {
    QTextBlock block = document()->findBlock(index);
    if (!block.isValid() || !block.layout()) return {};
    const QRectF blockRect = document()->documentLayout()->blockBoundingRect(block);
    const int at = index - block.position();
    QTextLine line = block.layout()->lineForTextPosition(at);
    if (!line.isValid()) return {};
    const qreal x1 = line.cursorToX(at), x2 = line.cursorToX(at + 1);
    QRectF r(blockRect.left() + std::min(x1, x2), blockRect.top() + line.y(), std::abs(x2 - x1), line.height());
    return r.translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value()).toAlignedRect();
}

std::pair<int, int> ZelkoResultView::visibleRangeInBounds(const QRect& rect) const {
    const int characters = document()->characterCount() - 1;  // without the closing separator
    if (characters <= 0 || rect.isEmpty()) return {0, 0};
    int first = cursorForPosition(rect.topLeft()).position();
    int last = cursorForPosition(rect.bottomRight()).position();
    // The caret found at the bottom right may stand before the last visible character, so one more
    // is counted, up to the end: in a text of 10, caret 10 gives min(11, 10) = 10.
    last = std::min(last + 1, characters);
    // Keeping first at or below last means the count cannot be negative.
    first = std::clamp(first, 0, last);
    return {first, last - first};
}

// The union of a range spanning two lines would also cover text outside the range, so
// resetCursorRects passes pieces of one line.
QRect ZelkoResultView::rectOfRange(int start, int length) const {
    QRect r;
    for (int i = start; i < start + length; ++i) r = r.united(characterRect(i));
    return r;
}

// Works in two passes: the visible parts of links are gathered into runs, then each run is cut
// into rectangles line by line. Only the visible text is looked at, so links scrolled into view
// later have no rectangle until the next call.
void ZelkoResultView::resetCursorRects() {
    cursorRects_.clear();
    auto [first, count] = visibleRangeInBounds(viewport()->rect());
    const int end = first + count;
    // The visible parts of the link runs, in order: fragments of one link are one run.
    struct Run {
        int start, end;
        std::pair<uint32_t, uint32_t> link;
    };
    std::vector<Run> runs;
    for (QTextBlock block = document()->findBlock(first); block.isValid() && block.position() < end;
         block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QVariant v = fragment.charFormat().property(kLinkProperty);
            if (!v.isValid()) continue;
            // Cuts the fragment to the visible range: one from 10 to 30 with 15 to 25 visible
            // gives 15 to 25.
            const int s = std::max(fragment.position(), first);
            const int e = std::min(fragment.position() + fragment.length(), end);
            if (s >= e) continue;
            // A format change inside a link, such as a superscript, splits it into fragments; the
            // same source range shows that they belong together.
            const auto link = v.value<LinkData>().range();
            if (!runs.empty() && runs.back().link == link) runs.back().end = e;
            else runs.push_back({s, e, link});
        }
    // One rectangle per line a run covers.
    for (const Run& run : runs) {
        // For a run of 8 characters with 5 on the first line, the sixth has a new top: the first 5
        // become one rectangle, and the remaining 3 are added after the loop.
        int pieceStart = run.start, top = characterRect(run.start).top();
        for (int j = run.start + 1; j < run.end; ++j) {
            const int t = characterRect(j).top();
            if (t == top) continue;
            cursorRects_.push_back(rectOfRange(pieceStart, j - pieceStart));
            pieceStart = j;
            top = t;
        }
        cursorRects_.push_back(rectOfRange(pieceStart, run.end - pieceStart));
    }
}

bool ZelkoResultView::overLink(const QPoint& viewportPoint) const {
    return std::any_of(cursorRects_.begin(), cursorRects_.end(),
                       [&](const QRect& r) { return r.contains(viewportPoint); });
}

void ZelkoResultView::addPictView(std::unique_ptr<ZelkoPictView> view, uint32_t offset) {
    if (!view) return;
    // The link's offset identifies a picture. If its window is already listed, that one is brought
    // forward and the view passed in is destroyed on return.
    for (auto& r : pictTable_)
        if (r.offset == offset) {
            r.view->showPictView();
            return;
        }
    // A null point means that the cascade has not begun. It starts at the corner of the window
    // holding this view: if that is (100, 100), the next picture opens at (122, 122).
    if (cascadePoint_.isNull()) cascadePoint_ = window()->frameGeometry().topLeft();
    view->window()->move(cascadePoint_);
    cascadePoint_ += QPoint(kCascadeStep, kCascadeStep);
    pictTable_.push_back({std::move(view), offset});
    pictTable_.back().view->showPictView();
}

void ZelkoResultView::closePictView() {
    for (auto& r : pictTable_) r.view->closePictView();
    // Dropping the records destroys the picture windows; the null point then lets the next picture
    // start a new cascade.
    pictTable_.clear();
    cascadePoint_ = QPoint(0, 0);
}

void ZelkoResultView::hidePictView(bool hide) {
    for (auto& r : pictTable_) {
        // Windows come back through the plain show, because showPictView would also raise and
        // activate each of them.
        if (hide) r.view->hidePictView();
        else r.view->window()->show();
    }
}

void ZelkoResultView::paintEvent(QPaintEvent* event) {
    // The text has to be painted first, as the images are blended onto it.
    QTextEdit::paintEvent(event);
    QPainter p(viewport());
    for (std::size_t i = 0; i < gaiji_.size(); ++i) {
        const auto& g = gaiji_[i];
        // A line with top 10 and height 20 puts an image 16 high at 10 + (20 - 16) / 2 = 12.
        QRect cell = characterRect(g.getLocation());
        // Over the middle of the placeholder's line, where a character of the text would stand.
        QRectF target(cell.left(), cell.top() + (cell.height() - g.size().height) / 2, g.size().width,
                      g.size().height);
        if (g.useFrame()) {
            p.setPen(QColor::fromRgbF(0, 0.5f, 0.25f, 1));
            p.drawRect(target);
        }
        if (!gaijiImages_[i].isNull()) {
            // Darken keeps the darker value of each colour channel, so white areas of the image
            // leave the page as it is. The normal mode is restored for the next image's frame.
            p.setCompositionMode(QPainter::CompositionMode_Darken);
            p.drawImage(target, gaijiImages_[i]);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
    }
}

void ZelkoResultView::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Over a link the hand shows and the click belongs to the link, even where the glyph
    // under it holds none; elsewhere it selects text.
    if (overLink(at)) {
        followLinkAt(at);
        return;
    }
    QTextEdit::mousePressEvent(event);
}

void ZelkoResultView::mouseMoveEvent(QMouseEvent* event) {
    QTextEdit::mouseMoveEvent(event);
    if (overLink(event->position().toPoint())) viewport()->setCursor(handCursor());
    else viewport()->setCursor(Qt::IBeamCursor);
}

void ZelkoResultView::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    resetCursorRects();
}

void ZelkoResultView::showEvent(QShowEvent* event) {
    QTextEdit::showEvent(event);
    // The viewport may get its final size only when shown, so rectangles computed earlier may not
    // fit.
    resetCursorRects();
}

void ZelkoResultView::scrollContentsBy(int dx, int dy) {
    QTextEdit::scrollContentsBy(dx, dy);
    resetCursorRects();
}

// Key presses that arrive here are swallowed: they neither scroll nor copy, and they are not
// passed on to the parent.
void ZelkoResultView::keyPressEvent(QKeyEvent*) {}

void ZelkoResultView::dragEnterEvent(QDragEnterEvent* event) {
    // The base class is not asked, since a read-only text edit refuses drags.
    if (event->mimeData()->hasText()) {
        // Kept while the drag lasts: dragMoveEvent accepts on the strength of it, and dropEvent
        // falls back on it when the drop carries no text.
        pbString_ = event->mimeData()->text();
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        pbString_.clear();
        event->ignore();
    }
}

void ZelkoResultView::dragMoveEvent(QDragMoveEvent* event) {
    if (!pbString_.isEmpty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void ZelkoResultView::dragLeaveEvent(QDragLeaveEvent* event) {
    // Forgotten here so that text from an abandoned drag cannot be used by a later one.
    pbString_.clear();
    QTextEdit::dragLeaveEvent(event);
}

void ZelkoResultView::dropEvent(QDropEvent* event) {
    QString text = event->mimeData()->hasText() ? event->mimeData()->text() : pbString_;
    pbString_.clear();
    if (dropReference(text)) event->acceptProposedAction();
    else event->ignore();
}

}  // namespace bookdict
