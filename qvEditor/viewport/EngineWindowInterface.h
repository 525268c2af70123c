#pragma once

#include <qvEditor/compositors/CompositorKind.h>
#include <qvEditor/panels/Interface.h>
#include <qvEditor/viewport/EngineWindowUiData.h>

#include <QuenvarMaths/Point.h>
#include <QuenvarWinUi/InputEvents.h>

#include <memory>

namespace qvWinUi
{
    class ComboBox;
    class Component;
    class Window;
}

namespace qvEditor
{
    struct EngineWindowPickingData;

    // One engine view: the render window, "Continuously render", "Take screen" and the compositor it shows.
    // The graphics thread never reads the panel; what it needs travels in the messages the panel posts.
    class EngineWindowInterface : public Interface, public CompositorUiListener, public EngineWindowUiListener
    {
    public:
        EngineWindowInterface();
        // Tears the view down through the graphics thread; the unregister reply erases the components.
        ~EngineWindowInterface() override;

        qvMemory::StringView getTitle() override { return "Engine"; }
        // Sets the view up, then shows the basic compositor in it.
        void onPlaced() override;

        // Makes the engine view the containers' ENGINE kind, and the set-up's picking data its panel's.
        static void registerCreator();

        void onAdded(CompositorUiData* description) override;
        void onErased(CompositorUiData* description) override;
        void onRenamed(const qvMemory::StringView& oldName, CompositorUiData* description) override;
        void onUpdated(CompositorUiData*) override {}
        void onCleared() override;

        void onAdded(EngineWindowUiData*) override {}
        void onErased(EngineWindowUiData*) override {}
        void onRenamed(const qvMemory::StringView&, EngineWindowUiData*) override {}
        void onUpdated(EngineWindowUiData* record) override;

        void onWindowClick(qvWinUi::Window* window, const qvWinUi::ClickEventData& click);
        void onWindowLeave(qvWinUi::Window* window, const qvMaths::Point& cursor);

        bool isPickingEnabled() const { return m_pickingEnabled; }
        bool isMouseCaptured() const { return m_mouseCaptured; }
        EngineWindowPickingData* getPickingData() const { return m_pickingData.get(); }
        void takePickingData(std::unique_ptr<EngineWindowPickingData>& data);

    private:
        qvMemory::String rootName() const;
        qvWinUi::ComboBox* compositorCombo() const;

        std::unique_ptr<EngineWindowPickingData> m_pickingData;
        bool m_pickingEnabled = true;
        bool m_mouseCaptured = false;
    };

    // The view's component tree: root "ENGINE_WINDOW_" + a process-wide counter, with "_ENGINE",
    // "_UPDATE", "_SCREEN" and "_COMPOSITOR".
    class EngineWindowInterfaceCreator
    {
    public:
        static qvWinUi::Component* createInterface();
        // The view's own window, root name followed by "_ENGINE", in the process-wide UI system, where the
        // view's other parts and every lookup of it by name are.
        static qvWinUi::Window* createViewWindow(const qvMemory::StringView& rootName);
    };

    // Where the cursor goes when it leaves a captured view: back in at the other side, so a drag never ends
    // at the window's edge. The window's screen position and size.
    qvMaths::Point wrapCursorInView(const qvMaths::Point& cursor, const qvMaths::Point& windowScreen, float width,
                                    float height);
}
