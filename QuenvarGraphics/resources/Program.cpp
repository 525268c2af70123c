/*
 * Turns shader sources into a classified set of stage texts and hands it to the back-end's
 * _compile. Sources arrive through setFromMemory, or through setFromFiles, which only notes the
 * folder until load or prepareMemoryWithFiles reads it; the files then pass through setFromMemory
 * too, so both routes get the same check, classification and clearing of unused stages. The flags
 * _fromFile, _filesPrepared and _fromMemory record which route is active, and load fails until one
 * was chosen. Declarations carry the folder and defines but no source text. One table of member
 * pointers lets loops treat the stages alike.
 */
#include <QuenvarGraphics/resources/Program.h>

#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/resources/DeclarationFolder.h>
#include <QuenvarGraphics/resources/DeclarationValues.h>
#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/resources/StructToString.h>
#include <QuenvarResources/ResourceManager.h>

namespace qvGraphics
{
    namespace
    {
        using Holder = ProgramSourcesHolder;

        // What the program reaches of one stage in a sources holder, in the order of SHADER_TYPE.
        struct StageMembers
        {
            // Makes the mask bit in setFromMemory and the stage name on export; it must equal the
            // row's position, as _importDefines picks rows by enum value.
            SHADER_TYPE stage;
            // Ends with the dot, since the file extension is held without one: "vertexShader."
            // plus "hlsl" gives "vertexShader.hlsl".
            const char* fileName;
            qvMemory::StringView (Holder::*text)() const;
            void (Holder::*setText)(const qvMemory::StringView&);
            const Holder::MacroList& (Holder::*defines)() const;
            void (Holder::*addDefine)(const qvMemory::StringView&, const qvMemory::StringView&);
        };

        // A stage missing here would never be read from files, emptied or exported, because those
        // loops visit only these rows.
        constexpr StageMembers STAGES[] = {
            {VERTEX_SHADER, "vertexShader.", &Holder::getVertexMemory, &Holder::setVertexMemory,
             &Holder::getDefineMacrosVertex, &Holder::addDefineMacroVertex},
            {HULL_SHADER, "hullShader.", &Holder::getHullMemory, &Holder::setHullMemory, &Holder::getDefineMacrosHull,
             &Holder::addDefineMacroHull},
            {DOMAIN_SHADER, "domainShader.", &Holder::getDomainMemory, &Holder::setDomainMemory,
             &Holder::getDefineMacrosDomain, &Holder::addDefineMacroDomain},
            {GEOMETRY_SHADER, "geometryShader.", &Holder::getGeometryMemory, &Holder::setGeometryMemory,
             &Holder::getDefineMacrosGeometry, &Holder::addDefineMacroGeometry},
            {PIXEL_SHADER, "pixelShader.", &Holder::getPixelMemory, &Holder::setPixelMemory,
             &Holder::getDefineMacrosPixel, &Holder::addDefineMacroPixel},
            {COMPUTE_SHADER, "computeShader.", &Holder::getComputeMemory, &Holder::setComputeMemory,
             &Holder::getDefineMacrosCompute, &Holder::addDefineMacroCompute},
            {RAYTRACING_SHADER, "raytracingShader.", &Holder::getRaytracingMemory, &Holder::setRaytracingMemory,
             &Holder::getDefineMacrosRaytracing, &Holder::addDefineMacroRaytracing},
        };

        // A row added or removed ahead of the last one shifts the raytracing row from its enum
        // value and stops the build here, before _importDefines could add defines to the wrong
        // stage.
        static_assert(STAGES[RAYTRACING_SHADER].stage == RAYTRACING_SHADER, "the stage table follows SHADER_TYPE");

        // One bit per stage, so a set of stages fits in an unsigned int; RAYTRACING_SHADER sits at
        // index 6 and gives 64.
        constexpr unsigned int bit(SHADER_TYPE stage) { return 1u << stage; }

        // First match wins: a raytracing library or a compute stage stands alone, a vertex and a pixel stage
        // make a pipeline, a vertex stage without a pixel stage a geometry program.
        PROGRAM_TYPE classify(const Holder& sources)
        {
            if (!sources.getRaytracingMemory().empty())
                return PROGRAM_RAYTRACING;
            if (!sources.getComputeMemory().empty())
                return PROGRAM_COMPUTE;
            // The geometry result is also the fallback, so callers must have passed isUsable
            // first: sources with no stage at all would come out as PROGRAM_GEOMETRY.
            return sources.hasMinimalDefinitionsPipeline() ? PROGRAM_PIPELINE : PROGRAM_GEOMETRY;
        }

