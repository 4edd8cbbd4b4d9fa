#include "framework/panels/PanelMenu.h"

void PanelMenu::addItem(int tag, const QString& title, const QString& represented) {
    items_.push_back({PanelMenuItem::Kind::Item, tag, title, represented, false});
}

void PanelMenu::addHeader(int tag, const QString& title) {
    items_.push_back({PanelMenuItem::Kind::Header, tag, title, {}, false});
}

void PanelMenu::addSeparator() { items_.push_back({PanelMenuItem::Kind::Separator, -1, {}, {}, false}); }

PanelMenuItem* PanelMenu::itemWithTag(int tag) {
    for (PanelMenuItem& item : items_)
        if (item.kind != PanelMenuItem::Kind::Separator && item.tag == tag) return &item;
    return nullptr;
}

const PanelMenuItem* PanelMenu::itemWithTag(int tag) const {
    return const_cast<PanelMenu*>(this)->itemWithTag(tag);
}

bool PanelMenu::isOn(int tag) const {
    const PanelMenuItem* item = itemWithTag(tag);
    return item && item->on;
}

void PanelMenu::setOn(int tag, bool on) {
    if (PanelMenuItem* item = itemWithTag(tag)) item->on = on;
}

int PanelMenu::firstOn(int first, int last, int none) const {
    for (int tag = first; tag <= last; ++tag)
        if (isOn(tag)) return tag;
    return none;
}

void PanelMenu::turnOffAll() {
    for (PanelMenuItem& item : items_) item.on = false;
}
