/*
 * Rebuilds one compositor as a copy of another by walking the source's nodes, their target
 * operations and their passes in index order, and adding the matching object to the destination at
 * each level. Within an operations object the targets are copied first and the passes after them.
 * Passes are polymorphic, so each is sent by its runtime type through a table to a typed function,
 * which appends a pass of the same class and copies its settings with the matching overload.
 * Texture pointers are passed on as they are, so both compositors share the textures afterwards.
 */
#include <qvEditor/viewport/CompositorStructureCopy.h>

#include <QuenvarGraphics/composition/ClearTargetsPass.h>
#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/ComputePass.h>
#include <QuenvarGraphics/composition/InstancingPass.h>
#include <QuenvarGraphics/composition/MonoMaterialPass.h>
#include <QuenvarGraphics/composition/PostProcessPass.h>
#include <QuenvarGraphics/composition/RaytracingPass.h>
#include <QuenvarGraphics/composition/RenderScenePass.h>
#include <QuenvarGraphics/composition/TargetOperations.h>

#include <array>

namespace qvEditor
{
    namespace
    {
        using namespace qvGraphics;

        void copySettings(const ClearTargetsPass& from, ClearTargetsPass& to)
        {
            to.setClearColor(from.getClearColor());
            to.setClearDepthValue(from.getClearDepthValue());
            to.setClearStencilValue(from.getClearStencilValue());
            to.setColorTargetIndex(from.getColorTargetIndex());
            to.setShouldClearColor(from.getShouldClearColor());
            to.setShouldClearDepth(from.getShouldClearDepth());
            to.setShouldClearStencil(from.getShouldClearStencil());
        }

        void copySettings(const ComputePass& from, ComputePass& to)
        {
            to.setShader(from.getShader());
            to.setX(from.getX());
            to.setY(from.getY());
            to.setZ(from.getZ());
        }

        void copySettings(const InstancingPass& from, InstancingPass& to)
        {
            to.setBlendState(from.getBlendState());
            to.setCullingCam(from.getCullingCam());
            to.setDepthStencilState(from.getDepthStencilState());
            to.setInstanceNumber(from.getInstanceNumber());
            to.setLodCam(from.getLodCam());
            to.setRasterState(from.getRasterState());
            to.setRenderCam(from.getRenderCam());
            to.setShader(from.getShader());
            to.setToRender(from.getToRender());
        }

        void copySettings(const RenderScenePass& from, RenderScenePass& to)
        {
            to.setBlendState(from.getBlendState());
            to.setCullingCam(from.getCullingCam());
            to.setDepthStencilState(from.getDepthStencilState());
            to.setLodCam(from.getLodCam());
            to.setRasterState(from.getRasterState());
            to.setRenderCam(from.getRenderCam());
            to.setRenderQueue(from.getRenderQueue());
            to.setTransparentPass(from.isTransparentPass());
        }

        void copySettings(const MonoMaterialPass& from, MonoMaterialPass& to)
        {
            // The casts select the RenderScenePass overload for the settings held by the base
            // class. Without them overload resolution would pick this very function again and the
            // call would recurse without end.
            copySettings(static_cast<const RenderScenePass&>(from), static_cast<RenderScenePass&>(to));
            to.setShader(from.getShader());
        }

        void copySettings(const PostProcessPass& from, PostProcessPass& to)
        {
            to.setBackProcess(from.getBackProcess());
            to.setBlendState(from.getBlendState());
            to.setCamera(from.getCamera());
            to.setShader(from.getShader());
        }

        void copySettings(const RaytracingPass& from, RaytracingPass& to)
        {
            to.setDepth(from.getDepth());
            to.setHeight(from.getHeight());
            to.setMaxTraceRecursionDepth(from.getMaxTraceRecursionDepth());
            to.setRaygenMissShader(from.getRaygenMissShader());
            to.setRq(from.getRq());
            to.setWidth(from.getWidth());
        }

