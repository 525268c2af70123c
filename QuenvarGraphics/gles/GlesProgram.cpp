/*
 * Builds a GL program from a vertex and a pixel stage in GLSL and reads its vertex inputs back.
 * Each stage is compiled behind a common prelude; a program is linked only when both compile, and
 * only a successful link replaces the one in use. Reflection then fills three lists that share one
 * index: input semantic, attribute location and component type. A failure is stored in the last
 * compilation result and logged from there. Build objects no longer needed are deleted in one
 * place, whether the build succeeded or not.
 */
#include <QuenvarGraphics/gles/GlesProgram.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/resources/StructToString.h>
#include <QuenvarGraphics/gles/GlFunctions.h>
#include <QuenvarGraphics/gles/GlslPrelude.h>

namespace qvGraphics::gles
{
    namespace
    {
        constexpr GLsizei INFO_LOG_SIZE = 512;
        constexpr GLsizei ATTRIBUTE_NAME_SIZE = 128;

        // Drops the vector size and keeps the kind of number: GL_INT_VEC3 gives GL_INT, while
        // GL_FLOAT_VEC3 and GL_FLOAT_MAT4 fall to the default and give GL_FLOAT.
        GLenum componentTypeOf(GLenum attributeType)
        {
            switch (attributeType)
            {
            case GL_INT:
            case GL_INT_VEC2:
            case GL_INT_VEC3:
            case GL_INT_VEC4:
                return GL_INT;
            case GL_UNSIGNED_INT:
            case GL_UNSIGNED_INT_VEC2:
            case GL_UNSIGNED_INT_VEC3:
            case GL_UNSIGNED_INT_VEC4:
                return GL_UNSIGNED_INT;
            default:
                return GL_FLOAT;
            }
        }

        qvMemory::String readShaderLog(GLuint shader)
        {
            // Zero-filled, so the text is a valid empty string even when GL writes nothing; a log
            // longer than 511 characters is cut.
            char log[INFO_LOG_SIZE] = {};
            gl().glGetShaderInfoLog(shader, INFO_LOG_SIZE, nullptr, log);
            return log;
        }
    }

    bool compileGlslStage(const qvMemory::StringView& source, const ProgramSourcesHolder::MacroList& defines,
                          GLenum type, GLuint& shader, bool crossCompilerDefines)
    {
        GlFunctions& f = gl();
        shader = f.glCreateShader(type);

        qvMemory::String defineText;
        // One line per macro: the name FOO with the value 1 becomes "#define FOO 1" and a newline.
        // Without the last newline the first line of the source would run into the directive.
        for (size_t i = 0; i < defines.getSize(); ++i)
        {
            defineText += "#define ";
            defineText += defines[i]._name;
            defineText += ' ';
            defineText += defines[i]._value;
            defineText += '\n';
        }

        const qvMemory::StringView macros = crossCompilerDefines ? GLSL_PORTABLE_MACROS : qvMemory::StringView("");
        // The order counts: GLSL accepts a #version directive only ahead of other code, and the
        // defines must come before the source that uses them.
        const GLchar* pieces[] = {GLSL_VERSION_HEADER.getData(), macros.getData(), GLSL_BLOCK.getData(),
                                  defineText.getData(), source.getData()};
        // With explicit lengths the pieces need not end in a null character, and a length of 0
        // adds no text.
        const GLint lengths[] = {static_cast<GLint>(GLSL_VERSION_HEADER.getSize()),
                                 static_cast<GLint>(macros.getSize()), static_cast<GLint>(GLSL_BLOCK.getSize()),
                                 static_cast<GLint>(defineText.getSize()), static_cast<GLint>(source.getSize())};
        f.glShaderSource(shader, 5, pieces, lengths);
        f.glCompileShader(shader);
        GLint status = 0;
        f.glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
        return status == GL_TRUE;
    }

    GlesProgram::GlesProgram() { setFileExtensions("glsl"); }

    GlesProgram::~GlesProgram() { unload(); }

    void GlesProgram::unload()
    {
        _loadState = UNLOADED;
        if (_glName != 0)
            gl().glDeleteProgram(_glName);
        // With the name back at 0, a second unload, such as the destructor's, skips the deletion.
        _glName = 0;
    }

    bool GlesProgram::_compile() { return compileSources(*getMemory()); }

    void GlesProgram::_fail(SHADER_TYPE stage, const qvMemory::String& message)
    {
        // The result is filled before logging, because _logCompilationFailure reads the stage and
        // message from it.
        _lastCompilationResult.setSuccess(false);
        _lastCompilationResult.setStage(stage);
        _lastCompilationResult.setErrorMessage(message);
        _logCompilationFailure();
    }

