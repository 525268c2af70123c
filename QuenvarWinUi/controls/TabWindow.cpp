/*
 * Manages an ordered list of owned tabs, with a map from identifier to tab beside it. addTab files
 * a tab in both, eraseTab removes it from both before freeing it, and reorderTab touches the order
 * alone. Descriptions carry the labels in tab order, and import passes them to addTab. The active
 * tab is null or one of the owned tabs, so erasing it has to name a successor.
 */
#include <QuenvarWinUi/controls/TabWindow.h>

#include <QuenvarWinUi/DescriptionKeys.h>
#include <QuenvarWinUi/MainSystem.h>

#include <algorithm>

namespace qvWinUi
{
    // Tab has a virtual destructor, so the back-end's tab types are destroyed in full.
    TabWindow::~TabWindow()
    {
        for (Tab* tab : _tabs)
            delete tab;
        _tabs.clear();
        _tabsById.clear();
        _activeTab = nullptr;
    }

    void TabWindow::exportIntrospection(qvExport::Node* node)
    {
        Component::exportIntrospection(node);
        if (_tabs.empty())
            return;
        qvExport::Node* tabs = node->addMember("tabs");
        // One object for each tab, holding its label; identifiers and associated windows are not
        // written.
        for (Tab* tab : _tabs)
            tabs->addElement()->addMember("label")->setAsString(tab->getLabel());
    }

    void TabWindow::importClassFromTree(qvExport::Node* node)
    {
        Component::importClassFromTree(node);
        qvExport::Node* tabs = readArray(node, "tabs");
        if (tabs == nullptr)
            return;
        // Appends to the tabs already present, and equal labels each get their own tab.
        for (unsigned int i = 0; i < tabs->getArraySize(); ++i)
            if (qvExport::Node* label = readString(tabs->getArrayElement(i), "label"))
                addTab(label->getValueAsString());
    }

    Layout* TabWindow::setLayout(LAYOUT_TYPE type)
    {
        Layout* layout = Component::setLayout(type);
        // Hides the active tab's window once there is a layout and this component is initialized,
        // and shows it otherwise.
        if (_activeTab != nullptr && _activeTab->getAssociatedWin() != nullptr)
            _activeTab->getAssociatedWin()->setVisibility(!(layout != nullptr && isInitialized()));
        return layout;
    }

    // Labels need not be unique; the first match in tab order wins.
    TabWindow::Tab* TabWindow::getTabByLabel(const qvMemory::StringView& label) const
    {
        for (Tab* tab : _tabs)
            if (tab->getLabel() == label)
                return tab;
        return nullptr;
    }

    TabWindow::Tab* TabWindow::getTabById(int32_t id) const
    {
        const auto found = _tabsById.find(id);
        return found != _tabsById.end() ? found->second : nullptr;
    }

    int32_t TabWindow::getTabIndex(Tab* tab) const
    {
        const auto found = std::find(_tabs.begin(), _tabs.end(), tab);
        return found != _tabs.end() ? int32_t(found - _tabs.begin()) : -1;
    }

    TabWindow::Tab* TabWindow::addTab(const qvMemory::StringView& label)
    {
        // The back-end supplies the object, and this window owns it from here on. The new tab is
        // not made active.
        Tab* tab = createTab();
        tab->setLabel(label, false);
        const int32_t id = _nextTabId++;
        _tabsById[id] = tab;
        tab->setId(id);
        _tabs.push_back(tab);
        return tab;
    }

    void TabWindow::reorderTab(Tab* tab, uint32_t index)
    {
        const auto found = std::find(_tabs.begin(), _tabs.end(), tab);
        if (found == _tabs.end())
            return;
        // An index past the end means the last place. The target is the final position: moving A
        // to 2 in A, B, C first leaves B, C, and inserting at 2 gives B, C, A.
        const size_t target = std::min<size_t>(index, _tabs.size() - 1);
        if (_tabs[target] == tab)
            return;
        _tabs.erase(found);
        _tabs.insert(_tabs.begin() + target, tab);
    }

    void TabWindow::eraseTab(Tab* tab)
    {
        // A tab of another window (or none) is left alone.
        const auto found = std::find(_tabs.begin(), _tabs.end(), tab);
        if (found == _tabs.end())
            return;
        const size_t position = size_t(found - _tabs.begin());
        _tabs.erase(found);
        // The identifier must be read before the tab is freed. The check on the stored pointer
        // spares another tab's filing, since setId can change an identifier without updating the
        // map.
        const auto byId = _tabsById.find(tab->getId());
        if (byId != _tabsById.end() && byId->second == tab)
            _tabsById.erase(byId);
        const bool wasActive = tab == _activeTab;
        delete tab;
        if (!wasActive)
            return;
        // The tab that moved into the gap takes over, or the new last one. Erasing B from A, B, C
        // activates C; erasing C activates B. The field is set directly, so neither setActiveTab
        // nor the switch callback runs.
        _activeTab = _tabs.empty() ? nullptr : _tabs[std::min(position, _tabs.size() - 1)];
    }
}
