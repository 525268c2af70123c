/*
 * Replaces the parts of the recording UI platform whose state editor tests must read back or
 * drive. EditorBackEnd swaps in its own allocator and component utilities while it is constructed,
 * so components the system creates later are the classes defined here. Menus and tool bars own
 * their entries and let a test run a callback without a real click, while windows and tabs answer
 * from plain fields and fixed sizes. Some calls also go to the shared UI journal, where a test can
 * check their order.
 */
#pragma once

// The recording back-end with what the editor's menus, tabs and main window need of a platform: menus and
// tool bars that keep their entries, a tab strip whose tabs are 50 pixels wide, windows that know whether
// they are maximised or full screen, and a foreground window.

#include <testSupport/RecordingUiBackEnd.h>

#include <memory>
#include <string>
#include <vector>

namespace qvEditorTests
{
    // A separator is stored as a null entry and counts as an item. After adding Open, a separator
    // and Close, getItemCount gives 3, getItem(1) gives null and labels gives Open, -, Close.
    class EntryContextMenu : public qvTestSupport::Recorded<qvWinUi::ContextMenu>
    {
    public:
        class Entry : public qvWinUi::ContextMenu::Item
        {
        public:
            Entry(const qvMemory::StringView& label, std::function<void()> callback)
                : m_label(label), m_callback(std::move(callback))
            {
            }
            qvMemory::StringView getLabel() override { return m_label; }
            std::function<void()> getCallback() override { return m_callback; }

        private:
            qvMemory::String m_label;
            std::function<void()> m_callback;
        };

        using Recorded::Recorded;
        // Null means either a separator or an index past the end; compare with getItemCount to
        // tell them apart.
        Item* getItem(uint32_t index) override { return index < m_entries.size() ? m_entries[index].get() : nullptr; }
        uint32_t getItemCount() override { return uint32_t(m_entries.size()); }
        Item* addItem(const qvMemory::StringView& label, std::function<void()> callback) override
        {
            m_entries.push_back(std::make_unique<Entry>(label, std::move(callback)));
            // The menu keeps ownership. Each entry is its own heap object, so the pointer survives
            // later additions and ends with clearItems or the menu.
            return m_entries.back().get();
        }
        void addSeparator() override { m_entries.push_back(nullptr); }
        void clearItems() override { m_entries.clear(); }
        void popup() override
        {
            // The position is read at this moment, so the caller must place the menu before
            // popping it up.
            const qvMaths::Point at = getPositionInParent();
            qvTestSupport::UiJournal::instance().record("popup " + qvTestSupport::nameOf(this) + " " +
                                                        qvTestSupport::num(at.x) + " " + qvTestSupport::num(at.y));
        }
        void computeAutomaticSize() override {}

        // The labels, a separator as "-".
        std::vector<std::string> labels()
        {
            std::vector<std::string> found;
            for (const auto& entry : m_entries)
            {
                const qvMemory::StringView label = entry != nullptr ? entry->getLabel() : qvMemory::StringView("-");
                found.emplace_back(label.getData(), label.getSize());
            }
            return found;
        }
        // Runs the entry of that label as a choice of the user would.
        bool choose(const std::string& label)
        {
            // The first entry with the label wins, so a later duplicate can't be reached.
            // Separators are skipped, and false means that no label matched.
            for (const auto& entry : m_entries)
                if (entry != nullptr && entry->getLabel() == qvMemory::StringView(label.data(), label.size()))
                {
                    // The callback is copied because it may clear this menu and so destroy the
                    // entry it came from. Returning right after the call also keeps the loop from
                    // touching a changed list.
                    std::function<void()> callback = entry->getCallback();
                    callback();
                    return true;
                }
            return false;
        }

    private:
        std::vector<std::unique_ptr<Entry>> m_entries;
    };

    // Unlike the menu it holds no separators, so a null from getItem or item means only that the
    // index is past the end.
    class ItemToolBar : public qvTestSupport::Recorded<qvWinUi::ToolBar>
    {
    public:
        class BarItem : public qvWinUi::ToolBar::Item
        {
        public:
            BarItem(qvWinUi::MainSystem* system, const qvMemory::StringView& label, std::function<void()> callback)
                : m_label(label), m_callback(std::move(callback)), m_menu(system)
            {
            }
            qvMemory::StringView getLabel() override { return m_label; }
            std::function<void()> getCallback() override { return m_callback; }
            // The drop-down is part of the item, so it is never null, even when it has no entries,
            // and clearItems destroys it along with the item.
            qvWinUi::ContextMenu* getContextMenu() override { return &m_menu; }
            EntryContextMenu& menu() { return m_menu; }

        private:
            qvMemory::String m_label;
            std::function<void()> m_callback;
            EntryContextMenu m_menu;
        };

