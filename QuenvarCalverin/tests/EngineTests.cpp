/*
 * Drives the engine through start, failed start, shutdown and restart on a null graphics back-end,
 * and judges the outcome from three records: the journal of back-end calls, the captured log lines
 * and the state of the Lua environment. The fixture sets up the back-end and shuts the engine down
 * after each test, and its run() helper executes short Lua sources in the engine's environment,
 * which the tests then read back from C++. For the shutdown order, a logger writes log lines into
 * the same journal as the back-end calls, so that positions in one list can be compared.
 */
#include "CalverinTestSupport.h"

#include <QuenvarCalverin/Engine.h>
#include <QuenvarCalverin/GraphicsEngine.h>
#include <QuenvarCalverin/ToneMappingEffect.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarScripts/EnvironmentManager.h>
#include <QuenvarScripts/Function.h>
#include <QuenvarScripts/Script.h>
#include <QuenvarScripts/ScriptManager.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qvCalverinTests
{
    namespace
    {
        using qvCalverin::Engine;
        using qvCalverin::GraphicsEngine;

        // This library's log lines go into the back-end's journal, so that their order against the
        // releases of shaders shows; at the renderer's step it also notes which of the watched programs the
        // renderer's program manager still holds.
        class JournalLogger : public qvLog::Logger
        {
        public:
            // Each line goes into the journal before the early return, so the order is complete
            // even for lines that trigger no lookup. The lookup happens inside the log call, in
            // the middle of the shutdown, because by the time shutdown returns the moment to be
            // tested has passed.
            void log(const qvLog::StringView& message, const qvLog::StringView& source) override
            {
                // The views are copied by pointer and size, so they need no terminating zero.
                const std::string line(message.getData(), message.getSize());
                qvTestSupport::NullGraphicsJournal::instance().record(
                    "log " + std::string(source.getData(), source.getSize()) + ": " + line);
                // The match is on the whole text. With a different text the lookup would not run
                // and programsLeft would stay empty, which is why the shutdown test also demands
                // that this line is in the journal.
                if (line != "Destroying qvGraphics Engine...")
                    return;
                for (const std::string& name : watchedPrograms)
                    if (qvGraphics::ProgramManager::getInstanceRef().get(name.c_str()) != nullptr)
                        programsLeft.push_back(name);
            }

            // Must be filled in before the shutdown begins; with no names the lookup finds nothing
            // to report.
            std::vector<std::string> watchedPrograms;
            // Empty after a shutdown means that the watched programs were already gone when the
            // renderer's turn came.
            std::vector<std::string> programsLeft;
        };

        // Compared as a whole, so the order counts as well as the text. The last line is also the
        // one that JournalLogger waits for.
        const std::vector<std::string> SHUTDOWN_LINES = {"Destroying ComplexEffectManager...",
                                                         "Destroying EffectManager...",
                                                         "Destroying MaterialManager...",
                                                         "Destroying qvGraphics Engine..."};

        // Holds the renderer's default configuration and the log capture that the tests query by
        // source name.
        class EngineTest : public qvTestSupport::NullGraphicsFixture
        {
        protected:
            void SetUp() override
            {
                qvTestSupport::NullGraphicsFixture::SetUp();
                qvGraphics::LogManager::getInstanceRef().setReceiver(&log);
            }

            // The engine goes down before the back-end support it runs on. Shutdown also works
            // when nothing was started or when the test has already shut down, so this needs no
            // condition.
            void TearDown() override
            {
                Engine::shutdown();
                qvTestSupport::NullGraphicsFixture::TearDown();
            }

            // Creates the environment when there is none, so a test that wants to prove its
            // absence cannot use this helper.
            static qvScripts::Environment* luaEnvironment()
            {
                return qvScripts::EnvironmentManager::getInstanceRef().createOrRetrieve("QV_CALVERIN_ENV_LUA");
            }

            // False means either that the script did not load or that it failed while running; a
            // script that does not load is not executed. The script object dies on return, but the
            // globals it set stay in the environment, and the tests read them afterwards.
            static bool run(const char* source)
            {
                qvScripts::Script script;
                script.setName("engineCheck");
                script.setTargetInterpreter(qvScripts::INTERPRETER::LUA);
                script.setSources(source);
                return script.load() && luaEnvironment()->execute(script);
            }

            size_t journalCount(const std::string& call) const { return qvTestSupport::NullGraphicsJournal::instance().count(call); }

            qvGraphics::Configuration configuration;
            CalverinLogCapture calverinLog;
        };

        // Lua's print arrives as a log line under the source qvCalverin::lua, so 40 + 2 gives the
        // single message "42". The bindings are probed from Lua itself: hasMaths is true only if
        // both the qvMaths table and its Vector exist, and the default of false makes a missing
        // variable fail too.
        TEST_F(EngineTest, InitializeStartsTheRendererAndTheLuaEnvironmentWithTheBindings)
        {
            ASSERT_TRUE(Engine::initialize(configuration));
            EXPECT_TRUE(qvGraphics::MainSystem::getInstanceRef().isInitialized());
            EXPECT_EQ(luaEnvironment()->getInterpreter(), qvScripts::INTERPRETER::LUA);
            ASSERT_TRUE(run("print(40 + 2)\nhasMaths = qvMaths ~= nil and qvMaths.Vector ~= nil"));
            EXPECT_EQ(calverinLog.messagesFrom("qvCalverin::lua"), std::vector<std::string>{"42"});
            EXPECT_TRUE(luaEnvironment()->getVar("hasMaths", false));
            EXPECT_TRUE(GraphicsEngine::initialize(configuration));
        }

        TEST_F(EngineTest, ARunningRendererIsNotStartedAgain)
        {
            // Starts the renderer through the fixture rather than the engine, so that both
            // initialize calls below meet one that already runs.
            ASSERT_TRUE(start());
            // Which of the four renderers gets created is left open; only the sum must be 1.
            const size_t created = journalCount("create renderer 0") + journalCount("create renderer 1") +
                                   journalCount("create renderer 2") + journalCount("create renderer 3");
            ASSERT_EQ(created, 1u);
            // A copy, because the journal may grow during the calls below; the list read
            // afterwards can be a plain reference.
            const std::vector<std::string> before = qvTestSupport::NullGraphicsJournal::instance().calls;
            EXPECT_TRUE(Engine::initialize(configuration));
            EXPECT_TRUE(GraphicsEngine::initialize(configuration));
            const std::vector<std::string>& after = qvTestSupport::NullGraphicsJournal::instance().calls;
            // Looking for the prefix at position 0 catches a creation whatever number follows. The
            // one entry found is that of start().
            EXPECT_EQ(std::count_if(after.begin(), after.end(),
                                    [](const std::string& call) { return call.rfind("create renderer", 0) == 0; }),
                      1);
            // Equal sizes say more than the count above: the two initialize calls made no
            // journalled back-end call at all.
            EXPECT_EQ(after.size(), before.size());
            EXPECT_EQ(luaEnvironment()->getInterpreter(), qvScripts::INTERPRETER::LUA);
        }

        TEST_F(EngineTest, AFailingStartReturnsFalseAndCreatesNoEnvironment)
        {
            // Every API in the list is made to fail, so that falling back from one to another
            // cannot rescue the start.
            for (qvGraphics::RENDERING_API api : {qvGraphics::AUTOMATIC, qvGraphics::D3D11, qvGraphics::D3D12, qvGraphics::GLES})
                initializeFails[api] = 10;
            EXPECT_FALSE(Engine::initialize(configuration));
            // Asks for the instance without creating it; luaEnvironment() would make the very
            // thing whose absence is checked.
            EXPECT_EQ(qvScripts::EnvironmentManager::getInstanceIfExisting(), nullptr);
            EXPECT_FALSE(GraphicsEngine::initialize(configuration));
            EXPECT_FALSE(qvGraphics::MainSystem::getInstanceRef().isInitialized());
        }

        // The four lines come in full and in order even though there was no effect, material or
        // running renderer to destroy, and the renderer's main system is gone afterwards.
        TEST_F(EngineTest, ShutdownBeforeAnyStartLogsItsFourLines)
        {
            Engine::shutdown();
            EXPECT_EQ(calverinLog.messagesFrom("GraphicsEngine"), SHUTDOWN_LINES);
            EXPECT_EQ(qvGraphics::MainSystem::getInstanceIfExisting(), nullptr);
        }

        TEST_F(EngineTest, ShutdownReleasesEffectsAndMaterialsBeforeTheRendererAndLeavesNothing)
        {
            ASSERT_TRUE(Engine::initialize(configuration));
            auto* material = static_cast<qvCalverin::PbsMaterial*>(
                qvCalverin::MaterialManager::getInstanceRef().createOrRetrieve("lit", qvCalverin::PBS));
            ASSERT_TRUE(material->load());
            qvCalverin::Effect* effect =
                qvCalverin::EffectManager::getInstanceRef().createOrRetrieve("tone", qvCalverin::TONE_MAPPING);
            ASSERT_TRUE(effect->load());
            // The names are copied into strings now, since the shutdown releases the material, the
            // effect and their programs.
            const std::string materialProgram = qvTestSupport::textOf(material->getShader()->getProgram()->getResourceName());
            const std::string effectProgram = qvTestSupport::textOf(effect->getShader()->getProgram()->getResourceName());
            JournalLogger journalLog;
            journalLog.watchedPrograms = {materialProgram, effectProgram};
            // Shows that the watched name does resolve before the shutdown, so that not finding it
            // later means a release and not a wrong name.
            ASSERT_NE(qvGraphics::ProgramManager::getInstanceRef().get(materialProgram.c_str()), nullptr);
            // The logger is a local object, so the fixture's capture has to be put back right
            // after the shutdown: TearDown shuts down once more and logs again when this logger no
            // longer exists.
            qvCalverin::LogManager::getInstanceRef().setReceiver(&journalLog);
            // Marks where the shutdown's own entries begin, so that nothing recorded during
            // loading is taken for part of it.
            const size_t shutdownStart = qvTestSupport::NullGraphicsJournal::instance().calls.size();

            Engine::shutdown();
            qvCalverin::LogManager::getInstanceRef().setReceiver(&calverinLog);

            const std::vector<std::string> calls(qvTestSupport::NullGraphicsJournal::instance().calls.begin() + shutdownStart,
                                                 qvTestSupport::NullGraphicsJournal::instance().calls.end());
            // A missing entry yields calls.size(). It therefore fails a check when it stands on
            // the smaller side, but passes unnoticed on the larger side, so each entry needs a
            // check where it is the smaller one.
            const auto indexOf = [&calls](const std::string& call) {
                return static_cast<size_t>(std::find(calls.begin(), calls.end(), call) - calls.begin());
            };
            const size_t rendererStep = indexOf("log GraphicsEngine: Destroying qvGraphics Engine...");
            // Proves that the renderer's line was logged, without which the comparisons against it
            // and the empty programsLeft would mean nothing.
            ASSERT_LT(rendererStep, calls.size());
            EXPECT_TRUE(journalLog.programsLeft.empty());
            // If the unload were missing, this line alone would pass; the later check that the
            // unload comes before rendererStep catches that.
            EXPECT_LT(indexOf("log GraphicsEngine: Destroying EffectManager..."), indexOf("unload SHADER QUENVAR_EFFECT_tone"));
            EXPECT_LT(indexOf("log GraphicsEngine: Destroying MaterialManager..."), indexOf("unload SHADER QUENVAR_MATERIAL_lit"));
            EXPECT_LT(indexOf("unload SHADER QUENVAR_MATERIAL_lit"), rendererStep);
            EXPECT_LT(indexOf("unload SHADER QUENVAR_EFFECT_tone"), rendererStep);
            // The renderer is shut down, then deleted with its main system.
            const auto rendererCall = [&calls](const std::string& call) {
                // Matches entries that begin with "renderer " and end with the call, whatever
                // stands between. For "delete" and an entry "renderer 1 delete" of 17 characters,
                // the comparison starts at 17 - 6 - 1 = 10, the space before the word. The size
                // test comes first so that this subtraction cannot wrap below zero.
                return static_cast<size_t>(std::find_if(calls.begin(), calls.end(), [&call](const std::string& entry) {
                    return entry.rfind("renderer ", 0) == 0 && entry.size() > call.size() &&
                           entry.compare(entry.size() - call.size() - 1, std::string::npos, " " + call) == 0;
                }) - calls.begin());
            };
            EXPECT_LT(rendererStep, rendererCall("shutdown"));
            EXPECT_LT(rendererCall("shutdown"), rendererCall("delete"));
            // Closes the chain: the deletion was found, and the renderer's line and its shutdown
            // both lie before it, so all three exist in this order.
            EXPECT_LT(rendererCall("delete"), calls.size());

            EXPECT_EQ(qvCalverin::ComplexEffectManager::getInstanceIfExisting(), nullptr);
            EXPECT_EQ(qvCalverin::EffectManager::getInstanceIfExisting(), nullptr);
            EXPECT_EQ(qvCalverin::MaterialManager::getInstanceIfExisting(), nullptr);
            EXPECT_EQ(qvCalverin::PbsProgramTracker::getInstanceIfExisting(), nullptr);
            EXPECT_EQ(qvCalverin::ToneMappingProgramTracker::getInstanceIfExisting(), nullptr);
            EXPECT_EQ(qvScripts::ScriptManager::getInstanceIfExisting(), nullptr);
            EXPECT_EQ(qvGraphics::MainSystem::getInstanceIfExisting(), nullptr);
            // The helper creates the environment anew if needed; UNKNOWN shows that the Lua
            // interpreter given by the start did not survive.
            EXPECT_EQ(luaEnvironment()->getInterpreter(), qvScripts::INTERPRETER::UNKNOWN);
        }

        // Here initialize is called twice with no shutdown between, so the renderer keeps running
        // while the script side is replaced.
        TEST_F(EngineTest, ASecondInitializeGivesAFreshLuaStateWithTheBindings)
        {
            ASSERT_TRUE(Engine::initialize(configuration));
            ASSERT_TRUE(run("kept = 7"));
            // A registration made between the two: the old state and it go together.
            luaEnvironment()->setFunc("hostFunction")->setFunction(
                [](const qvScripts::FunctionParameters&) { return qvScripts::FunctionParameter(3); });
            ASSERT_TRUE(run("fromHost = hostFunction()"));
            EXPECT_EQ(luaEnvironment()->getVar("fromHost", 0), 3);

            ASSERT_TRUE(Engine::initialize(configuration));
            EXPECT_FALSE(luaEnvironment()->isVarSet("kept"));
            // The script fails because hostFunction is no longer defined in the new state.
            EXPECT_FALSE(run("fromHost = hostFunction()"));
            // A print that reaches the log shows that the bindings were made again, not merely
            // that the state was emptied. The earlier scripts printed nothing, so "again" is the
            // only message.
            ASSERT_TRUE(run("print('again')"));
            EXPECT_EQ(calverinLog.messagesFrom("qvCalverin::lua"), std::vector<std::string>{"again"});
        }

        TEST_F(EngineTest, TheEngineStartsAgainAfterAShutdown)
        {
            ASSERT_TRUE(Engine::initialize(configuration));
            Engine::shutdown();
            // A new renderer main system: give it the null back-end again.
            qvTestSupport::NullGraphicsFixture::SetUp();
            ASSERT_TRUE(Engine::initialize(configuration));
            EXPECT_TRUE(qvGraphics::MainSystem::getInstanceRef().isInitialized());
            ASSERT_TRUE(run("print('back')"));
            EXPECT_EQ(calverinLog.messagesFrom("qvCalverin::lua"), std::vector<std::string>{"back"});
        }
    }
}
