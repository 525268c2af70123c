#pragma once

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/StructToString.h>

#include <testSupport/nullGraphics/NullGraphicsJournal.h>

#include <initializer_list>
#include <string>

namespace qvTestSupport
{
    // A program whose compiler knows no language but keeps a back-end's rules: every non-empty stage
    // compiles unless a line of it starts with "#error", whose text is then the failure message of that
    // stage; a success replaces the compiled stages, a failure keeps them. It reflects nothing: the inputs a
    // compiled vertex stage would report are set by the test.
    class NullProgram : public qvGraphics::Program
    {
    public:
        // Stage files as the Direct3D back-ends name them.
        NullProgram() { setFileExtensions("hlsl"); }

        bool compileSources(const qvGraphics::ProgramSourcesHolder& sources) override
        {
            NullGraphicsJournal::instance().record("compile PROGRAM " + textOf(getResourceName()));
            // In the order of SHADER_TYPE.
            const qvMemory::StringView texts[] = {sources.getVertexMemory(),    sources.getHullMemory(),
                                                  sources.getDomainMemory(),    sources.getGeometryMemory(),
                                                  sources.getPixelMemory(),     sources.getComputeMemory(),
                                                  sources.getRaytracingMemory()};
            bool anyStage = false;
            for (unsigned int stage = qvGraphics::VERTEX_SHADER; stage <= qvGraphics::RAYTRACING_SHADER; ++stage)
            {
                const std::string text = textOf(texts[stage]);
                anyStage = anyStage || !text.empty();
                const size_t error = text.rfind("#error", 0) == 0 ? 0 : text.find("\n#error");
                if (error != std::string::npos)
                {
                    const size_t start = text.find("#error", error) + 6;
                    const size_t end = text.find('\n', start);
                    return fail(static_cast<qvGraphics::SHADER_TYPE>(stage),
                                text.substr(start, end == std::string::npos ? end : end - start));
                }
            }
            if (!anyStage)
                return fail(qvGraphics::VERTEX_SHADER, " no stage to compile");
            compiled = sources;
            ++compilations;
            _lastCompilationResult.setSuccess(true);
            _lastCompilationResult.setStage(qvGraphics::VERTEX_SHADER);
            _lastCompilationResult.setErrorMessage("");
            return true;
        }

        void unload() override
        {
            NullGraphicsJournal::instance().record("unload PROGRAM " + textOf(getResourceName()));
            compiled = qvGraphics::ProgramSourcesHolder();
            Program::unload();
        }

        // The inputs a compiled vertex stage would have reported.
        void setInputs(std::initializer_list<const char*> semantics)
        {
            _inputSemantics.clear();
            for (const char* semantic : semantics)
                _inputSemantics.append({semantic, 0});
        }

        // The stages of the last successful compilation; empty before one and after unload.
        qvGraphics::ProgramSourcesHolder compiled;
        unsigned int compilations = 0;

    protected:
        bool _compile() override { return compileSources(*getMemory()); }

    private:
        bool fail(qvGraphics::SHADER_TYPE stage, const std::string& error)
        {
            const std::string message = "Program '" + textOf(getResourceName()) + "' failed in " +
                                        textOf(qvGraphics::StructToString::getShaderTypeString(stage)) +
                                        " stage :" + error;
            _lastCompilationResult.setSuccess(false);
            _lastCompilationResult.setStage(stage);
            _lastCompilationResult.setErrorMessage(qvMemory::StringView(message.data(), message.size()));
            qvGraphics::LogManager::getInstanceRef().log(qvMemory::StringView(message.data(), message.size()),
                                                         "NullProgram");
            return false;
        }
    };
}
