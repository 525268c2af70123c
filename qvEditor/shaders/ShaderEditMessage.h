#pragma once

#include <qvEditor/core/LogMessage.h>
#include <qvEditor/core/RequestReplyMessage.h>
#include <qvEditor/shaders/ShaderKind.h>

#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarMemory/String.h>

#include <cstdint>
#include <memory>

namespace qvEditor
{
    // A constant buffer by its register space and slot: the renderer's first buffer there, and the
    // description's first record there, which mirrors it.
    struct ShaderBufferAddress
    {
        uint32_t space = 0;
        uint32_t slot = 0;

        qvGraphics::ConstantBuffer* find(const qvGraphics::Shader& shader) const
        {
            return shader.getConstantBuffer(slot, space);
        }
        ShaderConstantBufferUiData* find(ShaderUiData& data) const
        {
            for (ShaderConstantBufferUiData& buffer : data.constantBuffers)
                if (buffer.space == space && buffer.slot == slot)
                    return &buffer;
            return nullptr;
        }
    };

    // A pass slot by its position in such a buffer. The renderer's lookup is the editing one, which has the
    // buffer uploaded again.
    struct ShaderPassSlotAddress
    {
        ShaderBufferAddress buffer;
        uint32_t index = 0;

        qvGraphics::ShaderPassMemorySlot* find(const qvGraphics::Shader& shader) const
        {
            qvGraphics::ConstantBuffer* found = buffer.find(shader);
            return found != nullptr ? found->getPassMemorySlot(index) : nullptr;
        }
        ShaderPassSlotUiData* find(ShaderUiData& data) const
        {
            ShaderConstantBufferUiData* found = buffer.find(data);
            return found != nullptr && index < found->slots.size() ? &found->slots[index] : nullptr;
        }
    };

    // The common road of the shader panel's edits: the request changes the renderer's shader on the graphics
    // thread, and its reply, a copy of the request as the engine side left it, makes the same change in
    // the shader's description and tells the panels. A shader erased while the request travelled gets no
    // reply; a description gone by the time the reply arrives is left alone.
    //
    // Derived supplies:
    //   bool applyToShader(qvGraphics::Shader&);   false: nothing to report, no reply
    //   bool applyToDescription(ShaderUiData&);    false: nothing changed, the panels are not told
    template <class Derived>
    class ShaderEditMessage : public RequestReplyMessage<Derived>
    {
    public:
        std::unique_ptr<Derived> answer()
        {
            qvGraphics::Shader* shader = qvGraphics::ShaderManager::getInstance()->get(m_shaderName);
            Derived& self = static_cast<Derived&>(*this);
            if (shader == nullptr || !self.applyToShader(*shader))
                return nullptr;
            return std::make_unique<Derived>(self);
        }

        void onReply()
        {
            ShaderUiDataTracker* tracker = ShaderUiDataTracker::getInstance();
            ShaderUiData* data = tracker->find(m_shaderName);
            if (data != nullptr && static_cast<Derived&>(*this).applyToDescription(*data))
                tracker->notifyUpdated(m_shaderName);
        }

        qvMemory::StringView getShaderName() const { return m_shaderName; }

    protected:
        explicit ShaderEditMessage(const qvMemory::StringView& shaderName) : m_shaderName(shaderName) {}

        // The engine side's report of a name that names nothing.
        void reportMissing(const char* words, const qvMemory::StringView& name) const
        {
            postLogLine(qvMemory::String("No ") + words + " named '" + name + "' for shader '" + m_shaderName + "'.");
        }

        qvMemory::String m_shaderName;
    };
}
