/*
 * Builds the hidden script window at start-up and opens the script chooser when its button is
 * pressed. The window and its group box come from two JSON texts, are joined by a one-cell grid
 * and are then loaded together. The click handler finds the chooser by name, points its onChoice
 * at onRenderingScriptSelected and shows it, so a choice comes back through that callback.
 */
#include <qvEditor/startup/RenderingPropertyWindow.h>

#include <qvEditor/panels/PopupList.h>
#include <qvEditor/scripts/ScriptMessages.h>
#include <qvEditor/startup/EditorStartup.h>
#include <qvEditor/window/EditorWindowNames.h>

#include <QuenvarWinUi/Component.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/ContentLoader.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/layouts/GridLayout.h>

namespace qvEditor
{
    namespace
    {
        constexpr const char* WINDOW_DESCRIPTION = R"({
    "element": {"name": "EDITOR_RENDERING_PROPERTY_WINDOW", "type": "WINDOW", "label": "Rendering Logic",
                "width": 400, "height": 130, "visibleOnLoad": false}
})";

        // Of the ten columns the label takes 0 to 5 and the button 7 and 8, which leaves 6 and 9
        // empty. Both span all nine rows, but maxSize caps their height at 24.
        constexpr const char* SCRIPT_GROUP_DESCRIPTION = R"({
    "element": {"name": "RENDERING_SCRIPT_GROUP", "type": "GROUP_BOX", "label": "Active Script"},
    "children": [
        {"name": "RENDERING_SCRIPT_LABEL", "type": "STATIC", "label": "-", "maxSize": {"y": 24}},
        {"name": "RENDERING_SCRIPT_CHANGE", "type": "BUTTON", "label": "...", "maxSize": {"y": 24}}
    ],
    "layouts": [
        {"parent": "RENDERING_SCRIPT_GROUP", "type": "GRID", "width": 10, "height": 9,
         "components": [
            {"x": 0, "y": 0, "width": 6, "height": 9, "name": "RENDERING_SCRIPT_LABEL"},
            {"x": 7, "y": 0, "width": 2, "height": 9, "name": "RENDERING_SCRIPT_CHANGE"}]}
    ]
})";

        // Must equal the name createResourcePopupLists gives its script chooser, since the lookup
        // goes by name.
        constexpr const char* SCRIPT_CHOOSER_NAME = "SCRIPT_POP_UP_LIST";
    }

    void createRenderingPropertyWindow()
    {
        qvWinUi::Component* window = qvWinUi::ContentLoader::processInterfaceSources(WINDOW_DESCRIPTION);
        qvWinUi::Component* group = qvWinUi::ContentLoader::processInterfaceSources(SCRIPT_GROUP_DESCRIPTION);
        if (window == nullptr || group == nullptr)
            return;
        auto* grid = static_cast<qvWinUi::GridLayout*>(window->setLayout(qvWinUi::GRID));
        grid->setGridWidth(1);
        grid->setGridHeight(1);
        grid->addComponent(group, 0, 0, 1, 1, false, true);
        window->loadWithChildren();

        qvWinUi::ComponentManager* components = qvWinUi::MainSystem::getInstance()->getComponentManager();
        if (qvWinUi::Component* change = components->get("RENDERING_SCRIPT_CHANGE"))
            change->setClickCallback([](qvWinUi::Component*, const qvWinUi::ClickEventData& click) {
                if (click.pressed)
                    onRenderingScriptChange();
            });
    }

    void onRenderingScriptChange()
    {
        // Looked up on each press instead of being kept, so a press while no such chooser exists
        // does nothing.
        qvWinUi::Component* window = qvWinUi::MainSystem::getInstance()->getComponentManager()->get(SCRIPT_CHOOSER_NAME);
        if (window == nullptr)
            return;
        auto* chooser = static_cast<PopupListManipulator*>(window->getData());
        if (chooser == nullptr)
            return;
        // Set before showing, so that a choice made in the list already has its handler.
        chooser->onChoice = &onRenderingScriptSelected;
        PopupListCreator::showNear(chooser);
    }
}
