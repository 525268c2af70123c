/*
 * Keeps the ordered slots that describe a constant buffer and tracks when the GPU buffer no longer
 * fits them. Adding, removing or handing out a slot for editing raises the dirty flag, which the
 * back-end reads and clears. Filling, export and import all follow the slot order.
 */
#include <QuenvarGraphics/resources/ConstantBuffer.h>

#include <QuenvarGraphics/resources/DeclarationValues.h>

#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>

namespace qvGraphics
{
    // Defined here, where the slot type is complete; the header only forward-declares it.
    ConstantBuffer::~ConstantBuffer() = default;

    ShaderPassMemorySlot* ConstantBuffer::addPassMemorySlot()
    {
        ShaderPassMemorySlot* slot = _createPassMemorySlot();
        // When the back-end supplies no slot, the list and the flag stay as they were.
        if (slot == nullptr)
            return nullptr;
        _passMemorySlots.append(slot);
        _layoutDirty = true;
        return slot;
    }

    ShaderPassMemorySlot* ConstantBuffer::getPassMemorySlot(unsigned int index)
    {
        ShaderPassMemorySlot* slot = _passMemorySlots.at(index);
        // The flag is only ever raised here: an index without a slot doesn't set it, and an
        // earlier change isn't lost.
        _layoutDirty = _layoutDirty || slot != nullptr;
        return slot;
    }

    ShaderPassMemorySlot* ConstantBuffer::getPassMemorySlotReadOnly(unsigned int index) const
    {
        return _passMemorySlots.at(index);
    }

    void ConstantBuffer::changePassMemorySlotOrder(unsigned int a, unsigned int b)
    {
        _passMemorySlots.swap(a, b);
    }

    void ConstantBuffer::deletePassMemorySlot(unsigned int index)
    {
        // An index that removes nothing leaves the layout clean.
        if (_passMemorySlots.remove(index))
            _layoutDirty = true;
    }

    unsigned int ConstantBuffer::getDataSize() const
    {
        return _passMemorySlots.getDataSize();
    }

    void ConstantBuffer::fillDataBuffer(void* destination)
    {
        _passMemorySlots.fill(destination);
    }

    // Passed on to each slot, as several may read the same object. The layout isn't marked dirty.
    void ConstantBuffer::forgetObject(const void* object)
    {
        for (ShaderPassMemorySlot* slot : _passMemorySlots.getSlots())
            slot->forgetObject(object);
    }

    void ConstantBuffer::exportClassToTree(qvExport::Node* node)
    {
        qvExport::Node* slots = node->addMember("slots");
        for (ShaderPassMemorySlot* slot : _passMemorySlots.getSlots())
            slot->exportClassToTree(slots->addElement());
    }

    void ConstantBuffer::importClassFromTree(qvExport::Node* node)
    {
        qvExport::Node* slots = declaration::arrayMember(node, "slots");
        if (slots == nullptr)
            return;
        for (unsigned int i = 0; i < slots->getArraySize(); ++i)
        {
            // The slot is appended before it reads its own kind and value, so the layout is
            // already dirty by then. An entry for which no slot can be created is skipped and the
            // rest are still read.
            if (ShaderPassMemorySlot* slot = addPassMemorySlot())
                slot->importClassFromTree(slots->getArrayElement(i));
        }
    }
}
