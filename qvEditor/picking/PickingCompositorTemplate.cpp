/*
 * Holds the compositor nodes for picking as JSON text and fills in the names of one view. Scene
 * ids are written first. The gizmo's node then clears only its own depth target, so the ids
 * already in the colour target stay and scene depth cannot hide a handle. expandPickingTemplate
 * turns either text into a view's own by swapping each placeholder for the view name plus a
 * suffix.
 */
#include <qvEditor/picking/PickingCompositorTemplate.h>

#include <string>

namespace qvEditor
{
    // Written for the engine's compositor reader: a node's targets and passes sit in one entry of its
    // "operations".
    const char* const PICKING_NODES_TEMPLATE = R"([
    {"name": "EDITOR_PICKING_NODE", "operations": [
        {"colorTargets": ["$pickName$", "$selectName$"], "depthTarget": "$pickDepthName$", "passes": [
            {"type": "clearTargets", "shouldClearColor": true, "shouldClearDepth": true, "clearColor": "0, 0, 0, 1",
             "colorTargetIndex": 0},
            {"type": "clearTargets", "shouldClearColor": true, "shouldClearDepth": false, "clearColor": "0, 0, 0, 0",
             "colorTargetIndex": 1},
            {"type": "monoMaterial", "shader": "EDITOR_PickingShader"}]}]},
    {"name": "EDITOR_AXIS_PICKING_NODE", "active": false, "operations": [
        {"colorTargets": ["$pickName$", "$selectName$"], "depthTarget": "$selectDepthName$", "passes": [
            {"type": "clearTargets", "shouldClearColor": false, "shouldClearDepth": true, "clearColor": "0, 0, 0, 1"},
            {"type": "monoMaterial", "shader": "EDITOR_CommandPickingShader", "renderQueue": "EDITOR_AXIS_CONTROL"}]}]},
    {"name": "EDITOR_PICKING_BLEND_NODE", "operations": [
        {"colorTargets": "QUENVAR_BACK_BUFFER", "depthTarget": "$pickDepthName$", "passes": [
            {"type": "postProcess", "blendState": "EDITOR_SelectionBlendState", "shader": "$blendShader$"}]}]}
])";

    // One bare object without array brackets, unlike the text above. Clearing depth but not colour
    // keeps the rendered view and lets the gizmo show in front of it.
    const char* const COMMAND_NODE_TEMPLATE = R"(
    {"name": "EDITOR_COMMAND_NODE", "active": false, "operations": [
        {"colorTargets": "QUENVAR_BACK_BUFFER", "depthTarget": "$selectDepthName$", "passes": [
            {"type": "clearTargets", "shouldClearColor": false, "shouldClearDepth": true, "clearColor": "0, 0, 0, 1"},
            {"type": "renderScene", "renderQueue": "EDITOR_AXIS_CONTROL"}]}]}
)";

    qvMemory::String expandPickingTemplate(const qvMemory::StringView& text, const qvMemory::StringView& viewName)
    {
        std::string expanded(text.getData(), text.getSize());
        const std::string view(viewName.getData(), viewName.getSize());
        // No placeholder contains another, so the order of the table does not matter.
        for (const PickingPlaceholder& entry : PICKING_PLACEHOLDERS)
        {
            const std::string placeholder(entry.placeholder);
            const std::string name = view + entry.suffix;
            // For a view named Main, $pickName$ becomes Main_PICK_BUFFER. The search resumes
            // behind the inserted name, so a name that itself held the placeholder could not make
            // the loop endless.
            for (size_t at = expanded.find(placeholder); at != std::string::npos;
                 at = expanded.find(placeholder, at + name.size()))
                expanded.replace(at, placeholder.size(), name);
        }
        return qvMemory::String(qvMemory::StringView(expanded.data(), expanded.size()));
    }
}
