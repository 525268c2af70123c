#pragma once

#include <qvEditor/core/RequestReplyMessage.h>
#include <qvEditor/shaderPrograms/ShaderProgramKind.h>

#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarMemory/String.h>

#include <memory>

namespace qvEditor
{
    // The program's requests beyond the common ones. Each is one class for both directions: the request
    // is done on the graphics thread, which answers with a new instance (or a log line) run on the UI
    // thread. A program or description erased while a request travelled makes the request do nothing.

    // Gives the program the default texts of the editor type (1 to 4), without defines, and compiles it.
    class ChangeShaderProgramTypeMessage : public RequestReplyMessage<ChangeShaderProgramTypeMessage>
    {
    public:
        ChangeShaderProgramTypeMessage(const qvMemory::StringView& name, int type) : m_name(name), m_type(type) {}
        explicit ChangeShaderProgramTypeMessage(std::unique_ptr<ShaderProgramUiData> data) : m_data(std::move(data)) {}

        std::unique_ptr<ChangeShaderProgramTypeMessage> answer();
        // The panels are told: a panel's working copy would otherwise overwrite the new texts later.
        void onReply();

        const ShaderProgramUiData* getData() const { return m_data.get(); }

    private:
        std::unique_ptr<ShaderProgramUiData> m_data;
        qvMemory::String m_name;
        int m_type = 0;
    };

    // Compiles a copy of the description's texts and defines; the program takes them only when every
    // stage compiled. The outcome goes to the log edit of the panel that asked.
    class CompileShaderProgramSourcesMessage : public RequestReplyMessage<CompileShaderProgramSourcesMessage>
    {
    public:
        CompileShaderProgramSourcesMessage(const qvMemory::StringView& name, const qvMemory::StringView& panelBaseName,
                                           std::unique_ptr<ShaderProgramUiData> data)
            : m_name(name), m_panelBaseName(panelBaseName), m_data(std::move(data))
        {
        }

        std::unique_ptr<CompileShaderProgramSourcesMessage> answer();
        void onReply();

        bool getSucceeded() const { return m_succeeded; }
        qvMemory::StringView getErrorText() const { return m_errorText; }
        qvGraphics::SHADER_TYPE getStage() const { return m_stage; }

    private:
        CompileShaderProgramSourcesMessage(const qvMemory::StringView& name, const qvMemory::StringView& panelBaseName,
                                           bool succeeded, const qvMemory::StringView& errorText,
                                           qvGraphics::SHADER_TYPE stage);

        qvMemory::String m_name;
        qvMemory::String m_panelBaseName;
        qvMemory::String m_errorText;
        qvGraphics::SHADER_TYPE m_stage = qvGraphics::VERTEX_SHADER;
        std::unique_ptr<ShaderProgramUiData> m_data;
        // Carried beside the text: a failure whose compiler said nothing is still a failure.
        bool m_succeeded = false;
    };

    // One stage's text read from a file, byte for byte, into the description; the program gets it with
    // the next compilation.
    class LoadShaderProgramSourcesMessage : public RequestReplyMessage<LoadShaderProgramSourcesMessage>
    {
    public:
        LoadShaderProgramSourcesMessage(const qvMemory::StringView& name, const qvMemory::StringView& path, int stage,
                                        const qvMemory::StringView& text)
            : m_name(name), m_path(path), m_stage(stage), m_text(text)
        {
        }

        std::unique_ptr<LoadShaderProgramSourcesMessage> answer();
        void onReply();

        qvMemory::StringView getText() const { return m_text; }

    private:
        qvMemory::String m_name;
        qvMemory::String m_path;
        int m_stage = 0;
        qvMemory::String m_text;
    };

    // Writes the program's declaration at the path, the program made file-based with its source folder
    // beside the declaration, and (when asked, or when the program held its texts in memory only) the
    // stage files into that folder.
    class SaveShaderProgramDeclMessage : public RequestReplyMessage<SaveShaderProgramDeclMessage>
    {
    public:
        SaveShaderProgramDeclMessage(const qvMemory::StringView& name, const qvMemory::StringView& path,
                                     bool exportSourcesOnSave)
            : m_name(name), m_path(path), m_exportSourcesOnSave(exportSourcesOnSave)
        {
        }

        std::unique_ptr<SaveShaderProgramDeclMessage> answer();
        void onReply();

        qvMemory::StringView getPath() const { return m_path; }
        bool getExportSourcesOnSave() const { return m_exportSourcesOnSave; }

    private:
        qvMemory::String m_name;
        qvMemory::String m_path;
        bool m_exportSourcesOnSave = false;
    };
}
