/*
 * Copies an engine shader into the description the panel shows, and prepares shaders after loading
 * and before saving. The description holds names, numbers and values rather than pointers to
 * engine objects. After a load the texture-size slots are replaced with hooks, so the other steps
 * have to know them: describePassSlot reports a hook as a texture-size slot, and saveDeclaration
 * writes it back as one.
 */
#include <qvEditor/shaders/ShaderKind.h>

#include <qvEditor/resourcePanels/EditorTextureSizeSlot.h>
#include <qvEditor/shaders/ShaderMessageInternals.h>
#include <qvEditor/shaderPrograms/ShaderProgramTypes.h>
#include <qvEditor/textures/TextureSizeHooks.h>

#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/declarations/ContentLoader.h>
#include <QuenvarGraphics/resources/Buffer.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/Sampler.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/scene/Camera.h>

#include <cstring>

namespace qvEditor
{
    namespace
    {
        using Slot = qvGraphics::ShaderPassMemorySlot;

        // What a texture-size value shows: no name for the default texture, which is what an empty name
        // stands for.
        qvMemory::String shownTextureName(const qvGraphics::Texture* texture)
        {
            // No texture and the default texture both give an empty name, so the description
            // cannot tell them apart.
            if (texture == nullptr || texture->getResourceName() == EditorTextureSizeSlot::DEFAULT_TEXTURE)
                return qvMemory::String();
            return qvMemory::String(texture->getResourceName());
        }

        template <class Resource>
        void describeBindings(
            std::vector<ShaderBindingUiData>& records, const qvGraphics::Shader* shader,
            const qvGraphics::ShaderBoundResourceDesc<Resource>* (qvGraphics::Shader::*perIndex)(unsigned int) const)
        {
            records.clear();
            // The walk stops at the first null, so it relies on the engine numbering its bindings
            // from 0 without gaps. The records keep that order.
            for (unsigned int index = 0; const auto* binding = (shader->*perIndex)(index); ++index)
                records.push_back(ShaderBindingUiData{qvMemory::String(binding->_resource->getResourceName()),
                                                      binding->_space, binding->_slot});
        }
    }

    uint32_t ShaderPassSlotUiData::getTimeModulo() const
    {
        uint32_t modulo = 0;
        // The first float only stores the integer's bits. Converting the number to float instead
        // would lose precision above 2^24: 16777217 would come back as 16777216. The result has
        // meaning only for a time slot.
        std::memcpy(&modulo, &values[0], sizeof modulo);
        return modulo;
    }

    // The counterpart of getTimeModulo; afterwards values[0] must not be read or shown as a float.
    void ShaderPassSlotUiData::setTimeModulo(uint32_t modulo) { std::memcpy(&values[0], &modulo, sizeof modulo); }

    ShaderPassSlotUiData describePassSlot(const Slot& slot)
    {
        ShaderPassSlotUiData record;
        record.type = static_cast<int32_t>(slot.getType());
        // Tested before the slot's own type, because a hook must be described through its texture
        // and listed as TEXTURE_SIZE, whatever type was stored above.
        if (const EditorTextureSizeSlot* hook = EditorTextureSizeSlot::of(&slot))
        {
            record.type = Slot::TEXTURE_SIZE;
            record.resourceName = shownTextureName(hook->getTexture());
        }
        else if (slot.getType() == Slot::VECTOR)
        {
            const qvMaths::Vector& vector = *slot.getDataAsVector();
            record.values[0] = vector.x;
            record.values[1] = vector.y;
            record.values[2] = vector.z;
            record.values[3] = vector.w;
        }
        else if (slot.getType() == Slot::MATRIX)
            std::memcpy(record.values.data(), &slot.getDataAsMatrix()->m[0][0], sizeof(float) * 16);
        else if (slot.getType() == Slot::TEXTURE_SIZE)
            record.resourceName = shownTextureName(static_cast<const qvGraphics::Texture*>(slot.getData()));
        else if (slot.getType() == Slot::TIME)
            record.setTimeModulo(
                static_cast<uint32_t>(static_cast<const qvGraphics::ShaderPassTimeData*>(slot.getData())->moduloMs));
        else if (ShaderMessageInternals::cameraSetterOf(slot.getType()) != nullptr && slot.getData() != nullptr)
            record.resourceName = static_cast<const qvGraphics::Camera*>(slot.getData())->getName();
        // A type without a branch, or a camera slot with no camera, comes out with its type alone.
        // The panel shows the empty name as "-".
        return record;
    }

