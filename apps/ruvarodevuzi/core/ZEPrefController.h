// The editor's one preferences object: reads the settings from the application's defaults,
// keeps the fonts and colours, writes every change back at once and tells the open documents
// to lay themselves out again (ZEPChangeNotification). The rest of the editor reads the
// settings only through it. The preferences window (views/ZEPrefWindow) is a thin view that
// calls the actions below and shows the values.
//
//   ZEPrefController prefs(shell.defaults());
//   prefs.sentenceFont();            // defaultFontName() 12.0 unless the user chose another
//   prefs.changedColor(15, Qt::blue); // the user-dictionary well: stored, one notification
#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>

#include <functional>

namespace appkit {
class AppDefaults;
}

// Keys of the editor's defaults.
inline constexpr const char* ZEPSentenceFontName = "SentenceFontName";
inline constexpr const char* ZEPSentenceFontSize = "SentenceFontSize";
inline constexpr const char* ZEPPrintFontName = "PrintFontName";
inline constexpr const char* ZEPPrintFontSize = "PrintFontSize";
inline constexpr const char* ZEPSentenceFontColor = "SentenceFontColor";
inline constexpr const char* ZEPAlternateFontColor = "AlternateFontColor";
inline constexpr const char* ZEPTmaFontColor = "TmaFontColor";
inline constexpr const char* ZEPOneTechColor = "OneTechColor";
inline constexpr const char* ZEPMultiTechColor = "MultiTechColor";
inline constexpr const char* ZEPUserColor = "UserColor";
inline constexpr const char* ZEPOpenAltWordDrawer = "OpenAltWordDrawer";
inline constexpr const char* ZEPSelectionRangeTranslate = "SelectionRangeTranslate";
inline constexpr const char* ZEPDisplayHeader = "DisplayHeader";
inline constexpr const char* ZEPAutoConfirmSwitch = "AutoConfirmSwitch";
inline constexpr const char* ZEPUseTMA = "UseTMA";
inline constexpr const char* ZEPSourceColorSwitch = "SourceColorSwitch";
inline constexpr const char* ZEPSourceTarget = "SourceTarget";

// The font the editor names when the user has chosen none; drawn with an installed Japanese
// font when no font of that name is installed (sentenceFont() keeps the name).
inline constexpr const char* kZEDefaultFontName = "HiraKakuPro-W3";
inline constexpr double kZEDefaultFontSize = 12.0;

// What the row layout needs of a font, in points; the descender is negative, as fonts give it.
struct ZEFontMetrics {
    double ascender = 0;
    double descender = 0;
    double leading = 0;
};

// The height one line of text takes in a row: the font's line spacing (ascender above the
// baseline, descender below it, the leading between lines), raised to a whole number as the
// text layout lays each line out.
double zeLineHeight(const ZEFontMetrics& metrics);

class ZEPrefController : public QObject {
    Q_OBJECT
public:
    // The tags of the colour wells.
    enum ColorTag { NormalColor = 10, AlternateColor = 11, TmaColor = 12, OneTechColor = 13, MultiTechColor = 14,
                    UserColor = 15 };
    // The five check boxes written together by switchAction().
    enum Switch { OpenAltWordDrawer, SelectionRangeTranslate, DisplayHeader, AutoConfirmSwitch, UseTMA };

    // Reads every key (the defaults where absent) and computes minimumLineHeight().
    explicit ZEPrefController(appkit::AppDefaults& defaults, QObject* parent = nullptr);

    // The metrics of a font; replaceable so that the layout can be checked with given values.
    using MetricsFunction = std::function<ZEFontMetrics(const QFont&)>;
    static ZEFontMetrics fontMetrics(const QFont& font);
    static void setMetricsFunction(MetricsFunction function);
    static ZEFontMetrics metricsOf(const QFont& font);

