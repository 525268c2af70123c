/*
 * Allocates the record with a test's name and body in the constructor, frees it in the destructor
 * and reads it in the getters.
 */
#include <QuenvarDebug/TestFunction.h>

#include <QuenvarMemory/String.h>

#include <utility>

namespace qvDebug
{
    struct TestFunction::Record
    {
        qvMemory::String name;
        std::function<void()> function;
    };

    TestFunction::TestFunction(const qvMemory::StringView& name, std::function<void()> function)
    : m_record(new Record{qvMemory::String(name), std::move(function)})
    {
    }

    TestFunction::~TestFunction() { delete m_record; }

    qvMemory::StringView TestFunction::getName() const { return m_record->name; }

    // Returned by value, so the caller runs its own copy.
    std::function<void()> TestFunction::getFunction() const { return m_record->function; }
}
