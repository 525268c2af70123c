#pragma once

#include "ShaderTestSupport.h"

#include <qvEditor/shaders/ShaderInterface.h>
#include <qvEditor/startup/EditorStartup.h>

#include <string>

namespace qvEditorTests
{
    // Shader panels over the shader data fixture, numbered from 0 in each test, with one panel open.
    class ShaderPanelTest : public ShaderDataTest
    {
    protected:
        void SetUp() override
        {
            ShaderDataTest::SetUp();
            // The texture, buffer and UAV choosers of the binding tabs.
            qvEditor::fillTargetPopupLists();
            qvEditor::ShaderInterfaceCreator::resetInstanceCounter();
            qvEditor::ShaderInterface::registerCreator();
            ASSERT_NE(open(qvEditor::INTERFACE_CONTAINER_TYPE_SHADER), nullptr);
        }

        void TearDown() override
        {
            panels.clear();
            ShaderDataTest::TearDown();
        }

        // "EDITOR_SHADER_<panel><suffix>"
        qvWinUi::Component* part(const std::string& suffix, int panel = 0) const
        {
            return component("EDITOR_SHADER_" + std::to_string(panel) + suffix);
        }
        std::string label(const std::string& suffix, int panel = 0) const { return text(part(suffix, panel)->getLabel()); }
        qvWinUi::ListBox* listOf(const std::string& suffix, int panel = 0) const
        {
            return static_cast<qvWinUi::ListBox*>(part(suffix, panel));
        }
        static std::string rootOf(int panel) { return "EDITOR_SHADER_" + std::to_string(panel); }

        // Created through its request and selected in the panel's list.
        qvEditor::ShaderUiData* createAndSelect(const std::string& name, int panel = 0)
        {
            createShader(name);
            select(part("_LIST", panel), name);
            return record(name);
        }

        // As the user's click on a tab: asked before, switched, told after.
        void switchTab(int index, int panel = 0)
        {
            auto* tabs = static_cast<qvWinUi::TabWindow*>(part("_RES_TYPE_TABS", panel));
            qvWinUi::TabWindow::Tab* tab = tabs->getTabByIndex(uint32_t(index));
            ASSERT_NE(tab, nullptr);
            if (tabs->getTabSwitchCallback()(tabs, tab, true))
            {
                tabs->setActiveTab(tab);
                tabs->getTabSwitchCallback()(tabs, tab, false);
            }
        }

        // The shown description again, as the tracker's update would.
        void refreshShown(qvEditor::ShaderUiData* shown, int panel = 0)
        {
            const std::string root = rootOf(panel);
            qvEditor::ShaderInterfaceInternals::refreshInterface(shown, qvMemory::StringView(root.data(), root.size()));
        }

        bool visible(const std::string& suffix, int panel = 0) const { return part(suffix, panel)->getVisibility(); }
    };
}
