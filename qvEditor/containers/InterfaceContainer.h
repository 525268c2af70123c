#pragma once

#include <qvEditor/panels/InterfaceContainerType.h>

#include <QuenvarMemory/String.h>
#include <QuenvarWinUi/InputEvents.h>

#include <memory>

namespace qvWinUi
{
    class Component;
}

namespace qvEditor
{
    class Interface;

    // One view container: a small window with a title bar ("View" menu, title, close item) over the one
    // panel it shows. Its window's user data is this object, which is how the tabs and the layout file
    // reach it. Only removeFromTab deletes it.
    class InterfaceContainerManipulator
    {
    public:
        static constexpr float TITLE_HEIGHT = 27.f;

        explicit InterfaceContainerManipulator(const qvMemory::StringView& name);
        ~InterfaceContainerManipulator();
        InterfaceContainerManipulator(const InterfaceContainerManipulator&) = delete;
        InterfaceContainerManipulator& operator=(const InterfaceContainerManipulator&) = delete;

        // Shows a new panel of the kind, built before the old one goes. The current kind again keeps the
        // panel; a kind without a creator is logged and changes nothing.
        void setAs(INTERFACE_CONTAINER_TYPE type);

        // Takes the container out of its tab's grid, lets its neighbours take the freed cells and destroys
        // it with its panel and components.
        static void removeFromTab(InterfaceContainerManipulator* container);
        // The container a container window belongs to (its user data). The children of a tab's window are
        // all containers.
        static InterfaceContainerManipulator* of(qvWinUi::Component* window);

        const qvMemory::String& getName() const { return m_name; }
        qvWinUi::Component* getContainer() const { return m_container; }
        qvWinUi::Component* getLeftBar() const { return m_leftBar; }
        qvWinUi::Component* getTitle() const { return m_title; }
        qvWinUi::Component* getRightBar() const { return m_rightBar; }
        Interface* getPanel() const { return m_panel.get(); }
        INTERFACE_CONTAINER_TYPE getType() const { return m_type; }

    private:
        friend class InterfaceContainerCreator;

        qvMemory::String m_name;
        qvWinUi::Component* m_container = nullptr;
        qvWinUi::Component* m_leftBar = nullptr;
        qvWinUi::Component* m_title = nullptr;
        qvWinUi::Component* m_rightBar = nullptr;
        std::unique_ptr<Interface> m_panel;
        INTERFACE_CONTAINER_TYPE m_type = INTERFACE_CONTAINER_TYPE_NONE;
    };

    // Builds containers and holds what their title bar does.
    class InterfaceContainerCreator
    {
    public:
        // A new empty container named "CONTAINER_" + a process-wide counter, loaded, hidden and placed
        // nowhere: the caller puts it on a tab's grid and shows it.
        static InterfaceContainerManipulator* create();

        // The title's click callback: the release of the right button opens the title menu.
        static void onTitleClick(InterfaceContainerManipulator* container, qvWinUi::Component* title,
                                 const qvWinUi::ClickEventData& click);
        // The resize pop-up for the container's columns or rows.
        static void onTitleFixedWidth(InterfaceContainerManipulator* container, qvWinUi::Component* title,
                                      const qvWinUi::ClickEventData& click);
        static void onTitleFixedHeight(InterfaceContainerManipulator* container, qvWinUi::Component* title,
                                       const qvWinUi::ClickEventData& click);
        // The close item: a confirmation, unless the container is alone in its tab.
        static void onClose(InterfaceContainerManipulator* container);
    };

    class InterfaceContainerCreatorInternals
    {
    public:
        // Smallest share of the pixels a fixed width or height gives a container.
        static constexpr float MINIMUM_FIXED_SIZE = 60.f;

        // The one resize pop-up of the process, built on first use.
        static qvWinUi::Component* getResizePopupWindow();
        // Sets the container's columns (or rows) to the pixel size the text asks for, or back to weighted
        // for 0 or a text that is no number. False for an empty text, which changes nothing.
        static bool applyFixedSize(InterfaceContainerManipulator* container, const qvMemory::StringView& text,
                                   bool columns);
    };
}
