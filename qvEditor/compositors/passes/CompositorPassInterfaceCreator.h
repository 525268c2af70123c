#pragma once

#include <QuenvarMemory/String.h>

namespace qvEditor
{
    class CompositorPassInterfaceCreator
    {
    public:
        // Binds the seven kind check boxes of the panel and the buttons and check boxes of its seven pass
        // windows, all named from the base name, to the pass callbacks; each bound callback keeps a copy of
        // the base name and nothing else. A component that is not there is logged and skipped.
        static void bindCallbacks(const qvMemory::String& baseName);
    };
}
