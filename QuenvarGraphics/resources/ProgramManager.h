#pragma once

#include <QuenvarGraphics/core/FactoryManager.h>
#include <QuenvarGraphics/resources/Program.h>

namespace qvGraphics
{
    class ProgramManager;
}
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::ProgramManager);

namespace qvGraphics
{
    // Programs by name. Each new program gets the next running id, never given twice, also after an erase:
    // the render strategy sorts by it.
    class QV_GRAPHICS_API ProgramManager
    : public UnloadingFactoryManager<ProgramManager, Program, &DataAllocator::createProgram>
    {
    public:
        ProgramManager() : UnloadingFactoryManager("ProgramManager") {}

    protected:
        Program* _createObject() override;

    private:
        // Only touched under the manager's lock, from _createObject.
        unsigned int _nextId = 0;
    };
}