        // Tells setFromMemory which texts survive. With vertex and hull texts but no pixel text
        // the type is PROGRAM_GEOMETRY, so the hull text is dropped.
        unsigned int stagesUsedBy(PROGRAM_TYPE type)
        {
            switch (type)
            {
            case PROGRAM_RAYTRACING:
                return bit(RAYTRACING_SHADER);
            case PROGRAM_COMPUTE:
                return bit(COMPUTE_SHADER);
            case PROGRAM_PIPELINE:
                return bit(VERTEX_SHADER) | bit(HULL_SHADER) | bit(DOMAIN_SHADER) | bit(GEOMETRY_SHADER) |
                       bit(PIXEL_SHADER);
            default:
                return bit(VERTEX_SHADER) | bit(GEOMETRY_SHADER);
            }
        }

        // A pipeline needs no test of its own, since it has a vertex stage and so passes the
        // geometry test. A pixel or geometry text alone is refused.
        bool isUsable(const Holder& sources)
        {
            return sources.hasMinimalDefinitionsGeometry() || sources.hasMinimalDefinitionsCompute() ||
                   sources.hasMinimalDefinitionsRaytracing();
        }

        void logProgram(const qvMemory::StringView& message) { LogManager::getInstanceRef().log(message, "Program"); }
    }

    // The holder exists from construction on, which is why the methods here use _memory without a
    // null check.
    Program::Program() : _memory(new ProgramSourcesHolder()) { _resourceType = PROGRAM; }

    Program::~Program() = default;

    bool Program::load()
    {
        // At most one of _fromFile and _fromMemory is set, as each method that sets one clears the
        // other.
        if (_fromFile)
        {
            if (!_filesPrepared && !prepareMemoryWithFiles())
                return false;
        }
        else if (!_fromMemory)
            return false;
        if (!_compile())
            return false;
        _loadState = LOADED;
        return true;
    }

    // Sources and _filesPrepared stay, so a later load compiles the held texts again without
    // reading the files; calling setFromFiles again is what forces a new read.
    void Program::unload() { _loadState = UNLOADED; }

    void Program::setFromMemory(const ProgramSourcesHolder& sources)
    {
        // Tested before any member is written, so a refused call keeps the earlier sources, type
        // and flags.
        if (!isUsable(sources))
        {
            logProgram(qvMemory::String("Shader memory invalid for : ") + getResourceName() +
                       ". Needs either :\n"
                       "- Compute shader (Compute Program)\n"
                       "- Vertex and Geometry Shader (Geometry Program)\n"
                       "- Vertex and Pixel Shader (Pipeline Program)\n"
                       "- Raytrace Shader (Raytracing Program)\n");
            return;
        }
        _fromFile = false;
        _filesPrepared = false;
        _fromMemory = true;
        *_memory = sources;
        // Must precede the clearing below, which depends on the type.
        _type = classify(sources);
        // Define lists stay whatever the type: they cost nothing where no stage reads them.
        const unsigned int used = stagesUsedBy(_type);
        for (const StageMembers& stage : STAGES)
            if ((used & bit(stage.stage)) == 0)
                (_memory.get()->*stage.setText)("");
    }

    // Nothing is compiled here; the lists count from the next compilation on. They survive a later
    // read of the stage files, but a later setFromMemory replaces them with the lists of its own
    // sources.
    void Program::setDefines(const ProgramSourcesHolder& sources) { _memory->copyDefinesFrom(sources); }

    // The held texts and the type stay those of the earlier sources until the files are read.
    void Program::setFromFiles(const qvMemory::StringView& folder)
    {
        _fromFile = true;
        _filesPrepared = false;
        _fromMemory = false;
        qvMemory::String path(folder);
        // The file name is appended directly to the path, so it has to end in a slash: "shaders"
        // becomes "shaders/". The empty test comes first because back() needs a character; an
        // empty folder becomes "/".
        if (path.empty() || path.back() != '/')
            path += '/';
        setResourcePath(path);
    }

