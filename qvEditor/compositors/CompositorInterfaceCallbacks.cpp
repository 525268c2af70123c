/*
 * Drives the compositor panel's buttons, check box and lists from one table, in which a row gives
 * the component, its event, the selection it needs and the request to post. bindFields attaches
 * the rows' callbacks; a button's callback goes through runCompositorBinding, which finds the row
 * again by its suffix, reads the lists with readSelection and stops when a needed level has no
 * selection or a move would leave the list. The request is then posted to the engine at once, or
 * after a question's yes or a chooser's choice, when the lists are read a second time. No
 * selection is stored between events: the list boxes themselves are the state, so the positions
 * posted are those shown at that moment.
 */
#include <qvEditor/compositors/CompositorInterface.h>

#include <qvEditor/compositors/passes/CompositorPassInterfaceCreator.h>
#include <qvEditor/compositors/CompositorStructureMessages.h>
#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/panels/DeleteConfirmation.h>
#include <qvEditor/panels/EditorPopups.h>
#include <qvEditor/panels/PopupList.h>
#include <qvEditor/resourcePanels/PanelControls.h>

#include <QuenvarWinUi/Controls.h>

#include <functional>

namespace qvEditor
{
    namespace
    {
        using PanelCalls = CompositorInterfaceCallbacks;
        using PanelSelection = CompositorSelection;
        using PanelAction = void (*)(qvWinUi::Component* fired, const qvMemory::String& baseName);
        // The request of a binding from the selection read when it is sent, and the binding's value: an
        // edit's text or a chosen name, and a check box's state.
        using MakePanelRequest = Message* (*)(const PanelSelection& at, const qvMemory::StringView& value, bool checked);

        // The event decides how bindFields attaches the callback and which control type it casts
        // the component to: a check row must name a CheckBox and a selection row a ListBox,
        // because the static casts verify nothing.
        enum COMPOSITOR_BINDING_EVENT
        {
            COMPOSITOR_BINDING_CLICK,
            COMPOSITOR_BINDING_SELECTION,
            COMPOSITOR_BINDING_CHECK
        };

        // Levels a binding needs selected, as readSelection counts them.
        enum COMPOSITOR_NEED : uint32_t
        {
            // The values must stay consecutive and in this order: they are compared with the
            // reached level, and readSelection subtracts NEEDS_NODE from them to index its arrays.
            NEEDS_NOTHING = 0,
            NEEDS_COMPOSITOR = 1,
            NEEDS_NODE = 2,
            NEEDS_OPERATIONS = 3,
            NEEDS_ITEM = 4
        };

        // Up needs an entry above the selected one, down one below it.
        enum COMPOSITOR_MOVE
        {
            // Tested in runCompositorBinding against the position in the deepest needed list,
            // before anything is posted.
            MOVES_NOT,
            MOVES_UP,
            MOVES_DOWN
        };

        // One binding of the panel: the component, its event and static callback; and for a button or the
        // check box, what it needs selected (the colour-target or pass list for the deepest level), what
        // comes between the event and the request (a question or a chooser), where its value comes from and
        // the request it posts. The lists' rows post nothing.
        struct CompositorBinding
        {
            // Both the part's name below the panel's base name and the row's key in
            // compositorBindingOf, where the first match wins, so it must be unique in the table.
            const char* suffix;
            COMPOSITOR_BINDING_EVENT event;
            // A button's callback is a public static method that comes back to this row through
            // its suffix; a list's is a lambda that goes straight to the selection handler.
            PanelAction callback;
            COMPOSITOR_NEED needs = NEEDS_NOTHING;
            // Has to be set on a row with NEEDS_ITEM: without it readSelection stops at level 3
            // and the button does nothing.
            const char* itemList = nullptr;
            COMPOSITOR_MOVE move = MOVES_NOT;
            // The question's text before the subject and the subject: the compositor's name (false) or the
            // deepest selected item's label (true).
            const char* question = nullptr;
            bool questionNamesItem = false;
            // Name of the popup list window whose chosen entry becomes the value. A row that also
            // had a question would only ask the question, since that branch returns first.
            const char* chooser = nullptr;
            // The edit box whose text is the value.
            const char* valueEdit = nullptr;
            // Null on the list rows, which makes runCompositorBinding return without posting.
            MakePanelRequest request = nullptr;
        };

