#include "framework/services/ZelkoApplet.h"

std::int32_t ownedApplet = ZELKO_APPLET_ZM;

namespace {

struct AppletKeys {
    std::int32_t applet;
    const char* pathKey;
    const char* styleKey;
};

constexpr AppletKeys kApplets[] = {
    {ZELKO_APPLET_TE, "TE", "TE"},       {ZELKO_APPLET_ZC, nullptr, "ZC"},     {ZELKO_APPLET_TMA, "TMA", "TMA"},
    {ZELKO_APPLET_UD, "UD", "UD"},       {ZELKO_APPLET_IP, "IP", "IP"},        {ZELKO_APPLET_ZM, "ZM", "ZM"},
    {ZELKO_APPLET_ADD, nullptr, "ADD"},  {ZELKO_APPLET_MAIL, "MAIL", "MAIL"},  {ZELKO_APPLET_ZU, "ZU", nullptr},
    {ZELKO_APPLET_ZEM, "ZEM", nullptr},  {ZELKO_APPLET_SB, "SB", "SB"},        {ZELKO_APPLET_ZEC, "ZEC", nullptr},
    {ZELKO_APPLET_GR, "GR", "GR"},       {ZELKO_APPLET_TME, "TME", "TME"},
};

const AppletKeys* find(std::int32_t applet) {
    for (const auto& a : kApplets)
        if (a.applet == applet) return &a;
    return nullptr;
}

}  // namespace

const char* zelkoAppletPathKey(std::int32_t applet) {
    const AppletKeys* a = find(applet);
    return a ? a->pathKey : nullptr;
}

const char* zelkoAppletStyleKey(std::int32_t applet) {
    const AppletKeys* a = find(applet);
    return a ? a->styleKey : nullptr;
}
