// The read-only view of one book entry: draws the rendered body with its special characters and
// inline pictures over their placeholders, follows link clicks and accepts dropped strings.
#pragma once

#include "framework/bookdict/EntryRenderer.h"

#include <QColor>
#include <QFont>
#include <QTextEdit>

#include <memory>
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

    // The display colours the look-up panel keeps for the whole process.
    static void setDisplayColors(const RenderColors& colors);
    static const RenderColors& displayColors();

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

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void handleHonmon(const QString& name, const QVariant& object, const QVariantMap& info);
    QRect characterRect(int index) const;

    std::vector<GaijiData> gaiji_;
    std::vector<QImage> gaijiImages_;
    QString pbString_;
};

QColor toQColor(const RGBA& c);
// The face of book text: a Japanese face of the system when one is installed, else the default.
QFont bookFont(double pointSize);

}  // namespace bookdict
