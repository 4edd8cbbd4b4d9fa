// Hands a word to the user dictionary editor so that the user can enter it into a user
// dictionary. The target dictionary is one of the user dictionaries of the style: those of its
// English-to-Japanese "UD" list for an English word, of its Japanese-to-English list for a
// Japanese one, that exist in the user-dictionary folder. With two or more the user picks one
// in a small modal window; the editor is launched when needed and sent 'misc'/'zRud' with the
// word and the dictionary's file name (which is the title the editor lists it by).
//
//   AddUDController addUD;                  // one per application, kept
//   addUD.addToUD(selectedText, styleID);   // false: cancelled, no registry, not launched
//
// Main thread; the modal window blocks the caller until the user answers.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AddUDController {
public:
    // How the modal run ends.
    static constexpr int kChoiceOK = 128;
    static constexpr int kChoiceCancel = 129;
    struct Choice {
        int code = kChoiceCancel;
        int row = -1;  // the selected row, for OK
    };
    // The modal window over the controller's candidate list (numberOfRows, objectValue).
    using SelectionWindow = std::function<Choice(const AddUDController&)>;

    AddUDController() = default;

    // False when the word is null, the user cancelled, there is no style registry, the editor
    // cannot be launched or the event cannot be sent.
    bool addToUD(const QString& word, int style);
    // The chosen dictionary's full path, the empty string when the style has none, or nothing
    // (cancelled, or no style registry).
    std::optional<QString> getActiveUserDicName(const QString& word, int style);

    // The candidate list, as the window shows it: one row per candidate, its file name.
    int numberOfRows() const { return static_cast<int>(udArray_.size()); }
    QString objectValue(int row) const;
    const QStringList& udArray() const { return udArray_; }

    // Whether a word counts as Japanese: a Shift-JIS lead byte among its first 1023 bytes.
    static bool isJapaneseWord(const QString& word);

private:
    QStringList udArray_;
};

// The process's selection window, installed by the views library. Without one, a choice among
// several dictionaries ends as cancelled.
AddUDController::SelectionWindow& addUDSelectionWindow();
