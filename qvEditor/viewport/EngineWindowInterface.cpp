/*
 * The UI side of an engine view: it builds the component tree, turns input into messages for the
 * graphics thread, and keeps the compositor list in step with the UI records. Components are found
 * by name, the root's name plus a suffix, while the panel is reached through the data pointer of
 * the root and of the render window. The constructor sets those pointers and the destructor clears
 * them, so a callback or a late reply can tell whether the panel still exists. Placing the panel
 * starts the set-up on the graphics thread, and destroying it queues the matching tear-down.
 */
#include <qvEditor/viewport/EngineWindowInterface.h>

#include <qvEditor/compositors/CompositorUiData.h>
#include <qvEditor/core/EngineWindowPickingData.h>
#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/panels/InterfaceCreators.h>
#include <qvEditor/picking/EngineWindowPickRequestMessage.h>
#include <qvEditor/startup/EditorEngineObjects.h>
#include <qvEditor/viewport/EngineWindowChangeCompositorMessage.h>
#include <qvEditor/viewport/EngineWindowFinalizeMessage.h>
#include <qvEditor/viewport/EngineWindowNames.h>
#include <qvEditor/viewport/EngineWindowTakeScreenMessage.h>
#include <qvEditor/viewport/EngineWindowTearDownMessages.h>
#include <qvEditor/viewport/EngineWindowViewMessages.h>
#include <qvEditor/viewport/SwitchInputControllerMessage.h>

#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/Resources.h>
#include <QuenvarWinUi/layouts/GridLayout.h>

#include <algorithm>
#include <string>

namespace qvEditor
{
    namespace
    {
        constexpr float CONTROL_ROW_HEIGHT = 27.f;

        qvWinUi::ComponentManager* components()
        {
            return qvWinUi::MainSystem::getInstance()->getComponentManager();
        }

        // The cast relies on createViewWindow, which makes the component of this name as a window.
        // Names are looked up afresh at each use, so no pointer to the window is kept that could
        // outlive it.
        qvWinUi::Window* viewWindowOf(const qvMemory::StringView& rootName)
        {
            return static_cast<qvWinUi::Window*>(components()->get(viewResourceName(rootName, VIEW_WINDOW_SUFFIX)));
        }

        void post(Message* message) { MessageOrchestrator::getInstance()->postToEngine(message); }

        void postCompositorChange(const qvMemory::StringView& rootName, const qvMemory::StringView& compositor)
        {
            EngineWindowChangeCompositorMessage::request(
                std::make_unique<EngineWindowChangeCompositorMessage>(viewWindowOf(rootName), compositor, rootName));
        }

        // One side of the wrap: the cursor re-enters at the opposite edge.
        float wrapAxis(float position, float start, float extent)
        {
            if (position <= start)
                return position + extent;
            if (position >= start + extent)
                return position - extent;
            return position;
        }
    }

    qvMaths::Point wrapCursorInView(const qvMaths::Point& cursor, const qvMaths::Point& windowScreen, float width,
                                    float height)
    {
        // The wrap area starts 1 inside the window and is 3 shorter than it, so the cursor lands
        // inside and not on the border. For a window at x = 100 with width 803, the start is 101
        // and the extent 800: a cursor at 99 goes to 899, and one at 903 goes to 103. The lower
        // limit of 1 keeps the extent positive for a window narrower than 4.
        const float w = float(std::max(int(width) - 3, 1));
        const float h = float(std::max(int(height) - 3, 1));
        return qvMaths::Point(wrapAxis(cursor.x, windowScreen.x + 1.f, w), wrapAxis(cursor.y, windowScreen.y + 1.f, h));
    }

    EngineWindowInterface::EngineWindowInterface()
    {
        // The root comes first: rootName() reads the name from it, and the window lookup below and
        // the listener methods depend on that name.
        setRoot(EngineWindowInterfaceCreator::createInterface());
        getRoot()->setData(this);
        // The render window needs the pointer as well as the root, because its click, leave and
        // resize callbacks read the data of the window they are called with.
        if (qvWinUi::Window* window = viewWindowOf(rootName()))
            window->setData(this);
        CompositorUiDataTracker::getInstance()->addListener(this);
        EngineWindowUiDataTracker::getInstance()->addListener(this);
    }