    // A font by its stored name and size; a name that is not installed is drawn with, and
    // named as, an installed Japanese font (the stored name stays until the user chooses).
    static QFont fontNamed(const QString& name, double size);
    // The face the fonts start from and a reset returns to: "HiraKakuPro-W3" where it is
    // installed, else an installed face that draws Japanese.
    static QString defaultFontName();

    QFont numberFont() const { return numberFont_; }
    QFont sentenceFont() const { return sentenceFont_; }
    QFont printFontInfo() const { return printFont_; }
    // "<name> - <size>" as the font fields show it.
    static QString fontDescription(const QFont& font);

    // Invalid colours stand for "none" (a stored text of fewer than four fields).
    QColor normalColor() const { return normalColor_; }
    QColor alternateColor() const { return alternateColor_; }
    QColor tmaColor() const { return tmaColor_; }
    QColor oneTechColor() const { return oneTechColor_; }
    QColor multiTechColor() const { return multiTechColor_; }
    QColor userColor() const { return userColor_; }
    QColor colorForTag(int tag) const;

    bool openAltWordDrawer() const { return switches_[OpenAltWordDrawer]; }
    bool selectionRangeTranslate() const { return switches_[SelectionRangeTranslate]; }
    bool displayHeader() const { return switches_[DisplayHeader]; }
    bool autoConfirmSwitch() const { return switches_[AutoConfirmSwitch]; }
    bool useTMA() const { return switches_[UseTMA]; }
    bool switchState(Switch s) const { return switches_[s]; }
    bool sourceSwitch() const { return sourceSwitch_; }
    int sourceTargetTag() const { return sourceTarget_; }
    // The target pop-up is enabled only while the source colouring is on.
    bool sourceTargetEnabled() const { return sourceSwitch_; }
    // 0 no colouring, 1 all rows, 2 the current row only.
    int sourceType() const;
    double minimumLineHeight() const { return minimumLineHeight_; }

    // Actions of the window.
    // A colour well changed: stores the colour under its tag's key; posts the change for the
    // tags 10, 13, 14 and 15. Any other tag logs "Unknown tag" and changes nothing.
    void changedColor(int tag, const QColor& color);
    // A font button: which font the font panel edits (0 the sentence font, else the print font).
    void changedFont(int tag) { targetTag_ = tag; }
    int targetTag() const { return targetTag_; }
    // The font panel's choice for the font being edited. The sentence font posts the change.
    void changeFont(const QFont& font);
    // A check box was clicked: its state, then all five written together (switchAction).
    void setSwitch(Switch s, bool on);
    void switchAction(bool notify = true);
    void setSourceSwitch(bool on);
    void switchSourceAction(bool notify = true);
    void targetSourceSelect(int tag);
    // The Reset button: every value back to its default, written, one change notification.
    void resetPreferences();

    // With a font: it becomes the sentence font. Then the height of one line of it
    // (zeLineHeight), so that a one-line row holds its text.
    double reCalcMinimumLineHeight(const QFont* font = nullptr);

    // "r g b a" with six decimals; a colour of another model is taken as RGB first.
    static QString colorText(const QColor& color);
    // Four blank-separated numbers: red, green, blue, alpha; fewer give an invalid colour.
    static QColor stringToNSColor(const QString& text);

signals:
    // Any value changed (the window shows the new values).
    void valuesChanged();

private:
    QColor readColor(const char* key, const QColor& fallback) const;
    void writeColor(const char* key, const QColor& color);
    void writeFonts();
    void postChange();
    void synchronize();

    appkit::AppDefaults& defaults_;
    QFont numberFont_, sentenceFont_, printFont_;
    QColor normalColor_, alternateColor_, tmaColor_, oneTechColor_, multiTechColor_, userColor_;
    bool switches_[5] = {true, true, true, true, true};
    bool sourceSwitch_ = true;
    int sourceTarget_ = 0;
    int targetTag_ = 0;
    double minimumLineHeight_ = 0;
};
