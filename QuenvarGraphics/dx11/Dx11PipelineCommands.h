#pragma once

#include <QuenvarGraphics/dx11/Dx11BaseCommand.h>

namespace qvGraphics
{
    class DepthStencilState;
    class Shader;

    namespace dx11
    {
        // Binds a depth-stencil state (null: the default one) unless it is the one bound last.
        class QV_GRAPHICS_API Dx11ChangeDepthStencilStateCommand : public Dx11BaseCommand
        {
        public:
            explicit Dx11ChangeDepthStencilStateCommand(DepthStencilState* state) : state(state) {}
            void execute() override;

            DepthStencilState* state;
        };

        // Binds the shader's program stages; the shader before it is kept for the record only.
        class QV_GRAPHICS_API Dx11SwitchShaderCommand : public Dx11BaseCommand
        {
        public:
            Dx11SwitchShaderCommand(Shader* shader, Shader* previousShader) : shader(shader), previousShader(previousShader) {}
            void execute() override;

            Shader* shader;
            Shader* previousShader;
        };
    }
}