    EngineWindowInterface::~EngineWindowInterface()
    {
        // Unregistering comes first, so that no notification reaches a panel that is being taken
        // apart.
        CompositorUiDataTracker::getInstance()->removeListener(this);
        EngineWindowUiDataTracker::getInstance()->removeListener(this);
        qvWinUi::Component* root = getRoot();
        if (root == nullptr)
            return;
        // The unregister reply erases the tree, once the graphics thread no longer draws the window. Until
        // then the tree still sits in the container's cell, where the panel that replaces it goes: hidden at
        // once, it takes none of the clicks meant for that panel. (Taking it out of the container's layout
        // would rebuild its native windows under no parent, the one the graphics thread draws into with them.)
        setRoot(nullptr);
        // From here on the picking receiver finds no panel under this name and refuses the data,
        // which is then freed instead of being handed to a destroyed object.
        root->setData(nullptr);
        root->setVisibility(false);
        // Taken from the root itself, since rootName() returns an empty string once
        // setRoot(nullptr) has run.
        const qvMemory::String name(root->getComponentName());
        qvWinUi::Window* window = viewWindowOf(name);
        if (window != nullptr)
            window->setData(nullptr);
        EngineWindowShutdownMessage::request(std::make_unique<EngineWindowShutdownMessage>(window, name));
        EngineWindowUnregisterMessage::request(std::make_unique<EngineWindowUnregisterMessage>(root, window));
        // Posted after the shutdown and unregister requests, because the engine handler was given
        // a plain pointer to this data when the view was set up.
        if (m_pickingData != nullptr)
            post(new EngineWindowFreeCompositorMessage(std::move(m_pickingData)));
    }

    void EngineWindowInterface::onPlaced()
    {
        const qvMemory::String name = rootName();
        // The set-up has to be requested before the compositor change: the change does nothing for
        // a window without an engine record, and it is the set-up that inserts the record.
        EngineWindowFinalizeMessage::request(
            std::make_unique<EngineWindowFinalizeMessage>(viewWindowOf(name), name, m_pickingEnabled));
        postCompositorChange(name, BASIC_COMPOSITOR_NAME);
    }

    void EngineWindowInterface::registerCreator()
    {
        InterfaceCreators::registerCreator(INTERFACE_CONTAINER_TYPE_ENGINE,
                                           []() -> Interface* { return new EngineWindowInterface(); });
        EngineWindowFinalizeMessage::setPickingReceiver(
            [](const qvMemory::StringView& viewName, std::unique_ptr<EngineWindowPickingData>& data) {
                qvWinUi::MainSystem* system = qvWinUi::MainSystem::getInstanceIfExisting();
                // Looks the panel up by name at the time of the reply instead of capturing it,
                // since it may have been destroyed while the set-up was queued. The hidden root
                // can outlive its panel, so its data pointer is tested too.
                qvWinUi::Component* root = system != nullptr ? system->getComponentManager()->get(viewName) : nullptr;
                auto* panel = root != nullptr ? static_cast<EngineWindowInterface*>(root->getData()) : nullptr;
                if (panel == nullptr)
                    return false;
                panel->takePickingData(data);
                return true;
            });
    }

    qvMemory::String EngineWindowInterface::rootName() const
    {
        return getRoot() != nullptr ? qvMemory::String(getRoot()->getComponentName()) : qvMemory::String();
    }

    qvWinUi::ComboBox* EngineWindowInterface::compositorCombo() const
    {
        return static_cast<qvWinUi::ComboBox*>(components()->get(viewResourceName(rootName(), VIEW_COMPOSITOR_SUFFIX)));
    }

    void EngineWindowInterface::onAdded(CompositorUiData* description)
    {
        qvWinUi::ComboBox* combo = compositorCombo();
        if (combo == nullptr)
            return;
        combo->insertEntry(description->name, description);
        // A project's load shows its compositor in the view before the compositor's own reply lists it.
        const EngineWindowUiData* view = EngineWindowUiDataTracker::getInstance()->find(rootName());
        if (view != nullptr && view->compositorName == description->name)
            combo->setSelectedEntryPerLabel(description->name);
    }

