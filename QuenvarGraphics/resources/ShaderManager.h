#pragma once

#include <QuenvarGraphics/core/FactoryManager.h>
#include <QuenvarGraphics/resources/Shader.h>

namespace qvGraphics
{
    class ShaderManager;
}
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::ShaderManager);

namespace qvGraphics
{
    // Shaders by name, numbered in creation order (ids are never reused), unloaded before they are deleted
    // at the manager's end.
    class QV_GRAPHICS_API ShaderManager
    : public UnloadingFactoryManager<ShaderManager, Shader, &DataAllocator::createShader>
    {
    public:
        // The built-in shaders the back-ends register when the renderer starts, one per vertex layout.
        static const qvMemory::StringView DEFAULT_EMPTY_SHADER;
        static const qvMemory::StringView DEFAULT_POSITION_SHADER;
        static const qvMemory::StringView DEFAULT_UV_SHADER;
        static const qvMemory::StringView DEFAULT_NORMAL_SHADER;
        static const qvMemory::StringView DEFAULT_UV_NORMAL_SHADER;

        ShaderManager() : UnloadingFactoryManager("ShaderManager") {}

        // No level of detail and no pass keeps the erased shader.
        void erase(const qvMemory::StringView& name);

        // An object being destroyed: no shader binds it, no memory slot reads it.
        void forgetObject(const void* object);

    protected:
        Shader* _createObject() override;

    private:
        unsigned int _nextId = 0;
    };
}
