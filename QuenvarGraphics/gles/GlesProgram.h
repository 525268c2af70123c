#pragma once

#include <QuenvarGraphics/Program.h>
#include <QuenvarGraphics/ProgramSourcesHolder.h>
#include <QuenvarGraphics/gles/GlTypes.h>

#include <vector>

namespace qvGraphics::gles
{
    // Outcome of the last compilation of a program.
    struct GlesProgramCompilationResult
    {
        bool _success = false;
        qvMemory::String _message;
        SHADER_TYPE _stage = VERTEX_SHADER;
    };

    // Compiles one stage behind the prelude; stores the new shader object's name even when compiling fails.
    QV_GRAPHICS_API bool compileGlslStage(const qvMemory::StringView& source,
                                          const ProgramSourcesHolder::MacroList& defines, GLenum type, GLuint& shader,
                                          bool crossCompilerDefines);

    // A vertex and a pixel stage in GLSL, linked into one GL program object; its vertex inputs and their
    // attribute locations are read back after every successful link.
    class QV_GRAPHICS_API GlesProgram : public Program
    {
    public:
        GlesProgram();
        ~GlesProgram() override;

        bool load() override;
        void unload() override;

        void setFromMemory(const ProgramSourcesHolder& sources) { _sources = sources; }
        const ProgramSourcesHolder& getSources() const { return _sources; }
        void setActivateCrossCompilerDefines(bool value) { _crossCompilerDefines = value; }
        bool getActivateCrossCompilerDefines() const { return _crossCompilerDefines; }
        const GlesProgramCompilationResult& getLastCompilationResult() const { return _lastResult; }
        qvMemory::StringView getFileExtension() const { return "glsl"; }

        bool compile();
        bool compileSources(const ProgramSourcesHolder& sources);

        GLuint getGlName() const { return _glName; }
        const std::vector<GLint>& getAttributeLocations() const { return _attributeLocations; }

    private:
        void _reflectInputs();
        void _logCompilationFailure() const;
        void _fail(SHADER_TYPE stage, const qvMemory::String& message);
        static void _deleteBuildObjects(GLuint vertexShader, GLuint pixelShader, GLuint program);

        ProgramSourcesHolder _sources;
        GlesProgramCompilationResult _lastResult;
        std::vector<GLint> _attributeLocations;
        GLuint _glName = 0;
        bool _crossCompilerDefines = false;
    };
}
