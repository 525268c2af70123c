#pragma once

#include <QuenvarCalverin/ComplexEffect.h>
#include <QuenvarCalverin/TypedRegistry.h>
#include <QuenvarMemory/SingletonClass.h>

namespace qvCalverin
{
    class ComplexEffectManager;
}
QV_EXTERN_SINGLETON(QV_CALVERIN_API, qvCalverin::ComplexEffectManager);

namespace qvCalverin
{
    // The process-wide registry of multi-pass effects by name; it owns them. No lock: it is used from the
    // rendering thread only. Its messages read as the effect manager's, under the same source.
    class QV_CALVERIN_API ComplexEffectManager : public qvCommon::SingletonClass<ComplexEffectManager>
    {
    public:
        // Deletes every complex effect, then the family trackers with whatever programs they still hold.
        ~ComplexEffectManager() override;

        // The effect of that name when it is of that type; a new one when the name is free and the type is one
        // the library makes. Null, after a log line, otherwise.
        ComplexEffect* createOrRetrieve(const qvMemory::StringView& name, COMPLEX_EFFECT_TYPE type)
        {
            return _effects.createOrRetrieve(name, type);
        }
        ComplexEffect* get(const qvMemory::StringView& name) const { return _effects.get(name); }
        ComplexEffect* getByIndex(unsigned int index) const { return _effects.getByIndex(index); }
        unsigned int getCount() const { return _effects.getCount(); }
        // A name another effect holds is refused with a log line, and both keep their names.
        void rename(const qvMemory::StringView& oldName, const qvMemory::StringView& newName)
        {
            _effects.rename(oldName, newName);
        }
        void erase(const qvMemory::StringView& name) { _effects.erase(name); }

    private:
        friend class qvCommon::SingletonClass<ComplexEffectManager>;
        ComplexEffectManager();

        TypedRegistry<ComplexEffect, COMPLEX_EFFECT_TYPE> _effects;
    };
}
