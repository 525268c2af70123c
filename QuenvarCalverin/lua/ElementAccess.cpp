/*
 * Checks the numbers scripts pass as counts and offsets, and allocates buffers from them, turning
 * each failure into a script error that names the function.
 */
#include <QuenvarCalverin/lua/ElementAccess.h>

#include <cstdint>
#include <new>

namespace qvCalverin
{
    namespace lua
    {
        size_t nonNegative(int value, const char* what, const qvMemory::StringView& function)
        {
            // Tested before the cast, which would turn -1 into SIZE_MAX.
            if (value < 0)
                throw qvScripts::ScriptErrorText(function + ": the " + what + " " + std::to_string(value).c_str() +
                                                 " is negative.");
            return static_cast<size_t>(value);
        }

        qvMemory::Buffer* newZeroedBuffer(int count, size_t elementSize, const qvMemory::StringView& function)
        {
            const size_t elements = nonNegative(count, "count", function);
            // Dividing avoids a product that wraps. With a 32-bit size_t and 4-byte elements,
            // 1073741823 passes and 1073741824 is refused.
            if (elementSize != 0 && elements > SIZE_MAX / elementSize)
                throw qvScripts::ScriptErrorText(function + ": " + std::to_string(count).c_str() +
                                                 " elements do not fit in memory.");
            try
            {
                return new qvMemory::Buffer(elements * elementSize);
            }
            catch (const std::bad_alloc&)
            {
                throw qvScripts::ScriptErrorText(function + ": could not allocate " +
                                                 std::to_string(elements * elementSize).c_str() + " bytes.");
            }
        }
    }
}
