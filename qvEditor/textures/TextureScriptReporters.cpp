/*
 * Connects the texture events of editor scripts to the UI queue by filling the callbacks of
 * EditorScriptReporters. Creation and irradiance send a full description taken on the calling
 * thread, while renames and erasures send names only.
 */
#include <qvEditor/textures/TextureScriptReporters.h>

#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/textures/TextureEngineDataTracker.h>
#include <qvEditor/textures/TextureKind.h>
#include <qvEditor/scripts/EditorScriptFunctions.h>

namespace qvEditor
{
    namespace
    {
        void postTextureReport(Message* message) { MessageOrchestrator::getInstance()->postToUi(message); }
    }

    void installTextureScriptReporters()
    {
        EditorScriptReporters& reporters = EditorScriptReporters::get();
        reporters.textureCreated = [](const qvMemory::StringView& name) {
            // The script gives only a name; if the manager no longer finds it, nothing is
            // reported.
            if (qvGraphics::Texture* texture = qvGraphics::TextureManager::getInstance()->get(name))
                postTextureReport(new CreateTextureScriptMessage(TextureMessageSupport::describe(texture)));
        };
        reporters.textureRenamed = [](const qvMemory::StringView& oldName, const qvMemory::StringView& newName) {
            postTextureReport(new RenameTextureMessage(oldName, newName));
        };
        // The texture is gone, and with it the key of its engine entry: the create request of a texture at
        // the same address resets that entry.
        reporters.textureErased = [](const qvMemory::StringView& name) { postTextureReport(new EraseTextureMessage(name)); };
        // The tracker is told of the new content before the description is taken and posted. The
        // destination must not be null, as describe receives it unchecked here.
        reporters.irradianceComputed = [](qvGraphics::Texture* destination) {
            TextureEngineDataTracker::getInstance()->notifyUpdated(destination);
            postTextureReport(new UpdateTextureMessage(TextureMessageSupport::describe(destination)));
        };
    }
}
