/*
 * Gives each program its running id at creation; a creation that returns null uses up no id.
 */
#include <QuenvarGraphics/resources/ProgramManager.h>

QV_DEFINE_SINGLETON(qvGraphics::ProgramManager);

namespace qvGraphics
{
    Program* ProgramManager::_createObject()
    {
        Program* program = UnloadingFactoryManager::_createObject();
        if (program != nullptr)
            program->setId(_nextId++);
        return program;
    }
}
