/*
 * Turns clicks on the shader panel's program and binding buttons into requests posted to the
 * engine; the description on show is not edited here. Each handler looks the selected records up
 * afresh by the panel's root name and posts nothing when one it needs is missing. When a choice is
 * needed, a popup opens with a callback, which looks the selections up again before posting. The
 * texture, sampler and UAV tabs share these handlers and differ only by the names and function
 * pointers in their ShaderBindingTab row.
 */
#include <qvEditor/shaders/ShaderInterface.h>

#include <qvEditor/panels/PopupList.h>
#include <qvEditor/resourcePanels/NumberText.h>
#include <qvEditor/resourcePanels/PanelControls.h>
#include <qvEditor/shaders/ShaderSettingMessages.h>

#include <string>

namespace qvEditor
{
    namespace
    {
        void postShaderRequest(Message* request) { MessageOrchestrator::getInstance()->postToEngine(request); }

        std::string shaderListOf(const ShaderBindingTab& tab) { return std::string(tab.prefix) + "_LIST"; }

        ShaderBindingUiData* selectedShaderBinding(const ShaderBindingTab& tab, const qvMemory::StringView& rootName)
        {
            // The cast inside selectedRecord is unchecked. It holds because the refresh attaches
            // ShaderBindingUiData addresses to the items of these lists.
            return ShaderInterfaceCallbacks::selectedRecord<ShaderBindingUiData>(rootName, shaderListOf(tab).c_str());
        }

        // The program choice is the one the user can make look wrong, so it says why nothing happened.
        void applyChosenShaderProgram(const qvMemory::String& rootName, const qvMemory::StringView& chosen)
        {
            if (chosen.empty())
            {
                EditorLogger::getInstance()->log("Unexpected behavior : selected Program invalid. Aborting.", "Editor");
                return;
            }
            // Read when the choice is made, so the program goes to the shader selected by then,
            // not to the one selected when the popup opened.
            ShaderUiData* shader = ShaderInterfaceCallbacks::selectedShader(rootName);
            if (shader == nullptr)
            {
                EditorLogger::getInstance()->log("Unexpected behavior : selected Shader receiving Program invalid. Aborting.",
                                                 "Editor");
                return;
            }
            postShaderRequest(new ChangeShaderProgramMessage(shader->name, chosen));
        }
    }

    ShaderUiData* ShaderInterfaceCallbacks::selectedShader(const qvMemory::StringView& rootName)
    {
        return selectedRecord<ShaderUiData>(rootName, "_LIST");
    }

    bool ShaderInterfaceCallbacks::openShaderChooser(const char* chooser,
                                                     std::function<void(const qvMemory::StringView&)> onChosen)
    {
        qvWinUi::Component* window = findPanelPart("", chooser);
        // The window's data is cast unchecked, so the chooser name has to be that of a popup list
        // window.
        auto* manipulator = window != nullptr ? static_cast<PopupListManipulator*>(window->getData()) : nullptr;
        if (manipulator == nullptr || manipulator->window == nullptr)
            return false;
        // Whatever an earlier opener left is dropped: the last opener acts.
        manipulator->onChoice = std::move(onChosen);
        // Shown only once the callback is in place, so a choice made in the popup reaches the new
        // action.
        PopupListCreator::showNear(manipulator);
        return true;
    }

    void ShaderInterfaceCallbacks::onChangeShaderProgramButton(const qvMemory::StringView& rootName)
    {
        if (selectedShader(rootName) == nullptr)
            return;
        // The callback runs after this handler has returned, so it owns a copy of the root name;
        // the view's text may be gone by then.
        openShaderChooser("SHADER_PROGRAM_POP_UP_LIST",
                          [root = qvMemory::String(rootName)](const qvMemory::StringView& chosen) {
                              applyChosenShaderProgram(root, chosen);
                          });
    }

    void ShaderInterfaceCallbacks::onAddBindingButton(const ShaderBindingTab& tab, const qvMemory::StringView& rootName)
    {
        ShaderUiData* shader = selectedShader(rootName);
        if (shader == nullptr)
            return;
        if (tab.add != nullptr)
        {
            postShaderRequest(tab.add(shader->name));
            return;
        }
        // The row is captured by reference and used later, so it must outlive the popup. The
        // static SHADER_BINDING_TABS rows do; a row built on the stack would not.
        openShaderChooser(tab.chooser, [root = qvMemory::String(rootName), &tab](const qvMemory::StringView& chosen) {
            ShaderUiData* chosenFor = selectedShader(root);
            if (!chosen.empty() && chosenFor != nullptr)
                postShaderRequest(tab.addChosen(chosenFor->name, chosen));
        });
    }

    void ShaderInterfaceCallbacks::onDelBindingButton(const ShaderBindingTab& tab, const qvMemory::StringView& rootName)
    {
        ShaderUiData* shader = selectedShader(rootName);
        ShaderBindingUiData* binding = selectedShaderBinding(tab, rootName);
        // The record's own space and slot name the binding to remove, so numbers typed in the
        // edits but not yet applied have no effect.
        if (shader != nullptr && binding != nullptr)
            postShaderRequest(tab.remove(shader->name, binding->space, binding->slot));
    }

    // The edits accept digits only; what they hold is read as it stands.
    void ShaderInterfaceCallbacks::onUpdateBindingButton(const ShaderBindingTab& tab, const qvMemory::StringView& rootName)
    {
        ShaderUiData* shader = selectedShader(rootName);
        ShaderBindingUiData* binding = selectedShaderBinding(tab, rootName);
        if (shader == nullptr || binding == nullptr)
            return;
        const std::string prefix = tab.prefix;
        const uint32_t space = uint32_t(readInt32(panelText(rootName, (prefix + "_SPACE_EDIT").c_str())));
        const uint32_t slot = uint32_t(readInt32(panelText(rootName, (prefix + "_SLOT_EDIT").c_str())));
        // The record's pair says which binding moves, the typed pair where it goes: a binding at
        // space 0, slot 2 with edits reading 1 and 5 is sent as 0, 2, 1, 5.
        postShaderRequest(tab.rebind(shader->name, binding->space, binding->slot, space, slot));
    }

    void ShaderInterfaceCallbacks::onBindingSourceButton(const ShaderBindingTab& tab, const qvMemory::StringView& rootName)
    {
        if (selectedShader(rootName) == nullptr || selectedShaderBinding(tab, rootName) == nullptr)
            return;
        openShaderChooser(tab.chooser, [root = qvMemory::String(rootName), &tab](const qvMemory::StringView& chosen) {
            // The selections may have changed, or the panel closed, since the chooser opened.
            ShaderUiData* shader = selectedShader(root);
            ShaderBindingUiData* binding = selectedShaderBinding(tab, root);
            if (!chosen.empty() && shader != nullptr && binding != nullptr)
                postShaderRequest(tab.source(shader->name, chosen, binding->space, binding->slot));
        });
    }
}
