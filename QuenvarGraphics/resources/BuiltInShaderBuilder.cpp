/*
 * Builds a ready-to-draw shader from a short description, so that each back-end only has to supply
 * its shader texts. The program is compiled from memory first, then the shader is created, given
 * its constants, instance data, texture and sampler as the description asks, and loaded last.
 */
#include <QuenvarGraphics/resources/BuiltInShaderBuilder.h>

#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/TextureManager.h>

namespace qvGraphics
{
    Shader* buildBuiltInShader(const BuiltInShaderDescription& description)
    {
        ShaderManager& shaders = ShaderManager::getInstanceRef();
        // Looked up before anything else, so a repeated call neither recompiles the program nor
        // appends the slots a second time.
        if (Shader* existing = shaders.get(description.shaderName))
            return existing;

        Program* program = ProgramManager::getInstanceRef().createOrRetrieve(description.programName);
        if (program != nullptr)
        {
            ProgramSourcesHolder sources;
            sources.setVertexMemory(description.vertexText);
            sources.setPixelMemory(description.pixelText);
            program->setFromMemory(sources);
            program->load();
            program->setHidden(true);
        }

        Shader* shader = shaders.createOrRetrieve(description.shaderName);
        if (shader == nullptr)
            return nullptr;
        shader->setIsBuiltInShader(true);
        shader->setHidden(true);
        // The program may be null here; the shader is still registered and returned.
        shader->setProgram(program);
        if (description.drawsGeometry)
        {
            if (ConstantBuffer* constants = shader->addConstantBuffer(0, 0))
            {
                // No camera of their own: they follow the active render camera.
                constants->addPassMemorySlot()->setAsViewMatrix(nullptr);
                constants->addPassMemorySlot()->setAsProjectionMatrix(nullptr);
                for (const qvMaths::Vector& value : description.passVectors)
                    constants->addPassMemorySlot()->setFromVector(value);
            }
            // The world matrix goes in an instance slot, not the constant buffer, because it
            // differs from one instance to the next.
            if (ShaderInstanceMemorySlot* world = shader->addInstanceMemorySlot())
                world->setAsWorldMatrix();
        }
        if (description.textured)
        {
            if (Texture* texture = TextureManager::getInstanceRef().createOrRetrieve("QUENVAR_DEFAULT_TEXTURE"))
                shader->addTexture(texture, 0, 0);
            else
                shader->forgetTexture(0, 0);
            if (Sampler* sampler = SamplerManager::getInstanceRef().createOrRetrieve("QUENVAR_DEFAULT_SAMPLER"))
                shader->addSampler(sampler, 0, 0);
            else
                shader->forgetSampler(0, 0);
        }
        // Loading comes after all slots and resources are in place, since they describe what the
        // shader needs.
        shader->load();
        return shader;
    }
}
