#pragma once

#include <QuenvarWinUi/Enums.h>
#include <QuenvarWinUi/WinUiApi.h>
#include <QuenvarMemory/StringView.h>

namespace qvWinUi
{
    // Names of the component types in descriptions. The context menu has none.
    class QV_WINUI_API ComponentTypeUtils
    {
    public:
        ComponentTypeUtils() = delete;
        // "UNKNOWN" for CONTEXT_MENU and for values outside the table.
        static qvMemory::StringView enumToString(COMPONENT_TYPE type);
        // Exact comparison; any other text gives WINDOW.
        static COMPONENT_TYPE stringToEnum(const qvMemory::StringView& name);
    };

    class QV_WINUI_API AlignmentUtils
    {
    public:
        AlignmentUtils() = delete;
        // The empty text for a value outside the table.
        static qvMemory::StringView enumToString(ALIGNMENT alignment);
        // "TOP_LEFT" and "CENTER" are recognised; any other text gives BOTTOM_RIGHT.
        static ALIGNMENT stringToEnum(const qvMemory::StringView& name);
    };

    class QV_WINUI_API RelativePositionUtils
    {
    public:
        RelativePositionUtils() = delete;
        // "UNKNOWN" for 0 and for values outside the table.
        static qvMemory::StringView enumToString(RELATIVE_POSITION position);
        // 0 for any text that names no relation.
        static RELATIVE_POSITION stringToEnum(const qvMemory::StringView& name);
    };

    class QV_WINUI_API LayoutTypeUtils
    {
    public:
        LayoutTypeUtils() = delete;
        // "GRID", "RELATIVE", and "UNKNOWN" for anything else.
        static qvMemory::StringView enumToString(LAYOUT_TYPE type);
        // "GRID" and "RELATIVE"; any other text gives no layout.
        static LAYOUT_TYPE stringToEnum(const qvMemory::StringView& name);
    };
}
