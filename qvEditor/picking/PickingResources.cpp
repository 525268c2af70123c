/*
 * Creates the textures, programs, shaders and states that picking and the selection overlay share
 * between views. createPickingResources runs the steps in order: textures first, because the blend
 * shader later looks up the selection texture by name, then the picking programs and shaders, then
 * the blend. The objects are requested from the engine's managers under fixed names, and no
 * pointer to them is kept here, so other code reaches them by those names.
 */
#include <qvEditor/picking/PickingResources.h>

#include <qvEditor/picking/EditorPrograms.h>
#include <qvEditor/picking/EditorShaderSources.h>
#include <qvEditor/picking/IdInstanceSlot.h>

#include <QuenvarGraphics/resources/BlendState.h>
#include <QuenvarGraphics/resources/BlendStateManager.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/Sampler.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderInstanceMemorySlot.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>

namespace qvEditor
{
    namespace
    {
        using namespace EditorShaderSources;

        // Scene shaders that write ids: the entity's id words follow the world matrix.
        qvGraphics::Shader* makePickingShader(const char* name, qvGraphics::Program* program)
        {
            qvGraphics::Shader* shader = makeEditorSceneShader(name, program);
            // Without a shader there is nothing to add the slot to; the callers below do not use
            // the returned pointer.
            if (shader == nullptr)
                return nullptr;
            // The id slot is added before load() and after the slots makeEditorSceneShader set up,
            // since the order of the slots is the order of the instance data. The new
            // IdInstanceSlot is handed to the memory slot and no pointer to it is kept here.
            if (qvGraphics::ShaderInstanceMemorySlot* id = shader->addInstanceMemorySlot())
                id->setAsCustom(new IdInstanceSlot());
            shader->load();
            return shader;
        }

        void createTextures()
        {
            qvGraphics::TextureManager* textures = qvGraphics::TextureManager::getInstance();
            qvGraphics::Texture* select = textures->createOrRetrieve("selectBuffer");
            select->setHidden(true);
            select->setRenderFlag(qvGraphics::RENDER_TARGET);
            select->setTextureFormat(qvGraphics::R8G8B8A8_UNORM);
            select->load();

            // One texel of one unsigned 32-bit value is enough for the single id under the cursor.
            // Staging usage with CPU read access and no bind flags makes it a copy target that the
            // CPU can map, not something a shader samples.
            qvGraphics::Texture* staging = textures->createOrRetrieve(PICKING_STAGING_TEXTURE);
            staging->setHidden(true);
            staging->setWidth(1);
            staging->setHeight(1);
            staging->setTextureFormat(qvGraphics::R32_UINT);
            staging->setCpuAccessFlags(qvGraphics::CPU_ACCESS_READ);
            staging->setTextureUsage(qvGraphics::USAGE_STAGING);
            staging->setBindFlags(qvGraphics::BIND_NONE);
            staging->setGammaCorrected(false);
            staging->load();
        }

        void createSelectionBlend()
        {
            qvGraphics::Program* program =
                makeEditorProgram(SELECTION_BLEND_PROGRAM, {SCREEN_PASS_THROUGH_VERTEX, nullptr, SELECTION_BLEND_PIXEL});
            qvGraphics::Sampler* sampler = qvGraphics::SamplerManager::getInstance()->createOrRetrieve(SELECTION_BLEND_SAMPLER);
            sampler->setHidden(true);
            sampler->load();
            qvGraphics::Shader* shader = qvGraphics::ShaderManager::getInstance()->createOrRetrieve(SELECTION_BLEND_SHADER);
            shader->setHidden(true);
            shader->setProgram(program);
            shader->addTexture(qvGraphics::TextureManager::getInstance()->get("selectBuffer"), 0, 0);
            shader->addSampler(sampler, 0, 0);
            shader->load();

            qvGraphics::BlendState* blend = qvGraphics::BlendStateManager::getInstance()->createOrRetrieve(SELECTION_BLEND_STATE);
            blend->setHidden(true);
            blend->setBlendEnabled(true, 0);
            // A destination factor of one keeps the back buffer's colour at full weight under the
            // mask.
            blend->setDestBlend(qvGraphics::BLEND_ONE, 0);
            blend->load();
        }
    }

    void createPickingResources()
    {
        createTextures();

        qvGraphics::Program* picking = makeEditorProgram("EDITOR_PickingProgram", {PICKING_VERTEX, nullptr, PICKING_PIXEL});
        makePickingShader(PICKING_SHADER, picking);
        qvGraphics::Program* translation = makeEditorProgram(
            COMMAND_TRANSLATION_PICKING_PROGRAM, {HANDLE_PICKING_VERTEX, TRANSLATION_PICKING_GEOMETRY, PICKING_PIXEL});
        // The gizmo's picking shader starts with the translation program, matching the mode
        // InteractionManager starts in. The rotation and scale programs are only created under
        // their names here. All of them share the scene's pixel source, so handles and entities
        // write their ids the same way.
        makePickingShader(COMMAND_PICKING_SHADER, translation);
        makeEditorProgram(COMMAND_ROTATION_PICKING_PROGRAM, {HANDLE_PICKING_VERTEX, ROTATION_PICKING_GEOMETRY, PICKING_PIXEL});
        makeEditorProgram(COMMAND_SCALE_PICKING_PROGRAM, {HANDLE_PICKING_VERTEX, SCALING_PICKING_GEOMETRY, PICKING_PIXEL});

        createSelectionBlend();
    }
}
