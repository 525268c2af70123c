/*
 * Builds the load-or-create window from a constant table, one row per component. A single pass
 * over the rows creates each component, places it in its parent's grid, sets its texts and, for a
 * container, gives it a grid of its own. Because a row reaches its parent through the components
 * already made, the order of the table is part of its meaning.
 */
#include <qvEditor/panels/CommonWindowInit.h>

#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/layouts/GridLayout.h>

#include <string>

namespace qvEditor
{
    namespace
    {
        // One component of the window: its name prefix, type, parent (an index into this table, -1 for
        // the window itself), cell and text.
        struct Part
        {
            // The caller's suffix completes it. CreationWindow finds the components again by the
            // same prefixes, so a change here must be made there too.
            const char* prefix;
            qvWinUi::COMPONENT_TYPE type;
            // The parent's row must come earlier and have a grid, since the child is added to that
            // grid as soon as it is made.
            int parent;
            uint32_t x, y, width, height;
            const char* label;
            const char* placeholder;
            // Grid of a container part: columns, rows, inner borders (negative keeps the default).
            uint32_t columns, rows;
            float border;
        };

        // These are row positions in PARTS, so inserting or moving a row before a group means
        // renumbering them.
        constexpr int DIALOG = 0;
        constexpr int LOAD_GROUP = 1;
        constexpr int CREATE_GROUP = 5;

        // Column 15 of the load group and column 6 of the create group stay empty as gaps.
        constexpr Part PARTS[] = {
            {"EDITOR_VALIDATION_", qvWinUi::WINDOW, -1, 0, 0, 0, 0, nullptr, nullptr, 10, 12, 2.f},
            {"EDITOR_VALIDATION_LOAD_GROUP_", qvWinUi::GROUP_BOX, DIALOG, 0, 0, 10, 6, "Load", nullptr, 20, 1, 2.f},
            {"EDITOR_VALIDATION_LOAD_EDIT_", qvWinUi::EDIT_BOX, LOAD_GROUP, 0, 0, 12, 1, nullptr, "Path", 0, 0, 0.f},
            {"EDITOR_VALIDATION_LOAD_SEARCH_", qvWinUi::BUTTON, LOAD_GROUP, 12, 0, 3, 1, "...", nullptr, 0, 0, 0.f},
            {"EDITOR_VALIDATION_LOAD_", qvWinUi::BUTTON, LOAD_GROUP, 16, 0, 4, 1, "Load", nullptr, 0, 0, 0.f},
            {"EDITOR_VALIDATION_CREATE_GROUP_", qvWinUi::GROUP_BOX, DIALOG, 0, 6, 10, 6, "Create", nullptr, 10, 1,
             -1.f},
            {"EDITOR_VALIDATION_NAME_EDIT_", qvWinUi::EDIT_BOX, CREATE_GROUP, 0, 0, 6, 1, nullptr, "Name", 0, 0, 0.f},
            {"EDITOR_VALIDATION_CREATE_", qvWinUi::BUTTON, CREATE_GROUP, 7, 0, 3, 1, "Create", nullptr, 0, 0, 0.f},
        };
        constexpr size_t PART_COUNT = sizeof(PARTS) / sizeof(PARTS[0]);
    }

    qvWinUi::Component* CommonWindowInit::createValidationWindow(const char* suffix, const char* title)
    {
        qvWinUi::ComponentManager* manager = qvWinUi::MainSystem::getInstance()->getComponentManager();
        // Filled in table order, so that a later row can look up its parent by index.
        qvWinUi::Component* made[PART_COUNT] = {};
        for (size_t i = 0; i < PART_COUNT; ++i)
        {
            const Part& part = PARTS[i];
            const std::string name = std::string(part.prefix) + suffix;
            qvWinUi::Component* component = manager->createOrRetrieve(qvMemory::StringView(name.data(), name.size()),
                                                                       part.type);
            made[i] = component;
            // Only the window itself has no parent: it gets its size and title here and stays
            // hidden when loaded, until CreationWindow::show makes it visible.
            if (part.parent < 0)
            {
                component->setVisibleOnLoad(false);
                component->setSize(WIDTH, HEIGHT);
                component->setLabel(title);
            }
            else
            {
                // The cast holds because the parent's own pass, already done, gave it a GRID
                // layout.
                auto* grid = static_cast<qvWinUi::GridLayout*>(made[part.parent]->getLayout());
                grid->addComponent(component, part.x, part.y, part.width, part.height, false, true);
            }
            if (part.label != nullptr)
                component->setLabel(part.label);
            // Only the EDIT_BOX rows carry a placeholder, which is what makes this cast valid.
            if (part.placeholder != nullptr)
                static_cast<qvWinUi::EditBox*>(component)->setPlaceHolder(part.placeholder);
            // Zero columns marks a control without children, which gets no layout.
            if (part.columns != 0)
            {
                auto* grid = static_cast<qvWinUi::GridLayout*>(component->setLayout(qvWinUi::GRID));
                grid->setGridWidth(part.columns);
                grid->setGridHeight(part.rows);
                // The create group's -1 skips both setters, while 0 would set borders of zero
                // width.
                if (part.border >= 0.f)
                {
                    grid->setInternalBorderWidth(part.border);
                    grid->setInternalBorderHeight(part.border);
                }
            }
        }
        return made[DIALOG];
    }
}
