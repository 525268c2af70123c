#pragma once

#include <QuenvarExport/Exportable.h>
#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarMemory/String.h>

namespace qvGraphics
{
    // One value of a shader's constant or instance data, described by its kind rather than written by hand.
    // The class name is exported with the slot so that a reader can tell the two slot families apart.
    class QV_GRAPHICS_API ShaderMemorySlot : public qvExport::Exportable
    {
    public:
        ShaderMemorySlot(const ShaderMemorySlot&) = delete;
        ShaderMemorySlot& operator=(const ShaderMemorySlot&) = delete;
        ~ShaderMemorySlot() override = default;

        void exportClassToTree(qvExport::Node* node) override;
        virtual qvMemory::StringView getDataTypeAsString() const = 0;

        qvMemory::StringView getSlotType() const { return _slotType; }

    protected:
        explicit ShaderMemorySlot(const char* slotType = "ShaderMemorySlot") : _slotType(slotType) {}

        qvMemory::String _slotType;
    };
}
