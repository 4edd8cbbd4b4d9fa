// The read-only view of one book entry: draws the rendered body with its special characters and
// inline pictures over their placeholders, follows link clicks and accepts dropped strings.
#pragma once

#include "framework/bookdict/EntryRenderer.h"
#include "framework/bookdict/views/ZelkoPictView.h"

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QTextEdit>

#include <memory>
#include <utility>
#include <vector>

Q_DECLARE_METATYPE(bookdict::LinkData)

namespace bookdict {

// What the look-up panel answers for a followed link.
class ResultLinkHandler {
public:
    virtual ~ResultLinkHandler() = default;
    virtual void jumpHonbun(const LinkData& link) = 0;
    virtual void jumpZuban(const LinkData& link, class ZelkoResultView* view) = 0;
    virtual void jumpSound(const LinkData& link) = 0;
    virtual void jumpURL(const LinkData& link) = 0;
};

class ZelkoResultView : public QTextEdit {
    Q_OBJECT
public:
    // The character-format property under which a link run keeps its LinkData.
    static constexpr int kLinkProperty = QTextFormat::UserProperty + 0x514B;  // "QKLink"

    explicit ZelkoResultView(QWidget* parent = nullptr);
    ~ZelkoResultView() override;

    // The colours entries are drawn in: the look-up panel's (or the browser's) appearance.
    void setDisplayColors(const RenderColors& colors) { colors_ = colors; }
    const RenderColors& displayColors() const { return colors_; }

    // `sender` receives the clicks of the links (may be null).
    void showDetailColor(SDICHANDLE engine, const uint8_t* body, std::size_t length, SDICADDRESS addr,
                         ResultLinkHandler* sender, int fontSize);
    void clearView();

    const std::vector<GaijiData>& gaijiTable() const { return gaiji_; }
    // The link at a character index, if any.
    const LinkData* linkAt(int index) const;
    // Posts "QKHonmonNote" for the link under the point; false when there is none.
    bool followLinkAt(const QPoint& viewportPoint);
    // Posts "QKDropReferenceNote" with the text; false for an empty one.
    bool dropReference(const QString& text);

    // The pointing hand shown over links, made once for the process.
    static const QCursor& handCursor();
    // {first character, count} of the characters shown inside the rectangle (viewport
    // coordinates); {0, 0} for an empty document.
    std::pair<int, int> visibleRangeInBounds(const QRect& rect) const;
    // The rectangle (viewport coordinates) around the characters of the range; empty for an
    // empty range.
    QRect rectOfRange(int start, int length) const;
    // Lays the hand-cursor rectangles over the visible links again: one per line a link covers.
    void resetCursorRects();
    const std::vector<QRect>& cursorRects() const { return cursorRects_; }

    // The open picture windows, each with the position of its picture code in the entry body.
    struct PictRecord {
        std::unique_ptr<ZelkoPictView> view;
        uint32_t offset = 0;
    };
    // Takes the window of a picture and shows it, cascading from the last one; a picture whose
    // window is open already brings that one forward and the new one is dropped.
    void addPictView(std::unique_ptr<ZelkoPictView> view, uint32_t offset);
    // Closes every picture window and starts the cascade afresh.
    void closePictView();
    // Hides every picture window, or shows them all again; they stay listed.
    void hidePictView(bool hide);
    const std::vector<PictRecord>& pictTable() const { return pictTable_; }
    // Where the next picture window's top-left goes; (0, 0) before the first one.
    QPoint cascadePoint() const { return cascadePoint_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void handleHonmon(const QString& name, const QVariant& object, const QVariantMap& info);
    QRect characterRect(int index) const;
    // The character whose glyph lies under the point, or -1.
    int glyphIndexAt(const QPoint& viewportPoint) const;
    bool overLink(const QPoint& viewportPoint) const;

    RenderColors colors_{{0, 0, 1, 1}, {0, 0, 0, 1}, {0, 0.5, 0, 1}};
    std::vector<GaijiData> gaiji_;
    std::vector<QImage> gaijiImages_;
    QString pbString_;
    std::vector<QRect> cursorRects_;
    std::vector<PictRecord> pictTable_;
    QPoint cascadePoint_;
};

QColor toQColor(const RGBA& c);
// The face of book text: a Japanese face of the system when one is installed, else the default.
QFont bookFont(double pointSize);

}  // namespace bookdict
