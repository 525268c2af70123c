#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarMemory/String.h>

namespace qvGraphics
{
    class Entity;

    // A value of a constant buffer that the user's code supplies: the slot owns its hook and asks it for
    // its size and its bytes each time the buffer is filled.
    class QV_GRAPHICS_API ShaderPassCustomSlot
    {
    public:
        ShaderPassCustomSlot() = default;
        ShaderPassCustomSlot(const ShaderPassCustomSlot&) = delete;
        ShaderPassCustomSlot& operator=(const ShaderPassCustomSlot&) = delete;
        virtual ~ShaderPassCustomSlot() = default;

        virtual unsigned int getDataByteSize() = 0;
        // Writes getDataByteSize() bytes.
        virtual void fillDataBuffer(void* destination) = 0;
        // An object of a manager is going away: a hook that reads it lets go of it, as the built-in kinds do.
        virtual void forgetObject(const void*) {}

        // Names the hook's kind in declarations, so that the owner can put the real hook back after an import.
        qvMemory::StringView getTypeName() const { return _typeName; }

    protected:
        qvMemory::String _typeName;
    };

    // A per-instance value that the user's code supplies, exposed to the vertex stage under its semantic name.
    class QV_GRAPHICS_API ShaderInstanceCustomSlot
    {
    public:
        ShaderInstanceCustomSlot() = default;
        ShaderInstanceCustomSlot(const ShaderInstanceCustomSlot&) = delete;
        ShaderInstanceCustomSlot& operator=(const ShaderInstanceCustomSlot&) = delete;
        virtual ~ShaderInstanceCustomSlot() = default;

        virtual unsigned int getDataByteSize() = 0;
        // Writes getDataByteSize() bytes for the entity.
        virtual void fillDataBuffer(Entity* entity, void* destination) = 0;

        qvMemory::StringView getTypeName() const { return _typeName; }
        qvMemory::StringView getSemanticName() const { return _semanticName; }
        void setSemanticName(const qvMemory::StringView& name) { _semanticName = name; }

    protected:
        qvMemory::String _typeName;
        qvMemory::String _semanticName;
    };

    // What an imported custom slot holds until its owner sets the real hook: no bytes, and one warning the
    // first time it is filled, naming the kind the declaration asked for.
    class QV_GRAPHICS_API ShaderPassCustomDummySlot : public ShaderPassCustomSlot
    {
    public:
        ShaderPassCustomDummySlot() { _typeName = "Unspecified"; }

        unsigned int getDataByteSize() override { return 0; }
        void fillDataBuffer(void* destination) override;

        void setTypeName(const qvMemory::StringView& name) { _typeName = name; }

    private:
        bool _warned = false;
    };

    class QV_GRAPHICS_API ShaderInstanceCustomDummySlot : public ShaderInstanceCustomSlot
    {
    public:
        ShaderInstanceCustomDummySlot() { _typeName = "Unspecified"; }

        unsigned int getDataByteSize() override { return 0; }
        void fillDataBuffer(Entity* entity, void* destination) override;

        void setTypeName(const qvMemory::StringView& name) { _typeName = name; }

    private:
        bool _warned = false;
    };
}
