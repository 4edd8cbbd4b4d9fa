// The search preference tab: the colour of translated text in search results, chosen with a
// colour well (ZFWSearchTabModel keeps it).
#pragma once

#include "framework/panels/views/ZFWBaseTabView.h"

#include <QColor>

class QPushButton;

class ZFWSearchTabView : public ZFWBaseTabView {
    Q_OBJECT
public:
    explicit ZFWSearchTabView(const QRect& frame, QWidget* parent = nullptr);

    void loadPreferences(ZelkoEiwaController&) override { loadPreferences(); }
    void loadPreferences();
    QPushButton* colorTrans() const { return colorTrans_; }
    const QColor& color() const { return color_; }
    // The well's colour changed: shown and stored; the store's answer.
    bool clickedColor(const QColor& color);

private:
    void showColor();

    QPushButton* colorTrans_ = nullptr;
    QColor color_{Qt::red};
};
