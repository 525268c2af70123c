/*
 * Carries out composition passes in GL straight away, when their render() is called. The two queue
 * passes share one path: put the pass's cameras in scope, apply its blend, depth-stencil and
 * raster states, then let the queue draw. The instancing and post-process passes apply their
 * states, record a short command list (shader, pass data, mesh, draw) and run it in order at the
 * end. Early returns come before any state is changed.
 */
#include <QuenvarGraphics/gles/GlesPasses.h>

#include <QuenvarGraphics/resources/DepthStencilStateManager.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/composition/PassCameraScope.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/gles/GlFunctions.h>
#include <QuenvarGraphics/gles/GlesCommands.h>
#include <QuenvarGraphics/gles/GlesShader.h>
#include <QuenvarGraphics/gles/GlesStateAppliers.h>

namespace qvGraphics::gles
{
    namespace
    {
        template <class DrawingPass>
        PassCameraScope camerasOf(const DrawingPass& pass)
        {
            return PassCameraScope(pass.getRenderCam(), pass.getCullingCam(), pass.getLodCam());
        }

        template <class DrawingPass>
        void applyPassStates(const DrawingPass& pass)
        {
            applyBlendState(pass.getBlendState());
            applyDepthStencilState(pass.getDepthStencilState());
            applyRasterState(pass.getRasterState());
        }

        template <class ScenePass>
        void drawRenderQueue(const ScenePass& pass, Shader* overrideShader)
        {
            RenderQueue* queue = pass.getRenderQueue();
            if (queue == nullptr)
                return;
            // A named local, so that the scope object lives until the queue has finished
            // rendering; an unnamed temporary would be gone before the next line.
            const PassCameraScope cameras = camerasOf(pass);
            applyPassStates(pass);
            queue->render(overrideShader);
        }

        void run(const GlesCommandList& commands)
        {
            for (const std::unique_ptr<GlesCommand>& command : commands)
                command->execute();
        }
    }

    void GlesClearTargetsPass::render()
    {
        const bool clearColor = getShouldClearColor();
        const bool clearDepth = getShouldClearDepth();
        const bool clearStencil = getShouldClearStencil();
        if (!clearColor && !clearDepth && !clearStencil)
            return;
        // A state applied by an earlier pass may have turned writes off; a clear ignores it.
        ClearWriteMasks masks(clearColor, clearDepth);
        if (clearColor)
        {
            const qvMaths::Vector& color = getClearColor();
            const GLfloat value[4] = {color.x, color.y, color.z, color.w};
            // Clears just the draw buffer at this index, where glClear with the colour bit would
            // clear every enabled one.
            gl().glClearBufferfv(GL_COLOR, static_cast<GLint>(getColorTargetIndex()), value);
        }
        // Depth and stencil share one glClear: when both are wanted the call gets both bits, and
        // when colour alone is wanted the mask stays 0 and the call is skipped.
        GLbitfield mask = 0;
        if (clearDepth)
        {
            gl().glClearDepth(getClearDepthValue());
            mask |= GL_DEPTH_BUFFER_BIT;
        }
        if (clearStencil)
        {
            gl().glClearStencil(getClearStencilValue());
            mask |= GL_STENCIL_BUFFER_BIT;
        }
        if (mask != 0)
            gl().glClear(mask);
    }

    void GlesRenderScenePass::render() { drawRenderQueue(*this, nullptr); }

    void GlesMonoMaterialPass::render() { drawRenderQueue(*this, getShader()); }

    void GlesInstancingPass::render()
    {
        // The cast is unchecked, so the shader set on the pass must be a GlesShader; null stays
        // null and is caught below.
        auto* shader = static_cast<GlesShader*>(getShader());
        if (shader == nullptr || getToRender() == nullptr || getInstanceNumber() == 0)
            return;
        const PassCameraScope cameras = camerasOf(*this);
        applyPassStates(*this);

        GlesCommandList commands;
        commands.push_back(std::make_unique<GlesSwitchShaderCommand>(shader));
        shader->feedPassData(commands);
        GlesShaderDataFeeder& feeder = shader->getDataFeeder();
        feeder.prepareInstanceBuffers();
        if (feeder.getInstanceBufferCount() != 0)
            commands.push_back(std::make_unique<GlesInstanceBufferCommand>(feeder.getCurrentInstanceBuffer()));
        // Preparing and flushing the instance data happen at once, while the commands wait in the
        // list until run(); both are therefore done before the recorded shader switch and draw
        // execute.
        shader->flushInstanceData();
        commands.push_back(std::make_unique<GlesSwitchRenderableCommand>(getToRender()));
        commands.push_back(std::make_unique<GlesDrawCommand>(getInstanceNumber()));
        run(commands);
    }

    void GlesPostProcessPass::render()
    {
        auto* shader = static_cast<GlesShader*>(getShader());
        const Program* program = shader != nullptr ? shader->getProgram() : nullptr;
        if (program == nullptr || !program->isReadyForRendering() || program->getType() != PROGRAM_PIPELINE)
            return;
        const PassCameraScope cameras(getCamera(), nullptr, nullptr);

        DepthStencilStateManager* depthStates = DepthStencilStateManager::getInstanceIfExisting();
        // The depth state follows from the back-process flag, unlike the blend state, which is the
        // pass's own. It is null when no state manager exists.
        const DepthStencilState* depth =
            depthStates != nullptr ? depthStates->get(getBackProcess() ? "QUENVAR_BEHIND_EVERYTHING" : "QUENVAR_NO_DEPTH")
                                   : nullptr;
        applyBlendState(getBlendState());
        applyDepthStencilState(depth);
        applyRasterState(nullptr);

        MeshManager* meshes = MeshManager::getInstanceIfExisting();
        GlesCommandList commands;
        commands.push_back(std::make_unique<GlesSwitchShaderCommand>(shader));
        commands.push_back(std::make_unique<GlesSwitchRenderableCommand>(
            meshes != nullptr ? meshes->get(MeshManager::POST_PROCESSING_MESH) : nullptr));
        shader->feedPassData(commands);
        commands.push_back(std::make_unique<GlesDrawCommand>(1));
        run(commands);
    }
}