        // The request makers are grouped by the constructor arguments of the messages, so one
        // template serves each message of the same shape. All have the MakePanelRequest signature,
        // which is why some leave the value or the check state unnamed.
        template <class M>
        Message* requestOnCompositor(const PanelSelection& at, const qvMemory::StringView&, bool)
        {
            return new M(at.compositor);
        }
        template <class M>
        Message* requestOnNode(const PanelSelection& at, const qvMemory::StringView&, bool)
        {
            return new M(at.compositor, at.node);
        }
        // The value goes second, before the position, unlike in requestOnNode.
        template <class M>
        Message* requestNamingNode(const PanelSelection& at, const qvMemory::StringView& value, bool)
        {
            return new M(at.compositor, value, at.node);
        }
        template <class M>
        Message* requestOnOperations(const PanelSelection& at, const qvMemory::StringView&, bool)
        {
            return new M(at.compositor, at.node, at.operations);
        }
        // Serves both renames and chosen names: the value is the edit's text for a rename and the
        // chooser's entry for a colour target, depth target or viewport.
        template <class M>
        Message* requestNamingOperations(const PanelSelection& at, const qvMemory::StringView& value, bool)
        {
            return new M(at.compositor, value, at.node, at.operations);
        }
        // Step 1: the item below the selected one (a colour target moves down by moving its follower up).
        template <class M, uint32_t Step = 0>
        Message* requestOnItem(const PanelSelection& at, const qvMemory::StringView&, bool)
        {
            // With Step 1 and item 1 selected in a list of four, the message names item 2, and
            // moving that one up puts the selected item at position 2. The sum stays inside the
            // list because the MOVES_DOWN test has already turned away the last item.
            return new M(at.compositor, at.node, at.operations, at.item + Step);
        }
        // The one request that uses the check state; the value is ignored.
        Message* requestActivatingNode(const PanelSelection& at, const qvMemory::StringView&, bool checked)
        {
            return new CompositorActivateNodeMessage(at.compositor, at.node, checked);
        }

        // This list has no row in the table: its selection is read only when one of the
        // colour-target buttons is pressed. The pass list does have one, and its suffix there must
        // stay equal to the constant below.
        constexpr const char* COMPOSITOR_TARGET_LIST = "_OP_TARGET_LIST";
        constexpr const char* COMPOSITOR_PASS_LIST = "_OP_PASS_LIST";
        constexpr const char* COMPOSITOR_QUESTION_END = ".\nAre you sure ?";

