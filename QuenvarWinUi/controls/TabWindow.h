#pragma once

#include <QuenvarWinUi/controls/BasicControls.h>

#include <functional>
#include <unordered_map>
#include <vector>

namespace qvWinUi
{
    // An ordered row of tabs, each showing one window below the headers, with one active tab.
    class QV_WINUI_API TabWindow : public Component
    {
    public:
        class QV_WINUI_API Tab
        {
        public:
            explicit Tab(TabWindow* parent) : _parentWindow(parent) {}
            Tab(const Tab&) = delete;
            Tab& operator=(const Tab&) = delete;
            virtual ~Tab() = default;
            // The model stores the label and ignores the flag; the back-end also re-measures and redraws.
            virtual void setLabel(const qvMemory::StringView& label, bool) { _label = label; }

            qvMemory::StringView getLabel() const { return _label; }
            Window* getAssociatedWin() const { return _associatedWin; }
            void setAssociatedWin(Window* window) { _associatedWin = window; }
            int32_t getId() const { return _id; }
            void setId(int32_t id) { _id = id; }
            TabWindow* getParentWindow() const { return _parentWindow; }

        protected:
            qvMemory::String _label;
            Window* _associatedWin = nullptr;
            int32_t _id = -1;
            TabWindow* _parentWindow;
        };
        // Asked with true before a switch (its result decides), called with false after it.
        using TabSwitchCallback = std::function<bool(TabWindow*, Tab*, bool)>;

        explicit TabWindow(MainSystem* system) : Component(system) { _componentType = TAB_WIN; }
        ~TabWindow() override;
        void exportIntrospection(qvExport::Node* node) override;
        void importClassFromTree(qvExport::Node* node) override;
        Layout* setLayout(LAYOUT_TYPE type) override;

        Tab* getTabByLabel(const qvMemory::StringView& label) const;
        Tab* getTabById(int32_t id) const;
        Tab* getTabByIndex(uint32_t index) const { return index < _tabs.size() ? _tabs[index] : nullptr; }
        int32_t getTabIndex(Tab* tab) const;
        uint32_t getTabCount() const { return uint32_t(_tabs.size()); }
        Tab* getActiveTab() const { return _activeTab; }
        void setTabSwitchCallback(TabSwitchCallback callback) { _tabSwitchCallback = std::move(callback); }
        TabSwitchCallback& getTabSwitchCallback() { return _tabSwitchCallback; }

        virtual Tab* createTab() = 0;
        virtual Tab* addTab(const qvMemory::StringView& label);
        virtual Tab* getTabFromPoint(const qvMaths::Point& point) = 0;
        virtual void reorderTab(Tab* tab, uint32_t index);
        virtual void eraseTab(Tab* tab);
        virtual void setActiveTab(Tab* tab) { _activeTab = tab; }
        virtual void fitWindowToTabArea(Window* window) = 0;

    protected:
        std::unordered_map<int32_t, Tab*> _tabsById;
        std::vector<Tab*> _tabs;
        Tab* _activeTab = nullptr;
        TabSwitchCallback _tabSwitchCallback;
        // Identifiers are never reused, so an erase leaves the others findable.
        int32_t _nextTabId = 0;
    };
}
