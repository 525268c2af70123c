/*
 * Walks a compositor from its nodes to their target operations and passes, and posts a create
 * reply to the UI for each resource met on the way. Textures come straight from the operations,
 * while a pass goes through a table that maps its type to the announcers to run. Each announcer is
 * one instantiation of a template over pass class, getter and panel kind, so they share one
 * function pointer type and fit in the same table. Replies are posted as the walk goes, with
 * nothing collected or compared in between.
 */
#include <qvEditor/compositors/CompositorMessageInternals.h>

#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/states/BlendStateKind.h>
#include <qvEditor/states/DepthStencilStateKind.h>
#include <qvEditor/meshes/MeshKind.h>
#include <qvEditor/states/RasterStateKind.h>
#include <qvEditor/shaders/ShaderKind.h>
#include <qvEditor/textures/TextureKind.h>

#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/ComputePass.h>
#include <QuenvarGraphics/composition/InstancingPass.h>
#include <QuenvarGraphics/composition/MonoMaterialPass.h>
#include <QuenvarGraphics/composition/PostProcessPass.h>
#include <QuenvarGraphics/composition/RenderScenePass.h>
#include <QuenvarGraphics/composition/TargetOperations.h>
#include <QuenvarGraphics/resources/Texture.h>

#include <array>

namespace qvEditor
{
    namespace
    {
        using UsingPass = qvGraphics::Pass;
        using AnnounceCompositorUse = void (*)(UsingPass& pass);

        void postUsedResourceReply(Message* reply) { MessageOrchestrator::getInstance()->postToUi(reply); }

        // The window's own targets belong to no panel.
        void announceUsedTexture(qvGraphics::Texture* texture)
        {
            if (texture != nullptr && !texture->isBackBufferTex())
                postUsedResourceReply(new CreateTextureMessage(TextureMessageSupport::describe(texture)));
        }

        // The object the pass's getter gives, as a create reply of its kind; nothing when the pass has none.
        template <class PassClass, auto Getter, class Kind>
        void announcePassUse(UsingPass& pass)
        {
            // The cast is unchecked. It holds because announcePassUses picks the row by getType(),
            // so a row must name the pass class that belongs to its type.
            if (auto* object = (static_cast<PassClass&>(pass).*Getter)())
                postUsedResourceReply(new typename Kind::CreateMessage(KindMessageSupport::describe<Kind>(object)));
        }

        template <class PassClass>
        constexpr AnnounceCompositorUse USED_BLEND = &announcePassUse<PassClass, &PassClass::getBlendState, BlendStateKind>;
        template <class PassClass>
        constexpr AnnounceCompositorUse USED_RASTER = &announcePassUse<PassClass, &PassClass::getRasterState, RasterStateKind>;
        template <class PassClass>
        constexpr AnnounceCompositorUse USED_DEPTH =
            &announcePassUse<PassClass, &PassClass::getDepthStencilState, DepthStencilStateKind>;
        template <class PassClass>
        constexpr AnnounceCompositorUse USED_SHADER = &announcePassUse<PassClass, &PassClass::getShader, ShaderKind>;

        // What each pass kind draws with, in the order the replies go; kinds not listed use nothing a panel
        // edits (clear targets, raytracing).
        struct PassUsesRow
        {
            qvGraphics::PASS_TYPE type;
            // A row with fewer than five uses leaves the rest null: the compute row has one use
            // and four nulls. A sixth use needs a larger array.
            std::array<AnnounceCompositorUse, 5> uses;
        };

        // A new pass kind takes one row here, and the order inside the row is the order of its
        // replies: instancing posts its mesh first, then shader, blend, raster and depth-stencil.
        const PassUsesRow COMPOSITOR_PASS_USES[] = {
            {qvGraphics::PASS_COMPUTE, {USED_SHADER<qvGraphics::ComputePass>}},
            {qvGraphics::PASS_INSTANCING,
             {&announcePassUse<qvGraphics::InstancingPass, &qvGraphics::InstancingPass::getToRender, MeshKind>,
              USED_SHADER<qvGraphics::InstancingPass>, USED_BLEND<qvGraphics::InstancingPass>,
              USED_RASTER<qvGraphics::InstancingPass>, USED_DEPTH<qvGraphics::InstancingPass>}},
            {qvGraphics::PASS_MONO_MATERIAL,
             {USED_BLEND<qvGraphics::MonoMaterialPass>, USED_RASTER<qvGraphics::MonoMaterialPass>,
              USED_DEPTH<qvGraphics::MonoMaterialPass>, USED_SHADER<qvGraphics::MonoMaterialPass>}},
            {qvGraphics::PASS_POST_PROCESS,
             {USED_SHADER<qvGraphics::PostProcessPass>, USED_BLEND<qvGraphics::PostProcessPass>}},
            {qvGraphics::PASS_RENDER_SCENE,
             {USED_BLEND<qvGraphics::RenderScenePass>, USED_RASTER<qvGraphics::RenderScenePass>,
              USED_DEPTH<qvGraphics::RenderScenePass>}},
        };

        void announcePassUses(UsingPass& pass)
        {
            for (const PassUsesRow& row : COMPOSITOR_PASS_USES)
            {
                if (row.type != pass.getType())
                    continue;
                // Skips the null tail of a shorter row, which must not be called.
                for (AnnounceCompositorUse use : row.uses)
                    if (use != nullptr)
                        use(pass);
            }
        }

        void announceOperationsUses(const qvGraphics::TargetOperations& operations)
        {
            // With a count of zero getColorTarget is not called at all. Otherwise the loop runs
            // until the getter gives null: two targets are announced at positions 0 and 1, and the
            // null at 2 ends it.
            if (operations.getColorTargetCount() != 0)
                for (unsigned int at = 0; qvGraphics::Texture* target = operations.getColorTarget(at); ++at)
                    announceUsedTexture(target);
            // May be null when there is no depth target; announceUsedTexture tests for that.
            announceUsedTexture(operations.getDepthTarget());
            for (unsigned int at = 0; UsingPass* pass = operations.getPass(at); ++at)
                announcePassUses(*pass);
        }
    }

    namespace CompositorMessageInternals
    {
        void postUsedResourcesToUi(qvGraphics::Compositor* compositor)
        {
            if (compositor == nullptr)
                return;
            // Both loops stop at the first null, so entries after a gap would not be announced.
            // Inactive nodes are walked too, as no active flag is tested.
            for (unsigned int node = 0; const qvGraphics::CompositorNode* found = compositor->getNode(node); ++node)
                for (unsigned int at = 0; const qvGraphics::TargetOperations* operations = found->getOperations(at); ++at)
                    announceOperationsUses(*operations);
        }
    }
}
