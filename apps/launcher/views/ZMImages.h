// The launcher's images by the names it loads them by, drawn from the table in its resources
// ("ToolbarImages.plist": a colour and a glyph per name), and the news button's badge.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

#include <map>

class ZMImages {
public:
    // Reads the table; a missing table gives plain grey images.
    explicit ZMImages(const QString& tableFile);

    // The image of that name, 32 x 32 points; a plain one for an unknown name.
    QPixmap image(const QString& name) const;
    QIcon icon(const QString& name) const { return QIcon(image(name)); }
    bool has(const QString& name) const { return table_.count(name) != 0; }

    // The news button's image for a count of new items: the on image with the count drawn in
    // white, or the off image for none.
    QPixmap newsBadge(int count) const;

private:
    struct Entry {
        QString color;
        QString glyph;
    };
    std::map<QString, Entry> table_;
};
