/*
 * Turns shader texts into a loaded program and wires a shader's inputs to the camera and world
 * matrices. The program comes first and is handed to the shader, which the caller then loads. Both
 * functions return null when their manager yields no object.
 */
#include <qvEditor/picking/EditorPrograms.h>

#include <qvEditor/core/LogMessage.h>

#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderInstanceMemorySlot.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>

namespace qvEditor
{
    qvGraphics::Program* makeEditorProgram(const qvMemory::StringView& name, const EditorProgramStages& stages)
    {
        qvGraphics::Program* program = qvGraphics::ProgramManager::getInstance()->createOrRetrieve(name);
        if (program == nullptr)
            return nullptr;
        program->setHidden(true);
        qvGraphics::ProgramSourcesHolder sources;
        sources.setVertexMemory(stages.vertex);
        if (stages.geometry != nullptr)
            sources.setGeometryMemory(stages.geometry);
        sources.setPixelMemory(stages.pixel);
        // The texts must be in place before load, which compiles them.
        program->setFromMemory(sources);
        if (!program->load())
        {
            postLogLine(qvMemory::String("Editor program '") + name + "' did not compile :");
            postLogLine(program->getLastCompilationResult().getErrorMessage());
        }
        // Also reached after a failed compilation, so a non-null result does not mean that the
        // program is usable.
        return program;
    }

    qvGraphics::Shader* makeEditorSceneShader(const qvMemory::StringView& name, qvGraphics::Program* program)
    {
        qvGraphics::Shader* shader = qvGraphics::ShaderManager::getInstance()->createOrRetrieve(name);
        if (shader == nullptr)
            return nullptr;
        shader->setHidden(true);
        shader->setProgram(program);
        // Slots fill the buffer in the order they are added, and the shader texts declare viewMat
        // before projMat; swapping the two calls would exchange the matrices.
        if (qvGraphics::ConstantBuffer* constants = shader->addConstantBuffer(0, 0))
        {
            // No camera of their own: they follow the active render camera.
            constants->addPassMemorySlot()->setAsViewMatrix(nullptr);
            constants->addPassMemorySlot()->setAsProjectionMatrix(nullptr);
        }
        // Callers that need more instance values, such as a picking id, add them after this one.
        if (qvGraphics::ShaderInstanceMemorySlot* world = shader->addInstanceMemorySlot())
            world->setAsWorldMatrix();
        return shader;
    }
}
