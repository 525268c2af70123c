#include <QuenvarGraphics/gles/GlesPasses.h>

#include <QuenvarGraphics/Camera.h>
#include <QuenvarGraphics/CameraManager.h>
#include <QuenvarGraphics/DepthStencilStateManager.h>
#include <QuenvarGraphics/MeshManager.h>
#include <QuenvarGraphics/Program.h>
#include <QuenvarGraphics/RenderContextManager.h>
#include <QuenvarGraphics/gles/GlFunctions.h>
#include <QuenvarGraphics/gles/GlesCommands.h>
#include <QuenvarGraphics/gles/GlesRenderQueue.h>
#include <QuenvarGraphics/gles/GlesShader.h>
#include <QuenvarGraphics/gles/GlesStateAppliers.h>

namespace qvGraphics::gles
{
    namespace
    {
        RenderContext* activeContext()
        {
            RenderContextManager* contexts = RenderContextManager::getInstanceIfExisting();
            return contexts != nullptr ? contexts->getActiveRenderContext() : nullptr;
        }

        // A pass's cameras take over the camera manager's roles while it draws; the roles go back to the
        // active context's camera afterwards.
        class CameraOverride
        {
        public:
            CameraOverride(Camera* render, Camera* culling, Camera* lod)
                : _manager(CameraManager::getInstanceIfExisting()), _render(render), _culling(culling), _lod(lod)
            {
                if (_manager == nullptr)
                    return;
                RenderContext* context = activeContext();
                if (_render != nullptr)
                {
                    _manager->setActiveRenderCam(_render);
                    _prepare(_render, context);
                }
                if (_culling != nullptr)
                {
                    _manager->setActiveCullingCam(_culling);
                    if (_culling != _render)
                        _prepare(_culling, context);
                }
                if (_lod != nullptr)
                {
                    _manager->setActiveLodCam(_lod);
                    if (_lod != _render)
                        _prepare(_lod, context);
                }
            }

            template <class DrawingPass>
            explicit CameraOverride(const DrawingPass& pass)
                : CameraOverride(pass.getRenderCam(), pass.getCullingCam(), pass.getLodCam())
            {
            }

            ~CameraOverride()
            {
                if (_manager == nullptr)
                    return;
                if (_render != nullptr)
                    _manager->resetRenderCamToActiveContext();
                if (_culling != nullptr)
                    _manager->resetCullingCamToActiveContext();
                if (_lod != nullptr)
                    _manager->resetLodCamToActiveContext();
            }

            CameraOverride(const CameraOverride&) = delete;
            CameraOverride& operator=(const CameraOverride&) = delete;

        private:
            static void _prepare(Camera* camera, RenderContext* context)
            {
                if (context != nullptr && camera->getAutoUpdateOnContextSwitch())
                    camera->prepareForContext(context);
            }

            CameraManager* _manager;
            Camera* _render;
            Camera* _culling;
            Camera* _lod;
        };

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
            auto* queue = static_cast<GlesRenderQueue*>(pass.getRenderQueue());
            if (queue == nullptr)
                return;
            CameraOverride cameras(pass);
            applyPassStates(pass);
            queue->execute(overrideShader);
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
            gl().glClearBufferfv(GL_COLOR, static_cast<GLint>(getColorTargetIndex()), value);
        }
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
        auto* shader = static_cast<GlesShader*>(getShader());
        if (shader == nullptr || getToRender() == nullptr || getInstanceNumber() == 0)
            return;
        CameraOverride cameras(*this);
        applyPassStates(*this);

        GlesCommandList commands;
        commands.push_back(std::make_unique<GlesSwitchShaderCommand>(shader));
        shader->feedPassData(commands);
        GlesShaderDataFeeder& feeder = shader->getDataFeeder();
        feeder.prepareInstanceBuffers();
        if (feeder.getInstanceBufferCount() != 0)
            commands.push_back(std::make_unique<GlesInstanceBufferCommand>(feeder.getCurrentInstanceBuffer()));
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
        CameraOverride cameras(getCamera(), nullptr, nullptr);

        DepthStencilStateManager* depthStates = DepthStencilStateManager::getInstanceIfExisting();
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
