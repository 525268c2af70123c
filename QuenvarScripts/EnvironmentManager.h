#pragma once

#include <QuenvarMemory/SingletonClass.h>
#include <QuenvarScripts/Environment.h>

namespace qvScripts
{
    class EnvironmentManager;
}
QV_EXTERN_SINGLETON(QV_SCRIPTS_API, qvScripts::EnvironmentManager);

namespace qvScripts
{
    // The process-wide registry of named environments; it owns them until it is killed.
    class QV_SCRIPTS_API EnvironmentManager : public qvCommon::SingletonClass<EnvironmentManager>
    {
    public:
        ~EnvironmentManager() override;

        Environment* createOrRetrieve(const qvMemory::StringView& name);

    private:
        friend class qvCommon::SingletonClass<EnvironmentManager>;
        EnvironmentManager() = default;

        NameMap<Environment*> _environments;
    };
}
