/*
 * Declares the singleton factory of programs, whose creation override gives each new program its
 * number.
 */
#pragma once

#include <QuenvarGraphics/FactoryManager.h>
#include <QuenvarGraphics/Program.h>

#include <atomic>

namespace qvGraphics
{
    class ProgramManager;
}
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::ProgramManager);

namespace qvGraphics
{
    class QV_GRAPHICS_API ProgramManager : public FactoryManager<ProgramManager, Program, &DataAllocator::createProgram>
    {
    public:
        ProgramManager() : FactoryManager("ProgramManager") {}

    protected:
        Program* _createObject() override;

    private:
        /* Atomic, so that programs created on different threads get different numbers. */
        std::atomic<uint32_t> _nextId{0};
    };
}
