/*
 * Runs a script through a replaceable strategy: loading and unloading are passed on to it, and
 * choosing an interpreter swaps it. The strategy belongs to the script. Importing from a tree sets
 * the interpreter and the sources but compiles nothing, so load must follow.
 */
#include <QuenvarExport/Node.h>
#include <QuenvarScripts/LogManager.h>
#include <QuenvarScripts/NodeMembers.h>
#include <QuenvarScripts/StringUtils.h>
#include <QuenvarScripts/Script.h>
#include <QuenvarScripts/lua/LuaScriptStrategy.h>

namespace qvScripts
{
    // Starting with the dummy strategy lets load, unload and getLastCompilationResult use the
    // pointer without a null test.
    Script::Script()
    : _strategy(new DummyScriptStrategy(this))
    {
    }

    Script::~Script()
    {
        delete _strategy;
    }

    void Script::setTargetInterpreter(INTERPRETER interpreter)
    {
        delete _strategy;
        // Should building the new strategy throw, the destructor then deletes null instead of the
        // old strategy a second time.
        _strategy = nullptr;
        if (interpreter == INTERPRETER::LUA)
        {
            _targetInterpreter = INTERPRETER::LUA;
            _strategy = new lua::LuaScriptStrategy(this);
            return;
        }
        logMessage("Script type requested unknown. This will disable the Script.", "Script");
        _targetInterpreter = INTERPRETER::UNKNOWN;
        _strategy = new DummyScriptStrategy(this);
    }

    bool Script::load()
    {
        return _strategy->load(_sources);
    }

    void Script::unload()
    {
        _strategy->unload();
    }

    void Script::exportClassToTree(qvExport::Node* node)
    {
        if (node == nullptr)
            return;
        node->addMember("name")->setAsString(_name);
        node->addMember("type")->setAsString(StringUtils::interpreterToString(_targetInterpreter));
        node->addMember("sources")->setAsString(_sources);
    }

    void Script::importClassFromTree(qvExport::Node* node)
    {
        if (node == nullptr)
            return;
        // A missing or non-string type leaves the current strategy in place; any other text than
        // "lua" selects the dummy one and logs a message.
        if (qvExport::Node* type = findStringMember(node, "type"))
            setTargetInterpreter(StringUtils::stringToInterpreter(type->getValueAsString()));
        if (qvExport::Node* sources = findStringMember(node, "sources"))
            setSources(sources->getValueAsString());
    }
}
