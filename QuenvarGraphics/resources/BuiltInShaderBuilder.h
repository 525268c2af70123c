#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarMaths/Vector.h>
#include <QuenvarMemory/StringView.h>

#include <initializer_list>

namespace qvGraphics
{
    class Shader;

    // What one built-in shader is made of, whatever the back-end's shading language: the shaders that draw
    // geometry all read view and projection matrices, then their constant vectors, from one constant buffer
    // at register 0, and a world matrix per instance.
    struct BuiltInShaderDescription
    {
        const char* programName;
        qvMemory::StringView shaderName;
        const char* vertexText;
        const char* pixelText;
        bool drawsGeometry;
        std::initializer_list<qvMaths::Vector> passVectors;
        // Reads "QUENVAR_DEFAULT_TEXTURE" through "QUENVAR_DEFAULT_SAMPLER" at register 0.
        bool textured;
    };

    // Registers the shader and its hidden program under their names, both built in; a shader that exists is
    // returned as it is. A program that does not compile is logged by its back-end; its shader is registered
    // anyway.
    QV_GRAPHICS_API Shader* buildBuiltInShader(const BuiltInShaderDescription& description);
}
