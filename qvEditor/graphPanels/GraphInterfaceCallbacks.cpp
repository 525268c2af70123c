/*
 * Turns a selection in the scene tree and a click on "Apply" into messages for the engine. Both
 * start from the row selected in the tree and read the element attached to it. The panel's parts
 * are found through their names, which share the root's name and differ in the suffix, so one
 * handler serves several panels.
 */
#include <qvEditor/graphPanels/GraphInterfaceCallbacks.h>

#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/graph/GraphElementUiData.h>
#include <qvEditor/graph/NodeMessages.h>
#include <qvEditor/graphPanels/NodeParams.h>
#include <qvEditor/panels/PanelParts.h>
#include <qvEditor/picking/EngineWindowPickRequestMessage.h>
#include <qvEditor/resourcePanels/NumberText.h>
#include <qvEditor/resourcePanels/PanelControls.h>

namespace qvEditor
{
    namespace
    {
        // The length of "_NODE", which the transform group's name adds to the root's.
        constexpr size_t NODE_GROUP_SUFFIX_LENGTH = 5;
        // "_TREE_TREE", after the panel root's name.
        constexpr size_t SCENE_TREE_SUFFIX_LENGTH = 10;

        // Reads three consecutive fields, starting at the given index, and multiplies each by the
        // factor. A missing field counts as 0.
        qvMaths::Vector readNodeParams(const qvMemory::StringView& groupName, size_t first, float factor)
        {
            float values[3];
            for (size_t i = 0; i < 3; ++i)
            {
                qvWinUi::Component* field = findPanelPart(groupName, NODE_PARAM_FIELDS[first + i]);
                values[i] = field != nullptr ? readFloat(field->getLabel()) * factor : 0.f;
            }
            return qvMaths::Vector(values[0], values[1], values[2]);
        }

        // The selection goes by id alone; the other arguments stay zero, null or empty.
        void postSelectionRequest(uint32_t id)
        {
            MessageOrchestrator::getInstance()->postToEngine(
                new EngineWindowPickRequestMessage(0, 0, nullptr, qvMemory::StringView(), id));
        }
    }

    void GraphInterfaceCallbacks::onSceneTreeSelection(qvWinUi::TreeView* tree)
    {
        qvWinUi::TreeView::Item* item = tree != nullptr ? tree->getSelectedItem() : nullptr;
        if (item == nullptr)
        {
            postSelectionRequest(0);
            return;
        }
        const auto* element = static_cast<const GraphElementUiData*>(item->getAttachedData());
        if (element == nullptr)
            return;
        // The fields show the element clicked at once: a node without entities selects nothing in the
        // engine and gets no answer, and the fields of the element shown before would be applied to it.
        const qvMemory::StringView treeName = tree->getComponentName();
        // A name no longer than the suffix has no root name in front of it, so the fields are left
        // as they are, but the engine is still asked to select.
        if (treeName.getSize() > SCENE_TREE_SUFFIX_LENGTH)
            fillNodeParams(element,
                           qvMemory::StringView(treeName.getData(), treeName.getSize() - SCENE_TREE_SUFFIX_LENGTH));
        postSelectionRequest(uint32_t(element->id));
    }

    void GraphInterfaceCallbacks::onNodeApplyButton(qvWinUi::Button* button, const qvMemory::StringView& groupName)
    {
        const qvMaths::Vector position = readNodeParams(groupName, 0, 1.f);
        // The fields hold degrees and the quaternion is built from radians: 90 becomes 90 *
        // 0.017453292, about 1.5708. The nine fields run position from 0, orientation from 3 and
        // scale from 6.
        const qvMaths::Quaternion orientation(readNodeParams(groupName, 3, RADIANS_PER_DEGREE));
        const qvMaths::Vector scale = readNodeParams(groupName, 6, 1.f);
        // Without this test the unsigned subtraction below would wrap around on a shorter name.
        if (groupName.getSize() < NODE_GROUP_SUFFIX_LENGTH)
            return;
        // The group's name leads to the tree of the same panel: "GRAPH_0_NODE" loses 5 characters
        // and becomes "GRAPH_0_TREE_TREE".
        const qvMemory::String treeName = qvMemory::String(qvMemory::StringView(
                                              groupName.getData(), groupName.getSize() - NODE_GROUP_SUFFIX_LENGTH)) +
                                          "_TREE_TREE";
        auto* tree = static_cast<qvWinUi::TreeView*>(uiComponents()->get(treeName));
        qvWinUi::TreeView::Item* item = tree != nullptr ? tree->getSelectedItem() : nullptr;
        const auto* element =
            item != nullptr ? static_cast<const GraphElementUiData*>(item->getAttachedData()) : nullptr;
        // Without a selected row and its element there is no id to send the transform to, so the
        // values read are dropped.
        if (element == nullptr)
            return;
        MessageOrchestrator::getInstance()->postToEngine(
            new UpdateNodeMessage(element->id, position, orientation, scale));
        if (button != nullptr)
            button->focusWindow();
    }
}
