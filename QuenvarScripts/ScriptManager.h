#pragma once

#include <QuenvarMemory/SingletonClass.h>
#include <QuenvarScripts/NameMap.h>
#include <QuenvarScripts/Script.h>

namespace qvScripts
{
    class ScriptManager;
}
QV_EXTERN_SINGLETON(QV_SCRIPTS_API, qvScripts::ScriptManager);

namespace qvScripts
{
    // The process-wide registry of scripts by name; it owns every script it made.
    class QV_SCRIPTS_API ScriptManager : public qvCommon::SingletonClass<ScriptManager>
    {
    public:
        ~ScriptManager() override;

        Script* createOrRetrieve(const qvMemory::StringView& name);
        Script* get(const qvMemory::StringView& name);
        // The order is stable while no script is added, erased or renamed.
        Script* getByIndex(unsigned int index);
        // Refused, with a message, when another script holds the new name.
        void rename(const qvMemory::StringView& oldName, const qvMemory::StringView& newName);
        void erase(const qvMemory::StringView& name);

    private:
        friend class qvCommon::SingletonClass<ScriptManager>;
        ScriptManager() = default;

        NameMap<Script*> _scripts;
    };
}
