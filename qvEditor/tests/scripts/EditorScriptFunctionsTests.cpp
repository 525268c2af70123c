/*
 * Runs Lua scripts against the engine functions that the editor replaces, and checks both the
 * engine's state and the reports the replacements send. The fixture fills the reporter table with
 * callbacks that append a line to a list, so the order of the calls can be compared as plain text.
 * A test calls install() after SetUp and before its first script, because the replacements are not
 * in place until then. A second fixture makes shader creation fail, to show that a create without
 * a result stays unreported.
 */
#include "ScriptTestSupport.h"

#include <qvEditor/scripts/EditorScriptFunctions.h>

#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarScripts/Function.h>
#include <QuenvarScripts/UserType.h>

using qvEditorTests::history;
using qvEditorTests::text;

namespace
{
    // Shaders cannot be made on this back-end: a create leaves no object behind.
    class NoShaderAllocator : public qvTestSupport::NullDataAllocator
    {
    public:
        // Null is the failure itself: the shader manager gets nothing to keep, while textures
        // still come from the inherited allocator.
        qvGraphics::Shader* createShader() override { return nullptr; }
    };

    // Owns the reports list that the reporter callbacks write to. They capture this, so they must
    // not outlive the fixture.
    class EditorScriptFunctions : public qvEditorTests::ScriptEditorTest
    {
    protected:
        void SetUp() override
        {
            // Set before the base SetUp, so that the factory is in place while the base class
            // starts up. It reads shadersFail when it is called, not when it is assigned.
            allocatorFactory = [this]() -> qvGraphics::DataAllocator* {
                if (shadersFail)
                    return new NoShaderAllocator();
                // Null here means that no special allocator is asked for.
                return nullptr;
            };
            ScriptEditorTest::SetUp();
            qvEditor::EditorScriptReporters& table = qvEditor::EditorScriptReporters::get();
            // Each callback writes the action and then the names, old before new for a rename:
            // "shader renamed s r".
            table.shaderCreated = [this](const qvMemory::StringView& name) { reports.push_back("shader created " + text(name)); };
            table.shaderRenamed = [this](const qvMemory::StringView& from, const qvMemory::StringView& to) {
                reports.push_back("shader renamed " + text(from) + " " + text(to));
            };
            table.shaderErased = [this](const qvMemory::StringView& name) { reports.push_back("shader erased " + text(name)); };
            table.textureCreated = [this](const qvMemory::StringView& name) { reports.push_back("texture created " + text(name)); };
            table.textureRenamed = [this](const qvMemory::StringView& from, const qvMemory::StringView& to) {
                reports.push_back("texture renamed " + text(from) + " " + text(to));
            };
            table.textureErased = [this](const qvMemory::StringView& name) { reports.push_back("texture erased " + text(name)); };
            // Receives the texture written to, not a name, so the line is built from its resource
            // name.
            table.irradianceComputed = [this](qvGraphics::Texture* texture) {
                reports.push_back("irradiance into " + text(texture->getResourceName()));
            };
        }

        void TearDown() override
        {
            // The table is reached through a static accessor and outlives the test; assigning a
            // fresh one drops the callbacks that hold this before the fixture goes away.
            qvEditor::EditorScriptReporters::get() = qvEditor::EditorScriptReporters();
            ScriptEditorTest::TearDown();
        }

        // Separate from SetUp so that a test can look at the engine's own functions before they
        // are replaced.
        void install()
        {
            // As the start-up does it: nothing the installation logs reaches the history.
            qvEditor::EditorLogger::getInstance()->setEnabled(false);
            ASSERT_TRUE(qvEditor::installEditorScriptFunctions());
            qvEditor::EditorLogger::getInstance()->setEnabled(true);
            // Holds only if nothing was logged before the installation either, so a test should
            // call this before anything that writes to the history.
            EXPECT_TRUE(history().empty());
        }

        // Loads and executes a source in the shared Lua environment and returns whether execution
        // succeeded. Engine objects outlast the call: a texture made by one run can be renamed by
        // the next.
        bool run(const char* source)
        {
            qvScripts::Script script;
            script.setName("replacements");
            script.setTargetInterpreter(qvScripts::INTERPRETER::LUA);
            script.setSources(source);
            EXPECT_TRUE(script.load()) << source;
            return qvCalverin::ScriptsEngine::getLuaScriptEnvironment()->execute(script);
        }

        // Finds a registered static function by its type's script name, such as
        // "qvGraphics.ShaderManager". An unregistered type gives null instead of a crash.
        static qvScripts::Function* function(const char* type, const char* name)
        {
            qvScripts::UserType* userType = qvCalverin::ScriptsEngine::getLuaScriptEnvironment()->getUserType(type);
            return userType != nullptr ? userType->getStaticFunction(name) : nullptr;
        }

        // Has to be set before SetUp runs; the derived fixture below does so.
        bool shadersFail = false;
        std::vector<std::string> reports;
    };

