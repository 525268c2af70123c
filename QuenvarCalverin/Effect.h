#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarCalverin/EffectType.h>
#include <QuenvarMemory/String.h>

namespace qvGraphics
{
    class Shader;
}

namespace qvCalverin
{
    // A full-screen pass: one shader, registered under "QUENVAR_EFFECT_" + the effect's name in the renderer's
    // shader manager (which owns it), that a post-process pass draws with; the effect fills it when it loads.
    class QV_CALVERIN_API Effect
    {
    public:
        // A copy would share, and later reset twice, the same named shader.
        Effect(const Effect&) = delete;
        Effect& operator=(const Effect&) = delete;
        virtual ~Effect();

        virtual EFFECT_TYPE getType() const = 0;
        virtual bool load() = 0;
        virtual void unload() = 0;

        qvMemory::StringView getName() const { return _name; }
        // Moves the shader, when there is one, to the new name's shader name.
        void setName(const qvMemory::StringView& name);
        qvGraphics::Shader* getShader() const { return _shader; }

    protected:
        Effect() = default;

        qvMemory::String _getShaderName() const { return _shaderNameFor(_name); }
        // The name an effect of this name gives its shader.
        static qvMemory::String _shaderNameFor(const qvMemory::StringView& name);
        // Renames the further objects made under the old name; the new name is already the effect's.
        virtual void _renameOwned(const qvMemory::String& oldName) { (void)oldName; }

        qvMemory::String _name;
        qvGraphics::Shader* _shader = nullptr;
    };
}