        // In binding order, after the pattern's own list, add, delete, rename and save bindings.
        const CompositorBinding COMPOSITOR_BINDINGS[] = {
            {"_NODE_LIST", COMPOSITOR_BINDING_SELECTION,
             [](qvWinUi::Component* list, const qvMemory::String& base) {
                 // The callback type takes a Component, so the list is cast back here. The lambda
                 // captures nothing, which lets it convert to the plain function pointer the row
                 // holds.
                 PanelCalls::onNodeListSelection(static_cast<qvWinUi::ListBox*>(list), base);
             }},
            {"_NODE_ADD", COMPOSITOR_BINDING_CLICK, &PanelCalls::addCompositorNodeCall, NEEDS_COMPOSITOR, nullptr,
             MOVES_NOT, nullptr, false, nullptr, nullptr, &requestOnCompositor<CompositorAddNodeMessage>},
            {"_NODE_DEL", COMPOSITOR_BINDING_CLICK, &PanelCalls::deleteCompositorNodeCall, NEEDS_NODE, nullptr,
             MOVES_NOT, "Deleting Compositor Node ", true, nullptr, nullptr, &requestOnNode<CompositorEraseNodeMessage>},
            {"_NODE_UP", COMPOSITOR_BINDING_CLICK, &PanelCalls::upCompositorNodeCall, NEEDS_NODE, nullptr, MOVES_UP,
             nullptr, false, nullptr, nullptr, &requestOnNode<CompositorUpNodeMessage>},
            {"_NODE_DOWN", COMPOSITOR_BINDING_CLICK, &PanelCalls::downCompositorNodeCall, NEEDS_NODE, nullptr,
             MOVES_DOWN, nullptr, false, nullptr, nullptr, &requestOnNode<CompositorDownNodeMessage>},
            {"_NODE_NAME_OK", COMPOSITOR_BINDING_CLICK, &PanelCalls::renameCompositorNodeCall, NEEDS_NODE, nullptr,
             MOVES_NOT, nullptr, false, nullptr, "_NODE_NAME", &requestNamingNode<CompositorRenameNodeMessage>},
            {"_NODE_ACTIVE_CHECK", COMPOSITOR_BINDING_CHECK, &PanelCalls::activateCompositorNodeCall, NEEDS_NODE,
             nullptr, MOVES_NOT, nullptr, false, nullptr, nullptr, &requestActivatingNode},
            {"_NODE_OP_LIST", COMPOSITOR_BINDING_SELECTION,
             [](qvWinUi::Component* list, const qvMemory::String& base) {
                 PanelCalls::onOperationsListSelection(static_cast<qvWinUi::ListBox*>(list), base);
             }},
            {"_NODE_OP_ADD", COMPOSITOR_BINDING_CLICK, &PanelCalls::addOperationCall, NEEDS_NODE, nullptr, MOVES_NOT,
             nullptr, false, nullptr, nullptr, &requestOnNode<CompositorAddOpMessage>},
            {"_NODE_OP_DEL", COMPOSITOR_BINDING_CLICK, &PanelCalls::deleteOperationCall, NEEDS_OPERATIONS, nullptr,
             MOVES_NOT, "Deleting Target Operation ", false, nullptr, nullptr,
             &requestOnOperations<CompositorEraseOpMessage>},
            {"_NODE_OP_UP", COMPOSITOR_BINDING_CLICK, &PanelCalls::upOperationCall, NEEDS_OPERATIONS, nullptr,
             MOVES_UP, nullptr, false, nullptr, nullptr, &requestOnOperations<CompositorUpOpMessage>},
            {"_NODE_OP_DOWN", COMPOSITOR_BINDING_CLICK, &PanelCalls::downOperationCall, NEEDS_OPERATIONS, nullptr,
             MOVES_DOWN, nullptr, false, nullptr, nullptr, &requestOnOperations<CompositorDownOpMessage>},
            {"_OP_NAME_OK", COMPOSITOR_BINDING_CLICK, &PanelCalls::renameOperationCall, NEEDS_OPERATIONS, nullptr,
             MOVES_NOT, nullptr, false, nullptr, "_OP_NAME_EDIT", &requestNamingOperations<CompositorRenameOpMessage>},
            {"_OP_TARGET_ADD", COMPOSITOR_BINDING_CLICK, &PanelCalls::addColorTargetCall, NEEDS_OPERATIONS, nullptr,
             MOVES_NOT, nullptr, false, "RENDER_TARGET_POP_UP_LIST", nullptr,
             &requestNamingOperations<CompositorAddTargetMessage>},
            {"_OP_TARGET_DEL", COMPOSITOR_BINDING_CLICK, &PanelCalls::deleteColorTargetCall, NEEDS_ITEM, COMPOSITOR_TARGET_LIST,
             MOVES_NOT, "Removing target ", true, nullptr, nullptr, &requestOnItem<CompositorEraseTargetMessage>},
            {"_OP_TARGET_UP", COMPOSITOR_BINDING_CLICK, &PanelCalls::upColorTargetCall, NEEDS_ITEM, COMPOSITOR_TARGET_LIST, MOVES_UP,
             nullptr, false, nullptr, nullptr, &requestOnItem<CompositorUpTargetMessage>},
            {"_OP_TARGET_DOWN", COMPOSITOR_BINDING_CLICK, &PanelCalls::downColorTargetCall, NEEDS_ITEM, COMPOSITOR_TARGET_LIST,
             MOVES_DOWN, nullptr, false, nullptr, nullptr, &requestOnItem<CompositorUpTargetMessage, 1>},
            {"_OP_DEPTH_BUTTON", COMPOSITOR_BINDING_CLICK, &PanelCalls::changeDepthCall, NEEDS_OPERATIONS, nullptr,
             MOVES_NOT, nullptr, false, "DEPTH_TARGET_POP_UP_LIST", nullptr,
             &requestNamingOperations<CompositorSetDepthMessage>},
            {"_OP_VIEWPORT_BUTTON", COMPOSITOR_BINDING_CLICK, &PanelCalls::changeViewportCall, NEEDS_OPERATIONS,
             nullptr, MOVES_NOT, nullptr, false, "VIEWPORT_POP_UP_LIST", nullptr,
             &requestNamingOperations<CompositorSetViewportMessage>},
            {"_OP_PASS_LIST", COMPOSITOR_BINDING_SELECTION,
             [](qvWinUi::Component* list, const qvMemory::String& base) {
                 PanelCalls::onPassListSelection(static_cast<qvWinUi::ListBox*>(list), base);
             }},
            {"_OP_PASS_ADD", COMPOSITOR_BINDING_CLICK, &PanelCalls::addPassCall, NEEDS_OPERATIONS, nullptr, MOVES_NOT,
             nullptr, false, nullptr, nullptr, &requestOnOperations<CompositorAddPassMessage>},
            {"_OP_PASS_DEL", COMPOSITOR_BINDING_CLICK, &PanelCalls::deletePassCall, NEEDS_ITEM, COMPOSITOR_PASS_LIST, MOVES_NOT,
             "Deleting Pass ", true, nullptr, nullptr, &requestOnItem<CompositorErasePassMessage>},
            {"_OP_PASS_UP", COMPOSITOR_BINDING_CLICK, &PanelCalls::upPassCall, NEEDS_ITEM, COMPOSITOR_PASS_LIST, MOVES_UP, nullptr,
             false, nullptr, nullptr, &requestOnItem<CompositorUpPassMessage>},
            {"_OP_PASS_DOWN", COMPOSITOR_BINDING_CLICK, &PanelCalls::downPassCall, NEEDS_ITEM, COMPOSITOR_PASS_LIST, MOVES_DOWN,
             nullptr, false, nullptr, nullptr, &requestOnItem<CompositorDownPassMessage>},
        };

