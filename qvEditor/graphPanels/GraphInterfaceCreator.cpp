/*
 * Builds the components of one scene-graph panel: a transform group, a group of gizmo buttons and
 * the tree, stacked in a grid of one column. Two tables describe the fields and the buttons, and
 * loops turn their rows into components. Every part is named after its parent plus a suffix, and
 * the callbacks find the parts again by these names, so a suffix changed here has to change there
 * too. The clicks and the tree's selection are bound during the build. The root is returned to the
 * caller, which takes it as the panel's root.
 */
#include <qvEditor/graphPanels/GraphInterfaceCreator.h>

#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/graphPanels/GraphInterfaceCallbacks.h>
#include <qvEditor/panels/PanelParts.h>
#include <qvEditor/picking/AxisControl.h>
#include <qvEditor/resourcePanels/PanelControls.h>

#include <QuenvarWinUi/layouts/GridLayout.h>
#include <QuenvarWinUi/layouts/RelativeLayout.h>

#include <string>

namespace qvEditor
{
    namespace
    {
        // One child of the transform group: its suffix, what it is, its text (a label's, or an edit box's
        // placeholder), its area and the sibling it is placed beside (none: at the area in the group).
        struct NodeParamRow
        {
            // Appended to the group's name to form the child's name; the rows that follow refer to
            // it as their anchor.
            const char* suffix;
            qvWinUi::COMPONENT_TYPE type;
            const char* text;
            // With an anchor, x and y act as the gap to that sibling, as in the 2 between
            // neighbouring fields; without one they are the place in the group.
            qvMaths::Rectangle area;
            qvWinUi::RELATIVE_POSITION position;
            // Must name a row further up in the table: the sibling is looked up while the rows are
            // being built, so it has to exist by then.
            const char* anchor;
        };

        // Three fields and the two gaps of 2 between them take 3 * 88 + 2 * 2 = 268, which fits
        // the label width of 270.
        constexpr float FIELD_WIDTH = 88.f;
        constexpr float FIELD_HEIGHT = 30.f;
        constexpr float LABEL_WIDTH = 270.f;
        constexpr float LABEL_HEIGHT = 24.f;

        // clang-format off
        const NodeParamRow NODE_PARAM_ROWS[] = {
            {"_POS_LABEL", qvWinUi::STATIC, "Position", {0, 0, LABEL_WIDTH, LABEL_HEIGHT}, qvWinUi::NO_RELATION, nullptr},
            {"_POS_X", qvWinUi::EDIT_BOX, "x", {0, 2, FIELD_WIDTH, FIELD_HEIGHT}, qvWinUi::BOTTOM, "_POS_LABEL"},
            {"_POS_Y", qvWinUi::EDIT_BOX, "y", {2, 0, FIELD_WIDTH, FIELD_HEIGHT}, qvWinUi::RIGHT, "_POS_X"},
            {"_POS_Z", qvWinUi::EDIT_BOX, "z", {2, 0, FIELD_WIDTH, FIELD_HEIGHT}, qvWinUi::RIGHT, "_POS_Y"},
            {"_ROT_LABEL", qvWinUi::STATIC, "Orientation", {0, 2, LABEL_WIDTH, LABEL_HEIGHT}, qvWinUi::BOTTOM, "_POS_X"},
            {"_ROT_X", qvWinUi::EDIT_BOX, "x", {0, 2, FIELD_WIDTH, FIELD_HEIGHT}, qvWinUi::BOTTOM, "_ROT_LABEL"},
            {"_ROT_Y", qvWinUi::EDIT_BOX, "y", {2, 0, FIELD_WIDTH, FIELD_HEIGHT}, qvWinUi::RIGHT, "_ROT_X"},
            {"_ROT_Z", qvWinUi::EDIT_BOX, "z", {2, 0, FIELD_WIDTH, FIELD_HEIGHT}, qvWinUi::RIGHT, "_ROT_Y"},
            {"_SCA_LABEL", qvWinUi::STATIC, "Scale", {0, 2, LABEL_WIDTH, LABEL_HEIGHT}, qvWinUi::BOTTOM, "_ROT_X"},
            {"_SCA_X", qvWinUi::EDIT_BOX, "x", {0, 2, FIELD_WIDTH, FIELD_HEIGHT}, qvWinUi::BOTTOM, "_SCA_LABEL"},
            {"_SCA_Y", qvWinUi::EDIT_BOX, "y", {2, 0, FIELD_WIDTH, FIELD_HEIGHT}, qvWinUi::RIGHT, "_SCA_X"},
            {"_SCA_Z", qvWinUi::EDIT_BOX, "z", {2, 0, FIELD_WIDTH, FIELD_HEIGHT}, qvWinUi::RIGHT, "_SCA_Y"},
            {"_OK", qvWinUi::BUTTON, "Apply", {0, 12, FIELD_WIDTH, LABEL_HEIGHT}, qvWinUi::BOTTOM, "_SCA_Y"},
        };
        // clang-format on

