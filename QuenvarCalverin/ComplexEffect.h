#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarCalverin/EffectType.h>
#include <QuenvarMemory/String.h>

#include <initializer_list>

namespace qvGraphics
{
    class CompositorNode;
    class TargetOperations;
}

namespace qvCalverin
{
    // An effect of several passes and targets: it fills a compositor node it is given (not owned) with them.
    // Its shaders are named "QUENVAR_COMPLEX_EFFECT_" + its name + a suffix of each kind's own.
    class QV_CALVERIN_API ComplexEffect
    {
    public:
        explicit ComplexEffect(const qvMemory::StringView& name);
        // A copy would share, and later reset twice, the same named shaders.
        ComplexEffect(const ComplexEffect&) = delete;
        ComplexEffect& operator=(const ComplexEffect&) = delete;
        virtual ~ComplexEffect();

        virtual COMPLEX_EFFECT_TYPE getType() const = 0;
        // Without a compositor node a kind refuses to load, with a log line of its own.
        virtual bool load() = 0;
        virtual void unload() = 0;

        qvMemory::StringView getName() const { return _name; }
        // Its own objects (named after it) follow the new name.
        void setName(const qvMemory::StringView& name);
        qvGraphics::CompositorNode* getCompositorNode() const { return _compositorNode; }
        void setCompositorNode(qvGraphics::CompositorNode* node) { _compositorNode = node; }

    protected:
        qvMemory::String _getShaderName() const { return _shaderNameFor(_name); }
        // The name a complex effect of this name gives its shaders (before their own suffixes).
        static qvMemory::String _shaderNameFor(const qvMemory::StringView& name);
        // Renames the objects made under the old name; the new name is already the effect's.
        virtual void _renameOwned(const qvMemory::String& oldName) { (void)oldName; }
        // Logs, under the kind's source, that the effect has no node to work in; false.
        bool _refuseWithoutNode(const char* logSource) const;
        // Deletes the kind's own operations from the node, leaving the others in their order; nulls are skipped.
        static void _removeOperations(qvGraphics::CompositorNode& node,
                                      std::initializer_list<const qvGraphics::TargetOperations*> own);

        qvMemory::String _name;
        qvGraphics::CompositorNode* _compositorNode = nullptr;
    };
}
