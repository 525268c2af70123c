/*
 * Turns the user's actions in the render-info pop-up into messages for the engine. A callback
 * reads the edited element, and where needed the selected group and LOD, afresh from the pop-up,
 * and does nothing when one of them is absent. The requests carry ids, positions and names rather
 * than pointers, and the element's own data is not changed here. The two list callbacks post
 * nothing: they fill the next level of the pop-up, from group to LODs and from LOD to fields.
 * Erasing asks a yes/no question before its request is posted.
 */
#include <qvEditor/graphPanels/GraphInterfaceCallbacks.h>

#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/graph/EntityDescriptionMessages.h>
#include <qvEditor/graph/RenderComplexityMessage.h>
#include <qvEditor/graph/RenderInfoAddress.h>
#include <qvEditor/graph/RenderInfoFileMessages.h>
#include <qvEditor/graph/RenderInfoMessages.h>
#include <qvEditor/graphPanels/RenderInfoPopupFill.h>
#include <qvEditor/panels/EditorPopups.h>
#include <qvEditor/panels/PanelParts.h>
#include <qvEditor/resourcePanels/NumberText.h>
#include <qvEditor/resourcePanels/PanelControls.h>

#include <string>

namespace qvEditor
{
    namespace
    {
        constexpr const char* RENDER_INFO_EXTENSION = ".qvri";
        // Letter, dot and space: "S. Rock" has 7 characters, of which the last 4 are the name.
        constexpr size_t SHADER_PREFIX_LENGTH = 3;

        void postRenderInfoRequest(Message* message) { MessageOrchestrator::getInstance()->postToEngine(message); }

        // The selected entry's label; false without one.
        bool chosenLabel(qvWinUi::ComboBox* combo, qvMemory::String& label)
        {
            // A null combo counts as having no selection; the label is left untouched in both
            // cases.
            qvWinUi::ComboBox::Entry* entry = combo != nullptr ? combo->getCurrentSelection() : nullptr;
            if (entry == nullptr)
                return false;
            label = entry->getLabel();
            return true;
        }

        // "S. name" and "M. name" name a shader and a material; anything else (the "-" entry) is sent whole.
        bool namesMaterial(const qvMemory::String& label)
        {
            // The length is tested first so that label[0] is not read from an empty label. The "-"
            // entry, one character long, fails here as well and so counts as no material.
            return label.getSize() >= SHADER_PREFIX_LENGTH && label[0] == 'M';
        }

        qvMemory::String shaderChoiceName(const qvMemory::String& label)
        {
            // "M. Stone" passes this test and comes back as "Stone"; "-" is shorter than the
            // prefix and comes back unchanged.
            if (label.getSize() < SHADER_PREFIX_LENGTH || (label[0] != 'S' && label[0] != 'M'))
                return label;
            return qvMemory::String(
                qvMemory::StringView(label.getData() + SHADER_PREFIX_LENGTH, label.getSize() - SHADER_PREFIX_LENGTH));
        }

        // The element and the selected group and LOD; false when the pop-up edits nothing or lacks one.
        bool selectedLod(GraphElementUiData*& element, int32_t& group, int32_t& lod)
        {
            // The three outputs are written even when the result is false, so callers may use them
            // only after a true one. A position of -1 stands for no selection.
            element = renderInfoPopupElement();
            group = selectedRenderGroupIndex();
            lod = selectedRenderLodIndex();
            return element != nullptr && group >= 0 && lod >= 0;
        }

        // Posts nothing itself: the request is made inside onYes. The callers' lambdas hold the id
        // and positions by value, so the answer does not depend on the element pointer still being
        // valid, nor on what is selected by then.
        void confirmRenderInfoErase(const std::string& question, std::function<void()> onYes)
        {
            qvWinUi::PopupYesNoDescriptor popup;
            popup.text = qvMemory::String(question.c_str());
            popup.onYes = std::move(onYes);
            popup.flag = true;
            EditorPopups::showYesNo(renderInfoPopupPosition(), popup);
        }

        // Whether the check box of the other mode was the one ticked: it is then unticked and freed, and the
        // changed box greyed until the reply shows the new mode.
        bool switchModeChecks(qvWinUi::CheckBox* changed, const char* otherSuffix)
        {
            auto* other = renderInfoPart<qvWinUi::CheckBox>(otherSuffix);
            // An unticked other box means there is no mode to leave; the caller then sends no
            // request and the boxes stay as they are.
            if (other == nullptr || !other->isChecked())
                return false;
            setChecked(other, false);
            setEnabled(other, true);
            setEnabled(changed, false);
            return true;
        }

