/*
 * Checks scripts without running any: the state of a Script before and after a refused load, its
 * export to a node tree and import from one, the manager that owns scripts by name, and the string
 * helpers for type and interpreter names. Several tests also look at the log, since some refusals
 * are reported there and others only through a result. The manager is a singleton, so its test
 * kills it at the end.
 */
#include <QuenvarExport/JsonExporter.h>
#include <QuenvarExport/Node.h>
#include <QuenvarScripts/ScriptManager.h>
#include <QuenvarScripts/StringUtils.h>

#include "ScriptsTestSupport.h"

using namespace qvScripts;

// Adds nothing to its base and just gives these tests a suite name of their own.
class ScriptTest : public ScriptsLogTest
{
};

// A new Script already reports success before any load. The refused load returns false and
// replaces that result, but writes nothing to the log, so callers have to look at the result.
TEST_F(ScriptTest, LoadWithoutInterpreterFailsSilently)
{
    Script script;
    EXPECT_TRUE(script.getLastCompilationResult()._success);
    EXPECT_EQ(script.getLastCompilationResult()._failureType, COMPILATION_FAILURE_TYPE::NO_ERROR);
    EXPECT_FALSE(script.load());
    EXPECT_EQ(text(script.getLastCompilationResult()._failureMessage),
              "Can't load if the InterpreterType has not been set.");
    EXPECT_EQ(script.getLastCompilationResult()._failureType, COMPILATION_FAILURE_TYPE::INTERPRETER_UNKNOWN);
    EXPECT_TRUE(logger.entries.empty());
}

TEST_F(ScriptTest, ExportWritesNameTypeSourcesInOrder)
{
    Script script;
    script.setName("intro");
    script.setTargetInterpreter(INTERPRETER::LUA);
    script.setSources("x = 1");
    qvExport::Node node;
    script.exportClassToTree(&node);
    ASSERT_EQ(node.getMemberCount(), 3u);
    EXPECT_EQ(text(node.getMemberKey(0)), "name");
    EXPECT_EQ(text(node.getMemberKey(1)), "type");
    EXPECT_EQ(text(node.getMemberKey(2)), "sources");
    EXPECT_EQ(text(node.getMemberValue(0)->getValueAsString()), "intro");
    EXPECT_EQ(text(node.getMemberValue(1)->getValueAsString()), "lua");
    EXPECT_EQ(text(node.getMemberValue(2)->getValueAsString()), "x = 1");

    // The type must come back as the enumerator, from the text "lua" that the export wrote.
    Script copy;
    copy.importClassFromTree(&node);
    EXPECT_EQ(copy.getTargetInterpreter(), INTERPRETER::LUA);
    EXPECT_EQ(text(copy.getSources()), "x = 1");
    EXPECT_EQ(text(copy.getName()), "");

    // Choosing UNKNOWN is accepted but logged, and the export still writes a type member, with the
    // text "UNKNOWN".
    script.setTargetInterpreter(INTERPRETER::UNKNOWN);
    EXPECT_TRUE(logged("Script type requested unknown. This will disable the Script.", "Script"));
    qvExport::Node unknown;
    script.exportClassToTree(&unknown);
    EXPECT_EQ(text(unknown.getMemberValue(1)->getValueAsString()), "UNKNOWN");
}

// A member that is absent or not a string leaves the script's setting alone. A string that names
// no interpreter, such as "LUA" in capitals, does replace it with UNKNOWN and logs that, while the
// sources beside it are still imported.
TEST_F(ScriptTest, ImportSkipsMembersOfOtherKinds)
{
    const struct
    {
        const char* json;
        INTERPRETER interpreter;
        const char* sources;
        bool logsUnknown;
    } cases[] = {
        {R"({"type": "LUA", "sources": "a"})", INTERPRETER::UNKNOWN, "a", true},
        {R"({"type": "lua", "sources": 5})", INTERPRETER::LUA, "old", false},
        {R"({"type": 1})", INTERPRETER::LUA, "old", false},
        {R"({})", INTERPRETER::LUA, "old", false},
    };
    for (const auto& entry : cases)
    {
        // Entries from an earlier case would otherwise satisfy the check for the log message.
        logger.entries.clear();
        Script script;
        // Known starting values, so that a member the import skipped shows up as LUA or "old".
        script.setTargetInterpreter(INTERPRETER::LUA);
        script.setSources("old");
        qvExport::ExporterLoadResult parsed = qvExport::JsonExporter::importIntoTree(entry.json);
        ASSERT_FALSE(parsed.failed) << entry.json;
        script.importClassFromTree(parsed.root.get());
        EXPECT_EQ(script.getTargetInterpreter(), entry.interpreter) << entry.json;
        EXPECT_EQ(text(script.getSources()), entry.sources) << entry.json;
        EXPECT_EQ(logged("Script type requested unknown. This will disable the Script.", "Script"), entry.logsUnknown)
            << entry.json;
    }
}

