/*
 * Builds a headless fixture for tests of panels, containers and tabs on top of the editor's
 * recording UI. Set-up starts the UI system on EditorBackEnd, registers the log view and routes
 * pop-ups to handlers that answer at once and keep what they were shown. A test then makes host
 * windows, sends input by calling component callbacks directly, and compares the UI journal, the
 * stored pop-ups or the layout. Tear-down destroys the containers first, then empties the
 * process-wide creators, and ends the UI system last.
 */
#pragma once

#include "EditorRecordingBackEnd.h"
#include "EditorTestSupport.h"
#include "LiveContainers.h"

#include <qvEditor/containers/InterfaceContainer.h>
#include <qvEditor/log/LogInterface.h>
#include <qvEditor/panels/Interface.h>
#include <qvEditor/panels/InterfaceCreators.h>

#include <QuenvarWinUi/layouts/GridLayout.h>

#include <map>
#include <string>
#include <vector>

namespace qvEditorTests
{
    constexpr const char* UNKNOWN_KIND = "[Editor] Trying to create an interface from an unknown container type. Aborting.";

    // A panel that writes its building and its deletion into the UI journal.
    class JournalPanel : public qvEditor::Interface
    {
    public:
        explicit JournalPanel(std::string title) : m_title(std::move(title))
        {
            // The number makes each panel's root name its own even when titles repeat, because
            // createOrRetrieve would hand a second panel the first one's window. It runs on across
            // tests in one process, so no test can count on a given number.
            static unsigned int counter = 0;
            const std::string name = "JOURNAL_PANEL_" + std::to_string(counter++);
            setRoot(qvWinUi::MainSystem::getInstance()->getComponentManager()->createOrRetrieve(
                qvMemory::StringView(name.data(), name.size()), qvWinUi::WINDOW));
            qvTestSupport::UiJournal::instance().record("build " + m_title);
        }
        ~JournalPanel() override { qvTestSupport::UiJournal::instance().record("delete " + m_title); }
        qvMemory::StringView getTitle() override { return qvMemory::StringView(m_title.data(), m_title.size()); }
        void onPlaced() override { qvTestSupport::UiJournal::instance().record("placed " + m_title); }

    private:
        std::string m_title;
    };

    // The editor's UI on the editor back-end, with the log view as a panel kind and the pop-ups answered by
    // the test. Every container still alive is destroyed at the end, as the editor's close would.
    class EditorLayoutTest : public EditorUiTest
    {
    protected:
        void SetUp() override
        {
            EditorUiTest::SetUp();
            qvEditor::LogInterface::registerCreator();
            // The handlers capture this fixture, so they must not outlive it; EditorTest::TearDown
            // replaces them with empty ones.
            qvEditor::EditorPopups::setHandlers(
                [this](const qvWinUi::NotificationPositionDescriptor& position, const qvWinUi::PopupYesNoDescriptor& popup) {
                    yesNoTexts.emplace_back(popup.text.getData(), popup.text.getSize());
                    yesNoPositions.push_back(position);
                    // The answer is given inside the call that asks, so a test sets answerYes
                    // before the action. When the chosen side has no callback nothing runs: the
                    // other side's is not used in its place.
                    if (answerYes && popup.onYes)
                        popup.onYes();
                    else if (!answerYes && popup.onNo)
                        popup.onNo();
                },
                [this](const qvWinUi::NotificationPositionDescriptor& position, const qvWinUi::PopupCustomDescriptor& popup) {
                    customPopups.push_back(popup.component);
                    customPositions.push_back(position);
                    // Shown as the notificator shows it: loaded, then told.
                    popup.component->loadWithChildren();
                    if (popup.onShown)
                        popup.onShown();
                });
        }

        void TearDown() override
        {
            // Containers go while the component manager still exists, since the base tear-down
            // kills the UI system.
            destroyLiveContainers(components());
            // Creators are process-wide and would leak into the next test. Kind 0 is left out, and
            // the last one reset is the count minus one.
            for (int kind = 1; kind < qvEditor::INTERFACE_CONTAINER_TYPE_COUNT; ++kind)
                qvEditor::InterfaceCreators::registerCreator(qvEditor::INTERFACE_CONTAINER_TYPE(kind), {});
            EditorUiTest::TearDown();
        }

