#pragma once

#include <QuenvarWinUi/BackEnd.h>
#include <QuenvarWinUi/winApi/WinApiHeaders.h>

namespace qvWinUi
{
    namespace winApi
    {
        class QV_WINUI_API WinApiInputProcessor : public InputProcessor
        {
        public:
            bool trackMouseLeave(Component* component, bool track) override;
            // Runs the common window procedure on the calling thread with the matching message.
            void simulateEvent(Component* component, const InputDescriptor& input) override;
            LRESULT simulate(Component* component, const InputDescriptor& input);
        };
    }
}
