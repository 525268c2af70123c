#pragma once

// Scripts run in an environment that LuaEngine::initialize set up, with the logs of the engine library and
// of the scripting layer captured.

#include <QuenvarCalverin/LogManager.h>
#include <QuenvarCalverin/lua/LuaEngine.h>
#include <QuenvarScripts/LogManager.h>
#include <QuenvarScripts/Script.h>
#include <testSupport/CapturingLogger.h>
#include <testSupport/EngineText.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qvCalverinTests
{
    using qvTestSupport::textOf;

    // One script case: its source sets the global "result", whose tostring is compared with the expected
    // text; or the run fails with exactly the expected error.
    struct Snippet
    {
        const char* source;
        const char* expected;
        bool fails = false;
    };
    constexpr bool FAILS = true;

    inline std::ostream& operator<<(std::ostream& stream, const Snippet& snippet) { return stream << snippet.source; }

    // Over the base's own set-up (a started renderer for the graphics bindings).
    template <class Base>
    class LuaBindingTestOn : public Base
    {
    protected:
        void SetUp() override
        {
            Base::SetUp();
            qvCalverin::LogManager::getInstanceRef().setReceiver(&engineLog);
            qvScripts::LogManager::getInstanceRef().setReceiver(&scriptsLog);
            environment = freshEnvironment();
        }

        void TearDown() override
        {
            environment.reset();
            qvScripts::LogManager::getInstanceRef().setReceiver(nullptr);
            qvCalverin::LogManager::getInstanceRef().setReceiver(nullptr);
            Base::TearDown();
        }

        static std::unique_ptr<qvScripts::Environment> freshEnvironment()
        {
            auto made = std::make_unique<qvScripts::Environment>();
            made->setEnvironmentFor(qvScripts::INTERPRETER::LUA);
            EXPECT_TRUE(qvCalverin::lua::LuaEngine::initialize(made.get()));
            return made;
        }

        // Compiles and runs the source as the script "snippet"; the result of execute.
        bool run(const std::string& source) { return runIn(*environment, source); }

        static bool runIn(qvScripts::Environment& target, const std::string& source)
        {
            qvScripts::Script script;
            script.setName("snippet");
            script.setTargetInterpreter(qvScripts::INTERPRETER::LUA);
            script.setSources(source.c_str());
            EXPECT_TRUE(script.load()) << source << ": " << textOf(script.getLastCompilationResult()._failureMessage);
            return target.execute(script);
        }

        std::string failure() const
        {
            const std::string prefix = "Error while executing script 'snippet' : ";
            const std::string message = textOf(environment->getLastExecutionResult()._failureMessage);
            return message.compare(0, prefix.size(), prefix) == 0 ? message.substr(prefix.size()) : message;
        }

        // Runs the snippet in an environment of its own and checks its outcome.
        // The prelude comes before the source, on the same first line.
        void check(const Snippet& snippet, const char* prelude = "")
        {
            environment = freshEnvironment();
            checkHere(snippet, prelude);
        }

        // The same in the current environment, for tables whose cases do not disturb each other.
        void checkHere(const Snippet& snippet, const char* prelude = "")
        {
            SCOPED_TRACE(snippet.source);
            const bool ran = run(prelude + std::string(snippet.source) + "\nresultText = tostring(result)");
            if (snippet.fails)
            {
                ASSERT_FALSE(ran);
                EXPECT_EQ(failure(), snippet.expected);
                return;
            }
            ASSERT_TRUE(ran) << failure();
            EXPECT_EQ(textOf(environment->getVar("resultText", "")), snippet.expected);
        }

        qvTestSupport::CapturingLogger engineLog;
        qvTestSupport::CapturingLogger scriptsLog;
        std::unique_ptr<qvScripts::Environment> environment;
    };

    using LuaBindingTest = LuaBindingTestOn<::testing::Test>;

    // A parameterised test over a table of snippets.
    class SnippetTest : public LuaBindingTest, public ::testing::WithParamInterface<Snippet>
    {
    };
}
