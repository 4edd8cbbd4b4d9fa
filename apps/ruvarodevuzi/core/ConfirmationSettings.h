// Two settings of a document that start together from the automatic-confirmation preference:
// whether the rows show the confirmation column (three panes instead of two) and whether new
// translations are back-translated into it automatically. The confirmation command switches
// both together; the window's switch sets the automatic back-translation alone; a document
// read from a file takes both from its "AutoConfirm".
#pragma once

class ZEConfirmationSettings {
public:
    explicit ZEConfirmationSettings(bool preference) : columnShown_(preference), automatic_(preference) {}

    bool columnShown() const { return columnShown_; }
    bool automatic() const { return automatic_; }
    // The confirmation command: the column is shown or hidden, with automatic back-translation
    // on or off. Whether it is shown now.
    bool toggleColumn() {
        columnShown_ = !columnShown_;
        automatic_ = columnShown_;
        return columnShown_;
    }
    void setColumnShown(bool shown) { columnShown_ = shown; }
    void setAutomatic(bool on) { automatic_ = on; }

private:
    bool columnShown_;
    bool automatic_;
};
