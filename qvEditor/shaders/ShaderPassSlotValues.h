#pragma once

#include <qvEditor/shaders/ShaderEditMessage.h>

#include <QuenvarMaths/Matrix.h>
#include <QuenvarMaths/Vector.h>
#include <QuenvarMemory/String.h>

#include <cstdint>

namespace qvEditor
{
    // The values a pass slot's edits give it, one row per value kind. Each supplies:
    //   using Value;
    //   static bool apply(ShaderPassMemorySlot&, Value&, qvMemory::String& missing);   graphics thread; the value
    //       becomes what the slot shows afterwards; missing names an object that was not found; false: no reply
    //   static void write(ShaderPassSlotUiData&, const Value&);   the reply's change
    //   WORDS: the kind of object a missing name names
    // The renderer's setters give the slot their own kind; the description keeps its kind, and the panel
    // offers each value only for its kind.
    struct ShaderPassSlotVector
    {
        using Value = qvMaths::Vector;
        static constexpr const char* WORDS = "";
        static bool apply(qvGraphics::ShaderPassMemorySlot& slot, Value& value, qvMemory::String&);
        static void write(ShaderPassSlotUiData& record, const Value& value);
    };

    struct ShaderPassSlotMatrix
    {
        using Value = qvMaths::Matrix;
        static constexpr const char* WORDS = "";
        static bool apply(qvGraphics::ShaderPassMemorySlot& slot, Value& value, qvMemory::String&);
        static void write(ShaderPassSlotUiData& record, const Value& value);
    };

    // The period in milliseconds.
    struct ShaderPassSlotTimeModulo
    {
        using Value = uint32_t;
        static constexpr const char* WORDS = "";
        static bool apply(qvGraphics::ShaderPassMemorySlot& slot, Value& value, qvMemory::String&);
        static void write(ShaderPassSlotUiData& record, const Value& value) { record.setTimeModulo(value); }
    };

    // The kinds that show a name: the description shows it as the reply carries it.
    struct ShaderPassSlotNamed
    {
        using Value = qvMemory::String;
        static void write(ShaderPassSlotUiData& record, const Value& value) { record.resourceName = value; }
    };

    // The camera chooser's fixed first entry stands for the camera that renders the context; a missing
    // camera is made. A slot that reads no camera is left as it is.
    struct ShaderPassSlotCamera : ShaderPassSlotNamed
    {
        static constexpr const char* CONTEXT_CAMERA = "0. ENGINE_CONTEXT_CAM";
        static constexpr const char* WORDS = "camera";
        static bool apply(qvGraphics::ShaderPassMemorySlot& slot, Value& value, qvMemory::String&);
    };

    // Only the editor's texture-size hook changes, and only to an existing texture; the reply shows what a
    // texture-size slot holds afterwards.
    struct ShaderPassSlotTexture : ShaderPassSlotNamed
    {
        static constexpr const char* WORDS = "texture";
        static bool apply(qvGraphics::ShaderPassMemorySlot& slot, Value& value, qvMemory::String& missing);
    };

    // The slot's kind (the renderer's numbers 1 to 14) with the editor's starting value. Another number
    // changes nothing and gets no reply, so that no description shows a kind the renderer's slot lacks.
    struct ShaderPassSlotKind
    {
        using Value = uint32_t;
        static constexpr const char* WORDS = "";
        static bool apply(qvGraphics::ShaderPassMemorySlot& slot, Value& value, qvMemory::String&);
        static void write(ShaderPassSlotUiData& record, const Value& value);
    };

    template <class Values>
    class ShaderPassSlotValueMessage : public ShaderEditMessage<ShaderPassSlotValueMessage<Values>>
    {
        using Base = ShaderEditMessage<ShaderPassSlotValueMessage<Values>>;

    public:
        using Value = typename Values::Value;

        ShaderPassSlotValueMessage(const qvMemory::StringView& shaderName, uint32_t space, uint32_t slot,
                                   uint32_t index, const Value& value)
        : Base(shaderName)
        , m_address{{space, slot}, index}
        , m_value(value)
        {
        }

        bool applyToShader(qvGraphics::Shader& shader)
        {
            qvGraphics::ShaderPassMemorySlot* slot = m_address.find(shader);
            if (slot == nullptr)
                return false;
            qvMemory::String missing;
            const bool replied = Values::apply(*slot, m_value, missing);
            if (!missing.empty())
                this->reportMissing(Values::WORDS, missing);
            return replied;
        }

        bool applyToDescription(ShaderUiData& data)
        {
            ShaderPassSlotUiData* record = m_address.find(data);
            if (record == nullptr)
                return false;
            Values::write(*record, m_value);
            return true;
        }

        const Value& getValue() const { return m_value; }

    private:
        ShaderPassSlotAddress m_address;
        Value m_value;
    };

    using ChangeShaderPassSlotTypeMessage = ShaderPassSlotValueMessage<ShaderPassSlotKind>;
    using ChangeShaderUpdateVectorSlotMessage = ShaderPassSlotValueMessage<ShaderPassSlotVector>;
    using ChangeShaderUpdateMatrixSlotMessage = ShaderPassSlotValueMessage<ShaderPassSlotMatrix>;
    using ChangeShaderUpdateTimeModSlotMessage = ShaderPassSlotValueMessage<ShaderPassSlotTimeModulo>;
    using ChangeShaderUpdateCameraSlotMessage = ShaderPassSlotValueMessage<ShaderPassSlotCamera>;
    using ChangeShaderUpdateTextureSlotMessage = ShaderPassSlotValueMessage<ShaderPassSlotTexture>;
}
