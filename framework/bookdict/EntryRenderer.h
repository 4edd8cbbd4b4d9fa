// The model of the entry body display: turns an entry's body bytes into text with style runs,
// image runs (special characters and inline pictures), images to draw and links. The result
// view draws it; this part holds every decision so it is testable without a display.
#pragma once

#include "framework/bookdict/EntryRecords.h"
#include "framework/bookdict/QkedModule.h"

#include <string>
#include <vector>

namespace bookdict {

struct RenderedEntry {
    std::u16string text;               // one unit per character the walk counted
    std::vector<FontData> styleRuns;   // every run type but 14 and 17, in the order made
    std::vector<FontData> imageRuns;   // types 14 and 17
    std::vector<LinkData> links;
    std::vector<GaijiData> images;     // drawn over the placeholder characters
};

struct RenderColors {
    RGBA head{0, 0, 1, 1};
    RGBA text{0, 0, 0, 1};
    RGBA ref{0, 0.5, 0, 1};
};

// Sizes the display's fonts give; the images are drawn at these sizes.
struct RenderMetrics {
    double narrowWidth = 8, wideWidth = 16, lineHeight = 16;
    SizeF zuban{24, 24};
};

RenderedEntry renderEntryBody(SDICHANDLE engine, const uint8_t* body, std::size_t length, SDICADDRESS addr,
                              void* sender, const RenderColors& colors, const RenderMetrics& metrics);

}  // namespace bookdict
