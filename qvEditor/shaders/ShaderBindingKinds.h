#pragma once

#include <qvEditor/shaders/ShaderKind.h>

#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarMemory/String.h>

#include <cstdint>

namespace qvGraphics
{
    class Buffer;
    class ConstantBuffer;
    class Sampler;
    class ShaderResource;
}

namespace qvEditor
{
    // The four kinds of binding a shader has, each as the binding edits need it: the shader's members of
    // the kind, the description's list that mirrors them, and what an added or re-sourced binding gets.
    // Graphics thread, except the records.
    //
    // Each row supplies:
    //   using Record;   RECORDS, the description's list of them
    //   PER_INDEX, FORGET, CHANGE_SLOT, CHANGE_SPACE   the shader's members
    //   DEFAULT_NAME   what an added binding gets; null when the request names it
    //   WORDS          the kind in log lines
    //   static bool add(Shader&, name, slot);   at space 0; false when it bound nothing
    //   static Record record(name, slot);       the added binding's record, at space 0
    // and, for the kinds whose object can be chosen:
    //   SET; static Resource* source(text, shown name, words): the object the chooser's text names (null
    //   when none), the name the description shows and the words of a log line about it
    struct ShaderTextureBindings
    {
        using Resource = qvGraphics::ShaderResource;
        using Record = ShaderBindingUiData;
        static constexpr auto RECORDS = &ShaderUiData::textures;
        static constexpr auto PER_INDEX = &qvGraphics::Shader::getTexturePerIndex;
        static constexpr auto FORGET = &qvGraphics::Shader::forgetTexture;
        static constexpr auto CHANGE_SLOT = &qvGraphics::Shader::changeTextureSlot;
        static constexpr auto CHANGE_SPACE = &qvGraphics::Shader::changeTextureSpace;
        static constexpr auto SET = &qvGraphics::Shader::setTexture;
        static constexpr const char* DEFAULT_NAME = "QUENVAR_DEFAULT_TEXTURE";
        static constexpr const char* WORDS = "texture";

        static bool add(qvGraphics::Shader& shader, const qvMemory::StringView& name, uint32_t slot);
        static Record record(const qvMemory::StringView& name, uint32_t slot)
        {
            return Record{qvMemory::String(name), 0, slot};
        }
        // "T. " + a texture, "B. " + a buffer (made when missing), "AS. " + a render queue, whose
        // acceleration structure is bound; the name shown is the text after its first blank.
        static Resource* source(const qvMemory::StringView& text, qvMemory::String& shown, const char*& words);
    };

    struct ShaderSamplerBindings
    {
        using Resource = qvGraphics::Sampler;
        using Record = ShaderBindingUiData;
        static constexpr auto RECORDS = &ShaderUiData::samplers;
        static constexpr auto PER_INDEX = &qvGraphics::Shader::getSamplerPerIndex;
        static constexpr auto FORGET = &qvGraphics::Shader::forgetSampler;
        static constexpr auto CHANGE_SLOT = &qvGraphics::Shader::changeSamplerSlot;
        static constexpr auto CHANGE_SPACE = &qvGraphics::Shader::changeSamplerSpace;
        static constexpr auto SET = &qvGraphics::Shader::setSampler;
        static constexpr const char* DEFAULT_NAME = "QUENVAR_DEFAULT_SAMPLER";
        static constexpr const char* WORDS = "sampler";

        static bool add(qvGraphics::Shader& shader, const qvMemory::StringView& name, uint32_t slot);
        static Record record(const qvMemory::StringView& name, uint32_t slot)
        {
            return Record{qvMemory::String(name), 0, slot};
        }
        // A missing sampler is made.
        static Resource* source(const qvMemory::StringView& text, qvMemory::String& shown, const char*& words);
    };

    struct ShaderUavBindings
    {
        using Resource = qvGraphics::Buffer;
        using Record = ShaderBindingUiData;
        static constexpr auto RECORDS = &ShaderUiData::uavBuffers;
        static constexpr auto PER_INDEX = &qvGraphics::Shader::getUavBufferPerIndex;
        static constexpr auto FORGET = &qvGraphics::Shader::forgetUavBuffer;
        static constexpr auto CHANGE_SLOT = &qvGraphics::Shader::changeUavBufferSlot;
        static constexpr auto CHANGE_SPACE = &qvGraphics::Shader::changeUavBufferSpace;
        static constexpr auto SET = &qvGraphics::Shader::setUavBuffer;
        static constexpr const char* DEFAULT_NAME = nullptr;
        static constexpr const char* WORDS = "buffer";

        static bool add(qvGraphics::Shader& shader, const qvMemory::StringView& name, uint32_t slot);
        static Record record(const qvMemory::StringView& name, uint32_t slot)
        {
            return Record{qvMemory::String(name), 0, slot};
        }
        static Resource* source(const qvMemory::StringView& text, qvMemory::String& shown, const char*& words);
    };

    // Constant buffers are owned by the shader: an added one starts empty.
    struct ShaderConstantBufferBindings
    {
        using Record = ShaderConstantBufferUiData;
        static constexpr auto RECORDS = &ShaderUiData::constantBuffers;
        static constexpr auto PER_INDEX = &qvGraphics::Shader::getConstantBufferPerIndex;
        static constexpr auto FORGET = &qvGraphics::Shader::deleteConstantBuffer;
        static constexpr auto CHANGE_SLOT = &qvGraphics::Shader::changeConstantBufferSlot;
        static constexpr auto CHANGE_SPACE = &qvGraphics::Shader::changeConstantBufferSpace;
        static constexpr const char* DEFAULT_NAME = "";
        static constexpr const char* WORDS = "constant buffer";

        static bool add(qvGraphics::Shader& shader, const qvMemory::StringView&, uint32_t slot)
        {
            return shader.addConstantBuffer(slot, 0) != nullptr;
        }
        static Record record(const qvMemory::StringView&, uint32_t slot) { return Record{{}, 0, slot}; }
    };

    // The smallest slot no binding of the kind uses in register space 0.
    template <class Bindings>
    uint32_t freeShaderSlot(const qvGraphics::Shader& shader)
    {
        uint32_t candidate = 0;
        for (unsigned int index = 0; const auto* binding = (shader.*Bindings::PER_INDEX)(index); ++index)
            if (binding->_space == 0 && binding->_slot == candidate)
            {
                ++candidate;
                index = static_cast<unsigned int>(-1);
            }
        return candidate;
    }
}
