#pragma once

#include <QuenvarCalverin/PbsProgramId.h>
#include <QuenvarCalverin/ProgramTracker.h>
#include <QuenvarCalverin/SharedProgramTracker.h>
#include <QuenvarMemory/SingletonClass.h>

namespace qvCalverin
{
    // The physically based material's programs, shared by settings key; the material manager destroys it.
    using PbsProgramTracker =
        SharedProgramTracker<ProgramTracker<PbsMaterialInfo, PbsProgramIdGenerator, PbsProgramNameGenerator>>;
}
QV_EXTERN_SINGLETON(QV_CALVERIN_API, qvCalverin::PbsProgramTracker);
