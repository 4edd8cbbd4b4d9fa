// The selection-translation drawer: the text the user selected in a row and its translation,
// and the progress shown while the translation is computed.
#pragma once

#include "apps/ruvarodevuzi/core/ZEDrawerModel.h"

#include <QColor>
#include <QFont>
#include <QTextDocument>

#include <functional>

class ZEConfTransController : public ZEDrawerModel {
    Q_OBJECT
public:
    // The texts take the preferences' sentence font and normal colour at the time they are set.
    struct Look {
        std::function<QFont()> font;
        std::function<QColor()> color;
    };
    explicit ZEConfTransController(Look look = {}, QObject* parent = nullptr);

    QTextDocument* srcText() { return &src_; }
    QTextDocument* dstText() { return &dst_; }
    void setSrc(const QString& text);
    void setDst(const QString& text);
    void clearText();
    void closeConfTrans() { close(); }

    // YES stops the indicator and hides it; NO shows it spinning.
    void stopProgress(bool stop);
    bool inProgress() const { return progress_; }

private:
    void fill(QTextDocument& storage, const QString& text);
    Look look_;
    QTextDocument src_, dst_;
    bool progress_ = false;
};
