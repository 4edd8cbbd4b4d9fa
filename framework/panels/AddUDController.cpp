/*
 * Picks a user dictionary for a word and sends both to the dictionary editor as one Apple event.
 * addToUD asks getActiveUserDicName for a path; that call rebuilds udArray_ from the style's list
 * for the word's language and consults the installed selection window only when two or more files
 * remain. The window reads the candidates back through the controller it is given, so udArray_ has
 * to stay unchanged until it returns. An absent result ends the whole operation, whereas an empty
 * path still goes on to the editor.
 */
#include "framework/panels/AddUDController.h"

#include "framework/panels/PanelEvents.h"
#include "framework/services/QkcStrings.h"
#include "framework/services/ZelkoApplet.h"
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoPath.h"
#include "framework/services/ZelkoStyle.h"
#include "platform/messaging/EventPort.h"
#include "platform/MacJapaneseFolding.h"

#include <QFileInfo>

namespace {
// The buffer is one byte larger than this, which leaves room for the terminating zero:
// qkcIsJapanese is given no length.
constexpr int kJudgedBytes = 1023;
}

AddUDController::SelectionWindow& addUDSelectionWindow() {
    static AddUDController::SelectionWindow window;
    return window;
}

QString AddUDController::objectValue(int row) const {
    if (row < 0 || row >= numberOfRows()) return {};
    return QFileInfo(udArray_[row]).fileName();
}

bool AddUDController::isJapaneseWord(const QString& word) {
    char buffer[kJudgedBytes + 1];
    ZelkoCommonModule::getSjisFromNSString(word, buffer, sizeof buffer);
    return qkcIsJapanese(buffer);
}

std::optional<QString> AddUDController::getActiveUserDicName(const QString& word, int style) {
    if (!gZelkoStyle) return std::nullopt;
    udArray_.clear();
    zelkoStyleLoadTranslationStyleWithID(style);
    const bool japanese = isJapaneseWord(word);
    const QString folder = zelkoPathUserDicFolderURL();
    // Without a folder the list stays empty, and the answer is an empty path, not a cancellation.
    if (!folder.isEmpty())
        for (const QString& name : gZelkoStyle->userDictionaries(japanese)) {
            // A name is a file of the folder, never a way out of it.
            if (name.isEmpty() || name.contains(u'/')) continue;
            const QString path = folder + u'/' + name;
            // A name listed twice gives one row, so a repeated entry alone does not bring up the
            // window.
            if (QFileInfo(path).isFile() && !udArray_.contains(path)) udArray_ << path;
        }

    if (udArray_.size() >= 2) {
        const SelectionWindow& window = addUDSelectionWindow();
        const Choice choice = window ? window(*this) : Choice{};
        // OK with a row outside the list, such as -1 when nothing was selected, counts as
        // cancelled.
        if (choice.code != kChoiceOK || choice.row < 0 || choice.row >= numberOfRows()) return std::nullopt;
        return udArray_[choice.row];
    }
    return udArray_.isEmpty() ? QString(QLatin1String("")) : udArray_.front();
}

bool AddUDController::addToUD(const QString& word, int style) {
    if (word.isNull()) return false;
    const std::optional<QString> name = getActiveUserDicName(word, style);
    if (!name) return false;
    ProcessSerialNumber psn;
    if (ZelkoCommonModule::launchedApplication(zelkoPathGetAppleyPath(ZELKO_APPLET_UD), psn, true) == -1)
        return false;
    messaging::AppleEvent event{panelevents::kSuiteClass, panelevents::kAddUserWord, {}};
    // The word is what the engine will look up: folded as the engine's text is.
    event.setParam(panelevents::kUserWord,
                   messaging::Descriptor::text(QByteArray::fromStdString(platform::macjapanese::engineBytes(word.toStdU16String()))));
    event.setParam(panelevents::kUserDictionaryName,
                   messaging::Descriptor::textFromString(QFileInfo(*name).fileName()));
    return panelevents::sendToLaunched(psn.pid(), event) == messaging::kNoErr;
}
