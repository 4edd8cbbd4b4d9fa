/*
 * Keeps the texts of a source pane and a translation pane and has the first translated by the
 * server. setSource and doTranslate both go through translateThroughServer, which lets one request
 * run at a time, blocks for the reply and passes it to showReply. Views follow through the changed
 * signals, and the send methods post the stored result as notifications.
 */
#include "framework/panels/E_Controller.h"

#include "framework/panels/PanelNotifications.h"
#include "framework/panels/RezovarevClient.h"
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoNotificationCenter.h"

#include <QVariantMap>

void E_Controller::initialize(const PanelSetup& setup) { buildView(setup); }

std::optional<QString> E_Controller::translation(const QString& text, bool toJapanese) {
    return rezovarev::translate(text, toJapanese);
}

void E_Controller::showResult(const std::optional<QString>& result) {
    resultText_ = result.value_or(QStringLiteral("Error"));
    emit resultTextChanged(resultText_);
}

void E_Controller::showReply(const rezovarev::TranslationReply& reply) {
    switch (reply.outcome) {
    case rezovarev::TranslationReply::Translated:
        return showResult(reply.text);
    case rezovarev::TranslationReply::Busy:
        resultText_ = QString::fromLatin1(kBusyText);
        emit resultTextChanged(resultText_);
        return;
    case rezovarev::TranslationReply::Failed:
        return showResult(std::nullopt);
    }
}

void E_Controller::translateThroughServer(const std::optional<QString>& shownSource, const QString& text,
                                          bool toJapanese) {
    // Kept as a named local so that it lives until the reply has been shown. A request that may
    // not go leaves both panes untouched.
    const rezovarev::OneServerRequest request(translating_, [this](bool on) { emit translatingChanged(on); });
    if (!request.goes()) return;
    // The source pane keeps the text whose translation is coming; a later text is not shown
    // above an earlier translation.
    if (shownSource) {
        sourceText_ = *shownSource;
        emit sourceTextChanged(sourceText_);
    }
    showReply(rezovarev::translateText(text, toJapanese));
}

// The same text is passed twice: once to be shown in the source pane, once to be translated.
void E_Controller::setSource(const QString& text, bool toJapanese) { translateThroughServer(text, text, toJapanese); }

void E_Controller::doTranslate() {
    // Text judged anything but English is translated from Japanese to English. The source pane
    // already holds the text, hence the nullopt.
    const bool english = ZelkoCommonModule::judgeTextStringEorJ(sourceText_) == ZelkoCommonModule::English;
    translateThroughServer(std::nullopt, sourceText_, english);
}

// What is sent is the current resultText_, including edits that came in through setResultText.
void E_Controller::doSend(int segment) {
    if (segment == 0) doAppend();
    else doReplace();
}

// Unlike the quick-translation panel's, these carry no parent: every host may take them.
void E_Controller::doAppend() {
    zelkoPostNotification(ZFAppendDestinationTextNotification, QVariantMap{{ZFTextKey, resultText_}});
}

void E_Controller::doReplace() {
    zelkoPostNotification(ZFReplaceDestinationTextNotification, QVariantMap{{ZFTextKey, resultText_}});
}
