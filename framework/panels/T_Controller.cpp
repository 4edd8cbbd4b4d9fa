/*
 * Sends text to the shared gTranslationController2 and, when a finish notice carries this panel's
 * view id, asks the view to load the resulting file. The window's requests meet in translate(),
 * differing only in where mode, style and layout come from. The label modeField_ doubles as the
 * current mode: setDirection and loadPref change it, and modeFromLabel turns it back into a
 * number. initialize has to come first, since it supplies the view id that notices are matched
 * against. Without gTranslationController2 a request does nothing; without gZFWPlist, settings
 * last only as long as the object.
 */
#include "framework/panels/T_Controller.h"

#include "framework/panels/PanelNotifications.h"
#include "framework/panels/ZFWPlistController.h"
#include "framework/panels/ZelkoEiwaController.h"
#include "framework/services/FrameworkResources.h"
#include "framework/services/TranslationController2.h"
#include "framework/services/WebTranslationKeys.h"
#include "framework/services/ZelkoApplet.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "framework/services/ZelkoStyle.h"

namespace {

constexpr const char* kSenderName = "T_Controller";

QString localized(const char* key) { return hesperonLocalizedStringOrKey(QLatin1String(key)); }

// Style 0 is the fallback when the applet's style cannot be loaded.
int appletStyle() {
    std::int32_t style = 0;
    return zelkoStyleLoadTitleAndCurrentID(ownedApplet, &style) ? style : 0;
}

std::optional<platform::PlistValue> storedTranslationKey() {
    if (!gZFWPlist) return std::nullopt;
    auto stored = gZFWPlist->objectForKey(QLatin1String(ZFWTranslationKey));
    if (!stored || !stored->isDict()) return std::nullopt;
    return stored;
}

}  // namespace

T_Controller::T_Controller() : modeField_(localized("AutoTranslate")) {}

// The observer added in initialize captures this, so it must be gone before the object is.
T_Controller::~T_Controller() { ZelkoNotificationCenter::defaultCenter().removeObserver(this); }

QString T_Controller::modeName(int mode) {
    return localized(mode == 7 ? "JtoETranslate" : mode == 6 ? "EtoJTranslate" : "AutoTranslate");
}

void T_Controller::initialize(const PanelSetup& setup) {
    parentTarget_ = setup.target;
    viewID_ = setup.viewID;
    ZelkoNotificationCenter::defaultCenter().addObserver(this, NCFinishTextTranslation2, [this](const ZelkoNotification& note) {
        if (note.object.typeId() == QMetaType::QVariantMap) textTransFinishProcess(note.object.toMap());
    });
    // The view is built before loadPref because loadPref emits modeChanged, fontsChanged and
    // layoutChanged; a view connected later would miss the stored settings.
    buildView(setup);
    loadPref();
}

// Works by comparing localized texts, so modeField_ must hold a label made by modeName. After
// setDirection(6) the second test matches and gives 6; a label matching neither test counts as 7.
int T_Controller::modeFromLabel() const {
    if (modeField_ == localized("AutoTranslate")) return 5;
    if (modeField_ == localized("EtoJTranslate")) return 6;
    return 7;
}

void T_Controller::translate(const QString& text, int mode, int style, int layout) {
    if (!gTranslationController2) return;
    // The translation starts only if the controller accepts the parameters.
    if (gTranslationController2->setTranslationParam(viewID_, {}, text, {}, mode, style, false, true, layout,
                                                     std::nullopt, 4, QLatin1String(kSenderName)))
        gTranslationController2->startTranslate(-1);
}

void T_Controller::translationDirection(const QString& text, int mode) {
    translate(text, mode, appletStyle(), layoutSegment_ != 0 ? 1 : 0);
}

// A style of -1 asks for the applet's own style. resultOnly takes precedence over the layout
// button: with segment 1 selected it still sends layout 2.
void T_Controller::translation(const QString& text, int style, bool resultOnly) {
    translate(text, modeFromLabel(), style == -1 ? appletStyle() : style,
              resultOnly ? 2 : layoutSegment_ != 0 ? 1 : 0);
}

