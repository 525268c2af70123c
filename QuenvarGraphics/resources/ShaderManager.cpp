/*
 * Keeps shaders numbered and makes sure nothing goes on pointing at one that is erased. Creation
 * extends the base factory with an id, while erasing looks the shader up, has the render queues
 * and compositors drop it, and then lets the base class erase it by name.
 */
#include <QuenvarGraphics/resources/ShaderManager.h>

#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>

QV_DEFINE_SINGLETON(qvGraphics::ShaderManager);

namespace qvGraphics
{
    const qvMemory::StringView ShaderManager::DEFAULT_EMPTY_SHADER = "QUENVAR_EMPTY_SHADER";
    const qvMemory::StringView ShaderManager::DEFAULT_POSITION_SHADER = "QUENVAR_POSITION_SHADER";
    const qvMemory::StringView ShaderManager::DEFAULT_UV_SHADER = "QUENVAR_UV_SHADER";
    const qvMemory::StringView ShaderManager::DEFAULT_NORMAL_SHADER = "QUENVAR_NORMAL_SHADER";
    const qvMemory::StringView ShaderManager::DEFAULT_UV_NORMAL_SHADER = "QUENVAR_UV_NORMAL_SHADER";

    Shader* ShaderManager::_createObject()
    {
        // Called under the manager's lock.
        Shader* shader = UnloadingFactoryManager::_createObject();
        // A failed creation uses up no id. The plain increment relies on the manager's lock.
        if (shader != nullptr)
            shader->setId(_nextId++);
        return shader;
    }

    void ShaderManager::erase(const qvMemory::StringView& name)
    {
        Shader* shader = get(name);
        if (shader == nullptr)
            return;
        // Both kinds of holder must let go while the pointer is still valid, so these calls stay
        // ahead of the base erase.
        if (RenderQueueManager* queues = RenderQueueManager::getInstanceIfExisting())
            queues->shaderErased(shader);
        forgetInCompositors(shader);
        UnloadingFactoryManager::erase(name);
    }

    void ShaderManager::forgetObject(const void* object)
    {
        _forEachObject([object](Shader* shader) { shader->forgetObject(object); });
    }
}
