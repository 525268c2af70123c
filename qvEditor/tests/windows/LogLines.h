#pragma once

#include <QuenvarWinUi/winApi/WinApiLogWin.h>

#include <cstdint>
#include <string>

namespace qvEditorWindowsTests
{
    // One line of a log window as a string, for comparisons and failure messages.
    inline std::string lineOf(qvWinUi::LogWin* log, uint32_t index)
    {
        const qvMemory::StringView line = log->getLine(index);
        return std::string(line.getData(), line.getSize());
    }
}