// Walks one manager through its life with two scripts, so each step depends on the names left by
// the one before.
TEST_F(ScriptTest, ManagerCreatesRenamesAndErases)
{
    ScriptManager* manager = ScriptManager::getInstance();
    Script* a = manager->createOrRetrieve("a");
    Script* b = manager->createOrRetrieve("b");
    // Asking again for a known name gives the same object, not a second script.
    EXPECT_EQ(manager->createOrRetrieve("a"), a);
    EXPECT_EQ(text(a->getName()), "a");
    // Two scripts fill indexes 0 and 1, so 2 is just past the end and gives null.
    EXPECT_EQ(manager->getByIndex(2), nullptr);
    // Either order passes: the index is for walking over the scripts and says nothing about when
    // they were created.
    EXPECT_TRUE((manager->getByIndex(0) == a && manager->getByIndex(1) == b) ||
                (manager->getByIndex(0) == b && manager->getByIndex(1) == a));

    // The old name may view the script's own name, which the rename replaces.
    manager->rename(a->getName(), "c");
    EXPECT_EQ(manager->get("a"), nullptr);
    EXPECT_EQ(manager->get("c"), a);
    EXPECT_EQ(text(a->getName()), "c");

    // A taken name refuses the rename, and both scripts stay reachable under the names they had.
    manager->rename("c", "b");
    EXPECT_TRUE(logged("Can't rename script 'c' to 'b': that name is already taken. Aborting.", "ScriptManager"));
    EXPECT_EQ(manager->get("c"), a);
    EXPECT_EQ(manager->get("b"), b);
    EXPECT_EQ(text(b->getName()), "b");

    // Renaming an unknown name must not create a script under the new one.
    manager->rename("missing", "d");
    EXPECT_EQ(manager->get("d"), nullptr);
    manager->erase("b");
    manager->erase("missing");
    EXPECT_EQ(manager->get("b"), nullptr);
    // Erasing b closes the gap, so the remaining script is at index 0 whichever place it had
    // before. The pointer b must not be used from here on.
    EXPECT_EQ(manager->getByIndex(0), a);
    EXPECT_EQ(manager->getByIndex(1), nullptr);
    // The name may be the script's own, which the deletion frees.
    manager->erase(a->getName());
    EXPECT_EQ(manager->getByIndex(0), nullptr);
    // The checks above are all EXPECTs, which carry on after a failure, so the manager is killed
    // even then and its scripts don't reach later tests.
    ScriptManager::kill();
}

// Each dot separates two pieces even if nothing stands between them, so there is one piece more
// than there are dots: "a..b" has two dots and gives three.
TEST(StringUtils, SplitsKeepEmptyPiecesAndInterpretersAreCaseSensitive)
{
    const struct
    {
        const char* name;
        std::vector<std::string> pieces;
    } cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a.b.C", {"a", "b", "C"}},
        {"a..b", {"a", "", "b"}},
        {".a.", {"", "a", ""}},
    };
    for (const auto& entry : cases)
    {
        const auto pieces = StringUtils::splitUserTypeName(entry.name);
        // Has to stop the test on a mismatch, because the loop uses the same index for both lists.
        ASSERT_EQ(pieces.getSize(), entry.pieces.size()) << entry.name;
        for (size_t i = 0; i < pieces.getSize(); ++i)
            EXPECT_EQ(text(pieces[i]), entry.pieces[i]) << entry.name;
    }
    EXPECT_EQ(StringUtils::stringToInterpreter("lua"), INTERPRETER::LUA);
    EXPECT_EQ(StringUtils::stringToInterpreter("Lua"), INTERPRETER::UNKNOWN);
    EXPECT_EQ(text(StringUtils::interpreterToString(INTERPRETER::LUA)), "lua");
    // The cast makes a value that has no text of its own, which must come out as "UNKNOWN".
    EXPECT_EQ(text(StringUtils::interpreterToString(static_cast<INTERPRETER>(7))), "UNKNOWN");
}
