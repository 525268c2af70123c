#pragma once

#include <QuenvarMemory/SingletonClass.h>

namespace qvCalverin
{
    // A family's program tracker (Base: a ProgramTracker or ProgramPairTracker over the family's settings and
    // names) as the one process-wide object every effect or material of the family shares. The library owns
    // each instance: its header names it with QV_EXTERN_SINGLETON and one source file with QV_DEFINE_SINGLETON.
    template <class Base>
    class SharedProgramTracker final : public Base, public qvCommon::SingletonClass<SharedProgramTracker<Base>>
    {
    private:
        friend class qvCommon::SingletonClass<SharedProgramTracker>;
        SharedProgramTracker() = default;
    };
}