        // The reference points into a table that lives as long as the program, so popup handlers
        // may keep it after the click has returned. An unknown suffix gives the first row, a list
        // row without a request, and so ends in runCompositorBinding with nothing posted.
        const CompositorBinding& compositorBindingOf(const char* suffix)
        {
            for (const CompositorBinding& binding : COMPOSITOR_BINDINGS)
                if (qvMemory::StringView(binding.suffix) == suffix)
                    return binding;
            return COMPOSITOR_BINDINGS[0];
        }

        // The selection the binding needs, read now; none when a needed level has no selection.
        std::optional<PanelSelection> neededSelection(const CompositorBinding& binding, const qvMemory::StringView& baseName)
        {
            // For example, deleting a pass needs level 4; with operations selected but no pass,
            // reached is 3 and the result is empty.
            PanelSelection at = PanelCalls::readSelection(baseName, binding.needs, binding.itemList);
            if (at.reached < binding.needs)
                return std::nullopt;
            return at;
        }

        // The row must have a request. runCompositorBinding checks that before it posts or sets up
        // a popup, so the delayed posts are covered too.
        void postCompositorRequest(const CompositorBinding& binding, const PanelSelection& at,
                                   const qvMemory::StringView& value, bool checked)
        {
            MessageOrchestrator::getInstance()->postToEngine(binding.request(at, value, checked));
        }