void T_Controller::dropTranslation(const QString& text) { translationDirection(text, modeFromLabel()); }

void T_Controller::setDirection(int mode) {
    modeField_ = modeName(mode);
    emit modeChanged(modeField_);
    saveSinglePref(platform::PlistValue(mode), ZFWTDirection);
}

void T_Controller::actionLayout(int segment) {
    layoutSegment_ = segment == 0 ? 0 : 1;
    emit layoutChanged(layoutSegment_);
    saveSinglePref(platform::PlistValue(layoutSegment_), ZFWTLayout);
}

void T_Controller::textTransFinishProcess(const QVariantMap& result) {
    // Finish notices reach each observer of the name, so a result meant for another view id is
    // dropped here.
    if (result.value(kWTResultIDKey).toInt() != viewID_) return;
    if (gTranslationController2) gTranslationController2->hideProgress();
    emit loadPage(QStringLiteral("file://") + result.value(kWTResultKey).toString());
}

void T_Controller::setDefaultFontSize(int size) {
    defaultFontSize_ = size;
    emit fontsChanged();
}

void T_Controller::setDefaultFixedFontSize(int size) {
    defaultFixedFontSize_ = size;
    emit fontsChanged();
}

void T_Controller::setTextSizeMultiplier(float multiplier) {
    textSizeMultiplier_ = multiplier;
    emit fontsChanged();
}

void T_Controller::saveSinglePref(const platform::PlistValue& value, const char* key) {
    if (gZFWPlist) gZFWPlist->setEntry(QLatin1String(ZFWTranslationKey), QLatin1String(key), value);
}

void T_Controller::saveWebViewPref() {
    if (!gZFWPlist) return;
    platform::PlistValue entries;  // an empty dictionary unless one is stored
    // The dictionary is written back whole, so it starts from the stored one; otherwise the
    // direction and layout kept under the same key would be lost.
    if (auto stored = storedTranslationKey()) entries = std::move(*stored);
    entries[ZFWTDefaultFontSize] = defaultFontSize_;
    entries[ZFWTDefaultFixedFontSize] = defaultFixedFontSize_;
    entries[ZFWTTextSizeMultiplier] = static_cast<double>(textSizeMultiplier_);
    gZFWPlist->setObjectForKey(entries, QLatin1String(ZFWTranslationKey));
}

// Absent entries leave the member defaults in place, except the layout, which becomes 0.
// layoutChanged is emitted even when nothing is stored, so the view gets a starting state.
void T_Controller::loadPref() {
    const auto stored = storedTranslationKey();
    int layout = 0;
    if (stored) {
        if (const auto direction = stored->integerAt(ZFWTDirection)) {
            // The label follows at once; the window's menu follows the notice.
            modeField_ = modeName(static_cast<int>(*direction));
            emit modeChanged(modeField_);
            zelkoPostNotification(ZFSetDirectionNotification,
                                  QVariantMap{{ZFParentKey, zfParent(parentTarget_)},
                                              {ZFModeKey, static_cast<int>(*direction)}});
        }
        layout = static_cast<int>(stored->integerAt(ZFWTLayout).value_or(0));
        if (const auto size = stored->integerAt(ZFWTDefaultFontSize)) defaultFontSize_ = static_cast<int>(*size);
        if (const auto size = stored->integerAt(ZFWTDefaultFixedFontSize))
            defaultFixedFontSize_ = static_cast<int>(*size);
        if (const platform::PlistValue* m = stored->find(ZFWTTextSizeMultiplier); m && m->isNumber())
            textSizeMultiplier_ = static_cast<float>(m->real());
        emit fontsChanged();
    }
    layoutSegment_ = layout == 0 ? 0 : 1;
    emit layoutChanged(layoutSegment_);
}
