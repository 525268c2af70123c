/*
 * Throws a TestRunException with the message when a condition is false.
 */
#include <QuenvarDebug/TestUtils.h>

namespace qvDebug
{
    void TestUtils::check(bool condition, qvMemory::StringView message)
    {
        if (!condition)
            throw TestRunException(message);
    }
}
