/*
 * Exercises the reading of script declarations from JSON text and files, their writing, and the
 * saving and loading of a project's scripts file. The fixture points the shared resource manager
 * at a scratch folder, so tests write files there and hand the loaders names relative to it.
 * Outcomes are checked through the returned status, errors and objects, through the captured log,
 * and through the scripts themselves. Scripts live in the ScriptManager singleton, which outlasts
 * a single load, so it is killed after a test, and also inside one where a load has to start from
 * nothing.
 */
#include <QuenvarResources/ResourceManager.h>
#include <QuenvarScripts/ScriptManager.h>
#include <QuenvarScripts/declarations/ContentLoader.h>
#include <QuenvarScripts/declarations/ProjectLoader.h>

#include "ScriptsTestSupport.h"

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace qvScripts;

namespace
{
    // Relative, so it lands below the current directory. It serves both as the real folder for the
    // file helpers and as the resource manager's working path, and it shows up in the expected
    // "Can't find" message.
    const char* const FOLDER = "scriptsDeclarationData";
}

// Declarations are read from and written to a folder of the test's own below the working directory.
class DeclarationTest : public ScriptsLogTest
{
protected:
    // Removing the folder first clears what an interrupted run may have left. The folder
    // "dotted.folder" has a dot in its name so that project paths are tried where a dot is not the
    // start of an extension.
    void SetUp() override
    {
        ScriptsLogTest::SetUp();
        std::filesystem::remove_all(FOLDER);
        std::filesystem::create_directories(std::string(FOLDER) + "/dotted.folder");
        resources = qvResources::ResourceManager::getInstance();
        resources->setLaunchedPath("");
        resources->setWorkingPath(FOLDER);
    }

    // Undoes the set-up in reverse, with the base class last. Killing the manager keeps scripts
    // such as "intro" or "kept" from being found by name in the next test.
    void TearDown() override
    {
        ScriptManager::kill();
        resources->setWorkingPath("");
        std::filesystem::remove_all(FOLDER);
        ScriptsLogTest::TearDown();
    }

    // The stream is a temporary, so the file is flushed and closed by the end of the statement and
    // a loader can open it at once. Binary mode keeps line ends as given, which the comparisons
    // with read() rely on.
    void write(const std::string& name, const std::string& content)
    {
        std::ofstream(std::string(FOLDER) + "/" + name, std::ios::binary) << content;
    }

    // Returns the bytes unchanged. A file that can't be opened gives an empty string rather than a
    // failure.
    std::string read(const std::string& name)
    {
        std::ifstream file(std::string(FOLDER) + "/" + name, std::ios::binary);
        std::stringstream content;
        content << file.rdbuf();
        return content.str();
    }

    static std::string error(const ContentLoadResult<Script>& result, size_t index)
    {
        return index < result._errors.getSize() ? text(result._errors[index]) : std::string("<none>");
    }

    qvResources::ResourceManager* resources = nullptr;
};

TEST_F(DeclarationTest, SingleObjectAndArraysWithFailingEntries)
{
    // The number given for "editorOnly" doesn't spoil the entry: the status stays 0 and no error
    // is reported.
    write("one.json", R"({"name": "intro", "type": "lua", "sources": "x = 1", "editorOnly": 3})");
    const ContentLoadResult<Script> one = ContentLoader::loadScriptDeclaration("one.json", false);
    EXPECT_EQ(one._status, 0);
    EXPECT_TRUE(one._errors.empty());
    ASSERT_EQ(one._objects.getSize(), 1u);
    // The result points at the manager's own script, not at a copy.
    EXPECT_EQ(one._objects[0], ScriptManager::getInstance()->get("intro"));
    EXPECT_EQ(text(one._objects[0]->getSources()), "x = 1");
    EXPECT_EQ(one._objects[0]->getTargetInterpreter(), INTERPRETER::LUA);

    // Of the four entries, "a" and "c" are read, the second lacks a name and the last is no
    // object. That gives two errors in entry order and status 1, for a partial success. A name
    // alone is enough, as "c" shows.
    const ContentLoadResult<Script> three = ContentLoader::processScriptSources(
        R"([{"name": "a", "type": "lua", "sources": "a = 1"}, {"type": "lua"}, {"name": "c"}, 7])", false);
    EXPECT_EQ(three._status, 1);
    ASSERT_EQ(three._errors.getSize(), 2u);
    EXPECT_EQ(error(three, 0), "Script Declaration entry incomplete. There is no name field.");
    EXPECT_EQ(error(three, 1), "Script Declaration entry not an object.");
    ASSERT_EQ(three._objects.getSize(), 2u);
    EXPECT_EQ(text(three._objects[0]->getName()), "a");
    // Failed entries leave no gap: "c" is third in the array but second among the objects.
    EXPECT_EQ(text(three._objects[1]->getName()), "c");

    // Status 2 means that nothing was read. The nameless object gives the same error text as in
    // the array above, but with no good sibling the status is 2 instead of 1.
    const struct
    {
        const char* text;
        const char* error;
    } failures[] = {
        {"5", "Script Declaration import error. This is not an object nor an array."},
        {"{ broken", "Script Declaration import error. Parsing error."},
        {R"({"name": 5})", "Script Declaration entry incomplete. There is no name field."},
    };
    for (const auto& entry : failures)
    {
        const ContentLoadResult<Script> result = ContentLoader::processScriptSources(entry.text, false);
        EXPECT_EQ(result._status, 2) << entry.text;
        EXPECT_EQ(error(result, 0), entry.error);
        EXPECT_TRUE(result._objects.empty());
    }
}

