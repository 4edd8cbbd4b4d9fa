/*
 * Loads the editor's fonts, colours and switches from the defaults into members once, at
 * construction, and answers the getters from those members. A change action updates the member,
 * puts the value into defaults_, saves, and only then emits valuesChanged, so a listener that
 * reads back sees the new state. Changes that alter how the open rows look also post
 * ZEPChangeNotification. The minimum line height is derived from the sentence font through a
 * replaceable metrics function, so it has to be recomputed whenever that font is replaced.
 */
#include "apps/ruvarodevuzi/core/ZEPrefController.h"

#include "apps/ruvarodevuzi/core/EditorNotifications.h"

#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "platform/appkit/AppDefaults.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QtDebug>

#include <cmath>

namespace {

// One function for the whole process, built on first use and returned by reference so that
// setMetricsFunction can replace it. While it is empty, metricsOf measures the real font.
ZEPrefController::MetricsFunction& metricsFunction() {
    static ZEPrefController::MetricsFunction function;
    return function;
}

// The colours the editor starts with.
const QColor kBlack = QColor::fromRgbF(0, 0, 0, 1);
const QColor kRed = QColor::fromRgbF(1, 0, 0, 1);
const QColor kBlue = QColor::fromRgbF(0, 0, 1, 1);
const QColor kBrown = QColor::fromRgbF(0.6f, 0.4f, 0.2f, 1);
const QColor kOneTech = QColor::fromRgbF(0, 0.45f, 0, 1);
const QColor kMultiTech = QColor::fromRgbF(0.36f, 0.15f, 0.6f, 1);

constexpr double kNumberFontSize = 9.0;

// The order must match the Switch enum: the constructor and switchAction use one index for both
// this table and switches_. A key out of place would store one box's state under another's name.
const char* const kSwitchKeys[] = {ZEPOpenAltWordDrawer, ZEPSelectionRangeTranslate, ZEPDisplayHeader,
                                   ZEPAutoConfirmSwitch, ZEPUseTMA};

// An installed font that draws Japanese, for font names of another system.
QString installedJapaneseFamily() {
    // Looked up once and kept, so a font installed while the program runs is not noticed. Qt's
    // font database needs the application object, so the first call must come after that exists.
    static const QString family = [] {
        for (const char* preferred : {"Noto Sans CJK JP", "IPAGothic", "IPAPGothic", "Source Han Sans JP",
                                      "TakaoGothic", "VL Gothic"}) {
            if (QFontDatabase::hasFamily(QString::fromLatin1(preferred))) return QString::fromLatin1(preferred);
        }
        // None of the preferred faces is there: take the first family Qt lists for Japanese. The
        // result is empty when there is none, which both callers test for.
        const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
        return japanese.isEmpty() ? QString() : japanese.front();
    }();
    return family;
}

}  // namespace

double zeLineHeight(const ZEFontMetrics& metrics) {
    // The descender is negative, so subtracting it adds its depth: 10.5, -2.8 and 0.5 give 13.8,
    // raised to 14.
    return std::ceil(metrics.ascender - metrics.descender + metrics.leading);
}

ZEFontMetrics ZEPrefController::fontMetrics(const QFont& font) {
    const QFontMetricsF metrics(font);
    // Qt reports the descent as a positive distance; it is negated to fit ZEFontMetrics, or
    // zeLineHeight would come out too small.
    return {metrics.ascent(), -metrics.descent(), metrics.leading()};
}

void ZEPrefController::setMetricsFunction(MetricsFunction function) { metricsFunction() = std::move(function); }

ZEFontMetrics ZEPrefController::metricsOf(const QFont& font) {
    return metricsFunction() ? metricsFunction()(font) : fontMetrics(font);
}

QString ZEPrefController::defaultFontName() {
    const QString original = QString::fromLatin1(kZEDefaultFontName);
    if (QFontDatabase::hasFamily(original)) return original;
    const QString installed = installedJapaneseFamily();
    return installed.isEmpty() ? original : installed;
}

QFont ZEPrefController::fontNamed(const QString& name, double size) {
    QFont font;
    // A face that is not installed here (a name from another system, a font removed since) is
    // drawn, and named, as an installed one that has Japanese.
    const QString fallback = installedJapaneseFamily();
    // The condition groups as (installed or no fallback) ? name : fallback. With no Japanese face
    // at all the asked name stays, and Qt picks a substitute when drawing.
    font.setFamilies({QFontDatabase::hasFamily(name) || fallback.isEmpty() ? name : fallback});
    // Qt accepts only point sizes above zero, so a stored 0 or a negative size becomes 12.
    font.setPointSizeF(size > 0 ? size : kZEDefaultFontSize);
    return font;
}

