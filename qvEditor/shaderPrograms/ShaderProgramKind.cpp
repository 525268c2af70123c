/*
 * Copies a shader program between its renderer object and the panel's description, and prepares
 * newly created programs. fillFromEngine and toSources are the two directions; both walk the stage
 * table, whose rows hold the member pointers for each stage's text and defines, so neither names a
 * stage.
 */
#include <qvEditor/shaderPrograms/ShaderProgramKind.h>

#include <qvEditor/shaderPrograms/ShaderProgramTypes.h>

#include <QuenvarGraphics/declarations/ContentLoader.h>

namespace qvEditor
{
    // A new field must be added here by hand, while the defaulted copy constructor picks it up and
    // also copies the flag left out here.
    ShaderProgramUiData& ShaderProgramUiData::operator=(const ShaderProgramUiData& other)
    {
        type = other.type;
        name = other.name;
        sources = other.sources;
        defines = other.defines;
        return *this;
    }

    void ShaderProgramUiData::fillFromEngine(qvGraphics::Program* program)
    {
        // A renderer type with no editor number yields 0, and the previous type is kept.
        if (const int editorType = editorProgramType(program->getType()))
            type = editorType;
        name = program->getResourceName();
        const qvGraphics::ProgramSourcesHolder& held = *program->getMemory();
        for (unsigned int stage = 0; stage < SHADER_PROGRAM_STAGE_COUNT; ++stage)
        {
            const ShaderProgramStageRow& row = SHADER_PROGRAM_STAGES[stage];
            sources[stage] = (held.*row.text)();
            // The description may already hold defines from an earlier fill.
            defines[stage].clear();
            for (const qvGraphics::MacroEntry& macro : (held.*row.defines)())
                defines[stage].emplace_back(macro._name, macro._value);
        }
    }

    qvGraphics::ProgramSourcesHolder ShaderProgramUiData::toSources() const
    {
        qvGraphics::ProgramSourcesHolder held;
        for (unsigned int stage = 0; stage < SHADER_PROGRAM_STAGE_COUNT; ++stage)
            (held.*SHADER_PROGRAM_STAGES[stage].setText)(sources[stage]);
        // Defines are added in list order, duplicates included.
        for (unsigned int stage = 0; stage < SHADER_PROGRAM_STAGE_COUNT; ++stage)
            for (const Define& define : defines[stage])
                (held.*SHADER_PROGRAM_STAGES[stage].addDefine)(define.first, define.second);
        return held;
    }

    qvGraphics::ProgramManager* ShaderProgramKind::manager() { return qvGraphics::ProgramManager::getInstance(); }

    qvGraphics::ContentLoadResult<qvGraphics::Program> ShaderProgramKind::loadDeclaration(const qvMemory::StringView& path)
    {
        return qvGraphics::ContentLoader::loadShaderProgramDeclaration(path, true);
    }

    // Whether the defaults compile is the panel's compile button's business: the program exists either way.
    void ShaderProgramKind::prepareCreated(qvGraphics::Program* program)
    {
        program->setFromMemory(defaultProgramSources(1));
        // This must precede load(), which compiles the default texts written in the portable
        // dialect.
        program->setActivateCrossCompilerDefines(true);
        program->load();
    }
}
