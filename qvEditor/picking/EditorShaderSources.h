#pragma once

namespace qvEditor
{
    // The texts of the editor's own programs, HLSL and (but for the geometry stages) GLSL under QV_HLSL's
    // absence; every stage's entry point is main. The picking and gizmo geometry stages turn each handle line
    // into flat triangles in clip space and carry the line's first vertex's colour (drawing) or id (picking)
    // and origin on every vertex.
    namespace EditorShaderSources
    {
        extern const char* const PICKING_VERTEX;
        // The picking vertex stage of the handles: the same HLSL; in GLSL, which has no geometry stage to
        // shape them, placed as the gizmo's own vertex stage places them.
        extern const char* const HANDLE_PICKING_VERTEX;
        extern const char* const PICKING_PIXEL;
        extern const char* const SCREEN_PASS_THROUGH_VERTEX;
        extern const char* const SELECTION_BLEND_PIXEL;

        extern const char* const GIZMO_VERTEX;
        extern const char* const GIZMO_PIXEL;

        // One per gizmo mode, drawing and picking.
        extern const char* const TRANSLATION_GEOMETRY;
        extern const char* const ROTATION_GEOMETRY;
        extern const char* const SCALING_GEOMETRY;
        extern const char* const TRANSLATION_PICKING_GEOMETRY;
        extern const char* const ROTATION_PICKING_GEOMETRY;
        extern const char* const SCALING_PICKING_GEOMETRY;
    }
}
