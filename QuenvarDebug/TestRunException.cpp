/*
 * Captures the stack while the exception is built, before unwinding removes levels.
 */
#include <QuenvarDebug/TestRunException.h>

#include <QuenvarDebug/Platform.h>

namespace qvDebug
{
    TestRunException::TestRunException(const qvMemory::StringView& reason)
    : TestRejection(reason, platform::captureStack())
    {
    }
}
