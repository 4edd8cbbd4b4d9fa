// What the row store needs of the views that belong to a row, without knowing the widgets:
// the header at the left of a row (number, lock box, frame) and the makers of a row's header
// and separator line. The views library supplies the real ones; tests supply plain objects.
#pragma once

#include <QObject>
#include <QRectF>

#include <functional>

class ZERowHeader {
public:
    virtual ~ZERowHeader() = default;
    // The object itself, for identity and lifetime.
    virtual QObject* headerObject() = 0;
    virtual unsigned lineNumber() const = 0;
    // Shows n; nothing changes when n is already shown.
    virtual void setNumber(unsigned n) = 0;
    // The lock box is ticked while the row is unlocked.
    virtual void setLock(bool locked) = 0;
    virtual QRectF headerFrame() const = 0;
};

struct ZERowViewFactory {
    // A header of the given height (the preferred minimum line height) and 50 wide.
    std::function<ZERowHeader*(double height)> header;
    // The separator drawn under a row.
    std::function<QObject*()> line;
};
