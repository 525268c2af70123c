#pragma once

#include <QuenvarMemory/NamedRegistry.h>

namespace qvWinUi
{
    using qvCommon::NamedRegistry;
    using qvCommon::RENAME_RESULT;
}
