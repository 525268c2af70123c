/*
 * Builds the editor's script panel from a JSON template and connects its controls to the tracked
 * scripts and to the engine's script messages. Every panel has its own root name, and a part is
 * looked up as that name plus a suffix at the moment it is needed, so callbacks hold a name
 * instead of component pointers. Button actions either change the UI description directly or ask
 * the engine through a message; the listener methods then bring the list and fields into line. The
 * data pointer of the sources field records which description is on show, which lets edits be kept
 * when the selection moves on.
 */
#include <qvEditor/scripts/ScriptInterface.h>

#include <qvEditor/panels/CreationWindow.h>
#include <qvEditor/panels/DeleteConfirmation.h>
#include <qvEditor/panels/InterfaceCreators.h>
#include <qvEditor/panels/PanelParts.h>
#include <qvEditor/scripts/ScriptMessages.h>

#include <QuenvarResources/ResourceManager.h>
#include <QuenvarWinUi/ContentLoader.h>
#include <QuenvarWinUi/Controls.h>

#include <string>

namespace qvEditor
{
    namespace
    {
        // Every "$basename$" becomes the panel's root name.
        constexpr const char* PANEL_TEMPLATE = R"({
    "element": {"name": "$basename$", "type": "WINDOW", "label": "Scripts"},
    "children": [
        {"name": "$basename$_LIST_GROUP", "type": "GROUP_BOX", "label": "Existing Resources"},
        {"name": "$basename$_LIST", "type": "LIST_BOX"},
        {"name": "$basename$_ADD", "type": "BUTTON", "label": "+"},
        {"name": "$basename$_DEL", "type": "BUTTON", "label": "-"},
        {"name": "$basename$_NAME_GROUP", "type": "GROUP_BOX", "label": "Naming"},
        {"name": "$basename$_NAME_EDIT", "type": "EDIT_BOX", "placeHolder": "Name"},
        {"name": "$basename$_NAME_OK", "type": "BUTTON", "label": "Change"},
        {"name": "$basename$_SAVE_GROUP", "type": "GROUP_BOX", "label": "Saving"},
        {"name": "$basename$_SAVE_BUTTON", "type": "BUTTON", "label": "Save"},
        {"name": "$basename$_LOAD_BUTTON", "type": "BUTTON", "label": "Open..."},
        {"name": "$basename$_EDIT_GROUP", "type": "GROUP_BOX", "label": "Sources"},
        {"name": "$basename$_EDIT_EDIT", "type": "MULTI_LINE_EDIT", "label": ""},
        {"name": "$basename$_SRC_LOG_EDIT", "type": "MULTI_LINE_EDIT", "label": "Nothing to show."},
        {"name": "$basename$_COMPILE", "type": "BUTTON", "label": "Recompile"}
    ],
    "layouts": [
        {"parent": "$basename$", "type": "GRID", "width": 4, "height": 3,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "fixedSizeCols": [{"index": 0, "size": 200}, {"index": 3, "size": 100}, {"index": 2, "size": 100}],
         "fixedSizeRows": [{"index": 0, "size": 65}, {"index": 2, "size": 30}],
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 3, "name": "$basename$_LIST_GROUP"},
            {"x": 1, "y": 0, "width": 2, "height": 1, "name": "$basename$_NAME_GROUP"},
            {"x": 3, "y": 0, "width": 1, "height": 1, "name": "$basename$_SAVE_GROUP"},
            {"x": 1, "y": 1, "width": 3, "height": 1, "name": "$basename$_EDIT_GROUP"},
            {"x": 2, "y": 2, "width": 1, "height": 1, "name": "$basename$_LOAD_BUTTON"},
            {"x": 3, "y": 2, "width": 1, "height": 1, "name": "$basename$_COMPILE"}]},
        {"parent": "$basename$_LIST_GROUP", "type": "GRID", "width": 2, "height": 2,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "fixedSizeRows": [{"index": 1, "size": 30}],
         "components": [
            {"x": 0, "y": 0, "width": 2, "height": 1, "name": "$basename$_LIST"},
            {"x": 0, "y": 1, "width": 1, "height": 1, "name": "$basename$_ADD"},
            {"x": 1, "y": 1, "width": 1, "height": 1, "name": "$basename$_DEL"}]},
        {"parent": "$basename$_NAME_GROUP", "type": "GRID", "width": 2, "height": 1,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "fixedSizeCols": [{"index": 1, "size": 100}],
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_NAME_EDIT"},
            {"x": 1, "y": 0, "width": 1, "height": 1, "name": "$basename$_NAME_OK"}]},
        {"parent": "$basename$_SAVE_GROUP", "type": "GRID", "width": 1, "height": 1,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_SAVE_BUTTON"}]},
        {"parent": "$basename$_EDIT_GROUP", "type": "GRID", "width": 1, "height": 2,
         "internalBorderWidth": 2, "internalBorderHeight": 2,
         "weightRows": [{"index": 1, "weight": 0.2}],
         "components": [
            {"x": 0, "y": 0, "width": 1, "height": 1, "name": "$basename$_EDIT_EDIT"},
            {"x": 0, "y": 1, "width": 1, "height": 1, "name": "$basename$_SRC_LOG_EDIT"}]}
    ]
})";

        // Replaces the placeholder throughout the text. With root "EDITOR_SCRIPT_0",
        // "$basename$_LIST" becomes "EDITOR_SCRIPT_0_LIST", the name that listOf later asks for.
        std::string expand(const char* text, const std::string& rootName)
        {
            static const std::string PLACEHOLDER = "$basename$";
            std::string expanded(text);
            // The search resumes behind the inserted name, not at its start, so inserted text is
            // not scanned again and the loop ends whatever the root name contains. For a match at
            // 10 and the 15-character "EDITOR_SCRIPT_0", it goes on from 25.
            for (size_t at = expanded.find(PLACEHOLDER); at != std::string::npos;
                 at = expanded.find(PLACEHOLDER, at + rootName.size()))
                expanded.replace(at, PLACEHOLDER.size(), rootName);
            return expanded;
        }

        qvWinUi::ListBox* listOf(const qvMemory::StringView& rootName)
        {
            return findPanelPart<qvWinUi::ListBox>(rootName, "_LIST");
        }

        // Null stands both for a panel without its list and for a list without a selection;
        // callers treat the two alike.
        qvWinUi::ListBox::Item* selectionOf(const qvMemory::StringView& rootName)
        {
            qvWinUi::ListBox* list = listOf(rootName);
            return list != nullptr ? list->getCurrentSelection() : nullptr;
        }

        // Compares by label, so the answer depends on what the list holds at that moment: onErased
        // has to ask before the item goes, onRenamed after the label has changed.
        bool isSelected(const qvMemory::StringView& rootName, const qvMemory::StringView& name)
        {
            qvWinUi::ListBox::Item* selection = selectionOf(rootName);
            return selection != nullptr && selection->getLabel() == name;
        }

        // The cast is unchecked, so the name must belong to a file explorer. Callers test the
        // result for null before they open a dialog.
        qvWinUi::FileExplorer* explorer(const char* name)
        {
            return static_cast<qvWinUi::FileExplorer*>(
                qvWinUi::MainSystem::getInstance()->getComponentManager()->get(name));
        }

        // Wraps a panel action as a click callback. The root name is captured as an owned String,
        // because the callback outlives the call that binds it and a view could dangle by then.
        // Events without the pressed flag are ignored.
        qvWinUi::ClickCallback onPress(const qvMemory::String& rootName, void (*action)(const qvMemory::StringView&))
        {
            return [rootName, action](qvWinUi::Component*, const qvWinUi::ClickEventData& click) {
                if (click.pressed)
                    action(rootName);
            };
        }
    }

    // The root component's name is the key to all parts of the panel, so the listener methods need
    // the root to be in place.
    qvMemory::StringView ScriptInterface::rootName() const { return getRoot()->getComponentName(); }

    // The description is attached to the item as a bare pointer, which onUpdated and
    // onListSelection read back. It must therefore stay alive as long as its item is in the list;
    // onErased and onCleared take the items out.
    void ScriptInterface::onAdded(ScriptUiData* description)
    {
        if (qvWinUi::ListBox* list = listOf(rootName()))
            list->insertItem(description->name, description);
    }

    void ScriptInterface::onErased(ScriptUiData* description)
    {
        // Done while the item is still in the list, since isSelected reads the current selection.
        // It also resets the sources field's data pointer, which would otherwise go on naming the
        // erased description.
        if (isSelected(rootName(), description->name))
            ScriptInterfaceCallbacks::showDetails(nullptr, rootName());
        if (qvWinUi::ListBox* list = listOf(rootName()))
            list->deleteItem(description->name);
    }

    // The description already carries the new name here, so the old one has to come as an argument
    // to find the list item.
    void ScriptInterface::onRenamed(const qvMemory::StringView& oldName, ScriptUiData* description)
    {
        if (qvWinUi::ListBox* list = listOf(rootName()))
            list->changeItemLabel(oldName, description->name);
        // Works only after the relabelling above: the selected item now bears the new name. For a
        // rename of "a" to "b", asking earlier would compare label "a" with "b" and leave the old
        // name in the name field.
        if (isSelected(rootName(), description->name))
            ScriptInterfaceCallbacks::showDetails(description, rootName());
    }

    // Refreshes the fields only if the updated script is the selected one, matched by the attached
    // pointer and not by name. The refresh replaces the text in the sources field and empties the
    // result field.
    void ScriptInterface::onUpdated(ScriptUiData* description)
    {
        qvWinUi::ListBox::Item* selection = selectionOf(rootName());
        if (selection != nullptr && selection->getAttachedData() == description)
            ScriptInterfaceCallbacks::showDetails(description, rootName());
    }

    void ScriptInterface::onCleared()
    {
        // The details go too: the sources field must not keep pointing at a description about to be deleted.
        ScriptInterfaceCallbacks::showDetails(nullptr, rootName());
        if (qvWinUi::ListBox* list = listOf(rootName()))
            list->clearItems();
    }

    void ScriptInterface::registerCreator()
    {
        InterfaceCreators::registerCreator(INTERFACE_CONTAINER_TYPE_SCRIPT,
                                           &createTrackedInterface<ScriptInterface, ScriptInterfaceCreator, ScriptKind>);
    }

    // Expands the template under a fresh root name, loads it, then binds the callbacks. Binding
    // comes after loading because it looks the parts up by name, and a part that does not exist
    // yet would be skipped silently.
    qvWinUi::Component* ScriptInterfaceCreator::createInterface()
    {
        // Shared by all panels and never reset, so names do not repeat within a run: the first
        // panel is "EDITOR_SCRIPT_0", the next "EDITOR_SCRIPT_1". A failed load uses up a number
        // too.
        static unsigned int counter = 0;
        const std::string rootName = "EDITOR_SCRIPT_" + std::to_string(counter++);
        const std::string description = expand(PANEL_TEMPLATE, rootName);
        qvWinUi::Component* root =
            qvWinUi::ContentLoader::processInterfaceSources(qvMemory::StringView(description.data(), description.size()));
        if (root == nullptr)
            return nullptr;
        const qvMemory::String name(rootName.c_str());
        if (qvWinUi::ListBox* list = listOf(name))
            list->setData(root);
        ScriptInterfaceCreatorInternals::bindCallbacks(name);
        _createCommonInterface();
        return root;
    }

    void ScriptInterfaceCreator::_createCommonInterface()
    {
        // The creation window stands for the whole shared set. Once it exists, later panels leave
        // here, so the filters below are not added to the same explorer a second time.
        if (CreationWindow<ScriptKind>::get("EDITOR_VALIDATION_") != nullptr)
            return;
        CreationWindow<ScriptKind>::ensureCreated();
        auto* sources = static_cast<qvWinUi::FileExplorer*>(
            qvWinUi::MainSystem::getInstance()->getComponentManager()->createOrRetrieve(
                ScriptInterfaceCallbacks::TEXT_EXPLORER_NAME, qvWinUi::FILE_EXPLORER));
        sources->addFilter("Text files", "txt");
        sources->addFilter("Lua files", "lua");
        sources->setFollowSelfDir(true);
        // The starting directory is set only if a resource manager already exists; this call does
        // not bring one into being.
        if (qvResources::ResourceManager* resources = qvResources::ResourceManager::getInstanceIfExisting())
            sources->setCurrentDir(resources->getWorkingPathAbsolute());
    }

    // Gives the list and the six buttons their actions. Parts that cannot be found are passed
    // over, so a suffix here must match the template's exactly or its button does nothing.
    void ScriptInterfaceCreatorInternals::bindCallbacks(const qvMemory::StringView& rootName)
    {
        // An owned copy for the list's lambda, which runs long after the caller's view may have
        // ended.
        const qvMemory::String root(rootName);
        if (qvWinUi::ListBox* list = listOf(root))
            list->setSelectionCallback([root](qvWinUi::ListBox*) { ScriptInterfaceCallbacks::onListSelection(root); });
        const struct
        {
            const char* suffix;
            void (*action)(const qvMemory::StringView&);
        } buttons[] = {
            {"_ADD", &ScriptInterfaceCallbacks::onAddButton},
            {"_DEL", &ScriptInterfaceCallbacks::onDelButton},
            {"_NAME_OK", &ScriptInterfaceCallbacks::onRenameButton},
            {"_SAVE_BUTTON", &ScriptInterfaceCallbacks::onSaveButton},
            {"_LOAD_BUTTON", &ScriptInterfaceCallbacks::onOpenSourcesButton},
            {"_COMPILE", &ScriptInterfaceCallbacks::onCompileButton},
        };
        // The suffix picks the component and the action goes with it: "_DEL" under
        // "EDITOR_SCRIPT_0" binds onDelButton to "EDITOR_SCRIPT_0_DEL".
        for (const auto& button : buttons)
            if (qvWinUi::Component* component = findPanelPart(root, button.suffix))
                component->setClickCallback(onPress(root, button.action));
    }

    // Saves the text of the script shown so far, then shows the newly selected one. The order
    // matters, because showDetails overwrites both the field's text and its data pointer. With A
    // edited and B clicked, A's description receives the text first, and then B's sources appear.
    void ScriptInterfaceCallbacks::onListSelection(const qvMemory::StringView& rootName)
    {
        qvWinUi::Component* sources = findPanelPart(rootName, "_EDIT_EDIT");
        if (sources == nullptr)
            return;
        // The list's selection has already moved, so the script being left is known only through
        // the field's data. It is null while no script is on show, and then there is nothing to
        // store.
        if (auto* shown = static_cast<ScriptUiData*>(sources->getData()))
            storeEditedSources(shown->name, rootName);
        qvWinUi::ListBox::Item* selection = selectionOf(rootName);
        showDetails(selection != nullptr ? static_cast<ScriptUiData*>(selection->getAttachedData()) : nullptr, rootName);
    }

    void ScriptInterfaceCallbacks::onAddButton(const qvMemory::StringView& rootName)
    {
        if (qvWinUi::Component* add = findPanelPart(rootName, "_ADD"))
            CreationWindow<ScriptKind>::show(add);
    }

    void ScriptInterfaceCallbacks::onDelButton(const qvMemory::StringView& rootName)
    {
        if (qvWinUi::Component* del = findPanelPart(rootName, "_DEL"))
            DeleteConfirmation<ScriptKind>::onDeleteClicked(del, qvMemory::String(rootName) + "_LIST",
                                                            "Deleting Script ", ".\nAre you sure ?");
    }

    // Only asks for the rename. The list and name field change in onRenamed, so a refused name
    // leaves the panel's list as it was. An empty name is dropped without a message.
    void ScriptInterfaceCallbacks::onRenameButton(const qvMemory::StringView& rootName)
    {
        qvWinUi::ListBox::Item* selection = selectionOf(rootName);
        qvWinUi::Component* nameField = findPanelPart(rootName, "_NAME_EDIT");
        if (selection == nullptr || nameField == nullptr)
            return;
        const qvMemory::String newName(nameField->getLabel());
        if (newName.empty())
            return;
        RenameScriptMessage::request(std::make_unique<RenameScriptMessage>(selection->getLabel(), newName));
    }

    // Keeps the edited text in the UI description before the dialog opens, so the edits stay there
    // even if no path is chosen. An empty path ends the action with nothing posted.
    void ScriptInterfaceCallbacks::onSaveButton(const qvMemory::StringView& rootName)
    {
        qvWinUi::ListBox::Item* selection = selectionOf(rootName);
        if (selection == nullptr)
            return;
        const qvMemory::String name(selection->getLabel());
        storeEditedSources(name, rootName);
        qvWinUi::FileExplorer* files = explorer(ScriptKind::EXPLORER_NAME);
        if (files == nullptr)
            return;
        const qvMemory::String path = files->showDialog(true);
        if (path.empty())
            return;
        MessageOrchestrator::getInstance()->postToEngine(
            new SaveScriptDeclMessage(name, withDeclarationExtension(path)));
    }

    // Replaces the selected script's sources in its UI description with the contents of a text
    // file. The engine's script is not touched here; it receives the text when the user compiles.
    void ScriptInterfaceCallbacks::onOpenSourcesButton(const qvMemory::StringView& rootName)
    {
        qvWinUi::ListBox::Item* selection = selectionOf(rootName);
        qvWinUi::FileExplorer* files = explorer(TEXT_EXPLORER_NAME);
        if (selection == nullptr || files == nullptr)
            return;
        const qvMemory::String path = files->showDialog(false);
        if (path.empty())
            return;
        const qvMemory::Buffer content = qvResources::ResourceManager::getInstance()->loadFileIntoMemory(path, false);
        ScriptUiData* description = ScriptUiDataTracker::getInstance()->find(selection->getLabel());
        // An empty file, or a script that is no longer tracked, leaves the description and the
        // fields unchanged.
        if (content.getSize() == 0 || description == nullptr)
            return;
        description->sources = qvMemory::StringView(reinterpret_cast<const char*>(content.getData()), content.getSize());
        showDetails(description, rootName);
    }

    // Sends the text as it stands in the field, including edits not yet stored in the description;
    // that is brought up to date by the reply once compilation succeeds. The root name travels
    // along so that the reply can find this panel's result field.
    void ScriptInterfaceCallbacks::onCompileButton(const qvMemory::StringView& rootName)
    {
        qvWinUi::ListBox::Item* selection = selectionOf(rootName);
        auto* sources = findPanelPart<qvWinUi::MultiLineEdit>(rootName, "_EDIT_EDIT");
        if (selection == nullptr || sources == nullptr)
            return;
        CompileScriptMessage::request(
            std::make_unique<CompileScriptMessage>(selection->getLabel(), sources->getText(), rootName, false));
    }

    // Does nothing unless all three fields are found, so the name, the sources and the data
    // pointer change together.
    void ScriptInterfaceCallbacks::showDetails(ScriptUiData* description, const qvMemory::StringView& rootName)
    {
        qvWinUi::Component* result = findPanelPart(rootName, "_SRC_LOG_EDIT");
        qvWinUi::Component* name = findPanelPart(rootName, "_NAME_EDIT");
        qvWinUi::Component* sources = findPanelPart(rootName, "_EDIT_EDIT");
        if (result == nullptr || name == nullptr || sources == nullptr)
            return;
        result->setLabel("");
        name->setLabel(description != nullptr ? qvMemory::StringView(description->name) : qvMemory::StringView(""));
        sources->setLabel(description != nullptr ? qvMemory::StringView(description->sources) : qvMemory::StringView(""));
        // Marks whose text the field now holds. onListSelection relies on it to store edits under
        // the right script, and null makes it store nothing.
        sources->setData(description);
    }

    // Looks the script up in the tracker by name and changes only its description; listeners are
    // not notified.
    void ScriptInterfaceCallbacks::storeEditedSources(const qvMemory::StringView& name, const qvMemory::StringView& rootName)
    {
        ScriptUiData* description = ScriptUiDataTracker::getInstance()->find(name);
        auto* sources = findPanelPart<qvWinUi::MultiLineEdit>(rootName, "_EDIT_EDIT");
        if (description != nullptr && sources != nullptr)
            description->sources = sources->getText();
    }

    // Only the first occurrence is examined. "a.qvsc" is found at 1, and 1 + 5 equals its length
    // 6, so it is returned as is. "a.qvsc.bak" is also found at 1, but 6 is not 10, so it becomes
    // "a.qvsc.bak.qvsc".
    qvMemory::String ScriptInterfaceCallbacks::withDeclarationExtension(const qvMemory::StringView& path)
    {
        const std::string text(path.getData(), path.getSize());
        const std::string extension(DECLARATION_EXTENSION);
        const size_t at = text.find(extension);
        if (at != std::string::npos && at + extension.size() == text.size())
            return qvMemory::String(path);
        return qvMemory::String(path) + DECLARATION_EXTENSION;
    }
}