QString ZEPrefController::fontDescription(const QFont& font) {
    // fontNamed sets the family list, so its first entry is the name to show; family() serves only
    // a font without a list.
    return QStringLiteral("%1 - %2").arg(font.families().value(0, font.family())).arg(font.pointSizeF(), 0, 'f', 1);
}

ZEPrefController::ZEPrefController(appkit::AppDefaults& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults) {
    numberFont_ = fontNamed(defaultFontName(), kNumberFontSize);
    sentenceFont_ = fontNamed(defaults_.string(ZEPSentenceFontName, defaultFontName()),
                              defaults_.real(ZEPSentenceFontSize, kZEDefaultFontSize));
    printFont_ = fontNamed(defaults_.string(ZEPPrintFontName, defaultFontName()),
                           defaults_.real(ZEPPrintFontSize, kZEDefaultFontSize));
    normalColor_ = readColor(ZEPSentenceFontColor, kBlack);
    alternateColor_ = readColor(ZEPAlternateFontColor, kRed);
    tmaColor_ = readColor(ZEPTmaFontColor, kBlue);
    oneTechColor_ = readColor(ZEPOneTechColor, kOneTech);
    multiTechColor_ = readColor(ZEPMultiTechColor, kMultiTech);
    userColor_ = readColor(ZEPUserColor, kBrown);
    // A key that was never written counts as on.
    for (int s = 0; s < 5; ++s) switches_[s] = defaults_.boolean(kSwitchKeys[s], true);
    sourceSwitch_ = defaults_.boolean(ZEPSourceColorSwitch, true);
    sourceTarget_ = int(defaults_.integer(ZEPSourceTarget, 0));
    // Must come after sentenceFont_ is set, since the height is measured from it.
    reCalcMinimumLineHeight();
}

QColor ZEPrefController::readColor(const char* key, const QColor& fallback) const {
    // The fallback is for an absent key only. A stored text that can't be read as a colour gives
    // an invalid colour, not the fallback.
    if (!defaults_.value(key)) return fallback;
    return stringToNSColor(defaults_.string(key));
}

QColor ZEPrefController::colorForTag(int tag) const {
    switch (tag) {
    case NormalColor: return normalColor_;
    case AlternateColor: return alternateColor_;
    case TmaColor: return tmaColor_;
    case OneTechColor: return oneTechColor_;
    case MultiTechColor: return multiTechColor_;
    case UserColor: return userColor_;
    default: return {};
    }
}

int ZEPrefController::sourceType() const {
    // The switch wins over the target: off gives 0 even when target 1 is stored; on gives 1 for
    // target 0 and 2 for any other.
    if (!sourceSwitch_) return 0;
    return sourceTarget_ == 0 ? 1 : 2;
}

QString ZEPrefController::colorText(const QColor& color) {
    const QColor rgb = color.toRgb();
    // kRed, for example, becomes "1.000000 0.000000 0.000000 1.000000", the form stringToNSColor
    // reads back.
    return QString::asprintf("%f %f %f %f", rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF());
}

QColor ZEPrefController::stringToNSColor(const QString& text) {
    const ZelkoColor c = ZelkoCommonModule::stringToNSColor(text);
    if (!c.isValid()) return {};
    return QColor::fromRgbF(c.redF(), c.greenF(), c.blueF(), c.alphaF());
}

void ZEPrefController::writeColor(const char* key, const QColor& color) { defaults_.set(key, colorText(color)); }

void ZEPrefController::synchronize() {
    // A failed save is only logged; the members keep the new value, so the running editor still
    // uses it.
    if (!defaults_.save()) qWarning().noquote() << "preferences not written:" << defaults_.errorString();
}

void ZEPrefController::postChange() { zelkoPostNotification(QString::fromLatin1(ZEPChangeNotification)); }

void ZEPrefController::changedColor(int tag, const QColor& color) {
    // The switch picks key and member together, so the two can't get out of step, and an unknown
    // tag returns before anything is changed.
    const char* key = nullptr;
    QColor* field = nullptr;
    switch (tag) {
    case NormalColor: key = ZEPSentenceFontColor; field = &normalColor_; break;
    case AlternateColor: key = ZEPAlternateFontColor; field = &alternateColor_; break;
    case TmaColor: key = ZEPTmaFontColor; field = &tmaColor_; break;
    case OneTechColor: key = ZEPOneTechColor; field = &oneTechColor_; break;
    case MultiTechColor: key = ZEPMultiTechColor; field = &multiTechColor_; break;
    case UserColor: key = ZEPUserColor; field = &userColor_; break;
    default:
        qWarning("Unknown tag");
        return;
    }
    *field = color.toRgb();
    writeColor(key, *field);
    synchronize();
    emit valuesChanged();
    // The highlight and memory colours show at the next click or translation; the others
    // change what every row looks like now.
    if (tag != AlternateColor && tag != TmaColor) postChange();
}

