#pragma once

#include <qvEditor/panels/TrackedInterface.h>
#include <qvEditor/scripts/ScriptKind.h>

#include <QuenvarMemory/String.h>

namespace qvEditor
{
    // The script panel: the tracked scripts, and the name, sources and compile result of the selected one.
    class ScriptInterface : public TrackedInterface<ScriptKind>
    {
    public:
        qvMemory::StringView getTitle() override { return "Scripts"; }

        void onAdded(ScriptUiData* description) override;
        void onErased(ScriptUiData* description) override;
        void onRenamed(const qvMemory::StringView& oldName, ScriptUiData* description) override;
        void onUpdated(ScriptUiData* description) override;
        void onCleared() override;

        // Makes the script panel the containers' SCRIPT kind.
        static void registerCreator();

    private:
        qvMemory::StringView rootName() const;
    };

    // The panel's component tree: root "EDITOR_SCRIPT_" + a process-wide counter, from the panel template.
    class ScriptInterfaceCreator
    {
    public:
        // Null when the template does not load.
        static qvWinUi::Component* createInterface();
        // The creation window and the two file explorers, shared by every script panel.
        static void _createCommonInterface();
    };

    class ScriptInterfaceCreatorInternals
    {
    public:
        static void bindCallbacks(const qvMemory::StringView& rootName);
    };

    // What the panel's components do, found through the root's name.
    class ScriptInterfaceCallbacks
    {
    public:
        static constexpr const char* DECLARATION_EXTENSION = ".qvsc";
        static constexpr const char* TEXT_EXPLORER_NAME = "EDITOR_SCRIPTS_TXT_EXPLO";

        static void onListSelection(const qvMemory::StringView& rootName);
        static void onAddButton(const qvMemory::StringView& rootName);
        static void onDelButton(const qvMemory::StringView& rootName);
        static void onRenameButton(const qvMemory::StringView& rootName);
        static void onSaveButton(const qvMemory::StringView& rootName);
        static void onOpenSourcesButton(const qvMemory::StringView& rootName);
        static void onCompileButton(const qvMemory::StringView& rootName);

        // Empties the result field; shows the description's name and sources, or empties both.
        static void showDetails(ScriptUiData* description, const qvMemory::StringView& rootName);
        // The sources field's text becomes the tracked script's sources; an untracked name changes nothing.
        static void storeEditedSources(const qvMemory::StringView& name, const qvMemory::StringView& rootName);
        // ".qvsc" appended unless the path's first ".qvsc" ends it.
        static qvMemory::String withDeclarationExtension(const qvMemory::StringView& path);
    };
}