        void switchRenderMode(qvWinUi::CheckBox* changed, const char* otherSuffix, bool simple)
        {
            GraphElementUiData* element = renderInfoPopupElement();
            // The element is tested before switchModeChecks is called, because that call changes
            // the boxes and must not do so when no request can follow.
            if (element != nullptr && switchModeChecks(changed, otherSuffix))
                postRenderInfoRequest(new SetEntityRenderComplexityMessage(element->id, simple));
        }

        // The dialog's path, with the extension unless its first occurrence ends the path.
        bool chosenRenderInfoPath(bool save, qvMemory::String& path)
        {
            auto* explorer = static_cast<qvWinUi::FileExplorer*>(uiComponents()->get(RENDER_INFO_EXPLORER_NAME));
            if (explorer == nullptr)
                return false;
            const qvMemory::String chosen = explorer->showDialog(save);
            // An empty path makes the callers post nothing, and the path output stays as it was.
            if (chosen.empty())
                return false;
            const std::string text(chosen.getData(), chosen.getSize());
            const size_t found = text.find(RENDER_INFO_EXTENSION);
            // For "Rock.qvri" the extension is found at 4, and 4 + 5 equals the length 9, so the
            // path is kept. For "Rock" nothing is found and the path becomes "Rock.qvri".
            const bool ends =
                found != std::string::npos && found + std::string(RENDER_INFO_EXTENSION).size() == text.size();
            path = ends ? chosen : chosen + RENDER_INFO_EXTENSION;
            return true;
        }

        // Switch fixes at compile time which LOD property the message changes and the type of its
        // value. The casts to uint32_t cannot wrap, since selectedLod gives true only for
        // positions of 0 or more.
        template <class Switch>
        void postLodSwitch(const typename Switch::Value& value)
        {
            GraphElementUiData* element = nullptr;
            int32_t group = -1;
            int32_t lod = -1;
            if (selectedLod(element, group, lod))
                postRenderInfoRequest(
                    new SwitchRenderLodMessage<Switch>(value, element->id, uint32_t(group), uint32_t(lod)));
        }

        // DescriptionMessage is the message type that sets one property of the simple mode. Each
        // instantiation has the PostName signature, so postChosen can take it as a plain function
        // pointer.
        template <class DescriptionMessage>
        void postSimpleChoice(const qvMemory::StringView& name)
        {
            if (GraphElementUiData* element = renderInfoPopupElement())
                postRenderInfoRequest(new DescriptionMessage(name, element->id));
        }

        // Gives postLodSwitch the PostName signature for the switches whose value is a name, so
        // that postChosen serves the LOD combos as well as the simple ones.
        template <class Switch>
        void postLodName(const qvMemory::StringView& name)
        {
            postLodSwitch<Switch>(qvMemory::String(name));
        }

        using PostName = void (*)(const qvMemory::StringView&);

        // The chosen entry to its poster: without a material poster the whole label; with one, the name less
        // its prefix to the material's poster for an "M. " entry and to the shader's otherwise.
        void postChosen(qvWinUi::ComboBox* combo, PostName post, PostName postMaterial = nullptr)
        {
            qvMemory::String label;
            if (!chosenLabel(combo, label))
                return;
            // With a material poster, "M. Stone" goes to postMaterial as "Stone", "S. Rock" to
            // post as "Rock" and "-" to post as "-". Without one the label is not cut, so a mesh
            // that happens to be called "M. Wheel" keeps its full name.
            if (postMaterial == nullptr)
                post(label);
            else
                (namesMaterial(label) ? postMaterial : post)(shaderChoiceName(label));
        }
    }

    void GraphInterfaceCallbacks::onSimpleCheck(qvWinUi::CheckBox* check)
    {
        switchRenderMode(check, "_ADVANCED_CHECK", true);
    }

    void GraphInterfaceCallbacks::onAdvancedCheck(qvWinUi::CheckBox* check)
    {
        switchRenderMode(check, "_SIMPLE_CHECK", false);
    }

    void GraphInterfaceCallbacks::onSimpleMeshCombo(qvWinUi::ComboBox* combo)
    {
        postChosen(combo, &postSimpleChoice<SetEntityMeshMessage>);
    }

    void GraphInterfaceCallbacks::onSimpleShaderCombo(qvWinUi::ComboBox* combo)
    {
        postChosen(combo, &postSimpleChoice<SetEntityShaderPipelineMessage>,
                   &postSimpleChoice<SetEntityMaterialMessage>);
    }

    void GraphInterfaceCallbacks::onSimpleRtShaderCombo(qvWinUi::ComboBox* combo)
    {
        // Raytracing entries are inserted without a prefix, so the label is already the shader's
        // name and no material poster is given.
        postChosen(combo, &postSimpleChoice<SetEntityShaderRaytracingMessage>);
    }

