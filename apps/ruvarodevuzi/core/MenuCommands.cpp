// The document's menu commands that only pass the work on: the translation commands by the
// menu item's tag, the drawers' closers, the font items, and the tool calls, among them the
// world clock and the converter of the tools application.
#include "apps/ruvarodevuzi/core/MyDocument.h"

#include "apps/ruvarodevuzi/core/ZEAltTransController.h"
#include "apps/ruvarodevuzi/core/ZEConfTransController.h"

#include "framework/panels/ZelkoEiwaController.h"
#include "framework/services/ZelkoCommunication.h"

#include <map>

namespace {

// The editor's code as the sender of a request to another application of the suite.
constexpr const char* kEditorSender = "mTE8";

}  // namespace

void MyDocument::menuTranslation(int tag) {
    if (tag >= 210 && tag <= 212) {
        allTranslation(tag);
    } else if (tag >= 213 && tag <= 215) {
        selTranslation(tag);
    } else if (tag == 216) {
        stopTranslation();
    } else if (tag == 217) {
        confirmTranslation();
    } else if (tag == 218) {
        alternateTranslation();
    } else if (tag == 219) {
        alternateWord();
    }
}

void MyDocument::styleAction() {
    if (zec_) zec_->setDocStyle(styleIndex());
}

void MyDocument::hideConfirmTranslation() { confTransController().close(); }
void MyDocument::hideAlternateTranslation() { altTransController().close(); }
// The alternative-word drawer is made with the alternative words; until then there is none
// to close.
void MyDocument::hideAlternateWord() { emit commandUnavailable(QStringLiteral("hideAlternateWord:")); }
void MyDocument::hideTools() { emit toolsCloseRequested(); }

// The font size of the rows is a preference; these items never changed it.
void MyDocument::fontLarger() { qInfo("fontLarger"); }
void MyDocument::fontSmaller() { qInfo("fontSmaller"); }

void MyDocument::callWorldClock() {
    QObject* view = firstResponderRowView();
    if (view && gZelkoCommunication)
        gZelkoCommunication->doCitySearch(selectedTextOfView(view), QString::fromLatin1(kEditorSender));
}

void MyDocument::callConverter() {
    QObject* view = firstResponderRowView();
    if (view && gZelkoCommunication)
        gZelkoCommunication->doConvert(selectedTextOfView(view), QString::fromLatin1(kEditorSender));
}

bool MyDocument::performMenuCommand(const QString& action, int tag) {
    using Command = void (MyDocument::*)();
    static const std::map<QString, Command> commands = {
        {QStringLiteral("nextFind:"), &MyDocument::nextFind},
        {QStringLiteral("prevFind:"), &MyDocument::prevFind},
        {QStringLiteral("styleAction:"), &MyDocument::styleAction},
        {QStringLiteral("hideConfirmTranslation:"), &MyDocument::hideConfirmTranslation},
        {QStringLiteral("hideAlternateTranslation:"), &MyDocument::hideAlternateTranslation},
        {QStringLiteral("hideAlternateWord:"), &MyDocument::hideAlternateWord},
        {QStringLiteral("hideTools:"), &MyDocument::hideTools},
        {QStringLiteral("fontLarger:"), &MyDocument::fontLarger},
        {QStringLiteral("fontSmaller:"), &MyDocument::fontSmaller},
        {QStringLiteral("callLookup:"), &MyDocument::doLookupWord},
        {QStringLiteral("callVizuzuruz:"), &MyDocument::doUDEdit},
        {QStringLiteral("callExemplon:"), &MyDocument::doCaseEdit},
        {QStringLiteral("callExpArch:"), &MyDocument::doArchives},
        {QStringLiteral("callPubMed:"), &MyDocument::doDocuSearch},
        {QStringLiteral("callUniversalAssistant:"), &MyDocument::doZelkoNavi},
        {QStringLiteral("callWorldClock:"), &MyDocument::callWorldClock},
        {QStringLiteral("callConverter:"), &MyDocument::callConverter},
        {QStringLiteral("callSrcCopy:"), &MyDocument::doSrcCopy},
        {QStringLiteral("callDstCopy:"), &MyDocument::doDstCopy},
        {QStringLiteral("callConCopy:"), &MyDocument::doConCopy},
        {QStringLiteral("callLineDel:"), &MyDocument::doLineDelete},
    };
    if (action == QLatin1String("menuTranslation:")) {
        menuTranslation(tag);
        return true;
    }
    const auto it = commands.find(action);
    if (it == commands.end()) return false;
    (this->*(it->second))();
    return true;
}