        // Appends a pass of the source's type to the operations and copies the type's settings.
        template <class PassType, PassType* (TargetOperations::*Add)(unsigned int)>
        void appendCopy(TargetOperations& operations, const Pass& source)
        {
            // The count is read before the pass is added, so it is the index just past the last
            // pass: with two passes present the new one goes in at 2. Copying in source order
            // therefore keeps the order.
            PassType* added = (operations.*Add)(operations.getPassCount());
            // The downcast is unchecked. It holds because the table pairs each type tag with its
            // own class, and copyPass calls a row only when the tag matches. The overload for
            // PassType must be declared above this template, since a later one in this namespace
            // would not be found; a class derived from another pass would then quietly use its
            // base's overload and lose its own settings.
            if (added != nullptr)
                copySettings(static_cast<const PassType&>(source), *added);
        }

        // Ties a pass's runtime type tag to the appendCopy instance for its class, so the choice
        // of class is made in one place.
        struct PassCopyRow
        {
            PASS_TYPE type;
            void (*appendCopy)(TargetOperations&, const Pass&);
        };

        // A new pass type needs a copySettings overload, a row here and a larger array size. Too
        // many rows for the size do not compile, but a size larger than the rows does, and leaves
        // entries whose function pointer is null.
        constexpr std::array<PassCopyRow, 7> PASS_COPIES{{
            {PASS_CLEAR_TARGETS, &appendCopy<ClearTargetsPass, &TargetOperations::addClearTargetsPass>},
            {PASS_COMPUTE, &appendCopy<ComputePass, &TargetOperations::addComputePass>},
            {PASS_INSTANCING, &appendCopy<InstancingPass, &TargetOperations::addInstancingPass>},
            {PASS_MONO_MATERIAL, &appendCopy<MonoMaterialPass, &TargetOperations::addMonoMaterialPass>},
            {PASS_POST_PROCESS, &appendCopy<PostProcessPass, &TargetOperations::addPostProcessPass>},
            {PASS_RENDER_SCENE, &appendCopy<RenderScenePass, &TargetOperations::addRenderScenePass>},
            {PASS_RAYTRACING, &appendCopy<RaytracingPass, &TargetOperations::addRaytracingPass>},
        }};

        void copyPass(TargetOperations& operations, const Pass& source)
        {
            // Each tag occurs in one row, so at most one pass is appended. A pass whose type has
            // no row is left out of the copy, and the passes after it move up one index.
            for (const PassCopyRow& row : PASS_COPIES)
                if (row.type == source.getType())
                    row.appendCopy(operations, source);
        }

        void copyTargets(const TargetOperations& from, TargetOperations& to)
        {
            // Depth comes either from the chained buffer or from a target of its own, so just one
            // of the two is set.
            to.setOverloadedViewport(from.getOverloadedViewport());
            if (from.isToChainDepthBuffer())
                to.setToChainDepthBuffer(true);
            else
                to.setDepthTarget(from.getDepthTarget());
            for (unsigned int i = 0; i < from.getColorTargetCount(); ++i)
            {
                // The back buffer is carried over as a flag with its index, not as a texture
                // descriptor. With three colour targets and the back buffer at index 1, the loop
                // adds target 0, marks index 1 as the back buffer, then adds target 2, so the
                // ascending order matters.
                if (from.isToBackBuffer() && i == from.getBackBufferViewIndex())
                    to.setToBackBuffer(true, i);
                else if (const TargetDescriptor* target = from.getColorTargetDescriptor(i))
                    to.addColorTarget(*target);
            }
        }
    }

    void copyCompositorStructure(const Compositor& source, Compositor& view)
    {
        // The destination is emptied before the source is read, so the two must be different
        // compositors; passing the same one twice would erase it and copy nothing.
        view.clearNodes();
        for (unsigned int n = 0; n < source.getNodeCount(); ++n)
        {
            const CompositorNode* sourceNode = source.getNode(n);
            CompositorNode* node = view.addNode();
            // A node that could not be added is skipped with everything below it, while the
            // remaining nodes are still copied.
            if (node == nullptr)
                continue;
            node->setActive(sourceNode->getActive());
            for (unsigned int o = 0; o < sourceNode->getOperationsCount(); ++o)
            {
                const TargetOperations* sourceOperations = sourceNode->getOperations(o);
                TargetOperations* operations = node->addOperations();
                if (operations == nullptr)
                    continue;
                copyTargets(*sourceOperations, *operations);
                for (unsigned int p = 0; p < sourceOperations->getPassCount(); ++p)
                    copyPass(*operations, *sourceOperations->getPass(p));
            }
        }
    }
}