    void GraphInterfaceCallbacks::onLoadButton()
    {
        GraphElementUiData* element = renderInfoPopupElement();
        qvMemory::String path;
        // The element is tested first, so no dialog opens for a pop-up that edits nothing.
        if (element != nullptr && chosenRenderInfoPath(false, path))
            postRenderInfoRequest(new LoadRenderInfoDeclMessage(path, element->id));
    }

    void GraphInterfaceCallbacks::onSaveButton()
    {
        GraphElementUiData* element = renderInfoPopupElement();
        qvMemory::String path;
        if (element != nullptr && chosenRenderInfoPath(true, path))
            postRenderInfoRequest(new SaveRenderInfoMessage(element->id, path));
    }

    void GraphInterfaceCallbacks::onGroupListSelection(qvWinUi::ListBox*)
    {
        GraphElementUiData* element = renderInfoPopupElement();
        const int32_t group = selectedRenderGroupIndex();
        // Passing null when no group is selected empties the LOD list, and the LOD fields with it.
        fillRenderLodList(element != nullptr && group >= 0 ? RenderInfoAddress::mirrorGroup(element->id, uint32_t(group))
                                                           : nullptr);
    }

    void GraphInterfaceCallbacks::onAddGroupButton()
    {
        if (GraphElementUiData* element = renderInfoPopupElement())
            postRenderInfoRequest(new AddRenderGroupMessage(element->id));
    }

    void GraphInterfaceCallbacks::onDelGroupButton()
    {
        GraphElementUiData* element = renderInfoPopupElement();
        const int32_t group = selectedRenderGroupIndex();
        if (element == nullptr || group < 0)
            return;
        // The position is used both in the question and in the request, so the group erased is the
        // one the user was asked about.
        confirmRenderInfoErase(
            "Deleting render group " + std::to_string(group) + ".\nAre you sure ?",
            [id = element->id, group] { postRenderInfoRequest(new EraseRenderGroupMessage(id, uint32_t(group))); });
    }

    void GraphInterfaceCallbacks::onLodListSelection(qvWinUi::ListBox*)
    {
        GraphElementUiData* element = nullptr;
        int32_t group = -1;
        int32_t lod = -1;
        // The LOD is looked up by id and positions at the moment of the selection; null clears the
        // fields.
        fillRenderLodParams(selectedLod(element, group, lod)
                                ? RenderInfoAddress::mirrorLod(element->id, uint32_t(group), uint32_t(lod))
                                : nullptr);
    }

    void GraphInterfaceCallbacks::onAddLodButton()
    {
        GraphElementUiData* element = renderInfoPopupElement();
        const int32_t group = selectedRenderGroupIndex();
        // A new LOD needs a selected group to go into, whereas a new group needs only the element.
        if (element != nullptr && group >= 0)
            postRenderInfoRequest(new AddRenderLodMessage(uint32_t(group), element->id));
    }

    void GraphInterfaceCallbacks::onDelLodButton()
    {
        GraphElementUiData* element = nullptr;
        int32_t group = -1;
        int32_t lod = -1;
        if (!selectedLod(element, group, lod))
            return;
        confirmRenderInfoErase("Deleting render lod " + std::to_string(lod) + ".\nAre you sure ?",
                               [id = element->id, group, lod] {
                                   postRenderInfoRequest(new EraseRenderLodMessage(id, uint32_t(group), uint32_t(lod)));
                               });
    }

    void GraphInterfaceCallbacks::onLodMeshCombo(qvWinUi::ComboBox* combo)
    {
        postChosen(combo, &postLodName<LodMeshSwitch>);
    }

    void GraphInterfaceCallbacks::onLodShaderCombo(qvWinUi::ComboBox* combo)
    {
        // Follows the same prefix rule as the simple shader combo, but the request addresses the
        // selected LOD instead of the whole element.
        postChosen(combo, &postLodName<LodShaderSwitch>, &postLodName<LodMaterialSwitch>);
    }

    void GraphInterfaceCallbacks::onLodRtShaderCombo(qvWinUi::ComboBox* combo)
    {
        postChosen(combo, &postLodName<LodRtShaderSwitch>);
    }

    void GraphInterfaceCallbacks::onQualityButton()
    {
        qvWinUi::Component* edit = renderInfoPart("_QUALITY_EDIT");
        // The text is parsed only when this callback runs, on the "Ok" button or on Enter in the
        // edit box, not while the user types.
        if (edit != nullptr)
            postLodSwitch<LodQualitySwitch>(readFloat(edit->getLabel()));
    }
}
