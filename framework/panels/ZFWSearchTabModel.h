// The search preference tab's logic: the colour of translated text in search results, kept
// as "%f %f %f %f" (red, green, blue, alpha) under ZFWSearchTabKey.
#pragma once

#include "framework/services/ZelkoColor.h"

#include <optional>

class ZFWSearchTabModel {
public:
    // The stored colour; none when never stored or unreadable.
    static std::optional<ZelkoColor> loadPreferences();
    // Writes the colour into a copy of the tab's dictionary; the store's answer.
    static bool saveColor(const ZelkoColor& color);
};
