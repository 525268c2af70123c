#pragma once

#include <cstdint>

namespace qvWinUi
{
    enum SYSTEM_TYPE : int32_t
    {
        NO_SYSTEM = 0,
        WIN_API = 1
    };

    // The factory's creating operations for controls follow this order.
    enum COMPONENT_TYPE : int32_t
    {
        BUTTON = 0,
        CHECK_BOX,
        COMBO_BOX,
        CONTEXT_MENU,
        EDIT_BOX,
        FILE_EXPLORER,
        GROUP_BOX,
        IMAGE_DISPLAY,
        LIST_BOX,
        LOG_WIN,
        MULTI_LINE_EDIT,
        PROGRESS_BAR,
        SCROLL_BAR,
        SLIDER,
        STATIC,
        TAB_WIN,
        TOOL_BAR,
        TREE_VIEW,
        WINDOW
    };
    constexpr uint32_t COMPONENT_TYPE_COUNT = 19;

    // wingdi.h defines a RELATIVE macro: Win32 sources undefine it after including windows.h.
    enum LAYOUT_TYPE : int32_t
    {
        NO_LAYOUT = 0,
        GRID = 1,
        RELATIVE = 2
    };

    // Scoped: its names would otherwise clash with RELATIVE_POSITION's. Horizontally TOP_LEFT means left.
    enum class ALIGNMENT : int32_t
    {
        TOP_LEFT = 0,
        CENTER = 1,
        BOTTOM_RIGHT = 2
    };

    enum RELATIVE_POSITION : int32_t
    {
        NO_RELATION = 0,
        LEFT = 1,
        RIGHT,
        TOP,
        BOTTOM,
        TOP_LEFT,
        TOP_RIGHT,
        BOTTOM_LEFT,
        BOTTOM_RIGHT
    };

    enum IMAGE_DISPLAY_METHOD : int32_t
    {
        STRETCH = 0,
        KEEP_RATIO = 1
    };

    // 0 lets the back-end choose from the slider's shape; 1 and 2 are horizontal, 3 and 4 vertical.
    enum SLIDER_DIRECTION : int32_t
    {
        SLIDER_AUTOMATIC = 0,
        SLIDER_HORIZONTAL_LEFT = 1,
        SLIDER_HORIZONTAL_RIGHT = 2,
        SLIDER_VERTICAL_TOP = 3,
        SLIDER_VERTICAL_BOTTOM = 4
    };

    // Which border of a window getBorderExtent measures; only the top border is named by the model.
    enum BORDER_KIND : int32_t
    {
        BORDER_TOP = 0
    };
}
