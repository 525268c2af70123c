#include <QuenvarGraphics/NamedManager.h>

#include <QuenvarGraphics/ShaderManager.h>

namespace qvGraphics
{
    void forgetErasedObject(const void* object)
    {
        if (ShaderManager* shaders = ShaderManager::getInstanceIfExisting())
            shaders->forgetObject(object);
    }
}