        // One gizmo button: its suffix and label, its cell and span in the group's grid, and what it posts.
        struct InteractionRow
        {
            const char* suffix;
            const char* label;
            uint32_t column;
            uint32_t row;
            // Counted in grid columns. The grid has 6, so three buttons of span 2 fill the upper
            // row and two of span 3 the lower one.
            uint32_t span;
            // A plain function pointer, which the capture-free lambdas of the table convert to.
            // They cast to Message* because the conversion needs exactly this return type.
            Message* (*message)();
        };

        // "_ABS" is the gizmo following the node, "_REL" the world axes: the names are identifiers only.
        const InteractionRow INTERACTION_ROWS[] = {
            {"_T", "T", 0, 0, 2, [] { return static_cast<Message*>(new SwitchAxisControlsMessage(0)); }},
            {"_R", "R", 2, 0, 2, [] { return static_cast<Message*>(new SwitchAxisControlsMessage(1)); }},
            {"_S", "S", 4, 0, 2, [] { return static_cast<Message*>(new SwitchAxisControlsMessage(2)); }},
            {"_ABS", "Local", 0, 1, 3, [] { return static_cast<Message*>(new ChangeInteractionRefMessage(0)); }},
            {"_REL", "Absolute", 3, 1, 3, [] { return static_cast<Message*>(new ChangeInteractionRefMessage(1)); }},
        };

        // Joins a parent's name and a suffix into a new string, so the result does not depend on
        // the memory behind the view.
        qvMemory::String graphPart(const qvMemory::StringView& name, const char* suffix)
        {
            return qvMemory::String(name) + suffix;
        }

        // Replaces the component's layout with a grid of the given size. The cast holds because
        // GRID was the kind asked for.
        qvWinUi::GridLayout* graphGridOf(qvWinUi::Component* component, uint32_t columns, uint32_t rows)
        {
            auto* grid = static_cast<qvWinUi::GridLayout*>(component->setLayout(qvWinUi::GRID));
            grid->setGridWidth(columns);
            grid->setGridHeight(rows);
            return grid;
        }

        // The span widens a cell across columns; the height stays one row.
        void placeInGraphGrid(qvWinUi::GridLayout* grid, qvWinUi::Component* component, uint32_t column, uint32_t row,
                              uint32_t span = 1)
        {
            grid->addComponent(component, column, row, span, 1, false, true);
        }
    }

    qvWinUi::Component* GraphInterfaceCreator::createInterface()
    {
        // Shared by all panels, so the roots become "GRAPH_0", "GRAPH_1" and so on. The names must
        // differ because createOrRetrieve() hands back an existing component of the same name, and
        // two panels would then share their parts. The plain increment relies on panels being
        // built on one thread.
        static uint32_t counter = 0;
        const qvMemory::String rootName(("GRAPH_" + std::to_string(counter++)).c_str());
        qvWinUi::Component* root = uiComponents()->createOrRetrieve(rootName, qvWinUi::WINDOW);
        qvWinUi::GridLayout* grid = graphGridOf(root, 1, 3);
        // Rows 0 and 1 get fixed heights; row 2, the tree's, gets none and is left to the layout.
        grid->setFixedSizeRow(0, TRANSFORM_ROW_HEIGHT);
        grid->setFixedSizeRow(1, INTERACTION_ROW_HEIGHT);
        grid->setInternalBorderHeight(2.f);
        // The suffixes are a contract with the callbacks: "_NODE" is cut off by its length to get
        // from the group to the root, and "_TREE" is the first half of "_TREE_TREE".
        placeInGraphGrid(grid, createNodeParam(graphPart(rootName, "_NODE")), 0, 0);
        placeInGraphGrid(grid, createNodeInteraction(graphPart(rootName, "_INTERACTION")), 0, 1);
        placeInGraphGrid(grid, createSceneTree(graphPart(rootName, "_TREE")), 0, 2);
        return root;
    }

