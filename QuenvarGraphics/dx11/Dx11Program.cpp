/*
 * Compiles HLSL sources into the shader objects a program draws with. Everything is built in local
 * variables first and taken over only once compilation and the signature check have both passed,
 * so a refused version leaves the stages, semantics and bindings in place. The outcome is recorded
 * either way, and a failure is also logged from that record.
 */
#include <QuenvarGraphics/dx11/Dx11Program.h>

#include <QuenvarGraphics/resources/StructToString.h>
#include <QuenvarGraphics/dx11/Dx11Log.h>

namespace qvGraphics
{
    namespace dx11
    {
        namespace
        {
            void logProgram(const qvMemory::StringView& message) { logDx11(message, "Dx11Program"); }
        }

        Dx11Program::Dx11Program() { setFileExtensions("hlsl"); }

        Dx11Program::~Dx11Program() = default;

        void Dx11Program::unload()
        {
            // Only the shader objects are released below; the bytecode and bindings in the other
            // members are not touched.
            if (_loadState == UNLOADED)
                return;
            _stages.hullShader.Reset();
            _stages.domainShader.Reset();
            _stages.geometryShader.Reset();
            _stages.pixelShader.Reset();
            _stages.vertexShader.Reset();
            _stages.computeShader.Reset();
            _loadState = UNLOADED;
        }

        // Recompiles from the program's own sources, which is the case the address test in
        // compileSources looks for.
        bool Dx11Program::_compile() { return compileSources(*getMemory()); }

        bool Dx11Program::compileSources(const ProgramSourcesHolder& sources)
        {
            const qvMemory::String name = getResourceName();
            HlslProgramSettings settings;
            settings.name = name;
            settings.profile = getProfile();
            settings.streamOutput = getType() == PROGRAM_GEOMETRY;
            settings.crossCompilerDefines = getActivateCrossCompilerDefines();
            HlslCompilationResult result;
            CompiledStages stages = compileHlslStages(sources, settings, result);
            // Stages that compile one by one can still be refused together; the check is not run
            // when compilation already failed. It receives `result`, from which the stage and
            // message are recorded below.
            const bool compiled = result.success && checkStageSignatures(stages, name, result);

            _lastCompilationResult.setSuccess(compiled);
            _lastCompilationResult.setStage(result.stage);
            _lastCompilationResult.setErrorMessage(compiled ? qvMemory::StringView("") : qvMemory::StringView(result.message));
            if (!compiled)
            {
                // What was made for the refused version goes with `stages`; the program keeps what it held.
                _logFailure();
                return false;
            }

            _takeStages(std::move(stages));
            // When the sources are already the program's own, copying them onto themselves is
            // skipped.
            if (&sources != _memory.get())
                *_memory = sources;
            _loadState = LOADED;
            return true;
        }

        void Dx11Program::_takeStages(CompiledStages&& stages)
        {
            // Semantics and bindings are read while `stages` still holds the bytecode of every
            // stage; the loop below drops all but the vertex stage's, so these reads must stay
            // before it.
            const std::vector<ProgramSemanticEntry> semantics = readInputSemantics(stages, getType() == PROGRAM_GEOMETRY);
            _inputSemantics.clear();
            for (const ProgramSemanticEntry& semantic : semantics)
                _inputSemantics.append(semantic);
            _bindings = readResourceBindings(stages, getResourceName());
            // Only input layouts need bytecode after the shader objects exist, and only the vertex stage's.
            for (SHADER_TYPE stage : {HULL_SHADER, DOMAIN_SHADER, GEOMETRY_SHADER, PIXEL_SHADER, COMPUTE_SHADER})
                stages.bytecode[stage].Reset();
            // Assigning over the old stages releases the shader objects of the previous version,
            // which makes this the point where the program switches.
            _stages = std::move(stages);
        }

        void Dx11Program::_logFailure() const
        {
            logProgram("Shader program failure. Error from the shader compilation try :");
            logProgram(qvMemory::StringView("In ") +
                       StructToString::getShaderTypeString(_lastCompilationResult.getStage()) + " stage :");
            logProgram(_lastCompilationResult.getErrorMessage());
        }
    }
}
