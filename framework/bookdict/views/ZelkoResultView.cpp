#include "framework/bookdict/views/ZelkoResultView.h"

#include "framework/bookdict/views/BookNotificationCenter.h"

#include <QAbstractTextDocumentLayout>
#include <QDragEnterEvent>
#include <QFontDatabase>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace bookdict {

namespace {
RenderColors gColors{{0, 0, 1, 1}, {0, 0, 0, 1}, {0, 0.5, 0, 1}};

}  // namespace

QFont bookFont(double pointSize) {
    QFont f;
    for (const char* family : {"IPAGothic", "IPAexGothic", "Noto Sans CJK JP", "Noto Sans JP", "VL Gothic"})
        if (QFontDatabase::hasFamily(QString::fromLatin1(family))) {
            f.setFamily(QString::fromLatin1(family));
            break;
        }
    f.setPointSizeF(pointSize > 1 ? pointSize : 1);
    return f;
}

QColor toQColor(const RGBA& c) { return QColor::fromRgbF(float(c[0]), float(c[1]), float(c[2]), float(c[3])); }

void ZelkoResultView::setDisplayColors(const RenderColors& colors) { gColors = colors; }
const RenderColors& ZelkoResultView::displayColors() { return gColors; }

ZelkoResultView::ZelkoResultView(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setAcceptRichText(false);
    connect(&BookNotificationCenter::defaultCenter(), &BookNotificationCenter::posted, this,
            &ZelkoResultView::handleHonmon);
}

void ZelkoResultView::showDetailColor(SDICHANDLE engine, const uint8_t* body, std::size_t length, SDICADDRESS addr,
                                      ResultLinkHandler* sender, int fontSize) {
    setPlainText(QString());
    const QFont font = bookFont(fontSize), small = bookFont(fontSize - 5), pictureFont = bookFont(24.0);
    QFontMetricsF fm(font), pm(pictureFont);
    RenderMetrics metrics;
    metrics.lineHeight = font.pointSizeF();
    metrics.narrowWidth = fm.horizontalAdvance(QStringLiteral("#"));
    metrics.wideWidth = fm.horizontalAdvance(QString(QChar(0x3042)));
    metrics.zuban = {pm.horizontalAdvance(QString(QChar(0x56F3))), pictureFont.pointSizeF()};

    RenderedEntry r = renderEntryBody(engine, body, length, addr, sender, gColors, metrics);
    gaiji_ = r.images;
    gaijiImages_.clear();
    for (const auto& g : gaiji_) {
        QImage img;
        if (!g.imageData().empty()) img.loadFromData(g.imageData().data(), int(g.imageData().size()));
        gaijiImages_.push_back(img);
    }

    // Book text goes in as plain text: markup characters in it stay characters.
    QTextDocument* doc = document();
    doc->clear();
    QTextCursor cur(doc);
    QTextCharFormat base;
    base.setFont(font);
    base.setForeground(toQColor(gColors.text));
    cur.insertText(QString::fromStdU16String(r.text), base);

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
            bool sub = run.getType() <= FontData::SubRef;
            int kind = (run.getType() - FontData::SubHead) % 3;  // 0 heading, 1 plain, 2 reference
            QColor colour = toQColor(kind == 0 ? gColors.head : kind == 1 ? gColors.text : gColors.ref);
            apply(start, len, [&](QTextCharFormat& f) {
                f.setVerticalAlignment(sub ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignSuperScript);
                f.setFont(small);
                f.setForeground(colour);
            });
            break;
        }
        case FontData::Head:
            apply(start, len, [&](QTextCharFormat& f) { f.setFont(font); f.setForeground(toQColor(gColors.head)); });
            break;
        case FontData::Link:
            apply(start, len, [&](QTextCharFormat& f) { f.setFont(font); f.setForeground(toQColor(gColors.ref)); });
            break;
        case FontData::Paragraph: {
            QTextCursor c(doc);
            c.setPosition(int(start));
            c.setPosition(int(start + len), QTextCursor::KeepAnchor);
            QTextBlockFormat b;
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
            f.setForeground(Qt::transparent);
            if (picture) f.setFont(pictureFont);
        });
    }
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

