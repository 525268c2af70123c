/*
 * Carries out the panel's requests on renderer programs and brings the results back to the
 * descriptions. In each message answer() does the engine's part and onReply() the panel's; they
 * share no data except what the reply message carries. Programs and descriptions are looked up by
 * name again on each side, because either may have gone while the message was under way. An
 * answer() that returns null produces no reply, so the description stays as it was.
 */
#include <qvEditor/shaderPrograms/ShaderProgramMessages.h>

#include <qvEditor/core/LogMessage.h>
#include <qvEditor/log/EditorLogger.h>
#include <qvEditor/panels/PanelParts.h>
#include <qvEditor/shaderPrograms/ShaderProgramSourceFolder.h>
#include <qvEditor/shaderPrograms/ShaderProgramTypes.h>

#include <QuenvarGraphics/declarations/ContentLoader.h>
#include <QuenvarGraphics/resources/StructToString.h>
#include <QuenvarResources/ResourceManager.h>
#include <QuenvarWinUi/Controls.h>

namespace qvEditor
{
    namespace
    {
        // Null when no program has the name; callers must check before use.
        qvGraphics::Program* findProgram(const qvMemory::StringView& name)
        {
            return ShaderProgramKind::manager()->get(name);
        }

        ShaderProgramUiDataTracker* tracker() { return ShaderProgramUiDataTracker::getInstance(); }
    }

    // Replaces the program's texts with the defaults of the new type, reloads it, and sends back a
    // fresh description. The result of load() is not consulted, so the reply goes out whether or
    // not the defaults compiled.
    std::unique_ptr<ChangeShaderProgramTypeMessage> ChangeShaderProgramTypeMessage::answer()
    {
        qvGraphics::Program* program = findProgram(m_name);
        if (program == nullptr)
            return nullptr;
        // A number outside the table gives no texts, which the program refuses with its own line.
        program->setFromMemory(defaultProgramSources(m_type));
        program->load();
        return std::make_unique<ChangeShaderProgramTypeMessage>(KindMessageSupport::describe<ShaderProgramKind>(program));
    }

    void ChangeShaderProgramTypeMessage::onReply()
    {
        // The assignment below overwrites type, texts and defines but keeps the stored
        // exportSourcesOnSave.
        ShaderProgramUiData* stored = m_data != nullptr ? tracker()->find(m_data->name) : nullptr;
        if (stored == nullptr)
            return;
        *stored = *m_data;
        tracker()->notifyUpdated(stored->name);
        KindMessageSupport::log(qvMemory::String("Shader program type changed : ") + stored->name + ".");
    }

    // Builds the reply, which carries the outcome and no description.
    CompileShaderProgramSourcesMessage::CompileShaderProgramSourcesMessage(const qvMemory::StringView& name,
                                                                           const qvMemory::StringView& panelBaseName,
                                                                           bool succeeded,
                                                                           const qvMemory::StringView& errorText,
                                                                           qvGraphics::SHADER_TYPE stage)
        : m_name(name), m_panelBaseName(panelBaseName), m_errorText(errorText), m_stage(stage), m_succeeded(succeeded)
    {
    }

    // Compiles the panel's copy of the texts and hands them to the program only if that succeeds.
    // On failure the error text and its stage go back instead, and setFromMemory is not called
    // with the broken sources.
    std::unique_ptr<CompileShaderProgramSourcesMessage> CompileShaderProgramSourcesMessage::answer()
    {
        qvGraphics::Program* program = findProgram(m_name);
        if (program == nullptr || m_data == nullptr)
            return nullptr;
        const qvGraphics::ProgramSourcesHolder sources = m_data->toSources();
        // The texts and defines now live in the holder, so the description is no longer needed.
        m_data.reset();
        const bool succeeded = program->compileSources(sources);
        if (succeeded)
            program->setFromMemory(sources);
        // Must be read after compileSources, whose stage and message it reports.
        const qvGraphics::ProgramCompilationResult& result = program->getLastCompilationResult();
        return std::unique_ptr<CompileShaderProgramSourcesMessage>(new CompileShaderProgramSourcesMessage(
            m_name, m_panelBaseName, succeeded, succeeded ? qvMemory::StringView("") : result.getErrorMessage(),
            result.getStage()));
    }