        // A question's yes and a chooser's choice read the lists again, as they are when the answer comes.
        void postWhenStillSelected(const CompositorBinding& binding, const qvMemory::String& baseName,
                                   const qvMemory::StringView& value)
        {
            // The check state is fixed to false because no row with a question or a chooser is a
            // check box. The move limits are not tested again, as those rows do not move anything
            // either.
            if (const std::optional<PanelSelection> at = neededSelection(binding, baseName))
                postCompositorRequest(binding, *at, value, false);
        }

        // Common body of the button and check-box callbacks. The order matters: selection and move
        // limits are settled before a popup opens, so a question or chooser is not shown for a
        // request that could not be sent.
        void runCompositorBinding(const char* suffix, qvWinUi::Component* fired, const qvMemory::String& baseName)
        {
            const CompositorBinding& binding = compositorBindingOf(suffix);
            const std::optional<PanelSelection> at = neededSelection(binding, baseName);
            if (!at || binding.request == nullptr)
                return;
            // Picks the position in the list the row works on. For NEEDS_COMPOSITOR this falls
            // through to item, which is 0, and has no effect because such a row does not move.
            const uint32_t position = binding.needs == NEEDS_NODE         ? at->node
                                      : binding.needs == NEEDS_OPERATIONS ? at->operations
                                                                          : at->item;
            // The count belongs to the same list as the position, since the needed level was
            // reached and was the last one read. In a list of three, position 2 cannot go down (2
            // + 1 >= 3) and position 0 cannot go up.
            if ((binding.move == MOVES_UP && position == 0) || (binding.move == MOVES_DOWN && position + 1 >= at->count))
                return;
            if (binding.question != nullptr)
            {
                // With an item labelled "01. Main", the node row asks "Deleting Compositor Node
                // 01. Main." and, on the next line, "Are you sure ?".
                qvWinUi::PopupYesNoDescriptor popup;
                popup.text = qvMemory::String(binding.question) +
                             (binding.questionNamesItem ? qvMemory::StringView(at->label) : qvMemory::StringView(at->compositor)) + COMPOSITOR_QUESTION_END;
                // The base name is copied because the answer comes after this call has returned;
                // the row may be held by reference, being static. The value is empty because the
                // delete requests ignore it.
                popup.onYes = [&binding, baseName]() { postWhenStillSelected(binding, baseName, ""); };
                popup.flag = true;
                EditorPopups::showYesNo(questionAboveButton(fired), popup);
                return;
            }
            if (binding.chooser != nullptr)
            {
                qvWinUi::Component* window = findPanelPart("", binding.chooser);
                // The window's data must be a PopupListManipulator: the cast is unchecked. Without
                // the window or its data the click has no effect.
                auto* chooser = window != nullptr ? static_cast<PopupListManipulator*>(window->getData()) : nullptr;
                if (chooser == nullptr)
                    return;
                // Set before the list is shown and replacing the handler of an earlier click, so
                // the choice goes to the row and panel that opened the chooser last.
                chooser->onChoice = [&binding, baseName](const qvMemory::StringView& chosen) {
                    postWhenStillSelected(binding, baseName, chosen);
                };
                PopupListCreator::showNear(chooser, fired);
                return;
            }
            qvMemory::String value;
            if (binding.valueEdit != nullptr)
            {
                // A missing edit box ends the call; going on would post a rename with an empty
                // name.
                qvWinUi::Component* edit = findPanelPart(baseName, binding.valueEdit);
                if (edit == nullptr)
                    return;
                value = edit->getLabel();
            }
            // The event is tested first, so the cast is made only for the row bound as a check
            // box. The other rows, and a null component, give false.
            const bool checked = binding.event == COMPOSITOR_BINDING_CHECK && fired != nullptr &&
                                 static_cast<qvWinUi::CheckBox*>(fired)->isChecked();
            postCompositorRequest(binding, *at, value, checked);
        }

