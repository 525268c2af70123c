#pragma once

#include <QuenvarGraphics/resources/Enums.h>

#include <cstdint>

namespace qvEditor
{
    // The pass description numbers the kinds its own way: as the renderer's PASS_TYPE for the first five,
    // with render scene and raytracing swapped. Whatever reads a description uses these; whatever asks the
    // renderer for a kind (the kind check boxes, the kind-change message) uses PASS_TYPE.
    enum PASS_UI_TYPE : int32_t
    {
        PASS_UI_NONE = 0,
        PASS_UI_CLEAR_TARGETS = 1,
        PASS_UI_COMPUTE = 2,
        PASS_UI_INSTANCING = 3,
        PASS_UI_MONO_MATERIAL = 4,
        PASS_UI_POST_PROCESS = 5,
        PASS_UI_RAYTRACING = 6,
        PASS_UI_RENDER_SCENE = 7
    };

    // Indexed by PASS_TYPE.
    inline constexpr PASS_UI_TYPE DESCRIPTION_TYPES[] = {
        PASS_UI_NONE,          PASS_UI_CLEAR_TARGETS, PASS_UI_COMPUTE,      PASS_UI_INSTANCING,
        PASS_UI_MONO_MATERIAL, PASS_UI_POST_PROCESS,  PASS_UI_RENDER_SCENE, PASS_UI_RAYTRACING};

    // PASS_UI_NONE for a value outside the seven kinds.
    constexpr PASS_UI_TYPE descriptionTypeOf(qvGraphics::PASS_TYPE type)
    {
        return type < sizeof(DESCRIPTION_TYPES) / sizeof(DESCRIPTION_TYPES[0]) ? DESCRIPTION_TYPES[type] : PASS_UI_NONE;
    }
}