TEST_F(DeclarationTest, ParseFailuresLogSixLines)
{
    // Drops what was logged earlier, so that the count of six is that of this parse alone.
    logger.entries.clear();
    const qvExport::ExporterLoadResult result = ContentLoader::inputDataSources("{ broken");
    EXPECT_EQ(result.root.get(), nullptr);
    ASSERT_EQ(logger.entries.size(), 6u);
    // The entries with source "-" frame the report: one opens it, one follows the two message
    // lines, and one closes it.
    const char* sources[] = {"-", "ContentLoader::inputDataSources", "ContentLoader::inputDataSources", "-",
                             "ContentLoader::inputDataSources", "-"};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(logger.entries[i].source, sources[i]) << i;
    EXPECT_EQ(logger.entries[1].message, "Object Declaration parse error :");
    EXPECT_EQ(logger.entries[2].message, text(result.message));
    EXPECT_EQ(logger.entries[0].message, "");

    // A missing file is reported by its full path, working path included, while a parse failure
    // names the file as the caller gave it.
    const qvExport::ExporterLoadResult missing = ContentLoader::inputData("missing.json");
    EXPECT_EQ(missing.root.get(), nullptr);
    EXPECT_TRUE(logged(std::string("Can't find Object Declaration file ") + FOLDER + "/missing.json",
                       "ContentLoader::inputData"));
    EXPECT_TRUE(ContentLoader::inputDataStr("missing.json").empty());
}

// A file that does not parse is named, as the readers of every other kind name theirs.
TEST_F(DeclarationTest, ParseFailuresOfAFileNameIt)
{
    write("broken.qvscripts", "{\"scripts\": [");
    // An empty file counts as a parse failure, with the same six entries, and not as a missing
    // file.
    write("empty.json", "");
    for (const char* name : {"broken.qvscripts", "empty.json"})
    {
        logger.entries.clear();
        const ContentLoadResult<Script> result = ContentLoader::loadScriptDeclaration(name, false);
        EXPECT_EQ(result._status, 2);
        ASSERT_EQ(logger.entries.size(), 6u) << name;
        EXPECT_EQ(logger.entries[1].message, std::string("Object Declaration parse error : ") + name);
        // A failed load must leave the file on disk as it was.
        EXPECT_EQ(read(name), name == std::string("empty.json") ? "" : "{\"scripts\": [");
    }
    // The same naming is expected when the file is read directly, without going through the script
    // loader.
    logger.entries.clear();
    EXPECT_EQ(ContentLoader::inputData("broken.qvscripts").root.get(), nullptr);
    ASSERT_EQ(logger.entries.size(), 6u);
    EXPECT_EQ(logger.entries[1].message, "Object Declaration parse error : broken.qvscripts");
}

