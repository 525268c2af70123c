#pragma once

#include <qvEditor/panels/UiDataTracker.h>
#include <qvEditor/panels/UiListener.h>
#include <qvEditor/resourcePanels/KindMessages.h>

#include <QuenvarMemory/String.h>

#include <array>
#include <memory>
#include <vector>

namespace qvScripts
{
    class Script;
}

namespace qvEditor
{
    // The UI thread's description of one engine script.
    struct ScriptUiData
    {
        // Carried along for the engine side; never used on the UI thread.
        qvScripts::Script* script = nullptr;
        qvMemory::String name;
        // As last compiled, loaded or edited.
        qvMemory::String sources;

        // Graphics thread.
        static std::unique_ptr<ScriptUiData> fillFromEngine(qvScripts::Script* script);
    };

    // Scripts as a tracked resource kind: their tracker, listener, panel messages and creation window.
    struct ScriptKind
    {
        using Description = ScriptUiData;
        static constexpr std::array<const char*, 1> CHOOSERS{"SCRIPT_POP_UP_LISTLISTBOX"};
        static constexpr const char* LABEL = "Script";
        static constexpr const char* CREATION_SUFFIX = "SCRIPT_CREATION";
        static constexpr const char* CREATION_TITLE = "Script Creation";
        static constexpr const char* EXPLORER_NAME = "EDITOR_SCRIPTS_EXPLO";
        static constexpr const char* FILTER_LABEL = "Scripts Declaration Files";
        static constexpr const char* FILTER_EXTENSIONS = "qvsc";
        static constexpr bool EXPLORER_IN_CREATION_WINDOW = false;
        using CreateMessage = CreateKindMessage<ScriptKind>;
        using LoadMessage = LoadKindDeclMessage<ScriptKind>;
        using EraseMessage = EraseKindMessage<ScriptKind>;

        // Scripts have no manager the messages could use: the engine side of each request is here.
        // Graphics thread; failures are posted as log lines.
        static std::unique_ptr<ScriptUiData> createOnEngine(const qvMemory::StringView& name);
        // Every script the declaration file (an absolute path) declares, compiled.
        static std::vector<std::unique_ptr<ScriptUiData>> loadOnEngine(const qvMemory::StringView& path);
        static bool eraseOnEngine(const qvMemory::StringView& name);
        static bool renameOnEngine(const qvMemory::StringView& oldName, const qvMemory::StringView& newName);
    };

    using ScriptUiDataTracker = UiDataTracker<ScriptKind>;
    using ScriptUiListener = UiListener<ScriptKind>;
    using CreateScriptMessage = CreateKindMessage<ScriptKind>;
    using LoadScriptDeclMessage = LoadKindDeclMessage<ScriptKind>;
    using EraseScriptMessage = EraseKindMessage<ScriptKind>;
    using RenameScriptMessage = RenameKindMessage<ScriptKind>;
}
