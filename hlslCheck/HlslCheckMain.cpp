// Compiles every HLSL program the system can make with glslang's HLSL front end, an independent second
// compiler: the texts exactly as the Direct3D back-ends hand them to the platform's compiler (the dialect's
// prelude, the defines and the dialect's keyword macros included), asked for from the engine's own classes.
// Then links each program's stages as Direct3D links them (by semantic), and refuses what Direct3D refuses
// that glslang lets pass (implicit derivatives outside the pixel stage). Lists every program it checked, with
// a count for each family; fails on any error that is not a listed exception, and on a listed exception that
// no longer happens.
//
//   qvHlslCheck [--out FOLDER] [--jobs N] [--compiler glslangValidator]

#include <hlslCheck/BackEndPrograms.h>
#include <hlslCheck/EngineVariants.h>
#include <hlslCheck/GlslangRuns.h>
#include <hlslCheck/ListedExceptions.h>
#include <hlslCheck/ProgramCapture.h>
#include <hlslCheck/StageSignatures.h>

#include <QuenvarGraphics/dx11/portable/Dx11HlslDialect.h>

#include <testSupport/CalverinSingletons.h>
#include <testSupport/EngineText.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using namespace qvHlslCheck;

    const char* const GLSLANG_STAGES[] = {"vert", "tesc", "tese", "geom", "frag", "comp"};

    using qvTestSupport::textOf;

    // The engine's singletons go before the renderer's, as at the engine's own end.
    void stopEngine()
    {
        qvTestSupport::killCalverinSingletons();
        stopCapturingRenderer();
    }

    // The program's own defines, stage by stage, for the list: the keyword macros are the same everywhere.
    std::string describe(const CapturedProgram& program)
    {
        std::string text;
        for (const qvGraphics::dx11::HlslPipelineStage& stage : qvGraphics::dx11::hlslPipelineStages)
        {
            if ((program.sources.*stage.source)().empty())
                continue;
            text += std::string(" ") + GLSLANG_STAGES[stage.type];
            const auto& defines = (program.sources.*stage.defines)();
            if (defines.getSize() == 0)
                continue;
            text += "[";
            bool first = true;
            for (const qvGraphics::MacroEntry& define : defines)
            {
                text += (first ? "" : " ") + textOf(define._name);
                if (define._value.getSize() != 0)
                    text += "=" + textOf(define._value);
                first = false;
            }
            text += "]";
        }
        if (!program.sources.getRaytracingMemory().empty())
        {
            text += " library";
            if (program.sources.getDefineMacrosRaytracing().getSize() != 0)
                text += "[defines]";
        }
        return text;
    }

    // A program's family: its name with the variant numbers the engine's trackers end its parts with as "#".
    std::string familyOf(const std::string& name)
    {
        std::string family;
        for (size_t i = 0; i < name.size();)
        {
            size_t end = i;
            while (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end])))
                ++end;
            const bool number = end > i && i > 0 && name[i - 1] == '_' && (end == name.size() || name[end] == '_');
            if (number)
            {
                family += '#';
                i = end;
            }
            else
                family += name[i++];
        }
        return family;
    }

    // What keeps the compiled stages of a program from linking as Direct3D links them, or from compiling
    // for their stage there, empty when nothing does; the stages in pipeline order, compute apart.
    std::string linkProblem(const std::vector<const StageCompile*>& stages)
    {
        const StageCompile* previous = nullptr;
        StageSignature previousSignature;
        for (const StageCompile* stage : stages)
        {
            const StageSignature signature = readStageSignature(stage->file + ".spv");
            if (!signature.read)
                return "the " + stage->stage + " stage's module could not be read";
            const std::string derivatives = checkDerivatives(stage->stage, signature, stage->output);
            if (!derivatives.empty())
                return derivatives;
            if (stage->stage == "comp" || isRaytracingStage(stage->stage))
                continue;
            if (previous != nullptr)
            {
                std::string problem = compareStages(previousSignature, signature);
                if (problem.empty() && stage->stage == "frag")
                    problem = checkRasterOutputs(previousSignature);
                if (!problem.empty())
                    return previous->stage + " to " + stage->stage + ": " + problem;
            }
            if (stage->stage == "frag")
            {
                const std::string problem = checkPixelOutputs(signature);
                if (!problem.empty())
                    return problem;
            }
            previous = stage;
            previousSignature = signature;
        }
        return "";
    }

    // The entry points of a raytracing library, each "[shader("kind")]" before its function, as glslang's
    // stage and the function's name; a kind glslang has no stage for is left out.
    std::vector<std::pair<std::string, std::string>> libraryEntries(const std::string& text)
    {
        const std::map<std::string, std::string> stages = {{"raygeneration", "rgen"}, {"miss", "rmiss"},
                                                           {"closesthit", "rchit"},   {"anyhit", "rahit"},
                                                           {"intersection", "rint"},  {"callable", "rcall"}};
        std::vector<std::pair<std::string, std::string>> entries;
        const std::string attribute = "[shader(\"";
        for (size_t at = text.find(attribute); at != std::string::npos; at = text.find(attribute, at + 1))
        {
            const size_t kindStart = at + attribute.size();
            const size_t kindEnd = text.find('"', kindStart);
            const size_t parameters = kindEnd == std::string::npos ? kindEnd : text.find('(', kindEnd + 2);
            if (parameters == std::string::npos)
                break;
            size_t nameEnd = parameters;
            while (nameEnd > kindEnd && std::isspace(static_cast<unsigned char>(text[nameEnd - 1])))
                --nameEnd;
            size_t nameStart = nameEnd;
            while (nameStart > kindEnd && (std::isalnum(static_cast<unsigned char>(text[nameStart - 1])) || text[nameStart - 1] == '_'))
                --nameStart;
            auto stage = stages.find(text.substr(kindStart, kindEnd - kindStart));
            if (stage != stages.end() && nameStart < nameEnd)
                entries.emplace_back(stage->second, text.substr(nameStart, nameEnd - nameStart));
        }
        return entries;
    }

    // The files an earlier run wrote in the folder, and only those: the folder is the caller's.
    void removeEarlierFiles(const std::string& folder)
    {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        {
            const std::string name = entry.path().filename().string();
            for (const char* ending : {".hlsl", ".hlsl.log", ".hlsl.spv", ".hlsl.sh"})
            {
                const std::string end(ending);
                if (name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0)
                {
                    std::filesystem::remove(entry.path(), error);
                    break;
                }
            }
        }
    }

    // One compile for each distinct stage text, entry point and define list, written to its file; each
    // program points at its own, in pipeline order, then its library's entry points.
    struct CompilePlan
    {
        CompilePlan(std::string folder, size_t programCount) : folder(std::move(folder)), stagesOf(programCount) {}

        void addProgram(size_t index, const CapturedProgram& program)
        {
            for (const qvGraphics::dx11::HlslPipelineStage& stage : qvGraphics::dx11::hlslPipelineStages)
            {
                const qvMemory::StringView source = (program.sources.*stage.source)();
                if (source.empty())
                    continue;
                StageCompile compile;
                compile.stage = GLSLANG_STAGES[stage.type];
                if (program.compiledAsProgram)
                    compile.defines = definesOf(
                        qvGraphics::dx11::hlslStageDefines((program.sources.*stage.defines)(), program.crossCompilerDefines));
                add(index, std::move(compile), textOf(qvGraphics::dx11::hlslStageText(source, program.crossCompilerDefines)));
            }
            const qvMemory::StringView library = program.sources.getRaytracingMemory();
            if (library.empty())
                return;
            const std::string text = textOf(qvGraphics::dx11::hlslStageText(library, program.crossCompilerDefines));
            for (const auto& entry : libraryEntries(text))
            {
                StageCompile compile;
                compile.stage = entry.first;
                compile.entry = entry.second;
                if (program.compiledAsProgram)
                    compile.defines = definesOf(qvGraphics::dx11::hlslLibraryDefines(program.sources.getDefineMacrosRaytracing(),
                                                                                      program.crossCompilerDefines));
                add(index, std::move(compile), text);
            }
        }

        std::string folder;
        std::vector<StageCompile> compiles;
        std::vector<std::vector<size_t>> stagesOf;

    private:
        static std::vector<std::string> definesOf(const std::vector<qvGraphics::dx11::HlslDefine>& defines)
        {
            std::vector<std::string> texts;
            for (const qvGraphics::dx11::HlslDefine& define : defines)
                texts.push_back(std::string(define.name) + "=" + define.value);
            return texts;
        }

        void add(size_t program, StageCompile compile, const std::string& text)
        {
            std::string key = compile.stage + '\x01' + compile.entry + '\x01' + text;
            for (const std::string& define : compile.defines)
                key += '\x02' + define;
            auto found = _compileOf.find(key);
            if (found == _compileOf.end())
            {
                compile.file = folder + "/" + std::to_string(compiles.size()) + "." + compile.stage + ".hlsl";
                std::ofstream(compile.file, std::ios::binary) << text;
                found = _compileOf.emplace(key, compiles.size()).first;
                compiles.push_back(std::move(compile));
            }
            stagesOf[program].push_back(found->second);
        }

        std::map<std::string, size_t> _compileOf;
    };

    // Lists every program and every error, then the counts; true when nothing but listed exceptions failed.
    bool report(const std::vector<CapturedProgram>& programs, const CompilePlan& plan)
    {
        size_t errors = 0;
        size_t excepted = 0;
        std::set<const ListedException*> seen;
        for (size_t index = 0; index < programs.size(); ++index)
        {
            const CapturedProgram& program = programs[index];
            std::printf("hlsl: %zu %s:%s\n", index + 1, program.name.c_str(), describe(program).c_str());
            bool programExcepted = false;
            for (size_t compileIndex : plan.stagesOf[index])
            {
                const StageCompile& compile = plan.compiles[compileIndex];
                if (compile.passed)
                    continue;
                if (const ListedException* listed = findListedException(program.name, compile.stage, compile.output, compile.file))
                {
                    seen.insert(listed);
                    programExcepted = true;
                    continue;
                }
                ++errors;
                std::printf("hlsl: ERROR in %s, %s stage (%s; defines:", program.name.c_str(), compile.stage.c_str(),
                            compile.file.c_str());
                for (const std::string& define : compile.defines)
                    std::printf(" %s", define.c_str());
                std::printf(")\n%s\n", compile.output.c_str());
            }
            bool allPassed = true;
            std::vector<const StageCompile*> stages;
            for (size_t compileIndex : plan.stagesOf[index])
            {
                allPassed = allPassed && plan.compiles[compileIndex].passed;
                stages.push_back(&plan.compiles[compileIndex]);
            }
            const std::string problem = allPassed ? linkProblem(stages) : std::string();
            if (!problem.empty())
            {
                if (const ListedException* listed = findListedException(program.name, "link", problem, ""))
                {
                    seen.insert(listed);
                    programExcepted = true;
                }
                else
                {
                    ++errors;
                    std::printf("hlsl: ERROR in %s, stage link: %s\n", program.name.c_str(), problem.c_str());
                }
            }
            excepted += programExcepted ? 1 : 0;
        }
        size_t listedCount = 0;
        const ListedException* listed = listedExceptions(listedCount);
        for (size_t i = 0; i < listedCount; ++i)
            if (seen.count(&listed[i]) == 0)
            {
                ++errors;
                std::printf("hlsl: ERROR: the listed exception of %s at \"%s\" no longer happens: take it off the list\n",
                            listed[i].program, listed[i].construct);
            }
        for (const ListedException* exception : seen)
            std::printf("hlsl: listed exception: %s at \"%s\": %s\n", exception->program, exception->construct, exception->reason);
        // The count of each family, so that a family or variant the check forgot shows against the engine's.
        std::map<std::string, size_t> families;
        for (const CapturedProgram& program : programs)
            ++families[familyOf(program.name)];
        for (const auto& family : families)
            std::printf("hlsl: family %s: %zu\n", family.first.c_str(), family.second);
        std::printf("hlsl: %zu distinct stage texts compiled, %zu errors\n", plan.compiles.size(), errors);
        std::printf("hlsl: %zu programs compiled, %zu listed exceptions\n", programs.size() - excepted, excepted);
        return errors == 0;
    }

    struct Options
    {
        std::string out = "hlsl-check";
        std::string compiler = "glslangValidator";
        unsigned int jobs = std::thread::hardware_concurrency() != 0 ? std::thread::hardware_concurrency() : 4;
    };

    bool parse(int argc, char** argv, Options& options)
    {
        for (int i = 1; i < argc; ++i)
        {
            const std::string argument = argv[i];
            if (i + 1 >= argc)
                return false;
            if (argument == "--out")
                options.out = argv[++i];
            else if (argument == "--compiler")
                options.compiler = argv[++i];
            else if (argument == "--jobs")
                options.jobs = static_cast<unsigned int>(std::max(1, std::atoi(argv[++i])));
            else
                return false;
        }
        return true;
    }
}

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options))
    {
        std::fprintf(stderr, "usage: qvHlslCheck [--out FOLDER] [--jobs N] [--compiler glslangValidator]\n");
        return 2;
    }
    if (!startCapturingRenderer(qvGraphics::D3D11))
    {
        std::fprintf(stderr, "hlsl: the renderer did not start\n");
        return 1;
    }
    makePbsVariants();
    makeEffectVariants();
    makeEnvironmentPrograms();
    makeEditorPrograms();
    addBackEndPrograms();
    const std::vector<CapturedProgram> programs = ProgramCapture::instance().programs();
    stopEngine();

    std::error_code error;
    std::filesystem::create_directories(options.out, error);
    if (error)
    {
        std::fprintf(stderr, "hlsl: could not make the folder %s\n", options.out.c_str());
        return 1;
    }
    removeEarlierFiles(options.out);

    CompilePlan plan(options.out, programs.size());
    for (size_t index = 0; index < programs.size(); ++index)
        plan.addProgram(index, programs[index]);
    if (!runGlslang(options.compiler, plan.compiles, options.jobs))
        return 1;

    return report(programs, plan) ? 0 : 1;
}
