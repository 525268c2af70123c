#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>

namespace qvGraphics
{
    namespace dx12
    {
        class Dx12Program;

        // Told after each successful compilation of a program it registered on, so that what was built from
        // the program's previous bytecode and root signature is built again.
        class QV_GRAPHICS_API Dx12ShaderProgramChangeListener
        {
        public:
            virtual ~Dx12ShaderProgramChangeListener() = default;
            virtual void programUpdated(Dx12Program* program) = 0;
        };
    }
}
