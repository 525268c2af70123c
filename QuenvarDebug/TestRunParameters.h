/*
 * Carries what a run needs: a class name filter, a function name filter and the observer to
 * notify. The filters sit behind a pointer so that their std::string members stay out of the
 * header.
 */
#pragma once

#include <QuenvarDebug/DebugApi.h>
#include <QuenvarMemory/StringView.h>

namespace qvDebug
{
    class TestObserver;

    // The filters of a run and the observer that hears it (not owned).
    class QV_DEBUG_API TestRunParameters
    {
    public:
        TestRunParameters();
        TestRunParameters(const TestRunParameters& other);
        TestRunParameters(TestRunParameters&& other) noexcept;
        TestRunParameters& operator=(const TestRunParameters& other);
        TestRunParameters& operator=(TestRunParameters&& other) noexcept;
        ~TestRunParameters();

        qvMemory::StringView getClassNameFilter() const;
        qvMemory::StringView getFunctionNameFilter() const;
        void setClassNameFilter(const qvMemory::StringView& filter);
        void setFunctionNameFilter(const qvMemory::StringView& filter);

        // May be null: UnitTester::run then puts in its own observer, whereas TestClass::execute
        // uses the pointer unchecked.
        TestObserver* getObserver() const { return m_observer; }
        void setObserver(TestObserver* observer) { m_observer = observer; }

    private:
        struct Filters;
        // Owned, and allocated by each constructor, the move constructor included.
        Filters* m_filters;
        TestObserver* m_observer = nullptr;
    };
}