    bool Program::prepareMemoryWithFiles()
    {
        qvResources::ResourceManager& files = qvResources::ResourceManager::getInstanceRef();
        const qvMemory::String base = qvMemory::StringView(files.getWorkingPathAbsolute()) + getResourcePath();
        // Starting from a copy keeps the define lists, while the loop overwrites each of its
        // texts. Working on the copy also leaves the held sources untouched until the new set is
        // known to be usable.
        ProgramSourcesHolder read(*_memory);
        for (const StageMembers& stage : STAGES)
        {
            // The buffer lives for one round of the loop only. Its size is passed along with the
            // pointer, so the text needs no terminating zero.
            const qvMemory::Buffer bytes = files.loadFileIntoMemory(base + stage.fileName + _fileExtension, true);
            (read.*
             stage.setText)(qvMemory::StringView(reinterpret_cast<const char*>(bytes.getData()), bytes.getSize()));
        }
        // Files that make no program leave the held sources alone, and the load fails rather than compile
        // what the program held before it was pointed at the folder; the next load reads the files again.
        setFromMemory(read);
        // setFromMemory returns nothing, so its test is repeated here to learn whether it took the
        // sources.
        if (!isUsable(read))
            return false;
        // setFromMemory has just marked the program as memory-based; these flags turn it back into
        // a file-based one whose files are read, so load does not read them again.
        _fromFile = true;
        _filesPrepared = true;
        _fromMemory = false;
        return true;
    }

    // Optional members are written only where they differ from the initial state, and
    // importClassFromTree leaves a setting alone when its member is absent.
    void Program::exportClassToTree(qvExport::Node* node)
    {
        node->addMember("name")->setAsString(getResourceName());
        if (!getResourcePath().empty())
            node->addMember("folder")->setAsString(DeclarationFolder::toStored(getResourcePath()));
        if (_activateCrossCompilerDefines)
            node->addMember("activateCrossCompilerDefines")->setAsBool(true);
        if (_profile != PROFILE_UNKNOWN)
            node->addMember("profile")->setAsString(StructToString::getProgramProfileString(_profile));
        // The largest count is zero only when all lists are empty, and then no "defines" member
        // appears. A member added after this return would be missing for programs without defines.
        if (_memory->getDefineMacroMaxNumber() == 0)
            return;
        qvExport::Node* defines = node->addMember("defines");
        for (const StageMembers& stage : STAGES)
            for (const MacroEntry& macro : (_memory.get()->*stage.defines)())
            {
                qvExport::Node* entry = defines->addElement();
                entry->addMember("name")->setAsString(macro._name);
                entry->addMember("value")->setAsString(macro._value);
                entry->addMember("shaderStage")->setAsString(StructToString::getShaderTypeString(stage.stage));
            }
    }

    // The name is not read here. Members of the wrong type are passed over like absent ones.
    void Program::importClassFromTree(qvExport::Node* node)
    {
        using namespace declaration;
        if (qvExport::Node* member = stringMember(node, "folder"))
            setFromFiles(DeclarationFolder::fromStored(member->getValueAsString()));
        // Only true has an effect: a stored false does not switch off a flag that is already set.
        if (qvExport::Node* member = boolMember(node, "activateCrossCompilerDefines"))
            if (member->getValueAsBool())
                _activateCrossCompilerDefines = true;
        if (qvExport::Node* member = declaration::arrayMember(node, "defines"))
            _importDefines(member);
        if (qvExport::Node* member = stringMember(node, "profile"))
            _profile = StructToString::getStringProgramProfile(member->getValueAsString());
    }

    // A bad entry is skipped by itself and the rest are still imported. Entries keep their array
    // order within each stage.
    void Program::_importDefines(qvExport::Node* defines)
    {
        using namespace declaration;
        for (unsigned int i = 0; i < defines->getArraySize(); ++i)
        {
            qvExport::Node* entry = defines->getArrayElement(i, qvExport::NODE_NATURE_OBJECT);
            if (entry == nullptr)
                continue;
            qvExport::Node* name = stringMember(entry, "name");
            qvExport::Node* value = stringMember(entry, "value");
            qvExport::Node* stageName = stringMember(entry, "shaderStage");
            if (name == nullptr || value == nullptr || stageName == nullptr)
                continue;
            // The name conversion falls back on a stage for names it does not know; such a define would
            // reach a stage its author never meant.
            const SHADER_TYPE stage = StructToString::getStringShaderType(stageName->getValueAsString());
            // Converting the stage back to text exposes the fallback: an unknown name returns as
            // the fallback stage's name, which differs from what was stored.
            if (StructToString::getShaderTypeString(stage) != stageName->getValueAsString())
            {
                logProgram(qvMemory::String("Define '") + name->getValueAsString() + "' of program '" +
                           getResourceName() + "' names no shader stage ('" + stageName->getValueAsString() +
                           "'). It is skipped.");
                continue;
            }
            (_memory.get()->*STAGES[stage].addDefine)(name->getValueAsString(), value->getValueAsString());
        }
    }
}
