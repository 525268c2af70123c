#pragma once

#include <QuenvarCalverin/PbsProgramId.h>
#include <QuenvarCalverin/ProgramTracker.h>
#include <QuenvarMemory/SingletonClass.h>

namespace qvCalverin
{
    class PbsProgramTracker;
}
QV_EXTERN_SINGLETON(QV_CALVERIN_API, qvCalverin::PbsProgramTracker);

namespace qvCalverin
{
    // The physically based material's programs, shared by settings key; the material manager destroys it.
    class QV_CALVERIN_API PbsProgramTracker
    : public ProgramTracker<PbsMaterialInfo, PbsProgramIdGenerator, PbsProgramNameGenerator>,
      public qvCommon::SingletonClass<PbsProgramTracker>
    {
    public:
        ~PbsProgramTracker() override;

    private:
        friend class qvCommon::SingletonClass<PbsProgramTracker>;
        PbsProgramTracker() = default;
    };
}
