#pragma once

#include <QuenvarCalverin/Effect.h>
#include <QuenvarCalverin/TypedRegistry.h>
#include <QuenvarMemory/SingletonClass.h>

namespace qvCalverin
{
    class EffectManager;
}
QV_EXTERN_SINGLETON(QV_CALVERIN_API, qvCalverin::EffectManager);

namespace qvCalverin
{
    // The process-wide registry of single-pass effects by name; it owns them. No lock: it is used from the
    // rendering thread only.
    class QV_CALVERIN_API EffectManager : public qvCommon::SingletonClass<EffectManager>
    {
    public:
        // Deletes every effect (each gives back its program), then the family trackers in their fixed order,
        // with whatever programs they still hold.
        ~EffectManager() override;

        // The effect of that name when it is of that type; a new unloaded one when the name is free and the
        // type is one the library makes. Null, after a log line, otherwise.
        Effect* createOrRetrieve(const qvMemory::StringView& name, EFFECT_TYPE type)
        {
            return _effects.createOrRetrieve(name, type);
        }
        Effect* get(const qvMemory::StringView& name) const { return _effects.get(name); }
        Effect* getByIndex(unsigned int index) const { return _effects.getByIndex(index); }
        unsigned int getCount() const { return _effects.getCount(); }
        // Moves the effect and its shader to the new name; a name another effect holds is refused with a log
        // line, and both keep their names.
        void rename(const qvMemory::StringView& oldName, const qvMemory::StringView& newName)
        {
            _effects.rename(oldName, newName);
        }
        void erase(const qvMemory::StringView& name) { _effects.erase(name); }

    private:
        friend class qvCommon::SingletonClass<EffectManager>;
        EffectManager();

        TypedRegistry<Effect, EFFECT_TYPE> _effects;
    };
}
