// The literature-search panel's widgets: the form built in code over PubMedSearchControllerFW
// (site, journal reference, author, search words with their candidates, automatic
// translation, browser and colour, search and clear buttons).
#pragma once

#include "framework/panels/D_Controller.h"

#include <QPointer>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListView;
class QPushButton;
class QStringListModel;

// Keeps pointers to the widgets but none of the search state. Apart from myView_ they are plain
// pointers into the widget tree that myView_ owns: null before buildView, and no longer valid once
// that tree is destroyed.
class D_ControllerView : public D_Controller {
    Q_OBJECT
public:
    D_ControllerView() = default;
    ~D_ControllerView() override;

    // Null before buildView, and again after the widget is destroyed, because it reads a QPointer.
    QObject* view() const override { return myView_; }

    QWidget* myView() const { return myView_; }
    QComboBox* sitePopup() const { return sitePopup_; }
    QComboBox* journalPopup() const { return journalPopup_; }
    // Answers null before buildView has run and for a value outside the listed fields.
    QLineEdit* field(PubMedSearchControllerFW::Field field) const;
    QCheckBox* firstAuthor() const { return firstAuthor_; }
    QCheckBox* lastAuthor() const { return lastAuthor_; }
    QCheckBox* autoTranslate() const { return autoTranslate_; }
    QPushButton* translateWordButton() const { return translateWordButton_; }
    QListView* wordsList() const { return wordsList_; }
    // Answers the box around the browser choice and the colour button, not the button group in
    // targetBrowser_.
    QWidget* targetBrowser() const { return targetBrowserBox_; }

protected:
    // Meant to run once: another call would replace the pointers and connect the form's signals a
    // second time.
    void buildView(const QRect& frame) override;

private:
    // Kept apart from showCandidates, so a change in the form does not reset the candidate list
    // and its selection.
    void showForm();
    void showCandidates();

    QPointer<QWidget> myView_;
    QComboBox* sitePopup_ = nullptr;
    QComboBox* journalPopup_ = nullptr;
    QLineEdit* journalTextField_ = nullptr;
    QLineEdit* pYear_ = nullptr;
    QLineEdit* pVolume_ = nullptr;
    QLineEdit* pIssue_ = nullptr;
    QLineEdit* authorName_ = nullptr;
    QLineEdit* titleWords_ = nullptr;
    QCheckBox* firstAuthor_ = nullptr;
    QCheckBox* lastAuthor_ = nullptr;
    QCheckBox* autoTranslate_ = nullptr;
    QPushButton* translateWordButton_ = nullptr;
    QListView* wordsList_ = nullptr;
    QStringListModel* wordArray_ = nullptr;
    QWidget* journalGroup_ = nullptr;
    QWidget* targetBrowserBox_ = nullptr;
    QButtonGroup* targetBrowser_ = nullptr;
    QPushButton* resultColor_ = nullptr;
    bool showing_ = false;
};
