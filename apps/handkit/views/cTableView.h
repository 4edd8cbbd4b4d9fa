// The calendar's month grid: seven columns "sun" ... "sat", one row per week. A single click
// on a day selects it, a double click opens the drawer; the table's own selection is unused.
#pragma once

#include <QTableWidget>

namespace handkit {

class CLDControll;

class cTableView : public QTableWidget {
    Q_OBJECT
public:
    explicit cTableView(QWidget* parent = nullptr);
    void setController(CLDControll* controller);
    // Rebuilds the cells from the controller's grid.
    void reload();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    CLDControll* cldControll_ = nullptr;
};

}  // namespace handkit
