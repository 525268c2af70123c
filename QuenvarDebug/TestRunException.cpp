#include <QuenvarDebug/TestRunException.h>

#include <QuenvarDebug/Platform.h>

#include <utility>

namespace qvDebug
{
    TestRunException::TestRunException(const qvMemory::StringView& reason)
    : m_rejectionReason(reason)
    , m_rejectionStack(platform::captureStack())
    {
    }

    TestRunException::TestRunException(const qvMemory::StringView& reason, qvMemory::BufferCast<TestStackLevel> stack)
    : m_rejectionReason(reason)
    , m_rejectionStack(std::move(stack))
    {
    }
}
