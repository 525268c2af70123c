#include <QuenvarCalverin/Effect.h>

#include <QuenvarGraphics/resources/ShaderManager.h>

namespace qvCalverin
{
    Effect::~Effect() = default;

    void Effect::setName(const qvMemory::StringView& name)
    {
        const qvMemory::String shaderName = qvMemory::String("QUENVAR_EFFECT_") + name;
        if (_shader != nullptr)
            qvGraphics::ShaderManager::getInstanceRef().rename(_shader->getResourceName(), shaderName);
        _name = name;
    }

    qvMemory::String Effect::_getShaderName() const { return qvMemory::String("QUENVAR_EFFECT_") + _name; }
}
