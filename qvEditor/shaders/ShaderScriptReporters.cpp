/*
 * Fills the script reporters' callbacks so that shaders created, renamed or erased by a script
 * reach the UI as the panels' own messages, posted straight to the UI queue because the renderer
 * already has the change.
 */
#include <qvEditor/shaders/ShaderScriptReporters.h>

#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/shaders/ShaderKind.h>
#include <qvEditor/scripts/EditorScriptFunctions.h>

namespace qvEditor
{
    namespace
    {
        void postShaderReport(Message* message) { MessageOrchestrator::getInstance()->postToUi(message); }
    }

    void installShaderScriptReporters()
    {
        EditorScriptReporters& reporters = EditorScriptReporters::get();
        reporters.shaderCreated = [](const qvMemory::StringView& name) {
            // The description is built here, before posting, so the UI receives a copy; an unknown
            // name posts nothing.
            if (qvGraphics::Shader* shader = ShaderKind::manager()->get(name))
                postShaderReport(new CreateShaderScriptMessage(KindMessageSupport::describe<ShaderKind>(shader)));
        };
        reporters.shaderRenamed = [](const qvMemory::StringView& oldName, const qvMemory::StringView& newName) {
            postShaderReport(new RenameShaderMessage(oldName, newName));
        };
        reporters.shaderErased = [](const qvMemory::StringView& name) { postShaderReport(new EraseShaderMessage(name)); };
    }
}