        using Recorded::Recorded;
        Item* getItem(uint32_t index) override { return index < m_items.size() ? m_items[index].get() : nullptr; }
        uint32_t getItemCount() override { return uint32_t(m_items.size()); }
        Item* addItem(const qvMemory::StringView& label, std::function<void()> callback) override
        {
            m_items.push_back(std::make_unique<BarItem>(_parentSystem, label, std::move(callback)));
            return m_items.back().get();
        }
        void clearItems() override { m_items.clear(); }
        void computeAutomaticSize() override {}
        // Gives the concrete type, through which a test reaches menu() and its choose without a
        // cast.
        BarItem* item(uint32_t index) { return index < m_items.size() ? m_items[index].get() : nullptr; }

    private:
        std::vector<std::unique_ptr<BarItem>> m_items;
    };

    class ModeWindow : public qvTestSupport::RecordedWindow
    {
    public:
        using RecordedWindow::RecordedWindow;
        bool isMaximized() override { return maximized; }
        bool isFullscreen() override { return fullscreen; }
        void setMaximized(bool maximize, bool full) override
        {
            // The journal gets the arguments as passed, before they are combined into the state
            // below.
            qvTestSupport::UiJournal::instance().record("setMaximized " + qvTestSupport::nameOf(this) +
                                                        (maximize ? " true" : " false") + (full ? " true" : " false"));
            maximized = maximize;
            // Full screen exists only together with maximised: (true, true) sets both, (true,
            // false) only maximises, and (false, true) clears both.
            fullscreen = maximize && full;
        }
        // As a framed Win32 window: a caption on top, thin sides.
        float getBorderExtent(qvWinUi::BORDER_KIND kind) override { return kind == qvWinUi::BORDER_TOP ? 36.f : 9.f; }

        bool maximized = false;
        bool fullscreen = false;
    };

    // Tabs side by side in a strip 20 pixels high, each 50 pixels wide.
    class StripTabWindow : public qvTestSupport::RecordedTabWindow
    {
    public:
        static constexpr float TAB_WIDTH = 50.f;
        static constexpr float STRIP_HEIGHT = 20.f;

        using RecordedTabWindow::RecordedTabWindow;
        Tab* getTabFromPoint(const qvMaths::Point& point) override
        {
            // The strip includes y 0 but not y 20. Negative x is refused before the division,
            // since -10 would give a negative value that can't be converted to an unsigned index.
            if (point.y < 0.f || point.y >= STRIP_HEIGHT || point.x < 0.f)
                return nullptr;
            // Truncation picks the tab: x 125 gives 2.5 and so index 2, and x 50 already belongs
            // to tab 1. Points beyond the last tab are left to getTabByIndex.
            return getTabByIndex(uint32_t(point.x / TAB_WIDTH));
        }
        // The middle of the tab at the index.
        static qvMaths::Point pointOfTab(uint32_t index)
        {
            // Index 2 gives the point 125, 10, which getTabFromPoint maps back to index 2.
            return qvMaths::Point(TAB_WIDTH * float(index) + TAB_WIDTH / 2.f, STRIP_HEIGHT / 2.f);
        }
    };

    // Only the four kinds overridden here differ; other components still come from the recording
    // allocator.
    class EditorDataAllocator : public qvTestSupport::RecordingDataAllocator
    {
    public:
        explicit EditorDataAllocator(qvWinUi::MainSystem* system) : RecordingDataAllocator(system), m_system(system) {}
        qvWinUi::ContextMenu* createContextMenu() override { return new EntryContextMenu(m_system); }
        qvWinUi::ToolBar* createToolBar() override { return new ItemToolBar(m_system); }
        qvWinUi::Window* createWindow() override { return new ModeWindow(m_system); }
        qvWinUi::TabWindow* createTabWindow() override { return new StripTabWindow(m_system); }

    private:
        qvWinUi::MainSystem* m_system;
    };

    class ForegroundUtils : public qvTestSupport::RecordingComponentUtils
    {
    public:
        // Compares with the last component brought forward or set by the test; no real window
        // focus is involved.
        bool isForegroundWindow(qvWinUi::Component* component) override { return component == foreground; }
        void bringToForeground(qvWinUi::Component* component) override
        {
            RecordingComponentUtils::bringToForeground(component);
            foreground = component;
        }
        qvWinUi::Component* foreground = nullptr;
    };

    class EditorBackEnd : public qvTestSupport::RecordingWindowingSystem
    {
    public:
        explicit EditorBackEnd(qvWinUi::MainSystem* system) : RecordingWindowingSystem(system)
        {
            // The base's objects are deleted before their pointers are overwritten. Doing it in
            // the constructor means no component can have been made by the old allocator through
            // this back-end's finished object.
            delete _dataAllocator;
            _dataAllocator = new EditorDataAllocator(system);
            delete _componentUtils;
            _componentUtils = new ForegroundUtils();
        }
        // Has the signature of a back-end factory, so a fixture can return its address from
        // backEnd().
        static qvWinUi::WindowingSystem* create(qvWinUi::MainSystem* system) { return new EditorBackEnd(system); }
    };
}
