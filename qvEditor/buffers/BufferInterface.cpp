/*
 * Connects the buffer panel's controls to the messages that change a buffer. A click on the update
 * button reads the selected list item and the two number edits, checks them, and posts one request
 * to the engine; nothing shown in the panel changes at that point. The way back is refresh, which
 * writes a buffer description into the edits or blanks them when there is none. The parts are
 * looked up on each call from the root name plus a suffix, so the suffixes here must match those
 * in the template.
 */
#include <qvEditor/buffers/BufferInterface.h>

#include <qvEditor/log/EditorLogger.h>
#include <qvEditor/resourcePanels/NumberText.h>
#include <qvEditor/resourcePanels/PanelControls.h>
#include <qvEditor/resourcePanels/PanelFrameTemplate.h>
#include <qvEditor/resourcePanels/PanelTemplate.h>

namespace qvEditor
{

    qvWinUi::Component* BufferPanel::buildComponents(const std::string& rootName)
    {
        return loadFramedPanel(BufferInterfaceCreator::TEMPLATE, rootName, Kind::ROW);
    }

    void BufferPanel::bindFields(const qvMemory::String& rootName)
    {
        // The lambda keeps its own copy of the root name, because a click comes after this call
        // has returned and the referenced string may be gone by then.
        bindClick(findPanelPart(rootName, "_UPDATE"),
                  [rootName] { BufferInterfaceCallbacks::onUpdateButton(rootName); });
    }

    void BufferInterfaceCallbacks::onUpdateButton(const qvMemory::StringView& rootName)
    {
        qvWinUi::ListBox::Item* selection = findPanelSelection(rootName);
        qvWinUi::Component* sizeEdit = findPanelPart(rootName, "_SIZE_EDIT");
        qvWinUi::Component* countEdit = findPanelPart(rootName, "_COUNT_EDIT");
        // With nothing selected, or an edit missing from the panel, the click does nothing and
        // logs nothing.
        if (selection == nullptr || sizeEdit == nullptr || countEdit == nullptr)
            return;
        const int32_t size = readInt32(sizeEdit->getLabel());
        const int32_t count = readInt32(countEdit->getLabel());
        // The check has to come before the casts below: -1 would turn into 4294967295 as a
        // uint32_t. Zero passes.
        if (size < 0 || count < 0)
        {
            EditorLogger::getInstance()->log(qvMemory::String("Could not update buffer '") + selection->getLabel() +
                                                 "': its element byte size and count cannot be negative.",
                                             "Editor");
            return;
        }
        // The count goes first and the size second. Both are uint32_t, so swapping them would
        // still compile. The item's label serves as the buffer's name, so the list must show names
        // unaltered.
        MessageOrchestrator::getInstance()->postToEngine(
            new UpdateBufferMessage(uint32_t(count), uint32_t(size), selection->getLabel()));
    }

    void BufferInterfaceCallbacks::refresh(BufferUiData* shown, const qvMemory::StringView& rootName)
    {
        setLabel(findPanelPart(rootName, "_NAME_EDIT"), shown != nullptr ? qvMemory::StringView(shown->name) : "");
        setLabel(findPanelPart(rootName, "_SIZE_EDIT"), shown != nullptr ? writeUint32(shown->elementByteSize) : "");
        setLabel(findPanelPart(rootName, "_COUNT_EDIT"), shown != nullptr ? writeUint32(shown->elementCount) : "");
    }
}
