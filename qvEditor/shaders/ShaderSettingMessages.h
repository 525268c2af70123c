#pragma once

#include <qvEditor/shaders/ShaderEditMessage.h>

#include <QuenvarMemory/String.h>

#include <cstdint>

namespace qvEditor
{
    class ChangeShaderMaxInstanceSlotMessage : public ShaderEditMessage<ChangeShaderMaxInstanceSlotMessage>
    {
    public:
        ChangeShaderMaxInstanceSlotMessage(const qvMemory::StringView& shaderName, uint32_t count)
        : ShaderEditMessage(shaderName)
        , m_count(count)
        {
        }

        bool applyToShader(qvGraphics::Shader& shader);
        bool applyToDescription(ShaderUiData& data);

    private:
        uint32_t m_count;
    };

    // The shader's program by name. An unknown name is reported and leaves the shader without one; the
    // description then shows none. The kind shown is the one of the program's description.
    class ChangeShaderProgramMessage : public ShaderEditMessage<ChangeShaderProgramMessage>
    {
    public:
        ChangeShaderProgramMessage(const qvMemory::StringView& shaderName, const qvMemory::StringView& programName)
        : ShaderEditMessage(shaderName)
        , m_programName(programName)
        {
        }

        bool applyToShader(qvGraphics::Shader& shader);
        bool applyToDescription(ShaderUiData& data);

        qvMemory::StringView getProgramName() const { return m_programName; }

    private:
        qvMemory::String m_programName;
    };
}