        // EditorUiTest::SetUp calls this before it creates the system, so every menu, tool bar and
        // window comes from the editor's allocator. The casts to EntryContextMenu and ItemToolBar
        // below depend on that.
        qvWinUi::MainSystem::BackEndFactory backEnd() override { return &EditorBackEnd::create; }

        // A loaded, shown window of the given size with an empty grid, as a tab's window.
        qvWinUi::Window* makeHost(const std::string& name, uint32_t columns, uint32_t rows, float width = 600.f,
                                  float height = 400.f)
        {
            auto* host = static_cast<qvWinUi::Window*>(
                components()->createOrRetrieve(qvMemory::StringView(name.data(), name.size()), qvWinUi::WINDOW));
            host->setAreaInParent(qvMaths::Rectangle(0.f, 0.f, width, height));
            host->load();
            host->setVisibility(true);
            auto* grid = static_cast<qvWinUi::GridLayout*>(host->setLayout(qvWinUi::GRID));
            grid->setGridWidth(columns);
            grid->setGridHeight(rows);
            grid->setInternalBorderWidth(4.f);
            grid->setInternalBorderHeight(4.f);
            return host;
        }

        static qvWinUi::GridLayout* gridOf(qvWinUi::Component* window)
        {
            // The cast is unchecked: pass only windows with a grid layout, such as those of
            // makeHost.
            return static_cast<qvWinUi::GridLayout*>(window->getLayout());
        }

        EntryContextMenu* menu(const std::string& name) const
        {
            // Null when the component is of another kind, which lets callers assert on the result.
            return dynamic_cast<EntryContextMenu*>(component(name));
        }

        static qvWinUi::ClickEventData click(int32_t button, bool pressed, qvMaths::Point position = qvMaths::Point(10.f, 10.f))
        {
            qvWinUi::ClickEventData event;
            event.button = button;
            event.pressed = pressed;
            event.position = position;
            return event;
        }

        static std::string areaText(const qvMaths::Rectangle& area)
        {
            return qvTestSupport::num(area.x) + " " + qvTestSupport::num(area.y) + " " + qvTestSupport::num(area.width) +
                   " " + qvTestSupport::num(area.height);
        }

        static void key(qvWinUi::Component* component, uint32_t code, bool pressed)
        {
            qvWinUi::KeyEventData event;
            event.keyCode = code;
            event.pressed = pressed;
            // Calls the callback directly, without any focus handling, so the component must have
            // one set.
            component->getKeyCallback()(component, event);
        }

        // The title menu of the container opened with a right click, and one of its entries chosen.
        void chooseTitleEntry(qvEditor::InterfaceContainerManipulator* container, const std::string& entry,
                              qvMaths::Point at = qvMaths::Point(10.f, 10.f))
        {
            qvWinUi::Component* title = container->getTitle();
            // The menu opens on the release of button 2, hence pressed is false. The position is
            // handed on for tests that check where the menu appears.
            title->getClickCallback()(title, click(2, false, at));
            EntryContextMenu* titleMenu = menu("EDITOR_CONTAINER_TITLE_MENU");
            // A failed assertion leaves only this helper; the calling test goes on.
            ASSERT_NE(titleMenu, nullptr);
            ASSERT_TRUE(titleMenu->choose(entry)) << entry;
        }

        // The close item of the container's right bar.
        static void pressClose(qvEditor::InterfaceContainerManipulator* container)
        {
            auto* bar = static_cast<ItemToolBar*>(container->getRightBar());
            // getCallback returns a copy that lives until the call ends, so the close may destroy
            // the bar and its items while it runs.
            bar->item(0)->getCallback()();
        }

        bool answerYes = true;
        // Texts and positions are added together, so the same index in both lists belongs to one
        // question. The custom pop-ups below pair up the same way, and their component pointers
        // are not owned.
        std::vector<std::string> yesNoTexts;
        std::vector<qvWinUi::NotificationPositionDescriptor> yesNoPositions;
        std::vector<qvWinUi::Component*> customPopups;
        std::vector<qvWinUi::NotificationPositionDescriptor> customPositions;
    };
}
