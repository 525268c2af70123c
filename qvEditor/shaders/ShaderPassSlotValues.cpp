/*
 * Carries a pass slot's new value to the renderer's slot and then to the UI's record of it.
 * ShaderPassSlotValueMessage calls apply with its own value, which apply may rewrite, and later
 * hands that same value to write. What the panel shows is therefore what apply left behind, not
 * always what was asked for.
 */
#include <qvEditor/shaders/ShaderPassSlotValues.h>

#include <qvEditor/resourcePanels/EditorTextureSizeSlot.h>
#include <qvEditor/shaders/ShaderMessageInternals.h>

#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/CameraManager.h>

#include <cstring>

namespace qvEditor
{
    using Slot = qvGraphics::ShaderPassMemorySlot;

    bool ShaderPassSlotVector::apply(Slot& slot, Value& value, qvMemory::String&)
    {
        slot.setFromVector(value);
        return true;
    }

    void ShaderPassSlotVector::write(ShaderPassSlotUiData& record, const Value& value)
    {
        record.values[0] = value.x;
        record.values[1] = value.y;
        record.values[2] = value.z;
        record.values[3] = value.w;
    }

    bool ShaderPassSlotMatrix::apply(Slot& slot, Value& value, qvMemory::String&)
    {
        slot.setFromMatrix(value);
        return true;
    }

    void ShaderPassSlotMatrix::write(ShaderPassSlotUiData& record, const Value& value)
    {
        // Copies 16 consecutive floats, so m[1][2] lands in values[6], the row-by-row order the
        // record keeps.
        std::memcpy(record.values.data(), &value.m[0][0], sizeof(float) * 16);
    }

    bool ShaderPassSlotTimeModulo::apply(Slot& slot, Value& value, qvMemory::String&)
    {
        slot.setAsTime(value);
        return true;
    }

    bool ShaderPassSlotCamera::apply(Slot& slot, Value& value, qvMemory::String&)
    {
        // The setter is chosen by the slot's present kind, so a VIEW_MATRIX slot stays one and
        // only its camera changes.
        const ShaderMessageInternals::CameraSetter set = ShaderMessageInternals::cameraSetterOf(slot.getType());
        if (set == nullptr)
            return true;
        qvGraphics::Camera* camera =
            value == CONTEXT_CAMERA ? nullptr : qvGraphics::CameraManager::getInstance()->createOrRetrieve(value);
        (slot.*set)(camera);
        return true;
    }

    bool ShaderPassSlotTexture::apply(Slot& slot, Value& value, qvMemory::String& missing)
    {
        // A name that is not found leaves the hook's texture as it was; the name goes into missing
        // before value is overwritten below.
        qvGraphics::Texture* texture = qvGraphics::TextureManager::getInstance()->get(value);
        if (texture == nullptr)
            missing = value;
        EditorTextureSizeSlot* hook = EditorTextureSizeSlot::of(&slot);
        if (hook != nullptr && texture != nullptr)
            hook->setTexture(texture);
        // Reads the name back from the slot, so after a failed lookup the reply shows the texture
        // still in use.
        if (hook != nullptr || slot.getType() == Slot::TEXTURE_SIZE)
            value = describePassSlot(slot).resourceName;
        return true;
    }

    bool ShaderPassSlotKind::apply(Slot& slot, Value& value, qvMemory::String&)
    {
        return ShaderMessageInternals::setPassSlotType(&slot, value);
    }

    // Resets only the fields the new kind reads; the others keep their old content. The starting
    // values repeat those of setPassSlotType and must change together with them.
    void ShaderPassSlotKind::write(ShaderPassSlotUiData& record, const Value& value)
    {
        record.type = static_cast<int32_t>(value);
        switch (value)
        {
        case Slot::VECTOR:
            ShaderPassSlotVector::write(record, qvMaths::Vector(0.f, 0.f, 0.f, 1.f));
            break;
        case Slot::MATRIX:
            ShaderPassSlotMatrix::write(record, qvMaths::Matrix());
            break;
        case Slot::TIME:
            record.setTimeModulo(1000);
            break;
        default:
            // No camera of its own, the default texture.
            record.resourceName = qvMemory::String();
            break;
        }
    }
}
