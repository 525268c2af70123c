#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarMemory/StringView.h>

namespace qvGraphics
{
    class Shader;
}

namespace qvCalverin
{
    // Materials and effects register their shader under a name derived from their own. An erased owner
    // leaves its shader registered for the next owner of that name; a renamed owner moves its shader to the
    // new name. When a shader left that way already holds the new name, it is erased first: the renamed
    // owner keeps its own shader, and the owner that later takes the old name makes a new one instead of
    // driving the renamed owner's. A shader another live owner holds is never erased (heldByAnother): the
    // manager then refuses the rename with a line of its own.
    QV_CALVERIN_API void moveOwnedShader(qvGraphics::Shader* shader, const qvMemory::StringView& newName,
                                         bool (*heldByAnother)(const qvGraphics::Shader* candidate));

    // Whether an owner listed by the manager (getByIndex, getShader) holds the shader.
    template <class Manager>
    bool shaderHeldIn(const qvGraphics::Shader* shader)
    {
        if (Manager* owners = Manager::getInstanceIfExisting())
            for (unsigned int i = 0; auto* owner = owners->getByIndex(i); ++i)
                if (owner->getShader() == shader)
                    return true;
        return false;
    }
}
