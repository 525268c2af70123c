#include <QuenvarExport/Node.h>
#include <QuenvarScripts/LogManager.h>
#include <QuenvarScripts/StringUtils.h>
#include <QuenvarScripts/Script.h>
#include <QuenvarScripts/lua/LuaScriptStrategy.h>

namespace qvScripts
{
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
        // Member names are taken literally: a declaration's keys are never paths.
        const auto stringMember = [node](const char* key) -> qvExport::Node* {
            for (unsigned int i = 0; i < node->getMemberCount(); ++i)
                if (node->getMemberKey(i) == key)
                {
                    qvExport::Node* member = node->getMemberValue(i);
                    return member->getNodeNature() == qvExport::NODE_NATURE_VALUE &&
                                   member->getNodeValueType() == qvExport::NODE_VALUE_TYPE_STRING
                               ? member
                               : nullptr;
                }
            return nullptr;
        };
        if (qvExport::Node* type = stringMember("type"))
            setTargetInterpreter(StringUtils::stringToInterpreter(type->getValueAsString()));
        if (qvExport::Node* sources = stringMember("sources"))
            setSources(sources->getValueAsString());
    }
}
