/*
 * Writes an element's render description into the open pop-up and reads the user's selection back
 * out of it. Filling runs downwards: the group list empties the LOD list, which empties the LOD
 * fields, so no lower level keeps the values of a group or LOD that is no longer selected. The
 * code keeps no state of its own: widgets are looked up by name, the edited element comes from the
 * window's data and the selected positions from the list items.
 */
#include <qvEditor/graphPanels/RenderInfoPopupFill.h>

#include <qvEditor/graph/GraphElementUiDataTracker.h>
#include <qvEditor/panels/PanelParts.h>
#include <qvEditor/resourcePanels/NumberText.h>
#include <qvEditor/resourcePanels/PanelControls.h>

#include <QuenvarWinUi/Resources.h>

#include <cstdint>
#include <string>

namespace qvEditor
{
    namespace
    {
        constexpr const char* NO_RESOURCE = "-";

        constexpr const char* SIMPLE_COMBOS[] = {"_SIMPLE_MESH_COMBO", "_SIMPLE_SHADER_COMBO",
                                                 "_SIMPLE_RT_SHADER_COMBO"};
        constexpr const char* ADVANCED_WIDGETS[] = {
            "_GROUP_ADD",  "_GROUP_DEL",    "_LOD_ADD",         "_LOD_DEL",      "_SAVE",          "_LOAD",
            "_MESH_COMBO", "_SHADER_COMBO", "_RT_SHADER_COMBO", "_QUALITY_EDIT", "_QUALITY_BUTTON"};

        void selectNamed(qvWinUi::ComboBox* combo, const qvMemory::String& name)
        {
            // An empty name means no resource and selects the "-" entry that RenderInfoInterface
            // puts in each combo.
            if (combo != nullptr)
                combo->setSelectedEntryPerLabel(name.empty() ? qvMemory::String(NO_RESOURCE) : name);
        }

        // The stored name carries no prefix: a shader of that name first, then a material.
        void selectShaderNamed(qvWinUi::ComboBox* combo, const qvMemory::String& name)
        {
            if (combo == nullptr)
                return;
            // A shader and a material may share a name: for "Rock", "S. Rock" is tried first and
            // "M. Rock" only if that entry does not exist.
            for (const char* prefix : {"S. ", "M. "})
                if (!name.empty())
                    if (qvWinUi::ComboBox::Entry* entry = combo->getEntryPerLabel(qvMemory::String(prefix) + name))
                    {
                        combo->setSelectedEntry(entry);
                        return;
                    }
            // Reached for an empty name, and for a name that has neither entry.
            combo->setSelectedEntryPerLabel(NO_RESOURCE);
        }

        // Each item carries its position plus one (no item carries null): the list sorts its labels, and the
        // lists of the element may be reallocated by a reply while their items are shown.
        void* positionData(size_t index) { return reinterpret_cast<void*>(uintptr_t(index) + 1); }

        void fillNumberedList(qvWinUi::ListBox* box, size_t count, const char* word)
        {
            if (box == nullptr)
                return;
            box->clearItems();
            for (size_t i = 0; i < count; ++i)
            {
                // The word brings its own separators: position 3 with ". Group " gives "3. Group
                // 3".
                const std::string label = std::to_string(i) + word + std::to_string(i);
                box->insertItem(qvMemory::StringView(label.data(), label.size()), positionData(i));
            }
        }

        int32_t selectedPositionIn(const char* listSuffix)
        {
            auto* box = renderInfoPart<qvWinUi::ListBox>(listSuffix);
            qvWinUi::ListBox::Item* item = box != nullptr ? box->getCurrentSelection() : nullptr;
            // Null data can stand for no position because position 0 is stored as 1.
            if (item == nullptr || item->getAttachedData() == nullptr)
                return -1;
            // Undoes positionData: a stored 1 gives position 0, a stored 11 gives position 10.
            return int32_t(reinterpret_cast<uintptr_t>(item->getAttachedData()) - 1);
        }

        bool selectPosition(const char* listSuffix, int32_t index, size_t count)
        {
            auto* box = renderInfoPart<qvWinUi::ListBox>(listSuffix);
            // The range is tested before the index is converted, so the -1 of an empty selection
            // and a position past the end both give false without touching the list.
            return box != nullptr && index >= 0 && size_t(index) < count &&
                   box->setSelectedData(positionData(size_t(index)));
        }

        // The result points into the list itself, so it must not be kept across a change of that
        // list.
        RenderGroupUiData* groupAt(RenderGroupsUiData* groups, int32_t index)
        {
            return groups != nullptr && index >= 0 && size_t(index) < groups->size() ? &(*groups)[size_t(index)]
                                                                                     : nullptr;
        }
    }

    GraphElementUiData* renderInfoPopupElement()
    {
        qvWinUi::Component* window = renderInfoPart("");
        auto* element = window != nullptr ? static_cast<GraphElementUiData*>(window->getData()) : nullptr;
        GraphElementUiDataTracker* tracker = GraphElementUiDataTracker::getInstanceIfExisting();
        // The window holds a raw pointer that can outlast its element, so the tracker is asked
        // whether it still holds it before anything is read through it.
        return element != nullptr && tracker != nullptr && tracker->holds(element) ? element : nullptr;
    }

    bool renderInfoPopupShows(int32_t id)
    {
        GraphElementUiData* element = renderInfoPopupElement();
        return element != nullptr && element->id == id;
    }

