#pragma once

#include <cstdint>

namespace qvInputs
{
    // A key, valued as its DirectInput keyboard scan code: the index of the key in the 256-byte keyboard
    // state. Keys not listed here are named by their scan code in the same way.
    enum KEY_CODE : uint32_t
    {
        KEY_W = 17,
        KEY_A = 30,
        KEY_S = 31,
        KEY_D = 32,
        KEY_LEFT_SHIFT = 42
    };
}
