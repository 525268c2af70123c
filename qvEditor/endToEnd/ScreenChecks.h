#pragma once

#include <QuenvarImages/Image.h>

#include <string>

namespace qvEditorEndToEnd
{
    // The height of the editor's tool bar, above the tab strip.
    constexpr int TOOL_BAR_HEIGHT = 27;

    // Whether the picture of the main window shows its tab strip below the tool bar: an active tab in the
    // theme's highlight colour with a label in it, and right after it a second tab with a label of its own
    // (the editor's "Scene" and "+" on a first start). The reason when it does not.
    // secondTab, when given, gets a point of the second tab's label in picture coordinates.
    bool showsTabStrip(const qvImages::Image& picture, int clientLeft, int clientTop, std::string& reason,
                       int* secondTabX = nullptr, int* secondTabY = nullptr);
}
