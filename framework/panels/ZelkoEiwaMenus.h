// The search field's five menus of a panel window controller and what follows from the tab in
// front: which menu the field offers, whether the field shows, and the dictionary-list button.
//
//   dMenu  the look-up menu: display modes of the dictionary library, search methods of the
//          book dictionaries, or the outside browser's methods, by the dictionary tab's mask
//   tMenu  translation direction (5 auto, 6 English to Japanese, 7 Japanese to English)
//   wMenu  the search sites of the framework resource "SearchSite.plist"
//   rMenu  one item per subscribed feed
//   qMenu  empty
//
// Radio choices of dMenu survive its rebuild. Main thread only.
#pragma once

#include "framework/panels/PanelMenu.h"
#include "framework/panels/PanelParts.h"

#include <QObject>

#include <memory>

class ZelkoEiwaController;

class ZelkoEiwaMenus : public QObject, public PanelMenus {
    Q_OBJECT
public:
    explicit ZelkoEiwaMenus(ZelkoEiwaController& controller);

    // PanelMenus.
    void selectMode(PanelTab front) override;
    void changeDict() override;
    void changeRss() override;
    void makeTransMenu() override;
    void makeSearchMenu() override;
    void slideTabForMenu(const QString& tabName) override;
    void selectTransModeMenu(int tag) override;
    int modeTarsel() const override;
    int directionSS() const override;
    int outsideDirection() const override;
    QString urlSearch() const override;

    // Choices in the menus (the item's tag).
    void selectDictModeMenu(int tag);
    void selectSearchModeMenu(int tag);
    void selectRssModeMenu(int tag);
    // The dictionary-list button with its current title.
    void panelButton(const QString& title);

    const PanelMenu* dMenu() const { return dMenu_.get(); }
    const PanelMenu* tMenu() const { return tMenu_.get(); }
    const PanelMenu* wMenu() const { return wMenu_.get(); }
    const PanelMenu* rMenu() const { return rMenu_.get(); }
    const PanelMenu* qMenu() const { return qMenu_.get(); }
    int oMenuNumber() const { return oMenuNumber_; }
    int sMenuNumber() const { return sMenuNumber_; }

    // What the search field shows now.
    const PanelMenu* fieldMenu() const { return fieldMenu_; }
    bool fieldHidden() const { return fieldHidden_; }
    const QString& buttonTitle() const { return buttonTitle_; }
    bool buttonHidden() const { return buttonHidden_; }

    // Where the search sites are read from: the framework resource unless set.
    void setSearchSitePath(const QString& path) { searchSitePath_ = path; }

signals:
    // The field's menu, its visibility or the button changed (or a menu it shows was rebuilt).
    void fieldChanged();

private:
    void setFieldMenu(const PanelMenu* menu);
    bool lookupInFront() const;

    ZelkoEiwaController& controller_;
    std::unique_ptr<PanelMenu> dMenu_, tMenu_, wMenu_, rMenu_, qMenu_;
    int oMenuNumber_ = 0;
    int sMenuNumber_ = 0;
    // The choices of the two groups, kept while a group is not in the menu.
    int firstChoice_ = 0;
    int secondChoice_ = 10;
    bool mask64_ = false;  // the menu is the outside browser's, whose tags are not the groups'
    const PanelMenu* fieldMenu_ = nullptr;
    bool fieldHidden_ = false;
    QString buttonTitle_;
    bool buttonHidden_ = true;
    QString searchSitePath_;
};
