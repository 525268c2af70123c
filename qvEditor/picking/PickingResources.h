#pragma once

namespace qvEditor
{
    // The shared picking resources, all hidden: the selection mask target, the one-texel staging texture the
    // picked id is read through, the picking programs and shaders (scene, and the gizmo's three handle
    // shapes), and the program, shader, sampler and blend state that lay the mask over a view. Made once at
    // start-up, before the gizmo.
    void createPickingResources();

    constexpr const char* PICKING_STAGING_TEXTURE = "pickingStagingTexture";
    constexpr const char* PICKING_SHADER = "EDITOR_PickingShader";
    constexpr const char* COMMAND_PICKING_SHADER = "EDITOR_CommandPickingShader";
    constexpr const char* COMMAND_TRANSLATION_PICKING_PROGRAM = "EDITOR_CommandTranslationPickingProgram";
    constexpr const char* COMMAND_ROTATION_PICKING_PROGRAM = "EDITOR_CommandRotationPickingProgram";
    constexpr const char* COMMAND_SCALE_PICKING_PROGRAM = "EDITOR_CommandScalePickingProgram";
    constexpr const char* SELECTION_BLEND_PROGRAM = "EDITOR_SelectionBlendProgram";
    constexpr const char* SELECTION_BLEND_SHADER = "EDITOR_SelectionBlendShader";
    constexpr const char* SELECTION_BLEND_SAMPLER = "EDITOR_SelectionBlendSampler";
    constexpr const char* SELECTION_BLEND_STATE = "EDITOR_SelectionBlendState";
}
