#pragma once

#include <QuenvarDebug/TestRunException.h>

namespace qvDebug
{
    class QV_DEBUG_API TestUtils
    {
    public:
        // Ends the test function with a failure carrying the message when the condition does not hold; a
        // passing check costs the test of the condition only.
        static void check(bool condition, qvMemory::StringView message);
    };
}