TEST_F(DeclarationTest, ReadingAgainUpdatesAndLoadsWhenAsked)
{
    // The declaration below has no "type", so the interpreter set here must survive the update;
    // otherwise the compilation asked for by the true argument would fail as it does for "fresh".
    Script* existing = ScriptManager::getInstance()->createOrRetrieve("kept");
    existing->setTargetInterpreter(INTERPRETER::LUA);
    const ContentLoadResult<Script> updated =
        ContentLoader::processScriptSources(R"({"name": "kept", "sources": "y = 2"})", true);
    ASSERT_EQ(updated._objects.getSize(), 1u);
    EXPECT_EQ(updated._objects[0], existing);
    EXPECT_EQ(existing->getTargetInterpreter(), INTERPRETER::LUA);
    EXPECT_TRUE(existing->getLastCompilationResult()._success);

    const ContentLoadResult<Script> fresh =
        ContentLoader::processScriptSources(R"({"name": "fresh", "sources": "y = 2"})", true);
    ASSERT_EQ(fresh._objects.getSize(), 1u);
    EXPECT_EQ(fresh._objects[0]->getTargetInterpreter(), INTERPRETER::UNKNOWN);
    EXPECT_EQ(text(fresh._objects[0]->getLastCompilationResult()._failureMessage),
              "Can't load if the InterpreterType has not been set.");

    // A compilation failure stays in the script: the declaration itself was read.
    const ContentLoadResult<Script> broken =
        ContentLoader::processScriptSources(R"({"name": "broken", "type": "lua", "sources": "y = = 2"})", true);
    EXPECT_EQ(broken._status, 0);
    EXPECT_EQ(broken._objects[0]->getLastCompilationResult()._failureType, COMPILATION_FAILURE_TYPE::SYNTAX);
    // Without loading, the faulty sources aren't compiled and the last result still reads as a
    // success. A true _success therefore doesn't prove that a compilation took place.
    const ContentLoadResult<Script> notLoaded =
        ContentLoader::processScriptSources(R"({"name": "lazy", "type": "lua", "sources": "y = = 2"})", false);
    EXPECT_TRUE(notLoaded._objects[0]->getLastCompilationResult()._success);
}

TEST_F(DeclarationTest, WritingFilesAndObjects)
{
    // A null object is refused before any file is created.
    EXPECT_FALSE(ContentLoader::saveObjectDeclaration(nullptr, "null.json"));
    EXPECT_FALSE(ContentLoader::saveTreeDeclaration(nullptr, "null.json"));
    EXPECT_FALSE(std::filesystem::exists(std::string(FOLDER) + "/null.json"));

    // The parent folder doesn't exist, so the open fails. The logged path is the one passed in,
    // without the working path.
    EXPECT_FALSE(ContentLoader::outputData("x", "no/such/folder/file.json"));
    EXPECT_TRUE(logged("Error when trying to open file saving : no/such/folder/file.json", "ContentLoader"));

    Script script;
    script.setName("saved");
    script.setTargetInterpreter(INTERPRETER::LUA);
    // The quotes and the line break have to survive escaping on the way out and parsing on the way
    // back.
    script.setSources("print('hi')\nreturn 1");
    EXPECT_TRUE(ContentLoader::saveObjectDeclaration(&script, "saved.json"));
    EXPECT_NE(read("saved.json").find("    \"name\": \"saved\""), std::string::npos);
    const ContentLoadResult<Script> back = ContentLoader::loadScriptDeclaration("saved.json", true);
    ASSERT_EQ(back._objects.getSize(), 1u);
    EXPECT_EQ(text(back._objects[0]->getSources()), "print('hi')\nreturn 1");
    EXPECT_TRUE(back._objects[0]->getLastCompilationResult()._success);
}

namespace
{
    // Replaces each script's sources with its own member "generated", before compilation.
    class Augment : public ResourceDeclAugmentCallback
    {
    public:
        // Runs once for each script that was read. A declaration without "generated" leaves the
        // sources alone.
        void onScript(Script* script, qvExport::Node* declaration) override
        {
            ++calls;
            // Latches once a script arrives with a failed compilation. It notices only failures,
            // so a test needs sources that don't compile, such as "x = = 1", to reveal a
            // compilation that came too early.
            compiledBefore = compiledBefore || !script->getLastCompilationResult()._success;
            for (unsigned int i = 0; i < declaration->getMemberCount(); ++i)
                if (declaration->getMemberKey(i) == "generated")
                    script->setSources(declaration->getMemberValue(i)->getValueAsString());
        }

        int calls = 0;
        bool compiledBefore = false;
    };
}

