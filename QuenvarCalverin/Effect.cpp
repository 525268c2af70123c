/*
 * Renames an effect together with what it owns: the shader moves to its new name first, then the
 * stored name changes, and only then do derived classes rename the rest.
 */
#include <QuenvarCalverin/Effect.h>

#include <QuenvarCalverin/EffectManager.h>
#include <QuenvarCalverin/OwnedShader.h>

#include <QuenvarGraphics/resources/ShaderManager.h>

namespace qvCalverin
{
    Effect::~Effect() = default;

    void Effect::setName(const qvMemory::StringView& name)
    {
        moveOwnedShader(_shader, _shaderNameFor(name), &shaderHeldIn<EffectManager>);
        const qvMemory::String oldName = _name;
        _name = name;
        // A first naming has no old name to move from, and an unchanged name leaves nothing to
        // move.
        if (!oldName.empty() && !(oldName == _name))
            _renameOwned(oldName);
    }

    qvMemory::String Effect::_shaderNameFor(const qvMemory::StringView& name)
    {
        return qvMemory::String("QUENVAR_EFFECT_") + name;
    }
}
