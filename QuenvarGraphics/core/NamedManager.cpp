/*
 * Tells the shader manager, if one exists, that an object is about to go.
 */
#include <QuenvarGraphics/core/NamedManager.h>

#include <QuenvarGraphics/resources/ShaderManager.h>

namespace qvGraphics
{
    void forgetErasedObject(const void* object)
    {
        if (ShaderManager* shaders = ShaderManager::getInstanceIfExisting())
            shaders->forgetObject(object);
    }
}
