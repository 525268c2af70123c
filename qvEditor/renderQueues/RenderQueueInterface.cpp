/*
 * Connects the render queue panel's controls to engine messages and shows a queue's data in them.
 * One table of check boxes serves both directions: binding takes from it what to post, refreshing
 * takes what to show, so the two cannot drift apart. Controls are found by the panel's root name
 * plus a suffix, which must match the template. Choosing a queue for an entity takes another path,
 * through the popup list and the element it was opened for.
 */
#include <qvEditor/renderQueues/RenderQueueInterface.h>

#include <qvEditor/graph/EntityMessages.h>
#include <qvEditor/graph/GraphElementUiDataTracker.h>
#include <qvEditor/panels/PopupList.h>
#include <qvEditor/resourcePanels/NumberText.h>
#include <qvEditor/resourcePanels/PanelControls.h>
#include <qvEditor/resourcePanels/PanelFrameTemplate.h>
#include <qvEditor/resourcePanels/PanelPosts.h>
#include <qvEditor/resourcePanels/PanelTemplate.h>

namespace qvEditor
{
    namespace
    {
        using Callbacks = RenderQueueInterfaceCallbacks;
        using D = RenderQueueUiData;

        // The four check boxes: what they post and what they show.
        constexpr CheckControl<D> CHECKS[] = {
            {"_RAYTRACED_CHECK", &postSwitch<RenderQueuePanel, ChangeRenderQueueRaytracedMessage>,
             [](const D& shown) { return shown.raytraced; }},
            {"_LOD_CHECK", &postSwitch<RenderQueuePanel, ChangeStrategyLodMessage>,
             [](const D& shown) { return shown.useLodSystem; }},
            {"_ORDER_CHECK", &postSwitch<RenderQueuePanel, ChangeStrategyOrderMessage>,
             [](const D& shown) { return shown.orderQueue; }},
            {"_FRUSTUM_CHECK", &postSwitch<RenderQueuePanel, ChangeStrategyFrustumMessage>,
             [](const D& shown) { return shown.frustumCull; }},
        };
    }

    qvWinUi::Component* RenderQueuePanel::buildComponents(const std::string& rootName)
    {
        return loadFramedPanel(RenderQueueInterfaceCreator::TEMPLATE, rootName, Kind::ROW,
                               {ONE_LINE_HIGH, ONE_LINE_HIGH, R"(, "maxSize": {"y": 24}, "enabled": false)"});
    }

    void RenderQueuePanel::bindFields(const qvMemory::String& rootName)
    {
        bindChecks(rootName, CHECKS);
        // The root name is captured by value because the lambda runs long after this method
        // returns. Button and Enter share it.
        const auto quality = [rootName] { Callbacks::onQualityButton(rootName); };
        bindClick(findPanelPart(rootName, "_QUALITY_BUTTON"), quality);
        bindEnter(findPanelPart(rootName, "_QUALITY_EDIT"), quality);
    }

    void RenderQueueInterfaceCallbacks::onQualityButton(const qvMemory::StringView& rootName)
    {
        // The text is read at the moment of the click or Enter, so typing alone posts nothing.
        qvWinUi::Component* edit = findPanelPart(rootName, "_QUALITY_EDIT");
        if (edit != nullptr)
            postForSelection<ChangeStrategyLodQualityMessage>(rootName, readFloat(edit->getLabel()), NoAddress{});
    }

    void RenderQueueInterfaceCallbacks::onEntityRenderQueueChosen(const qvMemory::StringView& label)
    {
        qvWinUi::Component* window = qvWinUi::MainSystem::getInstance()->getComponentManager()->get(CHOOSER);
        // The cast is unchecked: it relies on the chooser window's data being a
        // PopupListManipulator.
        auto* chooser = window != nullptr ? static_cast<PopupListManipulator*>(window->getData()) : nullptr;
        if (chooser == nullptr)
            return;
        const auto* element = static_cast<const GraphElementUiData*>(chooser->target);
        GraphElementUiDataTracker* elements = GraphElementUiDataTracker::getInstanceIfExisting();
        // The element may have been deleted while the list was open. The tracker is asked about
        // the bare address first, and only then is the entity read through it, so the order of
        // these tests matters.
        if (element == nullptr || elements == nullptr || !elements->holds(element) || element->entity == nullptr)
            return;
        MessageOrchestrator::getInstance()->postToEngine(new ChangeEntityRenderQueueMessage(label, element->id));
    }

    void RenderQueueInterfaceCallbacks::refresh(RenderQueueUiData* shown, const qvMemory::StringView& rootName)
    {
        showName(shown, rootName);
        showChecks<D>(shown, rootName, CHECKS);
        // With nothing to show, the field is emptied instead of keeping the last queue's factor.
        setLabel(findPanelPart(rootName, "_QUALITY_EDIT"),
                 shown != nullptr ? writeFloatTrimmed(shown->lodQualityFactor) : "");
    }
}
