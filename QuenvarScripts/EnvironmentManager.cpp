/*
 * Creates environments on first request by name and deletes them with the registry, after which
 * pointers from createOrRetrieve are dangling.
 */
#include <QuenvarScripts/EnvironmentManager.h>

QV_DEFINE_SINGLETON(qvScripts::EnvironmentManager);

namespace qvScripts
{
    EnvironmentManager::~EnvironmentManager()
    {
        for (auto& entry : _environments)
            delete entry.second;
        _environments.clear();
    }

    Environment* EnvironmentManager::createOrRetrieve(const qvMemory::StringView& name)
    {
        // A repeated name yields the same environment, so separate callers share its state.
        Environment** existing = _environments.find(name);
        if (existing != nullptr)
            return *existing;
        Environment* environment = new Environment();
        environment->setName(name);
        return _environments.insert(name, environment);
    }
}
