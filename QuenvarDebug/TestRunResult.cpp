#include <QuenvarDebug/TestRunResult.h>

namespace qvDebug
{
    TestRunResult& TestRunResult::operator=(const TestRunException& exception)
    {
        const qvMemory::BufferView<TestStackLevel> stack = exception.getRejectionStack();
        m_rejectionStack = qvMemory::BufferCast<TestStackLevel>(stack.getData(), stack.getSize());
        m_rejectionReason = exception.getRejectionReason();
        m_success = false;
        return *this;
    }
}
