#pragma once

#include <QuenvarWinUi/BackEnd.h>

namespace qvWinUi
{
    namespace winApi
    {
        // The system clipboard, opened without an owner window for each operation.
        class QV_WINUI_API WinApiClipboard : public Clipboard
        {
        public:
            void setImage(Image* image) override;
            void setText(const qvMemory::StringView& text) override;
        };
    }
}
