#include <QuenvarCalverin/ComplexEffect.h>

namespace qvCalverin
{
    ComplexEffect::ComplexEffect(const qvMemory::StringView& name) : _name(name) {}

    ComplexEffect::~ComplexEffect() = default;

    qvMemory::String ComplexEffect::_getShaderName() const
    {
        return qvMemory::String("QUENVAR_COMPLEX_EFFECT_") + _name;
    }
}
