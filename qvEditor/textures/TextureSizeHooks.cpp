/*
 * Converts texture-size values between the editor's hook and the renderer's plain slot, on loaded
 * shaders in one direction and on their exported declarations in the other. Both directions share
 * one walk over the shader's pass slots, whose buffer and slot indices also address the arrays of
 * the declaration tree.
 */
#include <qvEditor/textures/TextureSizeHooks.h>

#include <qvEditor/resourcePanels/EditorTextureSizeSlot.h>

#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/Texture.h>

namespace qvEditor
{
    namespace
    {
        using qvGraphics::ShaderPassMemorySlot;

        // Calls visit(buffer index, slot index, slot) for every pass slot of the shader, in binding order.
        template <class Visit>
        void forEachPassSlot(qvGraphics::Shader* shader, Visit visit)
        {
            // Each loop ends at the first index that returns null. Two buffers with two slots and
            // one slot are visited as (0, 0), (0, 1), (1, 0).
            for (unsigned int buffer = 0; const auto* binding = shader->getConstantBufferPerIndex(buffer); ++buffer)
                for (unsigned int index = 0;
                     ShaderPassMemorySlot* slot = binding->_resource->getPassMemorySlotReadOnly(index); ++index)
                    visit(buffer, index, slot);
        }

        bool isHookPlaceholder(const ShaderPassMemorySlot* slot)
        {
            // A real hook is also a CUSTOM slot, so it is ruled out here; otherwise
            // replaceSlotsWithHooks would replace it and lose its texture.
            if (slot->getType() != ShaderPassMemorySlot::CUSTOM || EditorTextureSizeSlot::of(slot) != nullptr)
                return false;
            // The cast is valid only after the CUSTOM test above, because the type of the data
            // depends on the slot's type.
            const auto* hook = static_cast<const qvGraphics::ShaderPassCustomSlot*>(slot->getData());
            return hook != nullptr && hook->getTypeName() == EditorTextureSizeSlot::TYPE_NAME;
        }
    }

    namespace TextureSizeHooks
    {
        void replaceSlotsWithHooks(qvGraphics::Shader* shader)
        {
            if (shader == nullptr)
                return;
            forEachPassSlot(shader, [](unsigned int, unsigned int, ShaderPassMemorySlot* slot) {
                qvGraphics::Texture* texture = nullptr;
                // Only this kind of slot holds a texture as its data. A placeholder goes on with a
                // null texture and receives the default one; any other slot, existing hooks
                // included, is left alone, so a second run changes nothing.
                if (slot->getType() == ShaderPassMemorySlot::TEXTURE_SIZE)
                    texture = static_cast<qvGraphics::Texture*>(slot->getData());
                else if (!isHookPlaceholder(slot))
                    return;
                slot->setAsCustom(
                    new EditorTextureSizeSlot(texture != nullptr ? texture : EditorTextureSizeSlot::defaultTexture()));
            });
        }

        void writeHooksAsSlots(qvGraphics::Shader* shader, qvExport::Node* declaration)
        {
            if (shader == nullptr || declaration == nullptr)
                return;
            qvExport::Node* buffers = declaration->getMemberValue("constantBuffers", qvExport::NODE_NATURE_ARRAY);
            if (buffers == nullptr)
                return;
            // The tree must still have the export's buffer and slot order, since nodes are matched
            // by index and not by name.
            forEachPassSlot(shader, [buffers](unsigned int buffer, unsigned int index, ShaderPassMemorySlot* slot) {
                const EditorTextureSizeSlot* hook = EditorTextureSizeSlot::of(slot);
                qvExport::Node* bufferNode = buffers->getArrayElement(buffer, qvExport::NODE_NATURE_OBJECT);
                qvExport::Node* slots =
                    bufferNode != nullptr ? bufferNode->getMemberValue("slots", qvExport::NODE_NATURE_ARRAY) : nullptr;
                qvExport::Node* slotNode =
                    slots != nullptr ? slots->getArrayElement(index, qvExport::NODE_NATURE_OBJECT) : nullptr;
                // Slots that are not hooks keep what the export wrote, and a hook without a node
                // in the tree is skipped.
                if (hook == nullptr || slotNode == nullptr)
                    return;
                // The custom type name has to go, as the node now describes a plain slot.
                slotNode->deleteMember("typename");
                slotNode->addMember("slotType")->setAsString("ShaderPassMemorySlot");
                slotNode->addMember("dataType")->setAsString("textureSize");
                // Without a texture no texName is written; when such a slot is read back without
                // one, replaceSlotsWithHooks gives it the default texture.
                if (hook->getTexture() != nullptr)
                    slotNode->addMember("texName")->setAsString(hook->getTexture()->getResourceName());
            });
        }
    }
}
