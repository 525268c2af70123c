/*
 * Gives the shared resource panel its render queue part: the layout's departures, the bindings and
 * the display. A changed check box, or the quality edit once confirmed, becomes a message naming
 * the selected queue. In the other direction, refresh writes a description into the same
 * components. One table ties each check box to its callback and its field, so binding and display
 * go over the same rows. The chooser's callback stands apart: it gives a queue to an entity, found
 * through the pop-up window and not through a panel's selection.
 */
#include <qvEditor/resourcePanels/RenderQueueInterface.h>

#include <qvEditor/graph/EntityMessages.h>
#include <qvEditor/graph/GraphElementUiDataTracker.h>
#include <qvEditor/panels/PopupList.h>
#include <qvEditor/resourcePanels/NumberText.h>
#include <qvEditor/resourcePanels/PanelControls.h>
#include <qvEditor/resourcePanels/PanelFrameTemplate.h>
#include <qvEditor/resourcePanels/PanelTemplate.h>

namespace qvEditor
{
    namespace
    {
        using Callbacks = RenderQueueInterfaceCallbacks;
        using CheckCallback = void (*)(qvWinUi::CheckBox*, const qvMemory::StringView&);

        // The four check boxes: what they post and what they show.
        struct QueueCheck
        {
            // Added to the root's name to find the box: EDITOR_RQ_0 gives EDITOR_RQ_0_LOD_CHECK.
            const char* suffix;
            CheckCallback callback;
            // A pointer to member, so the table is constant and refresh applies it to whichever
            // description is shown.
            bool RenderQueueUiData::*shown;
        };

        constexpr QueueCheck QUEUE_CHECKS[] = {
            {"_RAYTRACED_CHECK", &Callbacks::onRaytracedCheck, &RenderQueueUiData::raytraced},
            {"_LOD_CHECK", &Callbacks::onLodCheck, &RenderQueueUiData::useLodSystem},
            {"_ORDER_CHECK", &Callbacks::onOrderCheck, &RenderQueueUiData::orderQueue},
            {"_FRUSTUM_CHECK", &Callbacks::onFrustumCheck, &RenderQueueUiData::frustumCull},
        };
    }

    qvWinUi::Component* RenderQueuePanel::buildComponents(const std::string& rootName)
    {
        // The last text greys the save button from the start; the kind's row has saveBound false,
        // so bindCallbacks gives it no action either.
        return loadFramedPanel(RenderQueueInterfaceCreator::TEMPLATE, rootName, Kind::ROW,
                               {ONE_LINE_HIGH, ONE_LINE_HIGH, R"(, "maxSize": {"y": 24}, "enabled": false)"});
    }

    void RenderQueuePanel::bindFields(const qvMemory::String& rootName)
    {
        // The root name and the callback are captured by value, because the lambdas run long after
        // this call has returned.
        for (const QueueCheck& check : QUEUE_CHECKS)
            bindCheck(
                findPanelPart<qvWinUi::CheckBox>(rootName, check.suffix),
                [rootName, callback = check.callback](qvWinUi::CheckBox* changed) { callback(changed, rootName); });
        // The button and the Enter key share one action, so text typed in the edit stays there
        // until one of them sends it.
        const auto quality = [rootName] { Callbacks::onQualityButton(rootName); };
        bindClick(findPanelPart(rootName, "_QUALITY_BUTTON"), quality);
        bindEnter(findPanelPart(rootName, "_QUALITY_EDIT"), quality);
    }

    void RenderQueuePanel::refresh(RenderQueueUiData* shown, const qvMemory::StringView& rootName)
    {
        Callbacks::refresh(shown, rootName);
    }

    void RenderQueueInterfaceCallbacks::onRaytracedCheck(qvWinUi::CheckBox* check, const qvMemory::StringView& rootName)
    {
        postForSelection<ChangeRenderQueueRaytracedMessage>(rootName, check->isChecked(), NoAddress{});
    }

    void RenderQueueInterfaceCallbacks::onLodCheck(qvWinUi::CheckBox* check, const qvMemory::StringView& rootName)
    {
        postForSelection<ChangeStrategyLodMessage>(rootName, check->isChecked(), NoAddress{});
    }

    void RenderQueueInterfaceCallbacks::onOrderCheck(qvWinUi::CheckBox* check, const qvMemory::StringView& rootName)
    {
        postForSelection<ChangeStrategyOrderMessage>(rootName, check->isChecked(), NoAddress{});
    }

    void RenderQueueInterfaceCallbacks::onFrustumCheck(qvWinUi::CheckBox* check, const qvMemory::StringView& rootName)
    {
        postForSelection<ChangeStrategyFrustumMessage>(rootName, check->isChecked(), NoAddress{});
    }

    void RenderQueueInterfaceCallbacks::onQualityButton(const qvMemory::StringView& rootName)
    {
        qvWinUi::Component* edit = findPanelPart(rootName, "_QUALITY_EDIT");
        if (edit != nullptr)
            postForSelection<ChangeStrategyLodQualityMessage>(rootName, readFloat(edit->getLabel()), NoAddress{});
    }

    void RenderQueueInterfaceCallbacks::onEntityRenderQueueChosen(const qvMemory::StringView& label)
    {
        qvWinUi::Component* window = qvWinUi::MainSystem::getInstance()->getComponentManager()->get(CHOOSER);
        auto* chooser = window != nullptr ? static_cast<PopupListManipulator*>(window->getData()) : nullptr;
        if (chooser == nullptr)
            return;
        // The target may be an element erased while the chooser was open, so the tracker is asked
        // whether it still holds the pointer before anything is read through it. The order of the
        // tests below matters: element->entity comes last.
        const auto* element = static_cast<const GraphElementUiData*>(chooser->target);
        GraphElementUiDataTracker* elements = GraphElementUiDataTracker::getInstanceIfExisting();
        if (element == nullptr || elements == nullptr || !elements->holds(element) || element->entity == nullptr)
            return;
        // The element goes by its id, so the message does not depend on the UI's data staying
        // alive.
        MessageOrchestrator::getInstance()->postToEngine(new ChangeEntityRenderQueueMessage(label, element->id));
    }

    // Null, as when the selected queue is erased, empties both edits and unchecks the boxes.
    void RenderQueueInterfaceCallbacks::refresh(RenderQueueUiData* shown, const qvMemory::StringView& rootName)
    {
        setLabel(findPanelPart(rootName, "_NAME_EDIT"), shown != nullptr ? qvMemory::StringView(shown->name) : "");
        // The null test stands before the member access, which is then skipped when nothing is
        // shown.
        for (const QueueCheck& check : QUEUE_CHECKS)
            setChecked(findPanelPart<qvWinUi::CheckBox>(rootName, check.suffix),
                       shown != nullptr && shown->*check.shown);
        setLabel(findPanelPart(rootName, "_QUALITY_EDIT"),
                 shown != nullptr ? writeFloatTrimmed(shown->lodQualityFactor) : "");
    }
}
