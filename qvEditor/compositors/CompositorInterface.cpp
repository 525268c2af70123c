/*
 * Shows a compositor description as a chain of levels: compositor, node, target operations, pass.
 * Each refresh fills its own level's controls and then calls the next one with the record still
 * selected there, or with null, which empties everything below. A selection callback enters the
 * same chain at the level under its list, leaving the levels above alone. List items carry raw
 * pointers into the description's records, so the lists must be refilled when those records are
 * replaced or destroyed.
 */
#include <qvEditor/compositors/CompositorInterface.h>

#include <qvEditor/compositors/passes/CompositorPassInterfaceCallbacks.h>
#include <qvEditor/compositors/passes/PassWindowKinds.h>
#include <qvEditor/compositors/passes/PassWindowLayouts.h>
#include <qvEditor/resourcePanels/PanelControls.h>
#include <qvEditor/resourcePanels/PanelFrameTemplate.h>

#include <QuenvarWinUi/Controls.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace qvEditor
{
    namespace
    {
        using CompositorListBox = qvWinUi::ListBox;

        CompositorListBox* compositorPanelList(const qvMemory::StringView& baseName, const char* suffix)
        {
            return findPanelPart<CompositorListBox>(baseName, suffix);
        }

        // Empties the list and lists the records in order, each carrying its record; the record that was
        // selected is selected again when it is still listed (without its callback), and returned.
        template <class Record>
        Record* refillKeepingSelection(CompositorListBox* list, const std::vector<std::unique_ptr<Record>>& records)
        {
            if (list == nullptr)
                return nullptr;
            // The attached pointer is taken before clearItems, because the item holding it goes
            // away with the list's contents. It is only compared, never dereferenced, since its
            // record may already have been destroyed.
            CompositorListBox::Item* selected = list->getCurrentSelection();
            void* remembered = selected != nullptr ? selected->getAttachedData() : nullptr;
            list->clearItems();
            Record* kept = nullptr;
            for (size_t at = 0; at < records.size(); ++at)
            {
                list->insertItem(CompositorInterfaceCallbacks::listLabel(at, records.size(), records[at]->name),
                                 records[at].get());
                // Matching goes by record address, not by label or position. If the first of nodes
                // A, B, C is removed while B is selected, B's label changes from "01. B" to "00.
                // B" and B stays selected. A record rebuilt as a new object normally loses the
                // selection.
                if (records[at].get() == remembered)
                    kept = records[at].get();
            }
            if (kept != nullptr)
                list->setSelectedData(kept);
            return kept;
        }

        void clearCompositorList(const qvMemory::StringView& baseName, const char* suffix)
        {
            if (CompositorListBox* list = compositorPanelList(baseName, suffix))
                list->clearItems();
        }

        // What a level shows of an empty name.
        qvMemory::StringView shownOrDash(const qvMemory::String& name)
        {
            return name.empty() ? qvMemory::StringView("-") : qvMemory::StringView(name);
        }

        // The cast from void* is unchecked: Record must be the type the list was filled with. A
        // null list and an empty selection both give null, which the refresh functions take as
        // "show nothing".
        template <class Record>
        Record* selectedRecordOf(CompositorListBox* list)
        {
            CompositorListBox::Item* selected = list != nullptr ? list->getCurrentSelection() : nullptr;
            return selected != nullptr ? static_cast<Record*>(selected->getAttachedData()) : nullptr;
        }
    }

    void CompositorInterface::registerCreator() { CompositorInterfaceCreator::registerPanel<CompositorInterface>(); }

    qvWinUi::Component* CompositorPanel::buildComponents(const std::string& rootName)
    {
        loadPassWindows(rootName);
        return loadFramedPanel(CompositorInterfaceCreator::MAIN_TEMPLATE, rootName, Kind::ROW, SPACED_SAVE_GROUP);
    }

    void CompositorPanel::fillCombos(const qvMemory::StringView& rootName)
    {
        // The pass type number itself is stored in the pointer-sized data slot of each check. It
        // is not an address, so it must be cast back to an integer and never dereferenced.
        for (const PassWindowKind& kind : PASS_WINDOW_KINDS)
            if (qvWinUi::Component* check = findPanelPart(rootName, kind.check))
                check->setData(reinterpret_cast<void*>(intptr_t(kind.passType)));
    }

    void CompositorPanel::refresh(CompositorUiData* shown, const qvMemory::StringView& rootName)
    {
        CompositorInterfaceCallbacks::refreshCompositor(shown, qvMemory::String(rootName));
    }

    qvMemory::String CompositorInterfaceCallbacks::listLabel(size_t position, size_t count,
                                                             const qvMemory::StringView& name)
    {
        const auto digitCount = [](size_t value) {
            size_t digits = 1;
            for (; value >= 10; value /= 10)
                ++digits;
            return digits;
        };
        // The width follows the highest position in the list, so all labels of one list line up,
        // with at least two digits. Position 7 of 12 gives "07. ", and position 7 of 150 gives
        // "007. ". The test on count keeps an empty list from wrapping around to a huge number,
        // and the position's own digits are counted in case it lies beyond count.
        const size_t width = std::max<size_t>({2, digitCount(count > 0 ? count - 1 : 0), digitCount(position)});
        // Every refresh labels each node and pass again: the label is written in place, one allocation.
        char prefix[32];
        // Digits are written from the right; once rest reaches 0 the remaining places become
        // leading zeros. A 64-bit position has at most 20 digits, so with the dot and the space
        // the prefix needs 22 of the 32 characters.
        size_t rest = position;
        for (size_t at = width; at > 0; --at, rest /= 10)
            prefix[at - 1] = char('0' + rest % 10);
        prefix[width] = '.';
        prefix[width + 1] = ' ';
        return qvMemory::StringView(prefix, width + 2) + name;
    }

    void CompositorInterfaceCallbacks::refreshCompositor(CompositorUiData* shown, const qvMemory::String& baseName)
    {
        setLabel(findPanelPart(baseName, "_NAME_EDIT"), shown != nullptr ? qvMemory::StringView(shown->name) : "");
        if (shown == nullptr)
        {
            clearCompositorList(baseName, "_NODE_LIST");
            // Null is passed on rather than just returning here, because the lower levels would
            // otherwise keep showing, and pointing to, parts of the previous compositor.
            refreshNode(nullptr, baseName);
            return;
        }
        // The list is refilled first, and its result decides what the next level shows: the node
        // that kept its selection, or null if that node is gone or none was selected.
        refreshNode(refillKeepingSelection(compositorPanelList(baseName, "_NODE_LIST"), shown->nodes), baseName);
    }

    void CompositorInterfaceCallbacks::refreshNode(CompositorNodeUiData* shown, const qvMemory::String& baseName)
    {
        auto* active = findPanelPart<qvWinUi::CheckBox>(baseName, "_NODE_ACTIVE_CHECK");
        if (shown == nullptr)
        {
            clearCompositorList(baseName, "_NODE_OP_LIST");
            // Without a node the check is both cleared and disabled, so it cannot be toggled with
            // nothing behind it.
            setChecked(active, false);
            setEnabled(active, false);
            refreshOperations(nullptr, baseName);
            return;
        }
        setLabel(findPanelPart(baseName, "_NODE_NAME"), shown->name);
        setEnabled(active, true);
        setChecked(active, shown->active);
        refreshOperations(refillKeepingSelection(compositorPanelList(baseName, "_NODE_OP_LIST"), shown->operations),
                          baseName);
    }

    void CompositorInterfaceCallbacks::refreshOperations(TargetOperationsUiData* shown, const qvMemory::String& baseName)
    {
        CompositorListBox* targets = compositorPanelList(baseName, "_OP_TARGET_LIST");
        // Cleared ahead of the null test because both paths need it: targets are inserted one by
        // one below, without refillKeepingSelection, and would otherwise pile up with each
        // refresh.
        if (targets != nullptr)
            targets->clearItems();
        if (shown == nullptr)
        {
            setLabel(findPanelPart(baseName, "_OP_NAME_EDIT"), "");
            clearCompositorList(baseName, "_OP_PASS_LIST");
            setLabel(findPanelPart(baseName, "_OP_DEPTH_NAME_LABEL"), "-");
            setLabel(findPanelPart(baseName, "_OP_VIEWPORT_NAME_LABEL"), "-");
            CompositorPassInterfaceCallbacks::refreshPass(nullptr, baseName);
            return;
        }
        setLabel(findPanelPart(baseName, "_OP_NAME_EDIT"), shown->name);
        // Colour targets are plain names with no record behind them, so the items carry null and
        // no selection is restored in this list after a refresh.
        if (targets != nullptr)
            for (size_t at = 0; at < shown->colorTargets.size(); ++at)
                targets->insertItem(listLabel(at, shown->colorTargets.size(), shown->colorTargets[at]), nullptr);
        // The pass level ends the chain; it receives the pass that stayed selected, or null, just
        // as the levels above do.
        CompositorPassInterfaceCallbacks::refreshPass(
            refillKeepingSelection(compositorPanelList(baseName, "_OP_PASS_LIST"), shown->passes), baseName);
        setLabel(findPanelPart(baseName, "_OP_DEPTH_NAME_LABEL"), shownOrDash(shown->depthTarget));
        setLabel(findPanelPart(baseName, "_OP_VIEWPORT_NAME_LABEL"), shownOrDash(shown->viewport));
    }

    void CompositorInterfaceCallbacks::onNodeListSelection(qvWinUi::ListBox* list, const qvMemory::String& baseName)
    {
        // Only the levels below the node list are refreshed. The list itself is not refilled, so
        // the selection being handled stays as it is.
        refreshNode(selectedRecordOf<CompositorNodeUiData>(list), baseName);
    }

    void CompositorInterfaceCallbacks::onOperationsListSelection(qvWinUi::ListBox* list, const qvMemory::String& baseName)
    {
        refreshOperations(selectedRecordOf<TargetOperationsUiData>(list), baseName);
    }

    void CompositorInterfaceCallbacks::onPassListSelection(qvWinUi::ListBox* list, const qvMemory::String& baseName)
    {
        CompositorPassInterfaceCallbacks::refreshPass(selectedRecordOf<PassUiData>(list), baseName);
    }
}
