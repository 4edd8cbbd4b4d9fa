// The translation preference tab's logic: how the launcher translates typed text (tag 0 the
// quick-translation panel, any other the text-translation panel) and the mode, kept under
// ZFWTransTabKey; and the suite manager opened on the translation-style window of the host
// application ('misc'/'opTS' with the host's four signature bytes).
#pragma once

#include <QByteArray>

class ZFWTransTabModel {
public:
    // Stored tags, 0 when missing.
    void loadPreferences();
    int transTag() const { return transTag_; }
    int modeTag() const { return modeTag_; }
    // The mode radios are enabled only for quick translation.
    bool modeEnabled() const { return transTag_ == 0; }
    bool isQuickTrans() const { return transTag_ == 0; }

    void selectedTrans(int tag);
    void selectedMode(int tag);

    // Launches or finds the suite manager (applet 16) and sends it 'misc'/'opTS' with the
    // signature, the host's CFBundleSignature when none is given; false when the manager cannot
    // be launched (nothing is sent).
    static bool clickedZM(const QByteArray& signature = {});

private:
    int transTag_ = 0;
    int modeTag_ = 0;
};