    bool GlesProgram::compileSources(const ProgramSourcesHolder& sources)
    {
        const qvMemory::String name = getResourceName();
        // Checked before any GL call, so an empty stage leaves the current program and its inputs
        // as they were.
        if (sources.getVertexMemory().getSize() == 0 || sources.getPixelMemory().getSize() == 0)
        {
            _fail(VERTEX_SHADER,
                  qvMemory::String("Cannot proceed with compilation of program '") + name +
                      "' as one stage source memory is empty. The program needs both vertex and pixel stage "
                      "to be available. Aborting.");
            return false;
        }

        GlFunctions& f = gl();
        GLuint vertexShader = 0;
        GLuint pixelShader = 0;
        // Holds the program that must go at the end: the new one after a failed link, the replaced
        // one after a good link, or 0 when a stage did not compile or no earlier program existed.
        GLuint toDelete = 0;
        bool linked = false;
        // The chain stops at the first failure, so pixelShader stays 0 when the vertex stage
        // fails. Each log is read while its shader object still exists, which is why deletion
        // waits until the end.
        if (!compileGlslStage(sources.getVertexMemory(), sources.getDefineMacrosVertex(), GL_VERTEX_SHADER,
                              vertexShader, getActivateCrossCompilerDefines()))
            _fail(VERTEX_SHADER, qvMemory::String("Error while trying to load program '") + name +
                                     "' in vertex compilation stage :" + readShaderLog(vertexShader));
        else if (!compileGlslStage(sources.getPixelMemory(), sources.getDefineMacrosPixel(), GL_FRAGMENT_SHADER,
                                   pixelShader, getActivateCrossCompilerDefines()))
            _fail(PIXEL_SHADER, qvMemory::String("Error while trying to load program '") + name +
                                    "' in pixel stage :" + readShaderLog(pixelShader));
        else
        {
            const GLuint program = f.glCreateProgram();
            f.glAttachShader(program, vertexShader);
            f.glAttachShader(program, pixelShader);
            f.glLinkProgram(program);
            GLint status = 0;
            f.glGetProgramiv(program, GL_LINK_STATUS, &status);
            if (status != GL_TRUE)
            {
                char log[INFO_LOG_SIZE] = {};
                f.glGetProgramInfoLog(program, INFO_LOG_SIZE, nullptr, log);
                _fail(VERTEX_SHADER,
                      qvMemory::String("Error while trying to load program '") + name + "' during linking :" + log);
                toDelete = program;
            }
            else
            {
                // The previous object stays usable until a new one links.
                toDelete = _glName;
                _glName = program;
                _reflectInputs();
                _lastCompilationResult.setSuccess(true);
                _lastCompilationResult.setStage(VERTEX_SHADER);
                _lastCompilationResult.setErrorMessage("");
                linked = true;
            }
        }
        // Runs after a good link as well: a shader deleted while attached is only flagged, and GL
        // frees it once the program holding it is gone.
        _deleteBuildObjects(vertexShader, pixelShader, toDelete);
        return linked;
    }

    // Runs after every successful link, whose vertex stage is the one just compiled: the inputs follow the
    // linked object even when the sources compiled were not the held ones.
    void GlesProgram::_reflectInputs()
    {
        _inputSemantics.clear();
        _attributeLocations.clear();
        _attributeComponentTypes.clear();

        GlFunctions& f = gl();
        f.glUseProgram(_glName);
        GLint count = 0;
        f.glGetProgramiv(_glName, GL_ACTIVE_ATTRIBUTES, &count);
        for (GLint i = 0; i < count; ++i)
        {
            char attributeName[ATTRIBUTE_NAME_SIZE] = {};
            GLsizei length = 0;
            GLint size = 0;
            GLenum type = 0;
            f.glGetActiveAttrib(_glName, static_cast<GLuint>(i), ATTRIBUTE_NAME_SIZE, &length, &size, &type,
                                attributeName);
            const qvMemory::StringView attribute(attributeName);
            // Built-in inputs (gl_VertexID, gl_InstanceID) have no buffer behind them.
            if (attribute.getSize() > 3 && attribute.getData()[0] == 'g' && attribute.getData()[1] == 'l' &&
                attribute.getData()[2] == '_')
                continue;
            // These three appends must stay together, after the skip, so that an index names the
            // same input in each list.
            _inputSemantics.append(ProgramSemanticEntry{attribute, 0});
            // Asked for by name, because an input's position in the active list need not be its
            // location.
            _attributeLocations.push_back(f.glGetAttribLocation(_glName, attributeName));
            _attributeComponentTypes.push_back(componentTypeOf(type));
        }
        // Leaves no program bound, whatever was bound before, so code that draws next must bind
        // its program again.
        f.glUseProgram(0);
    }

    void GlesProgram::_logCompilationFailure() const
    {
        LogManager& log = LogManager::getInstanceRef();
        log.log("Shader program failure. Error from the shader compilation try :", "GlesProgram");
        log.log(qvMemory::String("In ") + StructToString::getShaderTypeString(_lastCompilationResult.getStage()) +
                    " stage :",
                "GlesProgram");
        log.log(_lastCompilationResult.getErrorMessage(), "GlesProgram");
    }

    void GlesProgram::_deleteBuildObjects(GLuint vertexShader, GLuint pixelShader, GLuint program)
    {
        GlFunctions& f = gl();
        // A name of 0 marks an object that was not made, such as the pixel shader after a failed
        // vertex stage.
        if (vertexShader != 0)
            f.glDeleteShader(vertexShader);
        if (pixelShader != 0)
            f.glDeleteShader(pixelShader);
        if (program != 0)
            f.glDeleteProgram(program);
    }
}