    void EngineWindowInterface::onErased(CompositorUiData* description)
    {
        qvWinUi::ComboBox* combo = compositorCombo();
        if (combo == nullptr)
            return;
        // Only the list is corrected here. The engine record reacts to the erased compositor on
        // its own thread by showing the basic one.
        combo->deleteEntry(description->name);
        const EngineWindowUiData* view = EngineWindowUiDataTracker::getInstance()->find(rootName());
        if (view != nullptr && view->compositorName == description->name)
            combo->setSelectedEntryPerLabel(BASIC_COMPOSITOR_NAME);
    }

    void EngineWindowInterface::onRenamed(const qvMemory::StringView& oldName, CompositorUiData* description)
    {
        qvWinUi::ComboBox* combo = compositorCombo();
        if (combo != nullptr && combo->deleteEntry(oldName) != nullptr)
            combo->insertEntry(description->name, description);
    }

    void EngineWindowInterface::onCleared()
    {
        if (qvWinUi::ComboBox* combo = compositorCombo())
        {
            combo->clearEntries();
            // Clearing also drops the basic compositor, which has no description and so would not
            // come back through onAdded. It is put back with null data, as when the combo was
            // created.
            combo->insertEntry(BASIC_COMPOSITOR_NAME, nullptr);
        }
    }

    void EngineWindowInterface::onUpdated(EngineWindowUiData* record)
    {
        qvWinUi::ComboBox* combo = compositorCombo();
        // The tracker reports the records of all views, so a panel must pick out its own by name.
        if (combo != nullptr && record->name == rootName())
            combo->setSelectedEntryPerLabel(record->compositorName);
    }

    void EngineWindowInterface::onWindowClick(qvWinUi::Window* window, const qvWinUi::ClickEventData& click)
    {
        // The release of any button ends the capture and selects controller 0, even if another
        // button is still down.
        if (!click.pressed)
        {
            m_mouseCaptured = false;
            post(new SwitchInputControllerMessage(0, window));
            return;
        }
        if (click.button != 1 && click.button != 2)
            return;
        // While this is set, onWindowLeave() wraps the cursor. Buttons other than 1 and 2 have
        // returned above, so they neither capture the mouse nor change the controller.
        m_mouseCaptured = true;
        window->focusWindow();
        if (click.button == 2)
        {
            post(new SwitchInputControllerMessage(1, window));
            return;
        }
        // Only button 1 picks; button 2 has returned by now. The pick uses the position of the
        // press, and the controller switch is posted after it.
        EngineWindowPickRequestMessage::request(std::make_unique<EngineWindowPickRequestMessage>(
            int32_t(click.position.x), int32_t(click.position.y), this, rootName(), 0));
        post(new SwitchInputControllerMessage(2, window));
    }

    void EngineWindowInterface::onWindowLeave(qvWinUi::Window* window, const qvMaths::Point& cursor)
    {
        // Without a captured drag the cursor must be free to leave the view for the other panels.
        if (!m_mouseCaptured)
            return;
        qvWinUi::CursorUtils::setCursorPosition(
            wrapCursorInView(cursor, window->getPositionInScreen(), window->getWidth(), window->getHeight()));
    }

    qvWinUi::Window* EngineWindowInterfaceCreator::createViewWindow(const qvMemory::StringView& rootName)
    {
        return static_cast<qvWinUi::Window*>(
            components()->createOrRetrieve(viewResourceName(rootName, VIEW_WINDOW_SUFFIX), qvWinUi::WINDOW));
    }

