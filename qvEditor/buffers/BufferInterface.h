#pragma once

#include <qvEditor/buffers/BufferKind.h>
#include <qvEditor/resourcePanels/ResourcePanel.h>

#include <string>

namespace qvEditor
{
    class BufferInterfaceCallbacks;

    // The buffer kind's panel side: its template, the update button and refresh.
    struct BufferPanel : KindPanelBase<BufferKind, BufferInterfaceCallbacks>
    {
        static qvWinUi::Component* buildComponents(const std::string& rootName);
        static void bindFields(const qvMemory::String& rootName);
    };

    // The selected buffer's element byte size and element count, applied together with "Update".
    using BufferInterface = KindInterface<BufferPanel>;

    using BufferInterfaceCreator = KindInterfaceCreator<BufferPanel>;
    template <>
    const char* const BufferInterfaceCreator::TEMPLATE;

    using BufferInterfaceCreatorInternals = KindInterfaceCreatorInternals<BufferInterfaceCreator>;

    class BufferInterfaceCallbacks : public ResourcePanelCallbacks<BufferPanel>
    {
    public:
        // The two edits accept "-": a value that reads as negative is refused with a log line, since the
        // buffer would take it as a huge unsigned number.
        static void onUpdateButton(const qvMemory::StringView& rootName);

        // Shows the description (or none). Posts nothing.
        static void refresh(BufferUiData* shown, const qvMemory::StringView& rootName);
    };
}