    // The outcome is the panel's, not the editor log's.
    void CompileShaderProgramSourcesMessage::onReply()
    {
        // The record and the log are handled separately: the panel still shows the outcome when
        // the record is gone. A failure does not clear a flag set by an earlier successful
        // compile.
        ShaderProgramUiData* record = tracker()->find(m_name);
        if (record != nullptr && m_succeeded)
            record->exportSourcesOnSave = true;
        auto* log = findPanelPart<qvWinUi::MultiLineEdit>(m_panelBaseName, "_LOG_EDIT");
        if (log == nullptr)
            return;
        if (m_succeeded)
            log->setLabel("Compilation went fine.");
        else
            log->setLabel(qvMemory::String("Shader compilation error at stage ") +
                          qvGraphics::StructToString::getShaderTypeString(m_stage) + " : \n" + m_errorText);
    }

    // Only reads the file; the program itself is not touched, so the new text takes effect when it
    // is compiled from the panel.
    std::unique_ptr<LoadShaderProgramSourcesMessage> LoadShaderProgramSourcesMessage::answer()
    {
        const qvMemory::Buffer bytes = qvResources::ResourceManager::getInstance()->loadFileIntoMemory(m_path, false);
        // An empty file is treated like one that could not be read, so it does not wipe the
        // stage's text.
        if (bytes.getSize() == 0)
        {
            postLogLine(qvMemory::String("Error while loading hlsl file : ") + m_path);
            return nullptr;
        }
        // The size is passed explicitly because file bytes carry no terminating zero.
        return std::make_unique<LoadShaderProgramSourcesMessage>(
            m_name, m_path, m_stage,
            qvMemory::StringView(reinterpret_cast<const char*>(bytes.getData()), bytes.getSize()));
    }

    void LoadShaderProgramSourcesMessage::onReply()
    {
        ShaderProgramUiData* record = tracker()->find(m_name);
        if (record == nullptr)
            return;
        // A request made without an active tab arrives with -1 and stores nothing, though the
        // update is still announced.
        if (m_stage >= 0 && m_stage < int(SHADER_PROGRAM_STAGE_COUNT))
            record->sources[m_stage] = m_text;
        tracker()->notifyUpdated(m_name);
    }

    // A failure leaves the description's flag set, so the next save writes the stage files again.
    std::unique_ptr<SaveShaderProgramDeclMessage> SaveShaderProgramDeclMessage::answer()
    {
        // Checked before anything is written, because the name becomes part of the folder path
        // below.
        if (!isShaderProgramFolderName(m_name))
        {
            postLogLine(qvMemory::String("Could not save shader program '") + m_name +
                        "': its name cannot name its source folder.");
            return nullptr;
        }
        qvGraphics::Program* program = findProgram(m_name);
        if (program == nullptr)
            return nullptr;
        const qvMemory::String declaration = KindMessageSupport::workingRelative(m_path);
        const qvMemory::String folder = shaderProgramSourceFolder(declaration, m_name);
        // Texts held only in memory would be lost to a folder without files: they are written whatever the
        // flag says.
        // It becomes file-based only once every stage file is there: a failed write leaves it held in
        // memory, so that the next save writes the files again.
        const bool heldInMemory = !program->isFromFile();
        // A file-based program with the flag unset skips the export, and only its declaration is
        // written.
        if ((m_exportSourcesOnSave || heldInMemory) && !exportShaderProgramStages(*program->getMemory(), folder))
        {
            postLogLine("Error.");
            return nullptr;
        }
        if (heldInMemory)
            program->setFromFiles(folder);
        // The declaration comes last, so that a program just switched to its folder is saved in
        // its file-based form.
        if (!qvGraphics::ContentLoader::saveObjectDeclaration(program, declaration))
        {
            postLogLine("Error.");
            return nullptr;
        }
        return std::make_unique<SaveShaderProgramDeclMessage>(m_name, m_path, m_exportSourcesOnSave);
    }

    // Reached only after both the stage files, where needed, and the declaration were written, so
    // the next save need not export again unless a new compile sets the flag.
    void SaveShaderProgramDeclMessage::onReply()
    {
        if (ShaderProgramUiData* record = tracker()->find(m_name))
            record->exportSourcesOnSave = false;
        KindMessageSupport::log("Done.");
    }
}
