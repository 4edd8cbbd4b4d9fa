// The server-translation panel: translates the text of its source pane through the translation
// server (rezovarev::translate: lock, translate, release, all within one press) and shows the
// translation, "Error", or kBusyText when the server stayed busy, in its translation pane; the send buttons hand the translation to
// the host's document.
//
// The panes come from the views library (views/E_ControllerView); this class keeps their
// texts. Main thread only; a translation blocks until the server has answered (bounded). While
// one waits on a busy server, another asked of the panel (the button, a host's text) is let go.
#pragma once

#include "framework/panels/PanelParts.h"
#include "framework/panels/RezovarevClient.h"

#include <QObject>
#include <QString>

#include <optional>

class E_Controller : public QObject, public ZelkoPanel {
    Q_OBJECT
public:
    E_Controller() = default;

    // Shown in place of a translation when the server refused it as busy for longer than the
    // senders try again.
    static constexpr const char* kBusyText = rezovarev::kBusyText;

    void initialize(const PanelSetup& setup) override;

    // Shows the text in the source pane and translates it; nothing while a translation runs.
    void setSource(const QString& text, bool toJapanese) override;
    // The translate button: the source pane, English to Japanese when it reads as English.
    void doTranslate();
    // The send buttons: segment 0 appends, any other replaces.
    void doSend(int segment);
    void doAppend();
    void doReplace();
    // The translated text; nothing on any failure.
    std::optional<QString> translation(const QString& text, bool toJapanese);

    const QString& sourceText() const { return sourceText_; }
    const QString& resultText() const { return resultText_; }
    // The user edited a pane.
    void setSourceText(const QString& text) { sourceText_ = text; }
    void setResultText(const QString& text) { resultText_ = text; }
    // A translation is on its way (the server may be refusing as busy meanwhile).
    bool translating() const { return translating_; }

signals:
    void sourceTextChanged(const QString& text);
    void resultTextChanged(const QString& text);
    void translatingChanged(bool translating);

protected:
    virtual void buildView(const PanelSetup&) {}

private:
    void showResult(const std::optional<QString>& result);
    void showReply(const rezovarev::TranslationReply& reply);
    // Source and translation of one request to the server, unless another is on its way.
    void translateThroughServer(const std::optional<QString>& shownSource, const QString& text, bool toJapanese);

    QString sourceText_;
    QString resultText_;
    bool translating_ = false;
};
