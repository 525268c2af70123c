#pragma once

#include <QuenvarMemory/String.h>

namespace qvGraphics::gles
{
    // The system's text for GetLastError, as FormatMessageA gives it (usually ending in a line break).
    qvMemory::String lastSystemErrorText();
}
