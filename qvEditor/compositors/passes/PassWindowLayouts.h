#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvWinUi
{
    class Component;
}

namespace qvEditor
{
    // A fixed-size column or row of a grid, in pixels.
    struct PassWindowTrack
    {
        uint32_t index;
        uint32_t size;
    };

    // One child of a pass window's group box: its type as the interface description names it, its text (the
    // placeholder of an edit box, the label of anything else; null for none) and its cell in the group's grid.
    struct PassWindowPart
    {
        const char* suffix;
        const char* type;
        const char* text;
        uint32_t x, y, width, height;
    };

    // One pass kind's window: a hidden window filled by one group box, whose grid holds the parts, listed in
    // the order the description gives them.
    struct PassWindowLayout
    {
        const char* window;
        const char* group;
        const char* title;
        uint32_t columns, rows;
        std::vector<PassWindowTrack> fixedColumns;
        std::vector<PassWindowTrack> fixedRows;
        std::vector<PassWindowPart> parts;
    };

    // The seven windows in the order a compositor panel loads them: clear, compute, instancing, mono
    // material, post process, raytracing, render scene.
    const std::vector<PassWindowLayout>& passWindowLayouts();

    // The window's interface description, its names starting with "$basename$".
    std::string passWindowTemplate(const PassWindowLayout& layout);

    // The seven windows loaded under the panel's base name, in their order; the windows are found by name
    // afterwards. A window whose description does not load is logged by the loader and missing.
    void loadPassWindows(const std::string& baseName);
}
