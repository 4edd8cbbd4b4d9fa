// The process-wide notification centre the book views post to ("QKHonmonNote",
// "QKDropReferenceNote"): observers connect to `posted`.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

namespace bookdict {

class BookNotificationCenter : public QObject {
    Q_OBJECT
public:
    static BookNotificationCenter& defaultCenter();
    void post(const QString& name, const QVariant& object, const QVariantMap& userInfo = {}) {
        emit posted(name, object, userInfo);
    }

signals:
    void posted(const QString& name, const QVariant& object, const QVariantMap& userInfo);
};

}  // namespace bookdict
