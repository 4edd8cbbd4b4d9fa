// One menu of the search field: a titled list of items, headers and separators. An item has a
// tag, a title, the address template or feed it stands for, and an on state; choosing it calls
// the action of its menu. Headers have no action and show disabled.
#pragma once

#include <QString>

#include <vector>

struct PanelMenuItem {
    enum class Kind { Item, Header, Separator };
    Kind kind = Kind::Item;
    int tag = 0;
    QString title;
    QString represented;  // the site's address template, the feed's address
    bool on = false;
    bool enabled() const { return kind == Kind::Item; }
};

class PanelMenu {
public:
    explicit PanelMenu(QString title) : title_(std::move(title)) {}

    const QString& title() const { return title_; }
    const std::vector<PanelMenuItem>& items() const { return items_; }
    int count() const { return static_cast<int>(items_.size()); }

    void addItem(int tag, const QString& title, const QString& represented = {});
    void addHeader(int tag, const QString& title);
    void addSeparator();

    // The first item or header with the tag (separators carry none); null when there is none.
    PanelMenuItem* itemWithTag(int tag);
    const PanelMenuItem* itemWithTag(int tag) const;
    bool isOn(int tag) const;
    // Sets the state of the item with the tag; nothing when there is none.
    void setOn(int tag, bool on);
    // The lowest tag of [first, last] whose item is on, or nothing.
    int firstOn(int first, int last, int none) const;
    void turnOffAll();

private:
    QString title_;
    std::vector<PanelMenuItem> items_;
};
