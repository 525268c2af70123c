/*
 * Applies a shader's instance maximum and its program, first to the renderer's shader and then to
 * the UI's description.
 */
#include <qvEditor/shaders/ShaderSettingMessages.h>

#include <qvEditor/shaderPrograms/ShaderProgramKind.h>

#include <QuenvarGraphics/resources/ProgramManager.h>

namespace qvEditor
{
    bool ChangeShaderMaxInstanceSlotMessage::applyToShader(qvGraphics::Shader& shader)
    {
        shader.setMaxInstancePerBuffer(m_count);
        return true;
    }

    bool ChangeShaderMaxInstanceSlotMessage::applyToDescription(ShaderUiData& data)
    {
        data.maxInstancePerBuffer = m_count;
        return true;
    }

    bool ChangeShaderProgramMessage::applyToShader(qvGraphics::Shader& shader)
    {
        qvGraphics::Program* program = qvGraphics::ProgramManager::getInstance()->get(m_programName);
        // Called even when the lookup gave null, so an unknown name also removes the previous
        // program.
        shader.setProgram(program);
        if (program == nullptr && !m_programName.empty())
        {
            reportMissing("program", m_programName);
            // Cleared so that applyToDescription shows no program, as the shader now has none.
            m_programName = qvMemory::String();
        }
        return true;
    }

    bool ChangeShaderProgramMessage::applyToDescription(ShaderUiData& data)
    {
        data.programName = m_programName;
        // The kind comes from the UI's own program records; a program not tracked there gives
        // SHADER_PROGRAM_KIND_NONE.
        const ShaderProgramUiData* program =
            m_programName.empty() ? nullptr : ShaderProgramUiDataTracker::getInstance()->find(m_programName);
        data.programKind = program != nullptr ? shaderProgramKindOf(program->type) : SHADER_PROGRAM_KIND_NONE;
        return true;
    }
}
