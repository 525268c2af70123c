#pragma once

#include <QuenvarMemory/StringView.h>

#include <functional>

namespace qvGraphics
{
    class Texture;
}

namespace qvEditor
{
    // What the editor's versions of the engine's shader and texture script functions tell the panels after
    // the engine did the work. The shader and texture panels fill them with their postings at start-up; an
    // empty one reports nothing. They run on the thread that runs the script (the graphics thread).
    struct EditorScriptReporters
    {
        using Named = std::function<void(const qvMemory::StringView& name)>;
        using Renamed = std::function<void(const qvMemory::StringView& oldName, const qvMemory::StringView& newName)>;
        using TextureChanged = std::function<void(qvGraphics::Texture* texture)>;

        // Only when the object exists after the call.
        Named shaderCreated;
        Renamed shaderRenamed;
        Named shaderErased;
        Named textureCreated;
        Renamed textureRenamed;
        Named textureErased;
        // With the destination texture, when there is one.
        TextureChanged irradianceComputed;

        static EditorScriptReporters& get();
    };

    // Binds the editor's versions to the seven functions of the engine's main script environment. Once, at
    // start-up, before the graphics thread starts. False, changing nothing more, when a function is missing.
    bool installEditorScriptFunctions();
}