    qvWinUi::Component* GraphInterfaceCreator::createNodeParam(const qvMemory::StringView& name)
    {
        qvWinUi::ComponentManager* manager = uiComponents();
        qvWinUi::Component* group = manager->createOrRetrieve(name, qvWinUi::GROUP_BOX);
        auto* layout = static_cast<qvWinUi::RelativeLayout*>(group->setLayout(qvWinUi::RELATIVE));
        for (const NodeParamRow& row : NODE_PARAM_ROWS)
        {
            qvWinUi::Component* child = manager->createOrRetrieve(graphPart(name, row.suffix), row.type);
            // An edit box shows its text as a placeholder, which leaves the field itself empty;
            // labels and the button carry it as their label.
            if (row.type == qvWinUi::EDIT_BOX)
            {
                auto* edit = static_cast<qvWinUi::EditBox*>(child);
                edit->setOnlyNumbers(true);
                edit->setPlaceHolder(row.text);
            }
            else
            {
                child->setLabel(row.text);
                if (row.type == qvWinUi::STATIC)
                    static_cast<qvWinUi::Static*>(child)->setAlignHorizontal(qvWinUi::ALIGNMENT::CENTER);
            }
            // The first label has no anchor and fixes the start of the chain; the other children
            // hang on it directly or through siblings. For example "_POS_Y" sits right of
            // "_POS_X", which sits below "_POS_LABEL".
            if (row.anchor == nullptr)
                layout->addComponent(child, row.area);
            else
                layout->addComponent(child, row.area, row.position, manager->get(graphPart(name, row.anchor)));
        }
        // The click handler outlives this call, while the view may point into a temporary string
        // of createInterface(), so the lambda keeps a copy of its own.
        const qvMemory::String groupName(name);
        // The button is looked up again by name at each click, so the handler holds no component
        // pointer.
        bindClick(manager->get(graphPart(name, "_OK")), [groupName] {
            GraphInterfaceCallbacks::onNodeApplyButton(
                static_cast<qvWinUi::Button*>(uiComponents()->get(groupName + "_OK")), groupName);
        });
        return group;
    }

    qvWinUi::Component* GraphInterfaceCreator::createNodeInteraction(const qvMemory::StringView& name)
    {
        qvWinUi::ComponentManager* manager = uiComponents();
        qvWinUi::Component* group = manager->createOrRetrieve(name, qvWinUi::GROUP_BOX);
        qvWinUi::GridLayout* grid = graphGridOf(group, 6, 2);
        grid->setInternalBorderWidth(5.f);
        grid->setInternalBorderHeight(3.f);
        // The table's order does not matter here: the cells are explicit, and no button refers to
        // another.
        for (const InteractionRow& row : INTERACTION_ROWS)
        {
            qvWinUi::Component* button = manager->createOrRetrieve(graphPart(name, row.suffix), qvWinUi::BUTTON);
            button->setLabel(row.label);
            placeInGraphGrid(grid, button, row.column, row.row, row.span);
            // The factory and not a message is captured, so each click posts a newly made one. The
            // pointer is copied, so the lambda does not depend on the loop's row.
            bindClick(button, [make = row.message] { MessageOrchestrator::getInstance()->postToEngine(make()); });
        }
        return group;
    }

    qvWinUi::Component* GraphInterfaceCreator::createSceneTree(const qvMemory::StringView& name)
    {
        qvWinUi::ComponentManager* manager = uiComponents();
        qvWinUi::Component* group = manager->createOrRetrieve(name, qvWinUi::GROUP_BOX);
        qvWinUi::GridLayout* grid = graphGridOf(group, 1, 1);
        // The group is already named with "_TREE", so the tree ends up as "GRAPH_0_TREE_TREE", the
        // name by which the panel and its callbacks look for it.
        auto* tree =
            static_cast<qvWinUi::TreeView*>(manager->createOrRetrieve(graphPart(name, "_TREE"), qvWinUi::TREE_VIEW));
        placeInGraphGrid(grid, tree, 0, 0);
        // Plain static functions serve the trees of all panels: they get the component as an
        // argument and derive the panel from its name.
        tree->setClickCallback(&GraphInterfaceCallbacks::onSceneTreeClick);
        tree->setSelectionCallback(&GraphInterfaceCallbacks::onSceneTreeSelection);
        return group;
    }
}
