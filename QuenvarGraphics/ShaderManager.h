#pragma once

#include <QuenvarGraphics/FactoryManager.h>
#include <QuenvarGraphics/Shader.h>

namespace qvGraphics
{
    class ShaderManager;
}
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::ShaderManager);

namespace qvGraphics
{
    class QV_GRAPHICS_API ShaderManager : public FactoryManager<ShaderManager, Shader, &DataAllocator::createShader>
    {
    public:
        // The built-in shaders the back-ends register when the renderer starts, one per vertex layout.
        static const qvMemory::StringView DEFAULT_EMPTY_SHADER;
        static const qvMemory::StringView DEFAULT_POSITION_SHADER;
        static const qvMemory::StringView DEFAULT_UV_SHADER;
        static const qvMemory::StringView DEFAULT_NORMAL_SHADER;
        static const qvMemory::StringView DEFAULT_UV_NORMAL_SHADER;

        ShaderManager() : FactoryManager("ShaderManager") {}

        // No level of detail and no pass keeps the erased shader.
        void erase(const qvMemory::StringView& name);
    };
}
