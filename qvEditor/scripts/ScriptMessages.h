#pragma once

#include <qvEditor/core/RequestReplyMessage.h>

#include <QuenvarMemory/String.h>

#include <memory>

namespace qvScripts
{
    class Script;
}

namespace qvEditor
{
    // The rendering-script chooser's entry that names no script.
    constexpr const char* NO_RENDERING_SCRIPT = "-";

    // Recompiles a named script with the panel's sources; the panel's result field shows the outcome. The
    // engine script keeps the new sources whether they compile or not.
    class CompileScriptMessage : public RequestReplyMessage<CompileScriptMessage>
    {
    public:
        // `text`: the sources in the request and a success reply, the failure text in a failure reply.
        CompileScriptMessage(const qvMemory::StringView& name, const qvMemory::StringView& text,
                             const qvMemory::StringView& rootName, bool failed);

        std::unique_ptr<CompileScriptMessage> answer();
        void onReply();

    private:
        qvMemory::String m_name;
        qvMemory::String m_text;
        qvMemory::String m_rootName;
        bool m_failed;
    };

    // Writes a script's declaration (name, type, sources) to a file; reports on the log only.
    class SaveScriptDeclMessage : public Message
    {
    public:
        // The path is absolute; the file is written relative to the working folder.
        SaveScriptDeclMessage(const qvMemory::StringView& name, const qvMemory::StringView& path)
            : m_name(name), m_path(path)
        {
        }

        void executeForEngine() override;

    private:
        qvMemory::String m_name;
        qvMemory::String m_path;
    };

    // Runs one compiled command once in the engine's script environment. It owns its script: a command
    // typed while the graphics thread still has the previous one queued does not change that one.
    class ScriptSubmitMessage : public Message
    {
    public:
        explicit ScriptSubmitMessage(std::unique_ptr<qvScripts::Script> script);
        ~ScriptSubmitMessage() override;

        void executeForEngine() override;

        const qvScripts::Script* getScript() const { return m_script.get(); }

    private:
        std::unique_ptr<qvScripts::Script> m_script;
    };

    // Makes the named script the one the graphics thread runs every turn; a name no script has (the entry
    // "-") clears it. The reply shows the name in "RENDERING_SCRIPT_LABEL".
    class SetRenderingScriptMessage : public RequestReplyMessage<SetRenderingScriptMessage>
    {
    public:
        explicit SetRenderingScriptMessage(const qvMemory::StringView& name) : m_name(name) {}

        std::unique_ptr<SetRenderingScriptMessage> answer();
        void onReply();

    private:
        qvMemory::String m_name;
    };

    // The script chooser's choice while it picks the rendering script.
    void onRenderingScriptSelected(const qvMemory::StringView& name);
}