TEST_F(DeclarationTest, ProjectScriptsFileRoundTrip)
{
    // Only the last extension of the file name is replaced: "x.tar.qvs" keeps ".tar", and the dot
    // in the folder "b.c" is not taken for an extension.
    EXPECT_EQ(text(ProjectLoader::getScriptsFilePath("a/b.c/project.qvs")), "a/b.c/project_scripts.qvscripts");
    EXPECT_EQ(text(ProjectLoader::getScriptsFilePath("a/b.c/project")), "a/b.c/project_scripts.qvscripts");
    EXPECT_EQ(text(ProjectLoader::getScriptsFilePath("plain")), "plain_scripts.qvscripts");
    EXPECT_EQ(text(ProjectLoader::getScriptsFilePath("x.tar.qvs")), "x.tar_scripts.qvscripts");

    // With no scripts in the manager the saved file has no "scripts" member, and loading such a
    // file gives an empty result.
    ProjectSaveQuery empty;
    empty._filePath = "dotted.folder/none.qvs";
    ProjectLoader::save(empty);
    EXPECT_EQ(read("dotted.folder/none_scripts.qvscripts").find("scripts"), std::string::npos);
    ProjectLoadQuery emptyLoad;
    emptyLoad._filePath = "dotted.folder/none_scripts.qvscripts";
    EXPECT_TRUE(ProjectLoader::load(emptyLoad)._scripts.empty());

    ScriptManager* manager = ScriptManager::getInstance();
    for (const char* name : {"first", "second"})
    {
        Script* script = manager->createOrRetrieve(name);
        script->setTargetInterpreter(INTERPRETER::LUA);
        script->setSources((std::string(name) + " = true").c_str());
    }
    // Saving takes the project's path and derives the scripts file from it, while loading below is
    // given the scripts file itself. The query lists no scripts: those in the manager are written.
    ProjectSaveQuery query;
    query._filePath = "dotted.folder/project.qvs";
    ProjectLoader::save(query);
    const std::string saved = read("dotted.folder/project_scripts.qvscripts");
    ASSERT_NE(saved.find("\"scripts\""), std::string::npos);
    // Makes the load build both scripts from the file instead of finding them by name. Pointers
    // taken from the manager earlier must not be used after this.
    ScriptManager::kill();

    ProjectLoadQuery load;
    load._filePath = "dotted.folder/project_scripts.qvscripts";
    const ProjectLoadResult loaded = ProjectLoader::load(load);
    ASSERT_EQ(loaded._scripts.getSize(), 2u);
    EXPECT_EQ(text(loaded._scripts[0]->getName()), "first") << "saved by name";
    for (Script* script : loaded._scripts)
    {
        EXPECT_EQ(script->getTargetInterpreter(), INTERPRETER::LUA);
        EXPECT_EQ(text(script->getSources()), text(script->getName()) + " = true");
        EXPECT_TRUE(script->getLastCompilationResult()._success);
    }
    ProjectLoadResult copy = loaded;
    EXPECT_EQ(copy._scripts.getSize(), 2u);
}

TEST_F(DeclarationTest, ProjectLoadCallsTheHookBeforeCompiling)
{
    // "gen" compiles only if the hook swaps in its "generated" text first. The nameless entry and
    // the number never reach the hook, hence two calls for four entries.
    write("hooked_scripts.qvscripts",
          R"({"scripts": [{"name": "gen", "type": "lua", "sources": "x = = 1", "generated": "x = 1"},
                          {"type": "lua"}, 5, {"name": "plain", "type": "lua", "sources": "y = 1"}]})");
    Augment augment;
    ProjectLoadQuery query;
    query._filePath = "hooked_scripts.qvscripts";
    query._augmentCallback = &augment;
    const ProjectLoadResult result = ProjectLoader::load(query);
    ASSERT_EQ(result._scripts.getSize(), 2u);
    EXPECT_EQ(augment.calls, 2);
    EXPECT_FALSE(augment.compiledBefore);
    EXPECT_TRUE(result._scripts[0]->getLastCompilationResult()._success);

    // Here "scripts" must be an array: a lone object gives no scripts, although
    // processScriptSources accepts one at the top level.
    write("object_scripts.qvscripts", R"({"scripts": {"name": "x"}})");
    query._filePath = "object_scripts.qvscripts";
    EXPECT_TRUE(ProjectLoader::load(query)._scripts.empty());
    query._filePath = "absent_scripts.qvscripts";
    EXPECT_TRUE(ProjectLoader::load(query)._scripts.empty());
}

TEST_F(DeclarationTest, AProjectFileOfMixedEntriesKeepsTheNamedScriptsAndCompilesEach)
{
    // The fixture lies in the source tree, so it is copied into the scratch folder, where the
    // loader resolves its names.
    std::ifstream fixture(std::string(QV_TEST_SOURCE_DIR) + "/fixtures/project_scripts.qvscripts", std::ios::binary);
    std::stringstream content;
    content << fixture.rdbuf();
    // Stops here if the fixture couldn't be opened, since the stream would then yield empty text.
    ASSERT_FALSE(content.str().empty());
    write("mixed_scripts.qvscripts", content.str());
    ProjectLoadQuery query;
    query._filePath = "mixed_scripts.qvscripts";
    const ProjectLoadResult result = ProjectLoader::load(query);
    // The entry without a name and the number are passed over; a script that does not compile is kept.
    ASSERT_EQ(result._scripts.getSize(), 3u);
    // Listed in the order of the file, which the result is expected to keep.
    const struct
    {
        const char* name;
        bool compiles;
    } expected[] = {{"intro", true}, {"broken", false}, {"plain", true}};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(text(result._scripts[i]->getName()), expected[i].name);
        EXPECT_EQ(result._scripts[i]->getLastCompilationResult()._success, expected[i].compiles) << expected[i].name;
    }
}
