#pragma once

#include <QuenvarTasks/LogManager.h>

#include <exception>
#include <string>

namespace qvTasks
{
    // Runs one stage of a task. A stage is not to throw; one that does anyway is logged, so that the worker
    // thread (whose end would take the process down) and the tasks queued behind it carry on.
    template <class Stage>
    void runStageGuarded(Stage&& stage, const char* source)
    {
        std::string failure;
        try
        {
            stage();
            return;
        }
        catch (const std::exception& exception)
        {
            failure = std::string("Task stage ended with an exception: ") + exception.what();
        }
        catch (...)
        {
            failure = "Task stage ended with an unknown exception.";
        }
        LogManager::getInstance()->log(qvMemory::StringView(failure.data(), failure.size()), source);
    }
}