    qvWinUi::NotificationPositionDescriptor renderInfoPopupPosition()
    {
        qvWinUi::NotificationPositionDescriptor position;
        position.offset = qvWinUi::CursorUtils::getCursorPosition();
        position.popupAnchor = qvWinUi::BOTTOM_LEFT;
        position.targetAnchor = qvWinUi::TOP_LEFT;
        return position;
    }

    void fillRenderInfoPopup(GraphElementUiData* element)
    {
        auto* simple = renderInfoPart<qvWinUi::CheckBox>("_SIMPLE_CHECK");
        auto* advanced = renderInfoPart<qvWinUi::CheckBox>("_ADVANCED_CHECK");
        if (simple == nullptr || advanced == nullptr)
            return;
        // The mode follows from the data: an element with a simple description is in simple mode,
        // any other element in full mode. A null element is in neither, which leaves both boxes
        // unticked and clickable.
        const bool simpleMode = element != nullptr && element->simpleRender != nullptr;
        const bool fullMode = element != nullptr && !simpleMode;
        setChecked(simple, simpleMode);
        // The box of the current mode is greyed, so the mode is changed by ticking the other box
        // and not by unticking this one.
        setEnabled(simple, !simpleMode);
        setChecked(advanced, fullMode);
        setEnabled(advanced, !fullMode);
        // Both halves are filled each time, the unused one with null, so values from the mode or
        // element shown before do not linger.
        fillSimpleRenderCombos(simpleMode ? element->simpleRender.get() : nullptr);
        fillRenderGroupList(fullMode ? element->renderGroups.get() : nullptr);
        enableSimpleRenderWidgets(!fullMode);
        enableAdvancedRenderWidgets(fullMode);
    }

    void enableSimpleRenderWidgets(bool enabled)
    {
        for (const char* suffix : SIMPLE_COMBOS)
            setEnabled(renderInfoPart(suffix), enabled);
    }

    void enableAdvancedRenderWidgets(bool enabled)
    {
        for (const char* suffix : ADVANCED_WIDGETS)
            setEnabled(renderInfoPart(suffix), enabled);
    }

    void fillSimpleRenderCombos(const SimpleRenderUiData* description)
    {
        const SimpleRenderUiData none;
        // Null is shown through a default description, which lets one path serve both cases. It is
        // a named local so that the reference stays valid to the end of the function.
        const SimpleRenderUiData& shown = description != nullptr ? *description : none;
        selectNamed(renderInfoPart<qvWinUi::ComboBox>("_SIMPLE_MESH_COMBO"), shown.meshName);
        selectShaderNamed(renderInfoPart<qvWinUi::ComboBox>("_SIMPLE_SHADER_COMBO"), shown.shaderName);
        selectNamed(renderInfoPart<qvWinUi::ComboBox>("_SIMPLE_RT_SHADER_COMBO"), shown.raytracingShaderName);
    }

    void fillRenderGroupList(RenderGroupsUiData* groups)
    {
        auto* box = renderInfoPart<qvWinUi::ListBox>("_GROUP_LIST");
        if (box == nullptr)
            return;
        fillNumberedList(box, groups != nullptr ? groups->size() : 0, ". Group ");
        // The rebuilt group list has no selection, so the LODs of the group selected before must
        // go as well.
        fillRenderLodList(nullptr);
    }

    void fillRenderLodList(RenderGroupUiData* group)
    {
        auto* box = renderInfoPart<qvWinUi::ListBox>("_LOD_LIST");
        if (box == nullptr)
            return;
        fillNumberedList(box, group != nullptr ? group->size() : 0, ". Lod ");
        fillRenderLodParams(nullptr);
    }

    void fillRenderLodParams(const RenderLodUiData* lod)
    {
        const RenderLodUiData none;
        const RenderLodUiData& shown = lod != nullptr ? *lod : none;
        selectNamed(renderInfoPart<qvWinUi::ComboBox>("_MESH_COMBO"), shown.meshName);
        selectShaderNamed(renderInfoPart<qvWinUi::ComboBox>("_SHADER_COMBO"), shown.shaderName);
        selectNamed(renderInfoPart<qvWinUi::ComboBox>("_RT_SHADER_COMBO"), shown.raytracingShaderName);
        // The quality is tested against null separately: the default description also holds a
        // number, which would look like a real value.
        setLabel(renderInfoPart("_QUALITY_EDIT"), lod != nullptr ? writeFloatTrimmed(lod->qualityMetric) : "");
    }

    void refillRenderGroupLists(RenderGroupsUiData* groups)
    {
        // Both positions are read before the rebuild, which drops the selections.
        const int32_t group = selectedRenderGroupIndex();
        const int32_t lod = selectedRenderLodIndex();
        fillRenderGroupList(groups);
        RenderGroupUiData* lods = groupAt(groups, group);
        // With group 2 selected and only 2 groups left, groupAt gives null; the lists then stay
        // without a selection and the LOD list stays empty.
        if (lods == nullptr || !selectPosition("_GROUP_LIST", group, groups->size()))
            return;
        // Called directly because selecting an item from code does not run the selection callback;
        // the LOD fields below are filled by hand for the same reason.
        fillRenderLodList(lods);
        if (selectPosition("_LOD_LIST", lod, lods->size()))
            fillRenderLodParams(&(*lods)[size_t(lod)]);
    }

    int32_t selectedRenderGroupIndex() { return selectedPositionIn("_GROUP_LIST"); }

    int32_t selectedRenderLodIndex() { return selectedPositionIn("_LOD_LIST"); }
}
