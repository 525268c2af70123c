#pragma once

#include <QuenvarExport/Exportable.h>
#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/resources/ShaderSlotList.h>

namespace qvGraphics
{
    class ShaderPassMemorySlot;

    // The layout of one constant buffer of a shader: its values in order, each described by a pass memory
    // slot. The back-end sizes its GPU buffer from the slots and fills it with them before drawing.
    class QV_GRAPHICS_API ConstantBuffer : public qvExport::Exportable
    {
    public:
        ConstantBuffer() = default;
        ConstantBuffer(const ConstantBuffer&) = delete;
        ConstantBuffer& operator=(const ConstantBuffer&) = delete;
        ~ConstantBuffer() override;

        // "slots" is always written, null for a buffer without any; import appends to the slots there are.
        void exportClassToTree(qvExport::Node* node) override;
        void importClassFromTree(qvExport::Node* node) override;

        ShaderPassMemorySlot* addPassMemorySlot();
        // For editing: the layout is marked dirty, since the slot may change kind.
        ShaderPassMemorySlot* getPassMemorySlot(unsigned int index);
        // Null past the last slot.
        ShaderPassMemorySlot* getPassMemorySlotReadOnly(unsigned int index) const;
        // The total size does not change, so the layout stays clean.
        void changePassMemorySlotOrder(unsigned int a, unsigned int b);
        void deletePassMemorySlot(unsigned int index);
        unsigned int getPassMemorySlotCount() const { return _passMemorySlots.getCount(); }

        // The back-end recreates its GPU buffer while this is set, then clears it.
        bool getLayoutDirty() const { return _layoutDirty; }
        void setLayoutDirty(bool dirty) { _layoutDirty = dirty; }

        // Bytes of the slots together, as the back-end allocates them.
        unsigned int getDataSize() const;
        // Writes every slot's value in order, getDataSize() bytes.
        void fillDataBuffer(void* destination);

        // A camera or texture some slot reads is going away.
        void forgetObject(const void* object);

    protected:
        virtual ShaderPassMemorySlot* _createPassMemorySlot() = 0;

    private:
        ShaderSlotList<ShaderPassMemorySlot> _passMemorySlots;
        bool _layoutDirty = false;
    };
}