void ZelkoResultView::clearView() {
    setPlainText(QString());
    gaiji_.clear();
    gaijiImages_.clear();
}

const LinkData* ZelkoResultView::linkAt(int index) const {
    QTextCursor c(document());
    c.setPosition(index);
    c.setPosition(index + 1, QTextCursor::KeepAnchor);
    QVariant v = c.charFormat().property(kLinkProperty);
    if (index < 0 || index >= document()->characterCount() - 1 || !v.isValid()) return nullptr;
    static thread_local LinkData found;
    found = v.value<LinkData>();
    return &found;
}

bool ZelkoResultView::followLinkAt(const QPoint& viewportPoint) {
    QPointF docPoint = viewportPoint + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    int index = document()->documentLayout()->hitTest(docPoint, Qt::ExactHit);
    if (index < 0) return false;
    const LinkData* link = linkAt(index);
    if (!link) return false;
    QVariantMap info;
    info.insert(QStringLiteral("QKPostMySelf"), QVariant::fromValue(static_cast<QObject*>(this)));
    BookNotificationCenter::defaultCenter().post(QStringLiteral("QKHonmonNote"), QVariant::fromValue(*link), info);
    return true;
}

bool ZelkoResultView::dropReference(const QString& text) {
    if (text.isEmpty()) return false;
    BookNotificationCenter::defaultCenter().post(QStringLiteral("QKDropReferenceNote"), QVariant(text));
    return true;
}

void ZelkoResultView::handleHonmon(const QString& name, const QVariant& object, const QVariantMap& info) {
    if (name != QLatin1String("QKHonmonNote")) return;
    if (info.value(QStringLiteral("QKPostMySelf")).value<QObject*>() != this) return;
    LinkData link = object.value<LinkData>();
    auto* sender = static_cast<ResultLinkHandler*>(link.sender());
    if (!sender) return;
    if (link.isHonbun()) sender->jumpHonbun(link);
    else if (link.isZuban()) sender->jumpZuban(link, this);
    else if (link.isSound()) sender->jumpSound(link);
    else if (!link.isMenu()) sender->jumpURL(link);
}

QRect ZelkoResultView::characterRect(int index) const {
    QTextCursor c(document());
    c.setPosition(index);
    QRect start = cursorRect(c);
    c.setPosition(index + 1);
    QRect end = cursorRect(c);
    int width = end.top() == start.top() ? end.left() - start.left() : 0;
    return QRect(start.left(), start.top(), width, start.height());
}

void ZelkoResultView::paintEvent(QPaintEvent* event) {
    QTextEdit::paintEvent(event);
    QPainter p(viewport());
    for (std::size_t i = 0; i < gaiji_.size(); ++i) {
        const auto& g = gaiji_[i];
        QRect cell = characterRect(g.getLocation());
        QRectF target(cell.left(), cell.bottom() + 1 - g.size().height, g.size().width, g.size().height);
        if (g.useFrame()) {
            p.setPen(QColor::fromRgbF(0, 0.5f, 0.25f, 1));
            p.drawRect(target);
        }
        if (!gaijiImages_[i].isNull()) {
            p.setCompositionMode(QPainter::CompositionMode_Darken);
            p.drawImage(target, gaijiImages_[i]);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
    }
}

void ZelkoResultView::mousePressEvent(QMouseEvent* event) {
    if (followLinkAt(event->position().toPoint())) return;
    QTextEdit::mousePressEvent(event);
}

void ZelkoResultView::keyPressEvent(QKeyEvent*) {}

void ZelkoResultView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasText()) {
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

void ZelkoResultView::dropEvent(QDropEvent* event) {
    QString text = event->mimeData()->hasText() ? event->mimeData()->text() : pbString_;
    pbString_.clear();
    if (dropReference(text)) event->acceptProposedAction();
    else event->ignore();
}

}  // namespace bookdict
