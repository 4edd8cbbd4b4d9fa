// The text-translation panel: has a text translated as an HTML page by the HTML translation
// engine through the framework's translation controller (delivered to the panels, target 4)
// and shows the finished page whose id is the panel's. It keeps the mode shown to the user
// (5 automatic, 6 English to Japanese, 7 Japanese to English, read back from the label), the
// layout (0 source above translation, 1 side by side; result-only requests 2) and the page
// view's font settings in the framework preferences under ZFWTranslationKey.
//
// The page view comes from the views library (views/T_ControllerView); this class draws
// nothing: it says which page to load. Main thread only.
#pragma once

#include "framework/panels/PanelParts.h"
#include "framework/services/WebViewActions.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

class T_Controller : public QObject, public ZelkoPanel, public WebViewPreferenceOwner {
    Q_OBJECT
public:
    T_Controller();
    ~T_Controller() override;

    void initialize(const PanelSetup& setup) override;

    // ZelkoPanel: the window's requests.
    void translationDirection(const QString& text, int mode) override;
    void translation(const QString& text, int style, bool resultOnly) override;
    void dropTranslation(const QString& text) override;
    void setDirection(int mode) override;

    // The mode label's text, and the mode read back from it.
    const QString& modeField() const { return modeField_; }
    int modeFromLabel() const;
    // The layout button's selected segment.
    int layoutSegment() const { return layoutSegment_; }
    void actionLayout(int segment);

    // A finished text translation.
    void textTransFinishProcess(const QVariantMap& result);

    // The page view's font settings.
    int defaultFontSize() const { return defaultFontSize_; }
    int defaultFixedFontSize() const { return defaultFixedFontSize_; }
    float textSizeMultiplier() const { return textSizeMultiplier_; }
    void setDefaultFontSize(int size);
    void setDefaultFixedFontSize(int size);
    void setTextSizeMultiplier(float multiplier);
    // Stores the three font settings (the action menu calls it after a size change).
    void saveWebViewPref() override;
    void saveSinglePref(const platform::PlistValue& value, const char* key);

    int viewID() const { return viewID_; }

    // Labels of the modes.
    static QString modeName(int mode);

signals:
    void modeChanged(const QString& label);
    void layoutChanged(int segment);
    void fontsChanged();
    // The page to show (a file URL).
    void loadPage(const QString& url);

protected:
    // The page view, made by the views library.
    virtual void buildView(const PanelSetup&) {}

private:
    void translate(const QString& text, int mode, int style, int layout);
    void loadPref();

    const void* parentTarget_ = nullptr;
    QString modeField_;
    int layoutSegment_ = 0;
    int viewID_ = 0;
    int defaultFontSize_ = 12;
    int defaultFixedFontSize_ = 13;
    float textSizeMultiplier_ = 1.0f;
};