    int32_t shaderProgramKindOf(int editorProgramType)
    {
        switch (editorProgramType)
        {
        // Two editor types share the scene kind, so the editor's type cannot be recovered from the
        // result.
        case 1:
        case 2:
            return SHADER_PROGRAM_KIND_SCENE;
        case 3:
            return SHADER_PROGRAM_KIND_COMPUTE;
        case 4:
            return SHADER_PROGRAM_KIND_RAYTRACING;
        default:
            return SHADER_PROGRAM_KIND_NONE;
        }
    }

    void ShaderUiData::fillFromEngine(qvGraphics::Shader* shader)
    {
        name = shader->getResourceName();
        if (const qvGraphics::Program* program = shader->getProgram())
        {
            programName = program->getResourceName();
            programKind = shaderProgramKindOf(editorProgramType(program->getType()));
        }
        // Clearing and refilling leaves any list item that points into the old records stale, so
        // the panel's lists have to be refilled before their selections are used again.
        constantBuffers.clear();
        for (unsigned int index = 0; const auto* binding = shader->getConstantBufferPerIndex(index); ++index)
        {
            // The reference holds only until the next emplace_back, which may move the buffers, so
            // it is used within this pass alone.
            ShaderConstantBufferUiData& buffer = constantBuffers.emplace_back();
            buffer.space = binding->_space;
            buffer.slot = binding->_slot;
            // Slots are appended in engine order, so a slot's index in the record is its position
            // in the buffer, also for types the panel does not know.
            for (unsigned int position = 0; const Slot* slot = binding->_resource->getPassMemorySlotReadOnly(position);
                 ++position)
                buffer.slots.push_back(describePassSlot(*slot));
        }
        describeBindings(textures, shader, &qvGraphics::Shader::getTexturePerIndex);
        describeBindings(samplers, shader, &qvGraphics::Shader::getSamplerPerIndex);
        describeBindings(uavBuffers, shader, &qvGraphics::Shader::getUavBufferPerIndex);
        maxInstancePerBuffer = shader->getMaxInstancePerBuffer();
        instanceSlotTypes.clear();
        // The index in this vector is likewise the slot's position in the shader, which the list
        // labels show.
        for (unsigned int index = 0; const auto* slot = shader->getInstanceMemorySlotReadOnly(index); ++index)
            instanceSlotTypes.push_back(static_cast<int32_t>(slot->getType()));
    }

    qvGraphics::ShaderManager* ShaderKind::manager() { return qvGraphics::ShaderManager::getInstance(); }

    qvGraphics::ContentLoadResult<qvGraphics::Shader> ShaderKind::loadDeclaration(const qvMemory::StringView& path)
    {
        return qvGraphics::ContentLoader::loadShaderDeclaration(path, true);
    }

    void ShaderKind::prepareLoaded(qvGraphics::Shader* shader)
    {
        // From here on the shader's texture-size slots are hooks, the form that describePassSlot
        // and saveDeclaration look for.
        TextureSizeHooks::replaceSlotsWithHooks(shader);
        ShaderMessageInternals::postUsedResourcesToUi(shader);
    }

    bool ShaderKind::saveDeclaration(qvGraphics::Shader* shader, const qvMemory::StringView& relativePath)
    {
        qvExport::Node tree;
        shader->exportClassToTree(&tree);
        // Has to come between the export and the save: it adds to the tree the export has filled,
        // and the file is written from that tree. Without it the hooks would not be stored as
        // ordinary texture-size slots.
        TextureSizeHooks::writeHooksAsSlots(shader, &tree);
        return qvGraphics::ContentLoader::saveTreeDeclaration(&tree, relativePath);
    }
}
