/*
 * Numbers each program as it is created, from zero up; a failed creation uses no number.
 */
#include <QuenvarGraphics/ProgramManager.h>

QV_DEFINE_SINGLETON(qvGraphics::ProgramManager);

namespace qvGraphics
{
    Program* ProgramManager::_createObject()
    {
        Program* program = FactoryManager::_createObject();
        if (program != nullptr)
            program->_id = _nextId++;
        return program;
    }
}
