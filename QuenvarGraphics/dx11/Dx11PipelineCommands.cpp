/*
 * Commands go through the shared pass utilities: a depth-stencil state already bound is skipped,
 * while a program is always bound again.
 */
#include <QuenvarGraphics/dx11/Dx11PipelineCommands.h>

#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/dx11/Dx11PassUtils.h>

namespace qvGraphics
{
    namespace dx11
    {
        void Dx11ChangeDepthStencilStateCommand::execute() { Dx11PassUtils::getInstanceRef().bindDepthStencilState(state); }

        void Dx11SwitchShaderCommand::execute() { Dx11PassUtils::getInstanceRef().setProgram(shader->getProgram()); }
    }
}