        // -1 without the list or a selection in it.
        int32_t compositorSelectionIndex(const qvMemory::StringView& baseName, const char* suffix, PanelSelection& at)
        {
            auto* list = findPanelPart<qvWinUi::ListBox>(baseName, suffix);
            qvWinUi::ListBox::Item* selected = list != nullptr ? list->getCurrentSelection() : nullptr;
            if (selected == nullptr)
                return -1;
            at.label = selected->getLabel();
            at.count = list->getItemCount();
            return list->getCurrentSelectionIndex();
        }
    }

    // Each list shows the children of the entry selected in the list above it, so a position means
    // something only while the levels above are selected too. That is why the walk stops at the
    // first gap instead of skipping it.
    PanelSelection CompositorInterfaceCallbacks::readSelection(const qvMemory::StringView& baseName, uint32_t levels,
                                                          const char* itemList)
    {
        PanelSelection at;
        if (levels == NEEDS_NOTHING)
            return at;
        const int32_t compositor = compositorSelectionIndex(baseName, "_LIST", at);
        if (compositor < 0)
            return at;
        // Has to be copied before the next list is read, because the label is overwritten at each
        // level. The compositor is identified by this label, the levels below it by position.
        at.compositor = at.label;
        at.reached = NEEDS_COMPOSITOR;
        const char* lists[] = {"_NODE_LIST", "_NODE_OP_LIST", itemList};
        uint32_t* positions[] = {&at.node, &at.operations, &at.item};
        // With levels 3 this reads the node list into node and the operations list into
        // operations. The upper limit of NEEDS_ITEM keeps the index within the three entries, 0 to
        // 2, whatever number is asked for.
        for (uint32_t level = NEEDS_NODE; level <= levels && level <= NEEDS_ITEM; ++level)
        {
            const char* list = lists[level - NEEDS_NODE];
            // A null item list counts as a list without a selection, so level 4 is not reached.
            const int32_t position = list != nullptr ? compositorSelectionIndex(baseName, list, at) : -1;
            if (position < 0)
                return at;
            *positions[level - NEEDS_NODE] = uint32_t(position);
            // Raised only after the position has been stored, so positions beyond the reached
            // level keep their default of 0 and must not be taken for a selection of the first
            // entry.
            at.reached = level;
        }
        return at;
    }

    // CompositorInterfaceCreator declares no bindCallbacks of its own, so this calls the one it
    // inherits from the resource panel pattern.
    void CompositorInterfaceCreatorInternals::bindCallbacks(const qvMemory::String& baseName)
    {
        CompositorInterfaceCreator::bindCallbacks(baseName);
    }

