/*
 * Moves a shader to a new name in the shader manager, first clearing away a leftover shader found
 * under that name.
 */
#include <QuenvarCalverin/OwnedShader.h>

#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>

namespace qvCalverin
{
    void moveOwnedShader(qvGraphics::Shader* shader, const qvMemory::StringView& newName,
                         bool (*heldByAnother)(const qvGraphics::Shader* candidate))
    {
        qvGraphics::ShaderManager* shaders = qvGraphics::ShaderManager::getInstanceIfExisting();
        if (shader == nullptr || shaders == nullptr)
            return;
        // Copied: the rename changes the name the view would see.
        const qvMemory::String oldName = shader->getResourceName();
        qvGraphics::Shader* holder = shaders->get(newName);
        // If the holder is the shader itself, the new name is its present one, and erasing would
        // delete the shader being renamed.
        if (holder != nullptr && holder != shader && !heldByAnother(holder))
            shaders->erase(newName);
        shaders->rename(oldName, newName);
    }
}
