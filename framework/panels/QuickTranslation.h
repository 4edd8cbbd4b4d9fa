// The quick-translation panel's logic: it writes the text to translate as a Shift-JIS file,
// runs the text engine of the direction on it, counts the engine's progress lines, reads the
// result property list when the engine has ended, and keeps the result's sentences and words so
// that a selection in one pane can be matched in the other and a translated word replaced by one
// of its alternatives. Each completed run posts zfQuickTranslationResultNotification for the
// host; the send buttons post the translation for the host document.
//
// The panel keeps source, translation and progress here; its view (Q_Controller of the views
// library) shows them and reports the user's edits and selections. Main thread only.
#pragma once

#include "framework/panels/PanelEnginePaths.h"
#include "framework/services/QTTaskWrapper.h"
#include "platform/FoldedAnswers.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// A word of a result sentence: its place in the sentence's source and translation (UTF-16
// units from the start of each), parts of speech, dictionary and alternatives.
struct QuickWord {
    int sPtr = 0, sLen = 0, sPOS = 0, sGPOS = 0;
    int rPtr = 0, rLen = 0, rPOS = 0, dID = 0;
    struct Alternative {
        QString word;
        int id = 0;
    };
    std::vector<Alternative> alternatives;
};

struct QuickSentence {
    QString hd, src, rst;
    std::vector<QuickWord> words;
};

struct QuickRange {
    int start = 0;
    int length = 0;
    bool operator==(const QuickRange&) const = default;
};

// What a selection matches: the sentence in both panes, and the word with its alternatives when
// the selection is inside one.
struct QuickCorrespondence {
    int sentence = -1;
    QuickRange ownSentence, otherSentence;
    int word = -1;
    QuickRange ownWord, otherWord;
    bool wordHighlighted = false;  // both word ranges have a length
    QStringList alternatives;
};

class QuickTranslation : public QObject, public QTTaskWrapperController {
    Q_OBJECT
public:
    // `parentTarget` is the host's object, sent with the panel's notifications; `enginePaths`
    // the engine files of the process's panel set, which outlives the panel (none: every run
    // fails to write its source).
    QuickTranslation(const void* parentTarget, const PanelEnginePaths* enginePaths, QObject* parent = nullptr);
    ~QuickTranslation() override;

    // The panel's own engine files, beside the panels' shared ones in the host's cache folder,
    // so that a look-up meanwhile cannot take the place of a run's result.
    static QString sourcePath(const PanelEnginePaths& paths);
    static QString resultPath(const PanelEnginePaths& paths);
    QString sourcePath() const { return sourcePath(paths()); }
    QString resultPath() const { return resultPath(paths()); }

    // Shows the text in the source pane and translates it.
    void setSource(const QString& text, bool toJapanese);
    // Starts a run (a run under way ends without its result); false when the source file or the
    // general edition's dictionary list cannot be written, and no engine is started.
    bool translation(const QString& text, bool toJapanese);
    bool isTranslation() const { return taskRunning_; }
    // The translate button: stops a run under way (after half a second), else translates the
    // source pane, English to Japanese when it reads as English.
    void doTranslate();
    // The send buttons: segment 0 appends the translation to the host's document, 1 replaces.
    void doSend(int segment);
    void doAppend();
    void doReplace();

    // The user changed the text of a pane: the result's correspondence is gone.
    void textDidChange(bool sourcePane, const QString& text);
    // The match of a selection at `location` of a pane, while a result is kept.
    std::optional<QuickCorrespondence> selectionChanged(bool sourcePane, int location) const;
    // Puts an alternative in the place of word `word` of sentence `sentence`; the later words of
    // the sentence move with it. False for indexes outside the result.
    bool replaceAltWord(const QString& alternative, int sentence, int word);

    const QString& sourceText() const { return sourceText_; }
    const QString& resultText() const { return resultText_; }
    bool progressVisible() const { return progressVisible_; }
    const QString& progressText() const { return progressText_; }
    bool sourceEditable() const { return !taskRunning_; }
    const std::optional<std::vector<QuickSentence>>& sentenceArray() const { return sentenceArray_; }
    unsigned totalLine() const { return totalLine_; }
    unsigned countLine() const { return countLine_; }

    // The task wrapper's reports.
    void processStarted() override;
    void appendOutput(const QByteArray& data) override;
    void processFinished() override;

signals:
    // Programmatic changes of the panes (not edits).
    void sourceTextChanged(const QString& text);
    void resultTextChanged(const QString& text);
    void resultRangeReplaced(int start, int length, const QString& text);
    void progressChanged();
    void runningChanged(bool running);
    // The result's correspondence is gone: highlights and alternative menus go too.
    void correspondenceDropped();

private:
    void showResult();
    void finishRun();
    void postResult(const char* notification, bool withText);
    void setProgress(bool visible, const QString& text = {});

    const PanelEnginePaths& paths() const;

    const void* parentTarget_;
    const PanelEnginePaths* enginePaths_;
    std::unique_ptr<QTTaskWrapper> translationTask_;
    bool taskRunning_ = false;
    bool stopping_ = false;
    unsigned run_ = 0;  // counts runs, so a stop scheduled for one run leaves the next alone
    unsigned totalLine_ = 0;
    unsigned countLine_ = 0;
    QByteArray partialLine_;
    std::optional<std::vector<QuickSentence>> sentenceArray_;
    std::unique_ptr<platform::macjapanese::FoldedAnswers> answers_;  // for the run under way
    QString sourceText_, resultText_;
    bool progressVisible_ = false;
    QString progressText_;
};
