/*
 * Turns a thrown check failure into a result marked as failed.
 */
#include <QuenvarDebug/TestRunResult.h>

namespace qvDebug
{
    TestRunResult& TestRunResult::operator=(const TestRunException& exception)
    {
        TestRejection::operator=(exception);
        m_success = false;
        return *this;
    }
}
