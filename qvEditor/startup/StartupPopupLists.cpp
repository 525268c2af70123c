/*
 * Makes the editor's named chooser windows and gives them their first entries. Two tables, one of
 * resource kinds and one of targets, go to createPopupLists, which makes, titles and fills one
 * chooser per row. A chooser is later found by the name in its row, as the rendering window's
 * button does with SCRIPT_POP_UP_LIST, so a renamed row needs its users renamed too.
 */
#include <qvEditor/startup/StartupPopupLists.h>

#include <qvEditor/panels/PopupList.h>
#include <qvEditor/startup/EditorStartup.h>

#include <QuenvarGraphics/scene/RenderQueueManager.h>
#include <QuenvarWinUi/Controls.h>

namespace qvEditor
{
    void createPopupLists(std::initializer_list<StartupPopupList> lists)
    {
        for (const StartupPopupList& list : lists)
        {
            PopupListManipulator* chooser = PopupListCreator::create(list.name);
            // A chooser without a window is skipped, and the remaining rows are still made.
            if (chooser->window == nullptr)
                continue;
            chooser->window->setLabel(list.title);
            auto* box = static_cast<qvWinUi::ListBox*>(chooser->list);
            // The data pointer is null, so code that reads an item's data must allow for that.
            for (const qvMemory::StringView& entry : list.entries)
                box->insertItem(entry, nullptr);
        }
    }

    void createResourcePopupLists()
    {
        // An empty entry list still gives a titled chooser, one that starts with no items.
        createPopupLists({
            {"BLEND_POP_UP_LIST", "Blend States", {}},
            {"CAMERA_POP_UP_LIST", "Cameras", {"0. ENGINE_CONTEXT_CAM"}},
            {"COMPOSITOR_POP_UP_LIST", "Compositors", {"EDITOR_BASIC_COMPOSITOR"}},
            {"DEPTH_POP_UP_LIST", "Depth Stencil States", {}},
            {"MATERIAL_POP_UP_LIST", "Materials", {}},
            {"MESH_POP_UP_LIST", "Meshes", {}},
            {"RASTER_POP_UP_LIST", "Raster States", {}},
            {"RENDER_QUEUE_POP_UP_LIST", "Render Queues", {qvGraphics::RenderQueueManager::DEFAULT_RENDER_QUEUE}},
            {"SAMPLER_POP_UP_LIST", "Samplers", {"QUENVAR_DEFAULT_SAMPLER"}},
            {"SCRIPT_POP_UP_LIST", "Scripts", {"-"}},
            {"SHADER_PROGRAM_POP_UP_LIST", "Shader Programs", {}},
            {"SHADER_POP_UP_LIST", "Shaders",
             {"QUENVAR_POSITION_SHADER", "QUENVAR_NORMAL_SHADER", "QUENVAR_UV_SHADER", "QUENVAR_UV_NORMAL_SHADER"}},
        });
    }

    // Creates its seven choosers as well as filling them. None of their names occurs in
    // createResourcePopupLists, so the two functions do not overlap.
    void fillTargetPopupLists()
    {
        createPopupLists({
            {"TEXTURE_POP_UP_LIST", "Textures", {"QUENVAR_DEFAULT_TEXTURE"}},
            {"TEXTURE_BUFFER_POP_UP_LIST", "Textures / Compute buffers", {}},
            {"RENDER_TARGET_POP_UP_LIST", "Color targets", {"QUENVAR_BACK_BUFFER"}},
            {"DEPTH_TARGET_POP_UP_LIST", "Depth targets", {"QUENVAR_DEPTH_BUFFER"}},
            {"VIEWPORT_POP_UP_LIST", "Viewports", {}},
            {"RQ_POP_UP_LIST", "Special RQs", {}},
            {"UAV_POP_UP_LIST", "UAVs", {}},
        });
    }
}
