/*
 * Supplies the pop-up's combo boxes with their choices. Each kind of resource goes to a pair of
 * combos, the simple one and the per-LOD one, so both modes offer the same entries. Construction
 * builds the window, resets the combos and then subscribes to the trackers; destruction
 * unsubscribes. The "S. " and "M. " prefixes added here are read back by the code that selects
 * entries and by the code that posts the user's choice.
 */
#include <qvEditor/graphPanels/RenderInfoInterface.h>

#include <qvEditor/graphPanels/GraphInterfaceCreator.h>
#include <qvEditor/graphPanels/RenderInfoPopupFill.h>
#include <qvEditor/panels/PanelParts.h>

#include <QuenvarGraphics/resources/ShaderManager.h>

namespace qvEditor
{
    namespace
    {
        constexpr const char* MESH_COMBOS[] = {"_SIMPLE_MESH_COMBO", "_MESH_COMBO"};
        constexpr const char* SHADER_COMBOS[] = {"_SIMPLE_SHADER_COMBO", "_SHADER_COMBO"};
        constexpr const char* RT_SHADER_COMBOS[] = {"_SIMPLE_RT_SHADER_COMBO", "_RT_SHADER_COMBO"};

        template <size_t N>
        void insertInCombos(const char* const (&suffixes)[N], const qvMemory::StringView& label, void* data)
        {
            for (const char* suffix : suffixes)
                if (auto* combo = renderInfoPart<qvWinUi::ComboBox>(suffix))
                    combo->insertEntry(label, data);
        }

        template <size_t N>
        void resetCombos(const char* const (&suffixes)[N])
        {
            for (const char* suffix : suffixes)
                if (auto* combo = renderInfoPart<qvWinUi::ComboBox>(suffix))
                {
                    combo->clearEntries();
                    // The "-" entry stands for no resource and has to exist in each combo, because
                    // the fill code selects it by this label when a name is empty.
                    combo->insertEntry("-", nullptr);
                }
        }
    }

    RenderInfoInterface::RenderInfoInterface()
    {
        setRoot(GraphInterfaceCreator::createGraphRenderInfoPopup());
        // Without a window there are no combos to feed, so the trackers are not subscribed to.
        if (getRoot() == nullptr)
            return;
        resetCombos(MESH_COMBOS);
        resetCombos(SHADER_COMBOS);
        resetCombos(RT_SHADER_COMBOS);
        for (const qvMemory::StringView& builtIn :
             {qvGraphics::ShaderManager::DEFAULT_POSITION_SHADER, qvGraphics::ShaderManager::DEFAULT_NORMAL_SHADER,
              qvGraphics::ShaderManager::DEFAULT_UV_SHADER, qvGraphics::ShaderManager::DEFAULT_UV_NORMAL_SHADER})
            insertInCombos(SHADER_COMBOS, qvMemory::String("S. ") + builtIn, nullptr);
        // Subscribing comes after the resets, since clearing the combos would wipe entries added
        // through onAdded.
        MaterialUiDataTracker::getInstance()->addListener(this);
        MeshUiDataTracker::getInstance()->addListener(this);
        ShaderUiDataTracker::getInstance()->addListener(this);
    }

    RenderInfoInterface::~RenderInfoInterface()
    {
        // Asks only for an existing tracker, so that closing the panel does not create one again
        // during shutdown.
        if (auto* materials = MaterialUiDataTracker::getInstanceIfExisting())
            materials->removeListener(this);
        if (auto* meshes = MeshUiDataTracker::getInstanceIfExisting())
            meshes->removeListener(this);
        if (auto* shaders = ShaderUiDataTracker::getInstanceIfExisting())
            shaders->removeListener(this);
    }

    void RenderInfoInterface::onAdded(MaterialUiData* material)
    {
        insertInCombos(SHADER_COMBOS, qvMemory::String("M. ") + material->name, material);
    }

    void RenderInfoInterface::onAdded(MeshUiData* mesh) { insertInCombos(MESH_COMBOS, mesh->name, mesh); }

    // Compute shaders, and shaders without a program, are offered nowhere.
    void RenderInfoInterface::onAdded(ShaderUiData* shader)
    {
        if (shader->programKind == SHADER_PROGRAM_KIND_SCENE)
            insertInCombos(SHADER_COMBOS, qvMemory::String("S. ") + shader->name, shader);
        else if (shader->programKind == SHADER_PROGRAM_KIND_RAYTRACING)
            insertInCombos(RT_SHADER_COMBOS, shader->name, shader);
    }
}
