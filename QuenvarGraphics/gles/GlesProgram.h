#pragma once

#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>
#include <QuenvarGraphics/gles/GlTypes.h>

#include <vector>

namespace qvGraphics::gles
{
    // Compiles one stage behind the prelude; stores the new shader object's name even when compiling fails.
    QV_GRAPHICS_API bool compileGlslStage(const qvMemory::StringView& source,
                                          const ProgramSourcesHolder::MacroList& defines, GLenum type, GLuint& shader,
                                          bool crossCompilerDefines);

    // A vertex and a pixel stage in GLSL, linked into one GL program object; its vertex inputs and their
    // attribute locations are read back after every successful link.
    class QV_GRAPHICS_API GlesProgram : public Program
    {
    public:
        // Stage files end in ".glsl".
        GlesProgram();
        ~GlesProgram() override;

        // Deletes the GL program; the inputs and their locations stay.
        void unload() override;
        // Needs a vertex and a pixel stage; the other stages are not compiled by this back-end.
        bool compileSources(const ProgramSourcesHolder& sources) override;

        GLuint getGlName() const { return _glName; }
        // One location per input semantic, in the same order.
        const std::vector<GLint>& getAttributeLocations() const { return _attributeLocations; }
        // Per input semantic, in the same order: GL_INT or GL_UNSIGNED_INT for an integer input, whose
        // values are read as integers, else GL_FLOAT.
        const std::vector<GLenum>& getAttributeComponentTypes() const { return _attributeComponentTypes; }

    protected:
        bool _compile() override;

    private:
        void _reflectInputs();
        void _logCompilationFailure() const;
        void _fail(SHADER_TYPE stage, const qvMemory::String& message);
        static void _deleteBuildObjects(GLuint vertexShader, GLuint pixelShader, GLuint program);

        std::vector<GLint> _attributeLocations;
        std::vector<GLenum> _attributeComponentTypes;
        GLuint _glName = 0;
    };
}
