// An English-to-Japanese entry pane: a thin view over one of the core's seven editors.
#pragma once

#include "apps/vizuzuruz/core/UDEItemE.h"
#include "apps/vizuzuruz/views/ControlForm.h"

namespace vizuzuruz {

class EJEntryPane : public ControlForm {
    Q_OBJECT
public:
    EJEntryPane(UDEItemEBase& editor, const TJStrings& strings, QWidget* parent = nullptr);

    UDEItemEBase& editor() const { return editor_; }
    // Scrolls the least that brings the pane into the visible part of its scroll area.
    void moveTopIteView();
    void makeFirstResponderOriginalField(QWidget* window);

private:
    UDEItemEBase& editor_;
};

}  // namespace vizuzuruz