    // First compares the parameter types before and after the installation, then calls the
    // replacements from Lua and checks reports and managers together.
    TEST_F(EditorScriptFunctions, EachReplacementDoesTheEngineWorkThenReportsIt)
    {
        // The declared parameters of every function stay as the engine declared them.
        const char* functions[][2] = {
            {"qvGraphics.ShaderManager", "createOrRetrieve"}, {"qvGraphics.ShaderManager", "rename"},
            {"qvGraphics.ShaderManager", "erase"},            {"qvGraphics.TextureManager", "createOrRetrieve"},
            {"qvGraphics.TextureManager", "rename"},          {"qvGraphics.TextureManager", "erase"},
            {"qvGraphics.TextureUtils", "computeIrradianceSH"}};
        // The types are copied out as numbers, so the comparison does not depend on the old
        // function objects surviving the installation.
        std::vector<std::vector<int>> before;
        for (const auto& entry : functions)
        {
            qvScripts::Function* found = function(entry[0], entry[1]);
            ASSERT_NE(found, nullptr) << entry[0] << "." << entry[1];
            std::vector<int> types;
            for (const qvScripts::FunctionParameter& parameter : found->_parameters)
                types.push_back(int(parameter._type));
            before.push_back(types);
        }
        install();
        for (size_t i = 0; i < std::size(functions); ++i)
        {
            std::vector<int> types;
            for (const qvScripts::FunctionParameter& parameter : function(functions[i][0], functions[i][1])->_parameters)
                types.push_back(int(parameter._type));
            // Comparing the vectors covers the number and order of the parameters as well as their
            // types.
            EXPECT_EQ(types, before[i]) << functions[i][1];
        }

        ASSERT_TRUE(run("local t = qvGraphics.TextureManager.createOrRetrieve('t')\n"
                        "made = t ~= nil"));
        EXPECT_NE(qvGraphics::TextureManager::getInstance()->get("t"), nullptr);
        EXPECT_EQ(reports, std::vector<std::string>{"texture created t"});

        // Without this the line for t from the first script would head the next expected list.
        reports.clear();
        // The order matters: r exists only after the rename, u comes from the t made by the first
        // script, and both textures must exist before the irradiance call uses them.
        ASSERT_TRUE(run("qvGraphics.ShaderManager.createOrRetrieve('s')\n"
                        "qvGraphics.ShaderManager.rename('s', 'r')\n"
                        "qvGraphics.ShaderManager.erase('r')\n"
                        "qvGraphics.TextureManager.rename('t', 'u')\n"
                        "local source = qvGraphics.TextureManager.createOrRetrieve('src')\n"
                        "local destination = qvGraphics.TextureManager.createOrRetrieve('dst')\n"
                        "qvGraphics.TextureUtils.computeIrradianceSH(source, destination)\n"
                        "qvGraphics.TextureManager.erase('u')"));
        // Eight calls give eight lines in call order. The irradiance line names dst, the second
        // argument, and not the source.
        EXPECT_EQ(reports, (std::vector<std::string>{"shader created s", "shader renamed s r", "shader erased r",
                                                     "texture renamed t u", "texture created src", "texture created dst",
                                                     "irradiance into dst", "texture erased u"}));
        // Reports alone could come from a replacement that skips the engine's work, so the
        // managers are asked too: the erased names are gone and dst remains.
        EXPECT_EQ(qvGraphics::ShaderManager::getInstance()->get("r"), nullptr);
        EXPECT_EQ(qvGraphics::TextureManager::getInstance()->get("u"), nullptr);
        EXPECT_NE(qvGraphics::TextureManager::getInstance()->get("dst"), nullptr);
    }

    class EditorScriptFunctionsWithoutShaders : public EditorScriptFunctions
    {
    protected:
        void SetUp() override
        {
            // Must precede the base SetUp, where the allocator factory that reads it is set up.
            shadersFail = true;
            EditorScriptFunctions::SetUp();
        }
    };

    // Covers the two silent cases: a create that yields no object, and a create that succeeds
    // while its reporter is unset.
    TEST_F(EditorScriptFunctionsWithoutShaders, ACreateThatMadeNothingReportsNothing)
    {
        install();
        // The script must still finish normally: a failed create gives Lua a value it can compare
        // with nil, not an error.
        ASSERT_TRUE(run("made = qvGraphics.ShaderManager.createOrRetrieve('s') ~= nil"));
        EXPECT_EQ(qvGraphics::ShaderManager::getInstance()->get("s"), nullptr);
        EXPECT_TRUE(reports.empty());
        // An empty reporter posts nothing: only the set ones run.
        qvEditor::EditorScriptReporters::get().textureCreated = nullptr;
        ASSERT_TRUE(run("qvGraphics.TextureManager.createOrRetrieve('t')"));
        // The texture is made all the same: a missing reporter drops the report, not the engine's
        // work.
        EXPECT_NE(qvGraphics::TextureManager::getInstance()->get("t"), nullptr);
        EXPECT_TRUE(reports.empty());
    }
}