void ZEPrefController::changeFont(const QFont& font) {
    const QString name = font.families().value(0, font.family());
    // A font sized in pixels reports a point size of -1 and gets the default size instead.
    const double size = font.pointSizeF() > 0 ? font.pointSizeF() : kZEDefaultFontSize;
    if (targetTag_ == 0) {
        const QFont sentence = fontNamed(name, size);
        // Replaces sentenceFont_ and the line height together, before any listener is told, so
        // rows are not laid out with the old height.
        reCalcMinimumLineHeight(&sentence);
        // The name as chosen is stored, even where fontNamed drew it with an installed substitute.
        defaults_.set(ZEPSentenceFontName, name);
        defaults_.set(ZEPSentenceFontSize, platform::PlistValue(size));
        synchronize();
        emit valuesChanged();
        postChange();
    } else {
        printFont_ = fontNamed(name, size);
        defaults_.set(ZEPPrintFontName, name);
        defaults_.set(ZEPPrintFontSize, platform::PlistValue(size));
        synchronize();
        emit valuesChanged();
    }
}

void ZEPrefController::setSwitch(Switch s, bool on) {
    switches_[s] = on;
    switchAction();
}

void ZEPrefController::switchAction(bool notify) {
    // All five are written whichever box changed, which is why resetPreferences can set several
    // members and call this once.
    for (int s = 0; s < 5; ++s) defaults_.set(kSwitchKeys[s], platform::PlistValue(switches_[s]));
    synchronize();
    emit valuesChanged();
    if (notify) postChange();
}

void ZEPrefController::setSourceSwitch(bool on) {
    sourceSwitch_ = on;
    switchSourceAction();
}

void ZEPrefController::switchSourceAction(bool notify) {
    defaults_.set(ZEPSourceColorSwitch, platform::PlistValue(sourceSwitch_));
    synchronize();
    emit valuesChanged();
    if (notify) postChange();
}

void ZEPrefController::targetSourceSelect(int tag) {
    sourceTarget_ = tag;
    defaults_.set(ZEPSourceTarget, platform::PlistValue(tag));
    synchronize();
    emit valuesChanged();
    postChange();
}

// Sets the members and keys first and leaves saving to the actions called at the end. The first
// two are told not to notify, so the open documents lay themselves out once, after the last value
// is in place; valuesChanged still goes out three times.
void ZEPrefController::resetPreferences() {
    const QString name = defaultFontName();
    sentenceFont_ = fontNamed(name, kZEDefaultFontSize);
    printFont_ = fontNamed(name, kZEDefaultFontSize);
    defaults_.set(ZEPSentenceFontName, name);
    defaults_.set(ZEPSentenceFontSize, platform::PlistValue(kZEDefaultFontSize));
    defaults_.set(ZEPPrintFontName, name);
    defaults_.set(ZEPPrintFontSize, platform::PlistValue(kZEDefaultFontSize));

    normalColor_ = kBlack;
    // The same text colorText gives for kBlack.
    defaults_.set(ZEPSentenceFontColor, QStringLiteral("0.000000 0.000000 0.000000 1.000000"));
    alternateColor_ = kRed;
    tmaColor_ = kBlue;
    oneTechColor_ = kOneTech;
    multiTechColor_ = kMultiTech;
    // Blue, as the editor has always reset it; brown only for a user who never chose.
    userColor_ = kBlue;
    writeColor(ZEPAlternateFontColor, alternateColor_);
    writeColor(ZEPTmaFontColor, tmaColor_);
    writeColor(ZEPOneTechColor, oneTechColor_);
    writeColor(ZEPMultiTechColor, multiTechColor_);
    writeColor(ZEPUserColor, userColor_);

    // The next choice in the font panel goes to the sentence font again.
    targetTag_ = 0;
    reCalcMinimumLineHeight();

    switches_[OpenAltWordDrawer] = true;
    switches_[DisplayHeader] = true;
    switches_[AutoConfirmSwitch] = true;
    switches_[UseTMA] = true;
    sourceSwitch_ = true;
    // The selection-translation box keeps its state.
    switchAction(false);
    switchSourceAction(false);
    // Last on purpose: it posts the one change notification of the reset.
    targetSourceSelect(0);
}

double ZEPrefController::reCalcMinimumLineHeight(const QFont* font) {
    // Null means measure the current sentence font again; the caller's font is copied, so it need
    // not outlive the call.
    if (font) sentenceFont_ = *font;
    const ZEFontMetrics m = metricsOf(sentenceFont_);
    minimumLineHeight_ = zeLineHeight(m);
    return minimumLineHeight_;
}
