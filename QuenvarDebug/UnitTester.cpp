/*
 * Keeps the registered test classes in one process-wide list and runs those that match a filter.
 * Registration calls a factory and stores its pointer; a run selects by class name, sets up the
 * symbol handler, and lets each class execute with the same working parameters between the launch
 * and end notifications.
 */
#include <QuenvarDebug/UnitTester.h>

#include <QuenvarDebug/DefaultTestObserver.h>
#include <QuenvarDebug/NameFilter.h>
#include <QuenvarDebug/Platform.h>

#include <vector>

namespace qvDebug
{
    namespace
    {
        std::vector<TestClass*>& registry()
        {
            // Built on first use, so registering from a static initialiser in another source file
            // works whatever the initialisation order.
            static std::vector<TestClass*> classes;
            return classes;
        }

        // The symbol handler lives for the run, and is torn down even when a hook throws out of it.
        class SymbolSession
        {
        public:
            SymbolSession() { platform::initialiseSymbols(); }
            ~SymbolSession() { platform::cleanupSymbols(); }
            SymbolSession(const SymbolSession&) = delete;
            SymbolSession& operator=(const SymbolSession&) = delete;
        };
    }

    TestClass* UnitTester::registerTestClass(const std::function<TestClass*()>& factory)
    {
        // A missing factory or class is refused here rather than met as a crash in a later run.
        if (!factory)
        {
            LogManager::getInstance()->log("Empty test class factory", "UnitTester");
            return nullptr;
        }
        TestClass* created = factory();
        if (created == nullptr)
        {
            LogManager::getInstance()->log("Test class factory returned no class", "UnitTester");
            return nullptr;
        }
        // There is no check for duplicates: a class registered twice is listed and run twice.
        registry().push_back(created);
        return created;
    }

    qvMemory::BufferCast<TestClass*> UnitTester::getRegisteredClasses(const qvMemory::StringView& filter)
    {
        const std::vector<TestClass*>& classes = registry();
        return detail::selectByName(classes.data(), classes.size(), filter,
                                    [](const TestClass& c) { return c.getName(); }, "UnitTester");
    }

    uint32_t UnitTester::getRegisteredTestClassCount() { return static_cast<uint32_t>(registry().size()); }

    qvMemory::BufferCast<TestClass*> UnitTester::getAllTests()
    {
        return qvMemory::BufferCast<TestClass*>(registry().data(), registry().size());
    }

    void UnitTester::run(const TestRunParameters& parameters)
    {
        // A copy, because the caller's parameters are const and the observer may have to be filled
        // in.
        TestRunParameters working(parameters);
        // Lives to the end of this function, which covers each use of the pointer stored in the
        // working copy.
        DefaultTestObserver localObserver;
        if (working.getObserver() == nullptr)
            working.setObserver(&localObserver);
        TestObserver* observer = working.getObserver();

        const qvMemory::BufferCast<TestClass*> classes = getRegisteredClasses(parameters.getClassNameFilter());
        // Set up before the first test, so that stacks captured by failing checks can be named.
        const SymbolSession symbols;
        // The observer gets the caller's own parameters, whose observer may be null even though
        // one is in use.
        observer->onRunLaunch(parameters);
        for (const TestClass* testClass : classes)
            testClass->execute(working);
        // Not reached when a hook's exception leaves execute.
        observer->onRunEnd();
    }
}
