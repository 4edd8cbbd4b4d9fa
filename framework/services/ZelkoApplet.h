// The numbers by which the suite names its applications, and the edition of the suite.
#pragma once

#include <cstdint>

enum ZELKO_APPLET : std::int32_t {
    ZELKO_APPLET_TE = 1,     // translation editor Ruvarodevuzi
    ZELKO_APPLET_ZC = 2,     // style selection only
    ZELKO_APPLET_TMA = 3,    // translation-memory archive browser Dazedizo
    ZELKO_APPLET_UD = 4,     // user dictionary editor Vizuzuruz
    ZELKO_APPLET_IP = 5,     // Dolmetra applet
    ZELKO_APPLET_ZM = 6,     // launcher panel OrvantideMenu
    ZELKO_APPLET_ADD = 7,    // style selection only
    ZELKO_APPLET_MAIL = 9,   // mail
    ZELKO_APPLET_ZU = 15,    // update checker OrvantideUpdater
    ZELKO_APPLET_ZEM = 16,   // suite manager OrvantideManager
    ZELKO_APPLET_SB = 17,    // web browser applet Zodaziv
    ZELKO_APPLET_ZEC = 18,   // calendar, converter and world clock Handkit
    ZELKO_APPLET_GR = 20,    // translation-memory applet Quernel
    ZELKO_APPLET_TME = 21,   // example-case editor Exemplon
};

enum ZELKO_TYPE : std::int32_t {
    ZELKO_TYPE_GENERAL = 0,
    ZELKO_TYPE_MEDICAL = 1,
};

// The applet's key in the path plist's "ApplicationPath", or null when it has none.
const char* zelkoAppletPathKey(std::int32_t applet);
// The applet's key in the style plist's "Selection", or null when it has none.
const char* zelkoAppletStyleKey(std::int32_t applet);

// The applet number of the application hosting the panels: 6 (the launcher) until the panel
// window controller reads the host's bundle signature. It picks the host's cache folders.
extern std::int32_t ownedApplet;
