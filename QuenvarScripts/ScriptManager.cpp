/*
 * Keeps the scripts in a map from name to owned pointer. Scripts are created on first request, and
 * the pointers handed out stay good until the script is erased or the manager is destroyed. The
 * map key and the script's own name are separate copies, which rename changes together; calling
 * setName on a script leaves its key as it was.
 */
#include <QuenvarScripts/LogManager.h>
#include <QuenvarScripts/ScriptManager.h>

QV_DEFINE_SINGLETON(qvScripts::ScriptManager);

namespace qvScripts
{
    ScriptManager::~ScriptManager()
    {
        for (auto& entry : _scripts)
            delete entry.second;
        _scripts.clear();
    }

    // A new script still has the dummy strategy, so it needs a target interpreter before it can
    // load.
    Script* ScriptManager::createOrRetrieve(const qvMemory::StringView& name)
    {
        Script** existing = _scripts.find(name);
        if (existing != nullptr)
            return *existing;
        Script* script = new Script();
        script->setName(name);
        return _scripts.insert(name, script);
    }

    Script* ScriptManager::get(const qvMemory::StringView& name)
    {
        Script** existing = _scripts.find(name);
        return existing != nullptr ? *existing : nullptr;
    }

    // Walks the map from its start, so the cost grows with the index; an index at or past the size
    // gives null.
    Script* ScriptManager::getByIndex(unsigned int index)
    {
        if (index >= _scripts.size())
            return nullptr;
        auto it = _scripts.begin();
        for (unsigned int i = 0; i < index; ++i)
            ++it;
        return it->second;
    }

    void ScriptManager::rename(const qvMemory::StringView& oldName, const qvMemory::StringView& newName)
    {
        Script** existing = _scripts.find(oldName);
        // Renaming to the same name must stop here, or the test below would find the script's own
        // entry and report the name as taken.
        if (existing == nullptr || NameMap<Script*>::key(oldName) == NameMap<Script*>::key(newName))
            return;
        if (_scripts.contains(newName))
        {
            logMessage(qvMemory::StringView("Can't rename script '") + oldName + "' to '" + newName +
                           "': that name is already taken. Aborting.",
                       "ScriptManager");
            return;
        }
        // The names may view the script's own name, which setName replaces: keep copies of both keys.
        const std::string oldKey = NameMap<Script*>::key(oldName);
        const qvMemory::String newKey(newName);
        // Taken out before the erase below, which destroys the entry that existing points into.
        Script* script = *existing;
        script->setName(newKey);
        _scripts.erase(qvMemory::StringView(oldKey.data(), oldKey.size()));
        _scripts.insert(newKey, script);
    }

    void ScriptManager::erase(const qvMemory::StringView& name)
    {
        Script** existing = _scripts.find(name);
        if (existing == nullptr)
            return;
        // The entry goes first: the name may view the script's own, which the deletion frees.
        Script* script = *existing;
        _scripts.erase(name);
        delete script;
    }
}
