/*
 * Draws one mesh per pass: the instancing pass repeats a given mesh, the post-processing pass
 * draws a square with a pipeline program. Both bind some state on the context at once, then record
 * the shader, its bindings, the mesh, the layout check and the draw into a local command list,
 * which executeCommands runs at the end. The draw is recorded last because a Direct3D draw uses
 * whatever is bound when it is issued. The profiling and camera scopes are locals, so they stay
 * open until the list has run.
 */
#include <QuenvarGraphics/dx11/Dx11Passes.h>

#include <QuenvarGraphics/resources/DepthStencilStateManager.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/composition/PassCameraScope.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/dx11/Dx11CommandRecorder.h>
#include <QuenvarGraphics/dx11/Dx11InputCommands.h>
#include <QuenvarGraphics/dx11/Dx11Mesh.h>
#include <QuenvarGraphics/dx11/Dx11PassUtils.h>
#include <QuenvarGraphics/dx11/Dx11PipelineCommands.h>
#include <QuenvarGraphics/dx11/Dx11Renderer.h>
#include <QuenvarGraphics/dx11/Dx11Shader.h>

// The passes that draw one mesh themselves, through a command list of their own rather than a render queue.

namespace qvGraphics
{
    namespace dx11
    {
        namespace
        {
            constexpr size_t reservedCommands = 50;

            // The mesh's whole index list, or its vertices when it has no indices.
            Dx11DrawCommand drawOf(const Mesh& mesh, unsigned int instances)
            {
                // A mesh with 36 indices and 24 vertices gives an indexed draw of 36; without
                // indices it gives a plain draw of 24 vertices.
                const bool indexed = mesh.getIndexCount() != 0;
                return Dx11DrawCommand(currentContext(), 0, indexed ? mesh.getIndexCount() : mesh.getVertexCount(), instances, 0, indexed);
            }

            bool drawsPipeline(const Shader* shader)
            {
                // A null shader, a shader without a program, a program that is not ready and one
                // of another type all give false, so the caller needs no null check of its own.
                const Program* program = shader != nullptr ? shader->getProgram() : nullptr;
                return program != nullptr && program->isReadyForRendering() && program->getType() == PROGRAM_PIPELINE;
            }
        }

        Dx11InstancingPass::~Dx11InstancingPass() = default;
        Dx11PostProcessPass::~Dx11PostProcessPass() = default;

        void Dx11InstancingPass::render()
        {
            auto* mesh = static_cast<Dx11Mesh*>(getToRender());
            auto* shader = static_cast<Dx11Shader*>(getShader());
            // Returns before the scopes open, so a pass with nothing to draw leaves the cameras
            // and the bound states as they were.
            if (mesh == nullptr || shader == nullptr || getInstanceNumber() == 0)
                return;
            ProfilingScope profiling(*this);
            PassCameraScope cameras(getRenderCam(), getCullingCam(), getLodCam());
            Dx11PassUtils& utils = Dx11PassUtils::getInstanceRef();
            utils.bindStates(getBlendState(), getRasterState(), getDepthStencilState());
            utils.setProgram(shader->getProgram());

            Dx11CommandList commands;
            commands.reserve(reservedCommands);
            commands.add<Dx11SwitchShaderCommand>(shader, nullptr);
            // Runs immediately rather than as a command, and has to come before the prepared
            // bindings are recorded below.
            shader->prepareForRendering();
            Dx11CommandRecorder recorder(commands);
            shader->recordPreparedBindingCommands(recorder);
            Dx11ShaderDataFeeder& feeder = shader->getFeeder();
            // A feeder without buffers has nothing to bind or finish. Otherwise its current buffer
            // is recorded first and finishWriting called after.
            if (feeder.getBufferCount() != 0)
            {
                // The instances read whatever their buffer holds: this pass writes no per-instance values.
                recorder.recordInstanceBuffer(feeder.getCurrentBuffer(), feeder.getStride(), 0);
                feeder.finishWriting();
            }
            commands.add<Dx11SwitchRenderableCommand>(mesh, currentContext());
            // The layout depends on the pair of shader and mesh, so it is checked after both
            // switches and before the draw.
            commands.add<Dx11CheckLayoutCommand>(shader, mesh);
            commands.add<Dx11DrawCommand>(drawOf(*mesh, getInstanceNumber()));
            executeCommands(commands);
        }

        void Dx11PostProcessPass::render()
        {
            auto* shader = static_cast<Dx11Shader*>(getShader());
            if (!drawsPipeline(shader))
                return;
            auto* square = static_cast<Dx11Mesh*>(MeshManager::getInstanceRef().get(MeshManager::POST_PROCESSING_MESH));
            ProfilingScope profiling(*this);
            PassCameraScope cameras(getCamera(), nullptr, nullptr);
            Dx11PassUtils& utils = Dx11PassUtils::getInstanceRef();
            utils.bindBlendState(getBlendState());
            // Post-processing always draws with the default raster state.
            utils.bindRasterState(nullptr);
            // Without the square, the scopes close on return, but the blend and raster states
            // bound above stay bound.
            if (square == nullptr)
                return;
            // A back process fills only where nothing was drawn.
            DepthStencilState* depth =
                DepthStencilStateManager::getInstanceRef().get(getBackProcess() ? "QUENVAR_BEHIND_EVERYTHING" : "QUENVAR_NO_DEPTH");

            Dx11CommandList commands;
            commands.reserve(reservedCommands);
            // The depth state is changed when the list runs, unlike the blend and raster states,
            // which are already on the context.
            commands.add<Dx11ChangeDepthStencilStateCommand>(depth);
            commands.add<Dx11SwitchShaderCommand>(shader, nullptr);
            commands.add<Dx11SwitchRenderableCommand>(square, currentContext());
            commands.add<Dx11CheckLayoutCommand>(shader, square);
            Dx11CommandRecorder recorder(commands);
            shader->recordBindingCommands(recorder);
            commands.add<Dx11DrawCommand>(drawOf(*square, 1));
            executeCommands(commands);
        }
    }
}
