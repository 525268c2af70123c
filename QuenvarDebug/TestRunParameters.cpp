/*
 * Keeps the two name filters in a heap record owned by each parameter object, next to a borrowed
 * observer pointer. Setters copy the text in, and getters hand out views of it.
 */
#include <QuenvarDebug/TestRunParameters.h>

#include <string>
#include <utility>

namespace qvDebug
{
    struct TestRunParameters::Filters
    {
        std::string className;
        std::string functionName;
    };

    namespace
    {
        std::string copyOf(const qvMemory::StringView& view)
        {
            // A std::string must not be built from a null pointer, hence the substitute. The
            // length comes from the view, so the text needs no terminating NUL.
            return std::string(view.getData() != nullptr ? view.getData() : "", view.getSize());
        }
    }

    TestRunParameters::TestRunParameters() : m_filters(new Filters()) {}

    // The record is duplicated because each destructor deletes its own; the observer pointer is
    // shared.
    TestRunParameters::TestRunParameters(const TestRunParameters& other)
    : m_filters(new Filters(*other.m_filters))
    , m_observer(other.m_observer)
    {
    }

    // The moved-from object keeps empty filters of its own.
    TestRunParameters::TestRunParameters(TestRunParameters&& other) noexcept
    : m_filters(new Filters(std::move(*other.m_filters)))
    , m_observer(other.m_observer)
    {
    }

    // Assigns into the existing record, so nothing is freed and assigning an object to itself is
    // harmless.
    TestRunParameters& TestRunParameters::operator=(const TestRunParameters& other)
    {
        *m_filters = *other.m_filters;
        m_observer = other.m_observer;
        return *this;
    }

    TestRunParameters& TestRunParameters::operator=(TestRunParameters&& other) noexcept
    {
        *m_filters = std::move(*other.m_filters);
        m_observer = other.m_observer;
        return *this;
    }

    TestRunParameters::~TestRunParameters() { delete m_filters; }

    // The view points into the record: it ends with the next change of this filter or with the
    // object.
    qvMemory::StringView TestRunParameters::getClassNameFilter() const
    {
        return qvMemory::StringView(m_filters->className.data(), m_filters->className.size());
    }

    qvMemory::StringView TestRunParameters::getFunctionNameFilter() const
    {
        return qvMemory::StringView(m_filters->functionName.data(), m_filters->functionName.size());
    }

    void TestRunParameters::setClassNameFilter(const qvMemory::StringView& filter) { m_filters->className = copyOf(filter); }

    void TestRunParameters::setFunctionNameFilter(const qvMemory::StringView& filter)
    {
        m_filters->functionName = copyOf(filter);
    }
}