    void CompositorPanel::bindFields(const qvMemory::String& baseName)
    {
        for (const CompositorBinding& binding : COMPOSITOR_BINDINGS)
        {
            qvWinUi::Component* component = findPanelPart(baseName, binding.suffix);
            // A part that is not in the panel is passed over, and the remaining rows are still
            // bound.
            if (component == nullptr)
                continue;
            // The lambdas below capture this pointer and a copy of the base name, because they run
            // long after the parameter reference has gone.
            const PanelAction callback = binding.callback;
            switch (binding.event)
            {
            case COMPOSITOR_BINDING_CLICK:
                // The click handler gets no argument, so the component is captured to serve as the
                // fired one; popups are placed by it. The check and selection handlers are given
                // their control when they run.
                bindClick(component, [component, callback, baseName] { callback(component, baseName); });
                break;
            case COMPOSITOR_BINDING_CHECK:
                bindCheck(static_cast<qvWinUi::CheckBox*>(component),
                          [callback, baseName](qvWinUi::CheckBox* check) { callback(check, baseName); });
                break;
            case COMPOSITOR_BINDING_SELECTION:
                static_cast<qvWinUi::ListBox*>(component)->setSelectionCallback(
                    [callback, baseName](qvWinUi::ListBox* list) { callback(list, baseName); });
                break;
            }
        }
        CompositorPassInterfaceCreator::bindCallbacks(baseName);
    }

// Defines a public callback that does no more than name its row. The row's callback field points
// at the same method, so the two must agree: with a suffix that no row has, the button would do
// nothing. A direct call behaves like the event, with the component passed in as the fired one.
#define QV_COMPOSITOR_BINDING_CALLBACK(name, suffix)                                                             \
    void CompositorInterfaceCallbacks::name(qvWinUi::Component* fired, const qvMemory::String& baseName)        \
    {                                                                                                            \
        runCompositorBinding(suffix, fired, baseName);                                                           \
    }

    // To add a button, give it a row in the table, a declaration in the class and a line here. The
    // selection handlers are not made this way, as their rows have no request to run.
    QV_COMPOSITOR_BINDING_CALLBACK(addCompositorNodeCall, "_NODE_ADD")
    QV_COMPOSITOR_BINDING_CALLBACK(deleteCompositorNodeCall, "_NODE_DEL")
    QV_COMPOSITOR_BINDING_CALLBACK(upCompositorNodeCall, "_NODE_UP")
    QV_COMPOSITOR_BINDING_CALLBACK(downCompositorNodeCall, "_NODE_DOWN")
    QV_COMPOSITOR_BINDING_CALLBACK(renameCompositorNodeCall, "_NODE_NAME_OK")
    QV_COMPOSITOR_BINDING_CALLBACK(activateCompositorNodeCall, "_NODE_ACTIVE_CHECK")
    QV_COMPOSITOR_BINDING_CALLBACK(addOperationCall, "_NODE_OP_ADD")
    QV_COMPOSITOR_BINDING_CALLBACK(deleteOperationCall, "_NODE_OP_DEL")
    QV_COMPOSITOR_BINDING_CALLBACK(upOperationCall, "_NODE_OP_UP")
    QV_COMPOSITOR_BINDING_CALLBACK(downOperationCall, "_NODE_OP_DOWN")
    QV_COMPOSITOR_BINDING_CALLBACK(renameOperationCall, "_OP_NAME_OK")
    QV_COMPOSITOR_BINDING_CALLBACK(addColorTargetCall, "_OP_TARGET_ADD")
    QV_COMPOSITOR_BINDING_CALLBACK(deleteColorTargetCall, "_OP_TARGET_DEL")
    QV_COMPOSITOR_BINDING_CALLBACK(upColorTargetCall, "_OP_TARGET_UP")
    QV_COMPOSITOR_BINDING_CALLBACK(downColorTargetCall, "_OP_TARGET_DOWN")
    QV_COMPOSITOR_BINDING_CALLBACK(changeDepthCall, "_OP_DEPTH_BUTTON")
    QV_COMPOSITOR_BINDING_CALLBACK(changeViewportCall, "_OP_VIEWPORT_BUTTON")
    QV_COMPOSITOR_BINDING_CALLBACK(addPassCall, "_OP_PASS_ADD")
    QV_COMPOSITOR_BINDING_CALLBACK(deletePassCall, "_OP_PASS_DEL")
    QV_COMPOSITOR_BINDING_CALLBACK(upPassCall, "_OP_PASS_UP")
    QV_COMPOSITOR_BINDING_CALLBACK(downPassCall, "_OP_PASS_DOWN")
#undef QV_COMPOSITOR_BINDING_CALLBACK
}
