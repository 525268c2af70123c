#pragma once

#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarGraphics/resources/Format.h>

#include <array>

namespace qvEditor
{
    // The four targets a view's picking compositor draws into, named after the view; all of the view's size.
    struct ViewPickingTarget
    {
        const char* suffix;
        qvGraphics::TEX_RENDER_FLAG renderFlag;
        qvGraphics::FORMAT format;
        // Ids are integers, not colours.
        bool gammaOff;
    };

    constexpr std::array<ViewPickingTarget, 4> VIEW_PICKING_TARGETS{{
        {"_PICK_BUFFER", qvGraphics::RENDER_TARGET, qvGraphics::R32_UINT, true},
        {"_SELECT_BUFFER", qvGraphics::RENDER_TARGET, qvGraphics::R8G8B8A8_UNORM, false},
        {"_PICK_DEPTH", qvGraphics::DEPTH_RENDER_TARGET, qvGraphics::R32_FLOAT, false},
        {"_SELECT_DEPTH", qvGraphics::DEPTH_RENDER_TARGET, qvGraphics::R32_FLOAT, false},
    }};
}