    // Builds the tree without a panel: the constructor attaches itself to the result afterwards.
    // The callbacks therefore capture the root name by value and find the window or the panel when
    // they run.
    qvWinUi::Component* EngineWindowInterfaceCreator::createInterface()
    {
        static unsigned int counter = 0;
        // The counter only goes up, so a new view never gets the name of a closed one. That
        // matters because a closed tree stays until its unregister reply, and createOrRetrieve
        // would return its components for a repeated name.
        const qvMemory::String rootName((ENGINE_WINDOW_PREFIX + std::to_string(counter++)).c_str());
        qvWinUi::ComponentManager* manager = components();

        auto* combo = static_cast<qvWinUi::ComboBox*>(
            manager->createOrRetrieve(viewResourceName(rootName, VIEW_COMPOSITOR_SUFFIX), qvWinUi::COMBO_BOX));
        // The combo is filled, and the check box below ticked, before their callbacks are set, so
        // building the tree posts no messages.
        combo->insertEntry(BASIC_COMPOSITOR_NAME, nullptr);

        qvWinUi::Component* root = manager->createOrRetrieve(rootName, qvWinUi::WINDOW);
        auto* grid = static_cast<qvWinUi::GridLayout*>(root->setLayout(qvWinUi::GRID));
        // Three columns and two rows: the render window spans the whole of row 0, and the three
        // controls share row 1, whose height is fixed so that resizing the panel only changes the
        // window.
        grid->setGridWidth(3);
        grid->setGridHeight(2);
        grid->setFixedSizeRow(1, CONTROL_ROW_HEIGHT);

        auto* update = static_cast<qvWinUi::CheckBox*>(
            manager->createOrRetrieve(viewResourceName(rootName, "_UPDATE"), qvWinUi::CHECK_BOX));
        update->setChecked(true);
        update->setLabel("Continuously render");
        qvWinUi::Component* screen = manager->createOrRetrieve(viewResourceName(rootName, "_SCREEN"), qvWinUi::BUTTON);
        screen->setLabel("Take screen");
        qvWinUi::Window* window = createViewWindow(rootName);

        grid->addComponent(window, 0, 0, 3, 1, false, true);
        grid->addComponent(update, 0, 1, 1, 1, false, true);
        grid->addComponent(screen, 1, 1, 1, 1, false, true);
        grid->addComponent(combo, 2, 1, 1, 1, false, true);

        update->setCheckCallback([rootName](qvWinUi::CheckBox* box) {
            post(new EngineWindowChangeUpdateMessage(viewWindowOf(rootName), box->isChecked()));
        });
        screen->setClickCallback([rootName](qvWinUi::Component*, const qvWinUi::ClickEventData& click) {
            // Acts on the press alone; without this test the release would ask for a second image.
            if (click.pressed)
                EngineWindowTakeScreenMessage::request(std::make_unique<EngineWindowTakeScreenMessage>(viewWindowOf(rootName)));
        });
        combo->setSelectionCallback([rootName](qvWinUi::ComboBox* changed) {
            // There may be no current selection, for instance once the entries have been cleared;
            // the view then keeps its compositor.
            if (qvWinUi::ComboBox::Entry* entry = changed->getCurrentSelection())
                postCompositorChange(rootName, entry->getLabel());
        });
        window->setResizeCallback([rootName](qvWinUi::Window* resized) {
            auto* panel = static_cast<EngineWindowInterface*>(resized->getData());
            // The window has no panel before the constructor sets its data and after the
            // destructor clears it. Picking then counts as enabled, which is also the panel's
            // default.
            post(new EngineWindowResizeMessage(resized, rootName, panel == nullptr || panel->isPickingEnabled()));
        });
        window->setClickCallback([](qvWinUi::Component* clicked, const qvWinUi::ClickEventData& click) {
            // The callback is set on the render window itself, so the clicked component can be
            // cast back to a window. A click that arrives after the panel is gone finds null data
            // and is dropped.
            if (auto* panel = static_cast<EngineWindowInterface*>(clicked->getData()))
                panel->onWindowClick(static_cast<qvWinUi::Window*>(clicked), click);
        });
        window->setMouseLeaveCallback([](qvWinUi::Window* left, qvMaths::Point cursor) {
            if (auto* panel = static_cast<EngineWindowInterface*>(left->getData()))
                panel->onWindowLeave(left, cursor);
        });
        return root;
    }
}

namespace qvEditor
{
    // Takes ownership and leaves the caller's pointer null. Picking data the panel already held is
    // destroyed by the assignment.
    void EngineWindowInterface::takePickingData(std::unique_ptr<EngineWindowPickingData>& data)
    {
        m_pickingData = std::move(data);
    }
}
