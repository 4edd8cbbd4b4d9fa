// The main window's toolbar: New, Edit, Save and Delete, each a one-segment control. The New
// control shows the English-to-Japanese or the Japanese-to-English image; the identifiers are
// the ones the saved toolbar configuration uses ("toolbarItemDelele" as it always was).
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QIcon;
class QMainWindow;
class QToolBar;
class QToolButton;

namespace vizuzuruz {

class UDEToolbar : public QObject {
    Q_OBJECT
public:
    // images: the folder of "ej.png", "je.png", "Edit.png", "Save.png" and "Del.png";
    // localize: the string table.
    UDEToolbar(QString images, std::function<QString(const QString&)> localize, QObject* parent = nullptr);

    void createToolbar(QMainWindow& window);
    void setNewMode(bool japaneseToEnglish);
    bool newModeJE() const { return newModeJE_; }
    void validateToolbarNewItem(bool enabled);
    void validateToolbarEditItem(bool enabled);
    void validateToolbarSaveItem(bool enabled);
    void validateToolbarDeleteItem(bool enabled);

    QToolBar* toolbar() const { return toolbar_; }
    QToolButton* item(const QString& identifier) const;

signals:
    // What the notifications "noteEjNew"/"noteJeNew", "noteEdit", "noteSave", "noteDelete" say.
    void noteEjNew();
    void noteJeNew();
    void noteEdit();
    void noteSave();
    void noteDelete();

private:
    QToolButton* addItem(const QString& identifier, const QString& image, const char* label, const char* tip);
    QIcon icon(const QString& image) const;

    QString images_;
    std::function<QString(const QString&)> localize_;
    QToolBar* toolbar_ = nullptr;
    QToolButton* newSegmentItem_ = nullptr;
    bool newModeJE_ = false;
};

}  // namespace vizuzuruz
